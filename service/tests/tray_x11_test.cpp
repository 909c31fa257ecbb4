// The tray icon in a real X server with an XEmbed tray (trayer): it docks, a click (and a
// double click) starts the main program once, and the Arabic menu opens right-to-left.
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include "platform/instance/instance.hpp"
#include "service/service_context.hpp"
#include "service/tray_session.hpp"
#include "support/program_dir.hpp"
#include "support/qt_test_app.hpp"

namespace {

using namespace service;

QApplication& app() { return service_test::test_app<QApplication>(); }

using service_test::spin_until;

void xdotool(const QStringList& args) { ASSERT_EQ(QProcess::execute("xdotool", args), 0) << args.join(' ').toStdString(); }

class TrayX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    tray_.start("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "request", "--height", "32",
                           "--SetDockType", "true"});
    ASSERT_TRUE(tray_.waitForStarted(5000));
    ASSERT_TRUE(spin_until([] { return QSystemTrayIcon::isSystemTrayAvailable(); })) << "trayer owns the tray";
  }
  void TearDown() override {
    tray_.kill();
    tray_.waitForFinished(3000);
  }

  service_test::ProgramDir program_;
  QProcess tray_;
  int activations_ = 0;
  // The launcher's clock stands still, so both clicks of a double click fall within the start
  // guard however long a loaded machine takes between them.
  const std::chrono::steady_clock::time_point launcher_time_ = std::chrono::steady_clock::now();
  ServiceContext context_{
      LanguageState(false, [] { return std::optional<std::string>("en_US"); }), TranslationTable::builtin(),
      ConfigSource(program_.config_file()),
      MainProgramLauncher(
          [this] { return launcher_time_; },
          [this] {
            ++activations_;
            return platform::instance::send_to_any(platform::instance::ROLE_MAIN, platform::instance::MSG_ACTIVATE);
          },
          [this] { QProcess::startDetached(QString::fromStdString((program_.dir() / "Quorvantix").string()), {}); }),
      program_.dir() / "Quorvantix", "en"};
};

// The icon's place once the tray has embedded it and stopped laying out its icons: until then
// the window sits at the screen's origin or moves while the tray grows.
QPoint docked_centre(TraySession& session) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QRect last;
  QElapsedTimer stable;
  stable.start();
  spin_until([&] {
    const QRect g = session.icon().geometry();
    if (g != last) {
      last = g;
      stable.restart();
    }
    return g.isValid() && g.topLeft() != QPoint(0, 0) && screen.contains(g) && stable.elapsed() > 300;
  });
  return stable.elapsed() > 300 && screen.contains(last) ? last.center() : QPoint();
}

TEST_F(TrayX11, IconDocksAndAClickStartsTheMainProgramOnce) {
  context_.language.init(std::nullopt);
  TraySession session(context_, [](const std::string&) {});
  session.start(false);
  const QPoint centre = docked_centre(session);
  ASSERT_FALSE(centre.isNull()) << "the icon never docked";

  xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "--repeat", "2", "--delay",
           "150", "1"});
  ASSERT_TRUE(spin_until([&] { return activations_ >= 2; }));
  ASSERT_TRUE(spin_until([&] { return !program_.main_starts().empty(); }));
  EXPECT_EQ(program_.main_starts().size(), 1u) << "the second click falls within the guard";
}

TEST_F(TrayX11, ArabicMenuOpensRightToLeft) {
  program_.write_settings("language = \"ar\"\n");
  context_.language.init(std::nullopt);
  context_.language.apply_at_start(context_.config);
  TraySession session(context_, [](const std::string&) {});
  session.start(false);
  const QPoint centre = docked_centre(session);
  ASSERT_FALSE(centre.isNull()) << "the icon never docked";

  xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "3"});
  ASSERT_TRUE(spin_until([&] { return session.menu().isVisible(); }));
  EXPECT_EQ(session.menu().layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(session.menu().actions().front()->text().toStdString(), "Quorvantix");
  EXPECT_EQ(session.menu().actions().back()->text().toStdString(), "خروج");
  // Right-aligned: the menu lies to the left of the cursor (or is pushed inside the screen).
  const QRect g = session.menu().geometry();
  EXPECT_LE(g.left(), centre.x());
  EXPECT_LE(g.right(), centre.x() + 2);
  session.menu().hide();
}

}  // namespace
