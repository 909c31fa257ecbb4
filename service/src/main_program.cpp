#include "service/main_program.hpp"

#include <QProcess>
#include <QString>

#include "platform/fs_exe.hpp"
#include "platform/instance/instance.hpp"

namespace service {

namespace fs = std::filesystem;

std::optional<fs::path> main_program_path() {
  auto dir = platform::executable_dir();
  if (!dir) return std::nullopt;
  return *dir / "Quorvantix";
}

MainProgramLauncher MainProgramLauncher::for_program(fs::path program) {
  return MainProgramLauncher(
      [] { return std::chrono::steady_clock::now(); },
      [] { return platform::instance::send_to_any(platform::instance::ROLE_MAIN, platform::instance::MSG_ACTIVATE); },
      [program = std::move(program)] {
        QProcess::startDetached(QString::fromStdString(program.string()), {},
                                QString::fromStdString(program.parent_path().string()));
      });
}

void MainProgramLauncher::activate_main_program() {
  if (activate_()) return;
  const auto now = clock_();
  if (last_start_ && now - *last_start_ < MAIN_START_GUARD) return;
  last_start_ = now;
  start_();
}

}  // namespace service
