// The main window's commands: its three menus and what a run reads from the settings.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "app/conv_job.hpp"
#include "app/main_state.hpp"
#include "bindings/tarvoui.hpp"
#include "core/settings.hpp"

class QWidget;

namespace app {

class MainWindow;

inline constexpr std::array<std::string_view, 6> MENU_FORMATS = {"JPG", "PNG", "GIF", "WEBP", "TIFF", "PDF"};
inline constexpr std::array<std::int32_t, 6> HEIGHT_PRESETS = {240, 480, 540, 720, 1080, 1440};
inline constexpr std::array<std::int32_t, 7> WIDTH_PRESETS = {320, 640, 800, 1024, 1280, 1600, 1920};

struct MenuItem {
  std::string text;
  std::int32_t id = 0;
  bool checked = false;
};

// The format menu's items with the current format checked (ASCII case ignored).
std::vector<MenuItem> format_menu_items(std::string_view current);
// The presets of the mode (height for 2, else width) with the current size checked.
std::vector<MenuItem> size_menu_items(std::int32_t mode, std::int32_t current);

void show_list_menu(MainWindow& window);
void show_format_menu(MainWindow& window, const MainState& state);
void show_size_presets_menu(MainWindow& window);

// The resize mode and the size field's text as the settings give them at start.
std::int32_t resize_mode_from_settings();
std::string size_field_from_settings(std::int32_t mode);
// Stores the size field under the mode's key ("resize_w" or "resize_h"); nothing in mode 0.
void save_size_field(ui::Document& document);

// The run's options from the settings and the window; the message to show when the chosen
// save folder cannot be made.
std::expected<core::ConvOptions, std::string> prepare_run(const core::Settings& settings, const MainState& state,
                                                          ui::Document& document);
// Stale temporary files go from each output folder once per run.
void clean_output_folders(const std::vector<JobEntry>& entries, const core::ConvOptions& options);

void show_error_box(QWidget* owner, const std::string& title, const std::string& text);

}  // namespace app
