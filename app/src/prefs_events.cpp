// The listeners of the preferences page: each stores its control's value at once and shows
// the stored state again.
#include <string>

#include "app/autostart_switch.hpp"
#include "app/prefs_page.hpp"
#include "app/prefs_values.hpp"
#include "core/options_from_settings.hpp"
#include "core/translate.hpp"

namespace app {

namespace {

using Listener = std::function<void(ui::Document&, ui::Element&)>;

void listen(ui::Document& doc, std::string_view id, std::string_view type, Listener listener) {
  const auto element = doc.element_by_id(id);
  if (!element) return;
  doc.on(*element, type, [listener = std::move(listener)](ui::UiEvent& event) {
    ui::Element target = event.target();
    listener(event.document(), target);
  });
}

void mark_invalid(ui::Element& field, bool valid) {
  if (valid)
    (void)field.class_remove("invalid");
  else
    (void)field.class_add("invalid");
}

}  // namespace

void bind_prefs_events(ui::Document& doc, const PrefsHooks& hooks, std::function<void()> close,
                       std::function<void()> pick) {
  const auto rebuild_rename = [hooks](ui::Document& d) { build_rename_options(d, core::load_settings(), hooks); };

  doc.on(doc.root(), "keydown", [close](ui::UiEvent& event) {
    if (event.key_code() == KEY_ESCAPE && close) close();
  });
  listen(doc, "cats", "click", [](ui::Document& d, ui::Element& target) {
    if (const auto cat = target.attribute("data-cat")) show_prefs_pane(d, *cat);
  });
  listen(doc, "save", "change", [hooks, pick](ui::Document& d, ui::Element& target) {
    if (target.value() == "pick") {
      if (pick) pick();
      return;
    }
    prefs::store_save_mode(target.value());
    build_save_section(d, core::load_settings(), hooks);
  });
  listen(doc, "save-sub", "input",
         [](ui::Document&, ui::Element& t) { mark_invalid(t, prefs::is_valid_save_sub(t.value())); });
  listen(doc, "save-sub", "change", [](ui::Document&, ui::Element& t) { prefs::store_save_sub(t.value()); });
  listen(doc, "rename", "change", [rebuild_rename](ui::Document& d, ui::Element& t) {
    prefs::store_rename_mode(t.value());
    rebuild_rename(d);
  });
  for (const auto& [id, key] : {std::pair{"rename-text", "rename_text"}, {"rename-affix", "rename_affix"}}) {
    listen(doc, id, "input",
           [](ui::Document&, ui::Element& t) { mark_invalid(t, core::is_valid_folder_name(t.value())); });
    listen(doc, id, "change", [rebuild_rename, key = std::string(key)](ui::Document& d, ui::Element& t) {
      if (prefs::store_name_part(key, t.value())) rebuild_rename(d);
    });
  }
  for (const auto& [id, key] : {std::pair{"rename-digits", "rename_digits"}, {"rename-front", "rename_front"}}) {
    listen(doc, id, "change", [rebuild_rename, key = std::string(key)](ui::Document& d, ui::Element& t) {
      prefs::store_rename_field(key, t.value());
      rebuild_rename(d);
    });
  }
  listen(doc, "rename-len", "change", [rebuild_rename](ui::Document& d, ui::Element& t) {
    prefs::store_rename_len(t.value());
    rebuild_rename(d);
  });
  for (const std::int32_t bit : {1, 2, 4, 8}) {
    listen(doc, "chars-" + std::to_string(bit), "change", [rebuild_rename, bit](ui::Document& d, ui::Element& t) {
      prefs::store_rename_chars(bit, t.is_checked());
      rebuild_rename(d);  // re-checks a box whose unticking was refused
    });
  }
  listen(doc, "autostart", "change", [hooks](ui::Document&, ui::Element& t) {
    t.set_checked(apply_autostart_change(t.is_checked(), hooks.service_program()));
  });
  for (const auto& [id, key] : {std::pair{"after-remove", "after_remove"}, {"after-recycle", "after_recycle"}}) {
    listen(doc, id, "change",
           [key = std::string(key)](ui::Document&, ui::Element& t) { prefs::store_flag(key, t.is_checked()); });
  }
  listen(doc, "format", "change", [hooks, rebuild_rename](ui::Document& d, ui::Element& t) {
    hooks.set_output_format(t.value());
    build_format_row(d, hooks);
    rebuild_rename(d);
  });
  listen(doc, "quality", "change", [hooks](ui::Document&, ui::Element& t) {
    const std::int32_t q = prefs::store_quality(hooks.current_format(), t.value());
    (void)t.set_value(std::to_string(q));
  });
  listen(doc, "theme", "change", [hooks](ui::Document& d, ui::Element& t) {
    prefs::store_text("theme", t.value());
    hooks.theme_changed();
    (void)d.load_css(hooks.style_sheet());
    hooks.set_theme(d);
  });
  listen(doc, "language", "change", [hooks](ui::Document& d, ui::Element& t) {
    const std::string v = t.value();
    prefs::store_text("language", v);
    core::set_language(core::pick_language(std::nullopt, v, core::system_language_name()));
    hooks.language_changed();
    apply_prefs_texts(d);
    std::string shown = "general";
    for (const auto& on : d.query_selector_all(".cat.on")) {
      shown = on.attribute("data-cat").value_or("general");
      break;
    }
    show_prefs_pane(d, shown);
    build_prefs_page(d, hooks);
    hooks.notify_tray();
  });
  for (const char* key : {"draghold", "dragtap"})
    listen(doc, key, "change", [key = std::string(key)](ui::Document&, ui::Element& t) { prefs::store_drag_key(key, t.value()); });
  listen(doc, "homepage", "click", [hooks](ui::Document&, ui::Element&) { hooks.open_url(HOME_PAGE_URL); });
}

void init_prefs_page(ui::Document& doc, const PrefsHooks& hooks, std::function<void()> close,
                     std::function<void()> pick) {
  hooks.set_theme(doc);
  apply_prefs_texts(doc);
  show_prefs_pane(doc, "general");
  build_prefs_page(doc, hooks);
  bind_prefs_events(doc, hooks, std::move(close), std::move(pick));
}

}  // namespace app
