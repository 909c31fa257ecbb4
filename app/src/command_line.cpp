#include "app/command_line.hpp"

#include "tlib/except/crash_config.hpp"
#include "tlib/text.hpp"

namespace app {

CommandLine take_language_option(std::vector<std::string> args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!tlib::equals_ascii_ci(args[i], "--lang")) continue;
    if (i + 1 < args.size()) line.language_option = std::move(args[i + 1]);
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
               args.begin() + static_cast<std::ptrdiff_t>(std::min(i + 2, args.size())));
    break;
  }
  line.args = std::move(args);
  return line;
}

CommandLine parse_command_line(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  if (args.empty()) args.emplace_back();
  return take_language_option(std::move(args));
}

Road choose_road(const std::vector<std::string>& args) {
  if (args.size() < 2) return Road::Window;
  // Full Unicode lower-casing gives nothing beyond ASCII folding here: no other character
  // lowers to one of the letters of "/inst" or "/uninst".
  const std::string second = tlib::ascii_lower(args[1]);
  if (second == "/inst") return Road::Install;
  if (second == "/uninst") return Road::Uninstall;
  if (second == "/conv") return Road::Headless;
  if (args[1] == tlib::except::CRASH_BOX_MODE) return Road::CrashBox;
  return Road::Window;
}

bool is_auto_form(const std::vector<std::string>& args) { return args.size() >= 4 && args[1] == "/auto"; }

std::optional<std::string> headless_format(const std::vector<std::string>& args) {
  if (args.size() < 3) return std::nullopt;
  return args[2];
}

}  // namespace app
