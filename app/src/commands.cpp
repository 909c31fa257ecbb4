#include <filesystem>
#include <set>
#include <system_error>

#include "app/main_menus.hpp"
#include "app/prefs_values.hpp"
#include "core/naming.hpp"
#include "core/options_from_settings.hpp"
#include "core/translate.hpp"
#include "core/work_dir.hpp"
#include "tlib/dialog/message_box.hpp"

namespace app {

namespace {

std::int32_t clamp_mode(std::int32_t mode) { return mode >= 0 && mode <= 2 ? mode : 0; }

}  // namespace

std::int32_t resize_mode_from_settings() { return clamp_mode(core::setting_int(core::load_settings(), "resize", 0)); }

std::string size_field_from_settings(std::int32_t mode) {
  const core::Settings settings = core::load_settings();
  if (mode == 1) return std::to_string(core::setting_int(settings, "resize_w", DEFAULT_RESIZE_WIDTH));
  if (mode == 2) return std::to_string(core::setting_int(settings, "resize_h", DEFAULT_RESIZE_HEIGHT));
  return {};
}

void save_size_field(ui::Document& document) {
  const std::int32_t mode = resize_mode_from_settings();
  auto field = document.element_by_id("size");
  if (mode == 0 || !field) return;
  core::save_setting_int(mode == 1 ? "resize_w" : "resize_h", read_size_text(field->value(), mode));
}

std::expected<core::ConvOptions, std::string> prepare_run(const core::Settings& settings, const MainState& state,
                                                          ui::Document& document) {
  core::ConvOptions options = headless_options(settings, state.format);
  const std::int32_t mode = clamp_mode(core::setting_int(settings, "resize", 0));
  options.resize_mode = mode == 1 ? core::RESIZE_TO_WIDTH : mode == 2 ? core::RESIZE_TO_HEIGHT : 0;
  auto field = document.element_by_id("size");
  options.resize_size = mode == 0 ? 0 : read_size_text(field ? field->value() : std::string(), mode);
  // The auto mode writes beside the sources, whatever folder was chosen.
  if (core::setting_int(settings, "save", -1) == prefs::SAVE_CHOSEN_FOLDER && !state.auto_mode) {
    const std::string stored = core::setting_str(settings, "savepath", state.save_folder);
    const std::filesystem::path folder = ui::trim_end_char(stored, U'/');
    std::error_code ec;
    if (folder.empty() || (!std::filesystem::is_directory(folder, ec) &&
                           !std::filesystem::create_directories(folder, ec)))
      return std::unexpected(core::tr("저장될 폴더를 다시 입력해주세요."));
    options.out_folder = folder;
  }
  return options;
}

void clean_output_folders(const std::vector<JobEntry>& entries, const core::ConvOptions& options) {
  // Paths compare exactly on this system, so folders are told apart byte for byte.
  std::set<std::string> seen;
  for (const JobEntry& entry : entries) {
    if (!entry.convertible) continue;
    const auto folder = core::output_folder_for(entry.path, options);
    if (seen.insert(folder.native()).second) core::cleanup_stale_temp(folder);
  }
}

void show_error_box(QWidget* owner, const std::string& title, const std::string& text) {
  (void)tlib::dialog::message_box(owner, title, text, true, false, false, false, tlib::dialog::ICON_ERROR);
}

}  // namespace app
