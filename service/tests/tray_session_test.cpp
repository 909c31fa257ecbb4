// The tray session on the offscreen platform: texts follow the language, a settings-changed
// message over the socket switches them, and the main program is started once per guard time.
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/instance/instance.hpp"
#include "qv/test_support.hpp"
#include "service/service_context.hpp"
#include "service/tray_session.hpp"
#include "support/qt_test_app.hpp"

namespace {

using namespace service;
namespace inst = platform::instance;
using namespace std::chrono_literals;

QApplication& app() { return service_test::test_app<QApplication>(); }

struct Fixture {
  Fixture(const std::string& locale) : locale_(locale) {
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    setenv("TMPDIR", runtime.path().c_str(), 1);
  }
  qv::test::TempDir runtime, config_dir;
  std::string locale_;
  int activations = 0, starts = 0;
  std::vector<std::string> opened;
  ServiceContext context{LanguageState(false, [this] { return std::optional<std::string>(locale_); }),
                         TranslationTable::builtin(), ConfigSource(config_dir / "Quorvantix.toml"),
                         MainProgramLauncher([] { return std::chrono::steady_clock::time_point{}; },
                                             [this] { ++activations; return false; }, [this] { ++starts; }),
                         "/nonexistent/Quorvantix", "en"};
  void settings(const std::string& text) { qv::test::write_bytes(config_dir / "Quorvantix.toml", text); }
};

std::vector<std::string> menu_texts(QMenu& menu) {
  std::vector<std::string> texts;
  for (QAction* a : menu.actions())
    if (!a->isSeparator()) texts.push_back(a->text().toStdString());
  return texts;
}

TEST(TraySession, SettingsChangedOverTheSocketSwitchesTheTexts) {
  app();
  Fixture f("ko_KR.UTF-8");
  f.context.language.init(std::nullopt);
  TraySession session(f.context, [&](const std::string& url) { f.opened.push_back(url); });
  session.start(false);
  EXPECT_EQ(session.icon().toolTip().toStdString(), "쿼반틱스");
  EXPECT_EQ(menu_texts(session.menu()), (std::vector<std::string>{"쿼반틱스", "만든이 타르보넷", "종료하기"}));

  f.settings("language = \"ar\"\n");
  ASSERT_TRUE(inst::send_to_any(inst::ROLE_SERVICE, inst::MSG_SETTINGS_CHANGED));
  service_test::spin_until([&] { return session.icon().toolTip() == "Quorvantix"; });
  EXPECT_EQ(session.icon().toolTip().toStdString(), "Quorvantix");
  EXPECT_EQ(menu_texts(session.menu()), (std::vector<std::string>{"Quorvantix", "المؤلف تارفونت", "خروج"}));
  EXPECT_EQ(session.menu().layoutDirection(), Qt::RightToLeft);

  // "system" goes back to the locale; other lines are ignored.
  f.settings("language = \"system\"\n");
  session.on_instance_message("something else");
  EXPECT_EQ(session.menu().layoutDirection(), Qt::RightToLeft);
  session.on_instance_message(std::string(inst::MSG_SETTINGS_CHANGED));
  EXPECT_EQ(session.icon().toolTip().toStdString(), "쿼반틱스");
  EXPECT_EQ(session.menu().layoutDirection(), Qt::LeftToRight);
}

TEST(TraySession, MenuItemsActivateOpenTheMakerPageAndExit) {
  app();
  Fixture f("de_DE");
  f.context.language.init(std::nullopt);
  TraySession session(f.context, [&](const std::string& url) { f.opened.push_back(url); });
  auto actions = session.menu().actions();
  ASSERT_EQ(actions.size(), 4);
  actions[0]->trigger();
  EXPECT_EQ(f.activations, 1);
  EXPECT_EQ(f.starts, 1);
  actions[2]->trigger();
  EXPECT_EQ(f.opened, std::vector<std::string>{MAKER_HOME_URL});
  EXPECT_EQ(actions[3]->text().toStdString(), "Beenden");
  bool quit = false;
  QObject::connect(&app(), &QCoreApplication::aboutToQuit, [&] { quit = true; });
  QTimer::singleShot(0, [&] { actions[3]->trigger(); });
  QTimer::singleShot(2000, [] { QCoreApplication::exit(1); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_TRUE(quit);
}

TEST(MainProgramLauncher, StartsOncePerGuardTime) {
  std::chrono::steady_clock::time_point now{};
  bool running = false;
  int activations = 0, starts = 0;
  MainProgramLauncher launcher([&] { return now; }, [&] { ++activations; return running; }, [&] { ++starts; });
  struct Step {
    std::chrono::milliseconds advance;
    bool running;
    int starts_after;
  };
  const std::vector<Step> steps = {
      {0ms, false, 1},     // first click starts
      {200ms, false, 1},   // double click within the guard
      {2799ms, false, 1},  // 2999 ms after the start
      {1ms, false, 2},     // 3000 ms: a new start
      {10ms, true, 2},     // a running main program takes the message instead
      {5000ms, true, 2},
  };
  for (const auto& s : steps) {
    now += s.advance;
    running = s.running;
    launcher.activate_main_program();
    EXPECT_EQ(starts, s.starts_after);
  }
  EXPECT_EQ(activations, 6);
}

}  // namespace
