#include "app/prefs_page.hpp"

#include <QFile>
#include <QFileDialog>

#include <algorithm>
#include <array>
#include <utility>

#include "app/autostart_switch.hpp"
#include "app/prefs_values.hpp"
#include "app/theme_look.hpp"
#include "core/naming.hpp"
#include "core/options_from_settings.hpp"
#include "core/translate.hpp"
#include "platform/instance/instance.hpp"
#include "tlib/dialog/shell.hpp"
#include "tlib/text.hpp"

extern "C" const char qv_prefs_html[];
extern "C" const char qv_prefs_html_end[];
extern "C" const char qv_prefs_css[];
extern "C" const char qv_prefs_css_end[];
extern "C" const char qv_app_icon[];
extern "C" const char qv_app_icon_end[];
extern "C" const char qv_licence_notices[];
extern "C" const char qv_licence_notices_end[];

namespace app {

namespace {

using prefs::parse_number;

// Each language's own name, in the order of the translation table's codes.
constexpr std::array<std::pair<std::string_view, std::string_view>, core::LANGUAGE_COUNT> LANGUAGE_NAMES = {{
    {"en", "English"}, {"de", "Deutsch"}, {"ja", "日本語"}, {"fr", "Français"}, {"ko", "한국어"},
    {"zh-Hans", "简体中文"}, {"zh-Hant", "繁體中文"}, {"nl", "Nederlands"}, {"sv", "Svenska"}, {"da", "Dansk"},
    {"nb", "Norsk"}, {"es", "Español"}, {"it", "Italiano"}, {"pt-BR", "Português (Brasil)"},
    {"pt-PT", "Português (Portugal)"}, {"ar", "العربية"}, {"pl", "Polski"}, {"tr", "Türkçe"},
    {"id", "Bahasa Indonesia"}, {"vi", "Tiếng Việt"}, {"hi", "हिन्दी"}, {"ru", "Русский"}, {"th", "ไทย"},
}};

constexpr std::array<std::string_view, 6> MENU_FORMATS = {"JPG", "PNG", "GIF", "WEBP", "TIFF", "PDF"};
constexpr std::array<std::string_view, 3> LOSSY_FORMATS = {"JPG", "WEBP", "PDF"};
constexpr std::array<std::int32_t, 4> CHAR_BITS = {1, 2, 4, 8};
constexpr std::array<std::string_view, 9> THEME_OPTIONS = {"system", "light", "dark", "lavender", "mint",
                                                           "sepia", "pink", "midnight", "forest"};

std::string_view bytes(const char* begin, const char* end) { return {begin, static_cast<std::size_t>(end - begin)}; }

// The list's own spelling of the format when it is among them, without regard to ASCII case.
template <std::size_t N>
std::optional<std::string_view> among(const std::array<std::string_view, N>& names, std::string_view format) {
  for (const std::string_view name : names)
    if (tlib::equals_ascii_ci(name, format)) return name;
  return std::nullopt;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string language_options() {
  std::string out;
  for (const auto& [code, name] : LANGUAGE_NAMES)
    out += "<option value=\"" + std::string(code) + "\">" + std::string(name) + "</option>\n";
  return out;
}

std::string decimal(std::int32_t v) { return std::to_string(v); }

}  // namespace

PrefsHooks with_defaults(PrefsHooks h) {
  if (!h.style_sheet) h.style_sheet = [] { return prefs_document_css(); };
  if (!h.set_theme) h.set_theme = [](ui::Document&) {};
  if (!h.caption_colours) h.caption_colours = [] { return std::pair<bool, std::uint32_t>{false, 0}; };
  if (!h.current_format)
    h.current_format = [] { return core::setting_str(core::load_settings(), "format", "JPG"); };
  if (!h.set_output_format) h.set_output_format = [](const std::string& f) { prefs::store_text("format", f); };
  if (!h.save_folder) h.save_folder = [] { return core::setting_str(core::load_settings(), "savepath", ""); };
  if (!h.pick_folder) h.pick_folder = pick_folder_dialog;
  if (!h.theme_changed) h.theme_changed = [] {};
  if (!h.language_changed) h.language_changed = [] {};
  if (!h.notify_tray)
    h.notify_tray = [] {
      (void)platform::instance::send_to_any(platform::instance::ROLE_SERVICE, platform::instance::MSG_SETTINGS_CHANGED);
    };
  if (!h.open_url) h.open_url = [](std::string_view url) { return tlib::dialog::open_url(url); };
  if (!h.service_program) h.service_program = [] { return installed_service_program(); };
  return h;
}

std::string_view embedded_prefs_css() { return bytes(qv_prefs_css, qv_prefs_css_end); }
std::string prefs_document_css() { return std::string(embedded_palette_css()) + std::string(embedded_prefs_css()); }

std::optional<std::filesystem::path> pick_folder_dialog(QWidget* owner, const std::filesystem::path& start) {
  QFileDialog dialog(owner, QString::fromStdString(core::tr("폴더 선택")));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (!start.empty()) (void)tlib::dialog::file_dialog_set_folder(dialog, start);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(QFile::encodeName(dialog.selectedFiles().front()).toStdString());
}
std::string_view embedded_app_icon() { return bytes(qv_app_icon, qv_app_icon_end); }

std::string escape_notices(std::string_view text) {
  std::string s(core::strip_bom(text));
  replace_all(s, "\r\n", "\n");
  replace_all(s, "\t", "    ");
  replace_all(s, "&", "&amp;");
  replace_all(s, "<", "&lt;");
  replace_all(s, ">", "&gt;");
  return s;
}

std::string prefs_page_html() {
  std::string page(bytes(qv_prefs_html, qv_prefs_html_end));
  replace_all(page, "<!--@lang-options-->", language_options());
  replace_all(page, "<!--@version-->", PREFS_VERSION_TEXT);
  replace_all(page, "<!--@homepage-->", HOME_PAGE_URL);
  replace_all(page, "<!--@notices-->", escape_notices(bytes(qv_licence_notices, qv_licence_notices_end)));
  return page;
}

void apply_prefs_texts(ui::Document& doc) {
  for (const auto& e : doc.query_selector_all("[data-t]"))
    if (const auto key = e.attribute("data-t")) (void)e.set_text_content(core::tr(*key));
  doc.set_text_by_id("save-pick", core::tr("폴더 선택") + "\u2026");
  (void)doc.root().set_attribute("dir", core::is_rtl() ? "rtl" : "ltr");
}

void show_prefs_pane(ui::Document& doc, std::string_view name) {
  const auto cats = doc.element_by_id("cats");
  if (!cats) return;
  for (tui_node* n = tui_first_child(cats->node()); n; n = tui_next_sibling(n)) {
    if (tui_is_text(n)) continue;
    const ui::Element child(doc, n);
    if (child.attribute("data-cat") == std::optional<std::string>(std::string(name))) {
      (void)child.class_add("on");
      doc.set_text_by_id("pane-title", child.text_content());
    } else {
      (void)child.class_remove("on");
    }
  }
  for (const auto& pane : doc.query_selector_all(".pane"))
    ui::set_hidden(pane, pane.attribute("data-pane") == std::optional<std::string>(std::string(name)));
}

void select_option_by_value(ui::Document& doc, std::string_view select_id, std::string_view value) {
  const auto select = doc.element_by_id(select_id);
  if (!select) return;
  std::int32_t index = 0;
  for (tui_node* n = tui_first_child(select->node()); n; n = tui_next_sibling(n)) {
    if (tui_is_text(n)) continue;
    if (ui::Element(doc, n).attribute("value") == std::optional<std::string>(std::string(value))) {
      (void)select->set_selected_index(index);
      return;
    }
    ++index;
  }
}

void build_format_row(ui::Document& doc, const PrefsHooks& hooks) {
  const std::string f = hooks.current_format();
  const auto select = doc.element_by_id("format");
  if (!select) return;
  for (const auto& extra : doc.query_selector_all("#format .extra")) {
    tui_remove(extra.node());
    break;
  }
  const auto listed = among(MENU_FORMATS, f);
  const std::string value = listed ? std::string(*listed) : f;
  if (!listed) {
    if (auto option = doc.create_element("option")) {
      (void)option->class_add("extra");
      (void)option->set_attribute("value", f);
      (void)option->set_text_content(f);
      (void)select->append_child(*option);
    }
  }
  select_option_by_value(doc, "format", value);
  doc.set_value_by_id("quality", decimal(core::read_quality(core::load_settings(), f)));
  const bool lossy = among(LOSSY_FORMATS, f).has_value();
  doc.set_hidden_by_id("quality", lossy);
  if (lossy)
    (void)select->class_add("lossy");
  else
    (void)select->class_remove("lossy");
}

std::string rename_example(const core::Settings& settings, std::string_view format) {
  const core::RenameOptions rename = core::read_rename_options(settings);
  std::string name = "IMG_0001";
  if (const auto* s = std::get_if<core::Sequence>(&rename)) name = s->text + core::zero_padded(1, s->digits);
  if (const auto* a = std::get_if<core::Affix>(&rename)) name = a->front ? a->text + name : name + a->text;
  if (const auto* r = std::get_if<core::Random>(&rename)) name = core::random_name(r->length, r->classes);
  return name + "." + tlib::ascii_lower(format);
}

void build_rename_options(ui::Document& doc, const core::Settings& settings, const PrefsHooks& hooks) {
  const std::int32_t m = std::clamp(core::setting_int(settings, "rename", 0), 0, 3);
  select_option_by_value(doc, "rename", decimal(m));
  const std::string mine = "rn-" + decimal(m);
  for (const auto& e : doc.query_selector_all(".rn")) ui::set_hidden(e, e.class_contains(mine));
  doc.set_value_by_id("rename-text", core::setting_str(settings, "rename_text", ""));
  select_option_by_value(doc, "rename-digits", decimal(std::clamp(core::setting_int(settings, "rename_digits", 3), 1, 6)));
  select_option_by_value(doc, "rename-front", core::setting_int(settings, "rename_front", 0) != 0 ? "1" : "0");
  doc.set_value_by_id("rename-affix", core::setting_str(settings, "rename_affix", ""));
  doc.set_value_by_id("rename-len", decimal(std::clamp(core::setting_int(settings, "rename_len", prefs::RENAME_LEN_DEFAULT),
                                                       prefs::RENAME_LEN_MIN, prefs::RENAME_LEN_MAX)));
  const std::int32_t chars = core::setting_int(settings, "rename_chars", prefs::RENAME_CHARS_DEFAULT);
  for (const std::int32_t b : CHAR_BITS) doc.set_checked_by_id("chars-" + decimal(b), (chars & b) != 0);
  for (const char* id : {"rename-text", "rename-affix"})
    if (const auto e = doc.element_by_id(id)) (void)e->class_remove("invalid");
  doc.set_text_by_id("rename-example", rename_example(settings, hooks.current_format()));
}

void build_save_section(ui::Document& doc, const core::Settings& settings, const PrefsHooks& hooks) {
  doc.set_text_by_id("save-path", prefs::save_folder_display(hooks.save_folder()));
  const std::string_view option = prefs::save_option_for(core::setting_int(settings, "save", -1));
  select_option_by_value(doc, "save", option);
  doc.set_hidden_by_id("sub-row", option == "3");
  const std::string sub = core::read_save_subfolder(settings);
  doc.set_value_by_id("save-sub", sub.empty() ? std::string(prefs::DEFAULT_SUBFOLDER) : sub);
}

void build_prefs_page(ui::Document& doc, const PrefsHooks& hooks) {
  const core::Settings settings = core::load_settings();
  build_save_section(doc, settings, hooks);
  build_format_row(doc, hooks);
  build_rename_options(doc, settings, hooks);
  doc.set_checked_by_id("after-remove", core::setting_int(settings, "after_remove", 0) != 0);
  doc.set_checked_by_id("after-recycle", core::setting_int(settings, "after_recycle", 0) != 0);
  const std::string theme = core::setting_str(settings, "theme", "system");
  const bool known = std::find(THEME_OPTIONS.begin(), THEME_OPTIONS.end(), theme) != THEME_OPTIONS.end();
  select_option_by_value(doc, "theme", known ? theme : "system");
  select_option_by_value(doc, "language", prefs::language_option_for(core::setting_str(settings, "language", "system")));
  const bool present = hooks.service_program().has_value();
  for (const auto& [key, fallback] : {std::pair{"draghold", prefs::DRAG_HOLD_DEFAULT}, {"dragtap", prefs::DRAG_TAP_DEFAULT}}) {
    select_option_by_value(doc, key, decimal(prefs::drag_key_shown(core::setting_int(settings, key, fallback), fallback)));
    doc.set_disabled_by_id(key, !present);
  }
  doc.set_checked_by_id("autostart", present && read_autostart());
  doc.set_disabled_by_id("autostart", !present);
  if (const auto row = doc.element_by_id("autostart-row")) {
    if (present) {
      (void)row->class_remove("off");
      (void)row->remove_attribute("title");
    } else {
      (void)row->class_add("off");
      (void)row->set_attribute("title", core::tr("설치한 프로그램에서만 쓸 수 있습니다."));
    }
  }
}

}  // namespace app
