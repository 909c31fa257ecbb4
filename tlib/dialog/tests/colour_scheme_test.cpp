// The light/dark probe against a settings portal of our own on a private session bus: the
// override first, then the portal's colour scheme, then GTK_THEME; and the watch on its changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <vector>

#include "tlib/dialog/colour_scheme.hpp"
#include "tlib/dialog/common.hpp"

namespace {

using namespace tlib::dialog;

// What the portal answers; its object lives on a thread of its own, since the probe's call
// blocks the main thread until the answer comes.
class FakePortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

 public:
  // Atomic because the test thread sets it while the portal's thread reads it in `Read`.
  std::atomic<unsigned> scheme{0};
  // Counts the calls that arrived, so a test can show that the probe never reached this object.
  std::atomic<int> reads{0};

 public slots:
  QDBusVariant Read(const QString& name_space, const QString& key) {
    ++reads;
    // As the portal does: the value inside a second variant.
    if (name_space == QLatin1String(APPEARANCE_NAMESPACE) && key == QLatin1String(COLOR_SCHEME_KEY))
      return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme.load()))));
    // Other settings get an empty string in the same double wrapping, not a D-Bus error.
    return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(QString()))));
  }
};

// Filled in by `main` before the tests run; each fixture opens its portal connection to this
// address.
QString g_bus_address;

// Runs the event loop until `done` holds or the time is up. The final call to `done` counts a
// condition that came true during the last round.
bool pump_until(const std::function<bool()>& done, int ms = 3000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

class ColourSchemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Values inherited from the developer's desktop would otherwise decide the probe's answer.
    unsetenv("QUORVANTIX_COLOR_SCHEME");
    unsetenv("GTK_THEME");
    // Created without a parent, since Qt refuses to move an object that has one to another thread.
    // `TearDown` deletes it.
    portal_ = new FakePortal;
    bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(g_bus_address, QStringLiteral("portal")));
    ASSERT_TRUE(bus_->isConnected());
    // Registered before the move: its adaptor is made as its child and moves with it.
    ASSERT_TRUE(bus_->registerObject(QString::fromLatin1(PORTAL_PATH), portal_,
                                     QDBusConnection::ExportAllSlots));
    portal_->moveToThread(&thread_);
    thread_.start();
    // The name is claimed last, when the object is registered and its thread has been started, so
    // a caller that finds the service can be answered.
    ASSERT_TRUE(bus_->registerService(QString::fromLatin1(PORTAL_SERVICE)));
  }
  void TearDown() override {
    bus_->unregisterService(QString::fromLatin1(PORTAL_SERVICE));
    bus_->unregisterObject(QString::fromLatin1(PORTAL_PATH));
    // The connection stays open while a `QDBusConnection` still refers to it, so the handle goes
    // before the name is disconnected.
    bus_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    // Deletes the portal on the thread it lives on. The blocking call makes sure this is done
    // before `quit()` ends the event loop that has to run it.
    QMetaObject::invokeMethod(portal_, [this] { delete portal_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    unsetenv("QUORVANTIX_COLOR_SCHEME");
    unsetenv("GTK_THEME");
  }
  // The portal's change signal, sent from its connection.
  void announce(const char* name_space, const char* key) {
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(PORTAL_PATH), QString::fromLatin1(PORTAL_SETTINGS),
                                                     QStringLiteral("SettingChanged"));
    // The signal carries the value in a single variant, unlike the doubly wrapped reply of `Read`.
    signal << QString::fromLatin1(name_space) << QString::fromLatin1(key)
           << QVariant::fromValue(QDBusVariant(QVariant::fromValue(portal_->scheme.load())));
    ASSERT_TRUE(bus_->send(signal));
  }

  QThread thread_;
  FakePortal* portal_ = nullptr;
  std::unique_ptr<QDBusConnection> bus_;
};

TEST_F(ColourSchemeTest, ThePortalsSchemeComesAfterTheOverrideAndBeforeGtkTheme) {
  struct Case {
    unsigned scheme;
    const char* forced;
    const char* gtk;
    // What the portal probe alone reports, whatever the override says; `dark` is the final
    // decision. In the row with scheme 1 and "light", the portal still answers true while the
    // result is false.
    std::optional<bool> portal;
    bool dark;
  };
  // Scheme 1 is dark, 2 is light, and 0 or an unknown number such as 7 counts as no answer, which
  // lets GTK_THEME decide. "DARK" shows that the override ignores case.
  const Case cases[] = {
      {1, nullptr, nullptr, true, true},           {2, nullptr, "Adwaita:dark", false, false},
      {0, nullptr, "Adwaita:dark", std::nullopt, true}, {0, nullptr, nullptr, std::nullopt, false},
      {1, "light", nullptr, true, false},          {2, "DARK", nullptr, false, true},
      {7, nullptr, nullptr, std::nullopt, false},
  };
  for (const Case& c : cases) {
    portal_->scheme = c.scheme;
    if (c.forced) setenv("QUORVANTIX_COLOR_SCHEME", c.forced, 1); else unsetenv("QUORVANTIX_COLOR_SCHEME");
    if (c.gtk) setenv("GTK_THEME", c.gtk, 1); else unsetenv("GTK_THEME");
    EXPECT_EQ(portal_prefers_dark(), c.portal) << c.scheme;
    EXPECT_EQ(system_prefers_dark(), c.dark) << c.scheme << " " << (c.forced ? c.forced : "-");
  }
}

TEST_F(ColourSchemeTest, AWatcherHearsAColourSchemeChangeAndNothingElse) {
  std::vector<bool> heard;
  ColourSchemeWatcher watcher([&](bool dark) { heard.push_back(dark); });
  ASSERT_TRUE(watcher.watching());
  // Set before the two unrelated signals, so each of them carries the dark value too; a watcher
  // that failed to filter by namespace and key would hear true more than once.
  portal_->scheme = 1;
  announce("org.freedesktop.appearance", "accent-color");
  announce("org.gnome.desktop.interface", "color-scheme");
  announce("org.freedesktop.appearance", "color-scheme");
  ASSERT_TRUE(pump_until([&] { return !heard.empty(); }));
  pump_until([] { return false; }, 200);  // anything else that was coming has come
  EXPECT_EQ(heard, std::vector<bool>{true});
  portal_->scheme = 2;
  announce("org.freedesktop.appearance", "color-scheme");
  ASSERT_TRUE(pump_until([&] { return heard.size() == 2; }));
  EXPECT_FALSE(heard.back());
}

TEST_F(ColourSchemeTest, WithoutAPortalOnTheBusTheProbeFallsBack) {
  bus_->unregisterService(QString::fromLatin1(PORTAL_SERVICE));
  portal_->reads = 0;
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(portal_prefers_dark(), std::nullopt);
  // A missing service has to fail at once, not by running into the probe's time limit.
  EXPECT_LT(t.elapsed(), PORTAL_TIMEOUT_MS);
  setenv("GTK_THEME", "Adwaita:dark", 1);
  EXPECT_TRUE(system_prefers_dark());
  EXPECT_EQ(portal_->reads, 0);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs neither a bus nor a display.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  // A session bus of our own, named in the environment before anything looks for one.
  QProcess daemon;
  // Without forking, the daemon stays a direct child that `terminate()` can reach; it prints its
  // address on standard output, which is read below.
  daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                               QStringLiteral("--print-address=1")});
  if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000)) {
    std::fprintf(stderr, "dbus-daemon did not start\n");
    return 1;
  }
  g_bus_address = QString::fromUtf8(daemon.readLine()).trimmed();
  setenv("DBUS_SESSION_BUS_ADDRESS", g_bus_address.toUtf8().constData(), 1);
  int rc = 0;
  {
    // The inner scope destroys the application while the bus is still running.
    QApplication app(argc, argv);
    rc = RUN_ALL_TESTS();
  }
  daemon.terminate();
  daemon.waitForFinished(3000);
  return rc;
}

#include "colour_scheme_test.moc"
