// Start-up order: switches that answer at once ("/query", "/autostart"), the language, then
// "/uninst", "/inst", and the single background instance with its tray or update-only run.
#include "service/service_main.hpp"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QMessageBox>

#include "platform/fs_config.hpp"
#include "platform/fs_exe.hpp"
#include "platform/instance/instance.hpp"
#include "platform/instance/single_instance.hpp"
#include "service/autostart.hpp"
#include "service/command_line.hpp"
#include "service/link_open.hpp"
#include "service/service_context.hpp"
#include "service/tray_session.hpp"
#include "service/update_check.hpp"
#include "tlib/dialog/message_box.hpp"

namespace service {

namespace fs = std::filesystem;
namespace inst = platform::instance;

namespace {

constexpr std::size_t UPDATE_LANGUAGE_CHARS = 15;

void show_install_error(const ServiceContext& context) {
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(context.tr(text_key::PRODUCT)),
                  QString::fromStdString(context.tr(text_key::FILES_INVALID) + "\n\n" + context.tr(text_key::REINSTALL)),
                  QMessageBox::Ok);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
  open_link(PRODUCT_HOME_URL);
}

// The tray mode, or with `tray` false the update-only run that ends once its result is shown.
int run_background(ServiceContext& context, bool tray, bool with_update_check) {
  if (!tray) {
    auto check = start_update_check(context, [] { QCoreApplication::quit(); });
    if (!check) return 0;
    QApplication::exec();
    return 0;
  }
  TraySession session(context, [](const std::string& url) { open_link(url); });
  session.start(with_update_check);
  QApplication::exec();
  return 0;
}

}  // namespace

int service_main(int argc, char** argv) {
  // A write into a closed pipe must come back as an error, not end the program.
  std::signal(SIGPIPE, SIG_IGN);

  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine cl = parse_command_line(args);

  if (cl.query) return autostart_enabled() ? 1 : 0;
  if (cl.autostart) {
    const bool written = write_autostart(*cl.autostart);
    return written && autostart_enabled() == *cl.autostart ? 0 : 1;
  }

  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  const fs::path main_path = main_program_path().value_or(fs::path());
  ServiceContext context{LanguageState(cl.lang_given, system_locale_source()),
                         TranslationTable::builtin(),
                         ConfigSource(platform::settings_file_path()),
                         MainProgramLauncher::for_program(main_path),
                         main_path,
                         {}};
  context.language.init(cl.lang_tag);
  context.update_language = context.language.current().substr(0, UPDATE_LANGUAGE_CHARS);
  context.language.apply_at_start(context.config);

  const bool main_present = !main_path.empty() && fs::is_regular_file(main_path, ec);

  if (cl.uninstall) {
    remove_autostart_value();
    return set_autostart_entry(false, self) ? 0 : 1;
  }
  if (cl.install && main_present) return set_autostart_entry(true, self) ? 0 : 1;

  auto lock = inst::SingleInstanceLock::acquire(inst::ROLE_SERVICE);
  // Without a usable instance folder there is nothing to be second to: run as the first.
  if (!lock) std::fprintf(stderr, "QuorvantixService: %s\n", lock.error().message.c_str());
  const bool first = !lock || lock->held();
  if (!first) {
    if (main_present && cl.open) context.launcher.activate_main_program();
    return 0;
  }

  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  app.setApplicationName("QuorvantixService");
  tlib::dialog::set_right_to_left(context.language.current() == "ar");
  if (main_present && cl.open) {
    context.launcher.activate_main_program();
    return run_background(context, true, false);
  }
  if (main_present) return run_background(context, autostart_enabled(), true);
  show_install_error(context);
  return 0;
}

}  // namespace service
