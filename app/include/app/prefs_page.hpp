// The preferences document: its texts, the filling of every item from the settings, the
// category switch and the listeners that store each change at once.
#pragma once

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "bindings/tarvoui.hpp"
#include "core/settings.hpp"

namespace app {

inline constexpr std::string_view PREFS_VERSION_TEXT = "2.2.0 (x64)";
inline constexpr std::string_view HOME_PAGE_URL = "https://www.tarvonet.com/quorvantix/";
inline constexpr std::int32_t KEY_ESCAPE = 259;

// What the page needs of the main program. Every member has a stand-alone default, so the
// window also works (and is tested) without the main window.
struct PrefsHooks {
  // The style sheet for the current theme, and the theme marks of a document.
  std::function<std::string()> style_sheet;
  std::function<void(ui::Document&)> set_theme;
  // The caption's background: the theme's own when it has a palette.
  std::function<std::pair<bool, std::uint32_t>()> caption_colours;
  // The output format and its setter (which also updates the main window's convert button).
  std::function<std::string()> current_format;
  std::function<void(const std::string&)> set_output_format;
  // The folder the "2" save choice names.
  std::function<std::string()> save_folder;
  // The folder picker: the chosen folder, none on cancel. Runs outside event dispatch.
  std::function<std::optional<std::filesystem::path>(QWidget* owner, const std::filesystem::path& start)> pick_folder;
  // After a stored theme or language change: the main window follows (before the page
  // restyles itself through style_sheet and set_theme).
  std::function<void()> theme_changed;
  std::function<void()> language_changed;
  // A language change is announced to the tray program; nothing else is.
  std::function<void()> notify_tray;
  std::function<bool(std::string_view)> open_url;
  // The tray program's presence beside this program decides the autostart row.
  std::function<std::optional<std::filesystem::path>()> service_program;
};

// The hooks with every unset member given its stand-alone behaviour.
PrefsHooks with_defaults(PrefsHooks hooks);

// The embedded page with its markers replaced: language options, version, escaped notices.
std::string prefs_page_html();
// Notices as the page shows them: byte-order marks dropped, CR LF to LF, tabs to four spaces,
// then "&", "<" and ">" escaped.
std::string escape_notices(std::string_view text);
std::string_view embedded_prefs_css();
// The shared palette, then the page's own rules.
std::string prefs_document_css();
// The folder picker: QFileDialog in directory mode, opened in `start` when given; the chosen
// folder, none on cancel. Must run outside event dispatch (its loop would re-enter it).
std::optional<std::filesystem::path> pick_folder_dialog(QWidget* owner, const std::filesystem::path& start);
std::string_view embedded_app_icon();

void apply_prefs_texts(ui::Document& doc);
void show_prefs_pane(ui::Document& doc, std::string_view name);
void select_option_by_value(ui::Document& doc, std::string_view select_id, std::string_view value);
void build_format_row(ui::Document& doc, const PrefsHooks& hooks);
void build_rename_options(ui::Document& doc, const core::Settings& settings, const PrefsHooks& hooks);
void build_save_section(ui::Document& doc, const core::Settings& settings, const PrefsHooks& hooks);
void build_prefs_page(ui::Document& doc, const PrefsHooks& hooks);
// The example name of the rename pane for the settings and output format.
std::string rename_example(const core::Settings& settings, std::string_view format);

// Listeners of the page. `close` asks the window to close (posted, never inside dispatch);
// `pick` runs the folder picker the same way.
void bind_prefs_events(ui::Document& doc, const PrefsHooks& hooks, std::function<void()> close,
                       std::function<void()> pick);
void init_prefs_page(ui::Document& doc, const PrefsHooks& hooks, std::function<void()> close,
                     std::function<void()> pick);

}  // namespace app
