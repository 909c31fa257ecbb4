#include "app/auto_start.hpp"

#include <filesystem>

#include "app/command_line.hpp"

namespace app {

namespace {
constexpr std::size_t FIRST_FILE_INDEX = 3;
}

std::optional<AutoStart> take_auto_form(const std::vector<std::string>& args, core::InputList& list) {
  if (!is_auto_form(args)) return std::nullopt;
  for (std::size_t i = args.size(); i-- > FIRST_FILE_INDEX;) {
    core::add_input_path(list, std::filesystem::path(args[i]), false);
  }
  return AutoStart{args[2]};
}

}  // namespace app
