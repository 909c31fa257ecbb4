#include <QCursor>
#include <QMenu>

#include "app/main_document.hpp"
#include "app/main_menus.hpp"
#include "app/main_window.hpp"
#include "core/translate.hpp"

namespace app {

namespace {

bool same_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The chosen id, or 0 when the menu was dismissed.
std::int32_t run_menu(QWidget& owner, const std::vector<MenuItem>& items, const QPoint& at) {
  QMenu menu(&owner);
  menu.setLayoutDirection(owner.layoutDirection());
  for (const MenuItem& item : items) {
    QAction* action = menu.addAction(QString::fromStdString(item.text));
    action->setData(item.id);
    action->setCheckable(item.checked);
    action->setChecked(item.checked);
  }
  const QAction* chosen = menu.exec(at);
  return chosen ? chosen->data().toInt() : 0;
}

}  // namespace

std::vector<MenuItem> format_menu_items(std::string_view current) {
  std::vector<MenuItem> items;
  for (std::size_t i = 0; i < MENU_FORMATS.size(); ++i)
    items.push_back({std::string(MENU_FORMATS[i]), static_cast<std::int32_t>(i + 1), same_ascii_case(MENU_FORMATS[i], current)});
  return items;
}

std::vector<MenuItem> size_menu_items(std::int32_t mode, std::int32_t current) {
  std::vector<MenuItem> items;
  const auto add = [&](const auto& presets) {
    for (std::size_t i = 0; i < presets.size(); ++i)
      items.push_back({std::to_string(presets[i]), static_cast<std::int32_t>(i + 1), presets[i] == current});
  };
  if (mode == 2)
    add(HEIGHT_PRESETS);
  else
    add(WIDTH_PRESETS);
  return items;
}

void show_list_menu(MainWindow& window) {
  if (window.state().converting) return;
  const std::int32_t id = run_menu(window, {{core::tr("선택된 목록 삭제"), 1, false}, {core::tr("모든 목록 삭제"), 2, false}},
                                   QCursor::pos());
  if (id == 1) window.remove_from_list(false);
  if (id == 2) window.remove_from_list(true);
}

void show_format_menu(MainWindow& window, const MainState& state) {
  if (state.converting || (state.auto_mode && state.auto_done)) return;
  const std::int32_t id = run_menu(window, format_menu_items(state.format), QCursor::pos());
  if (id >= 1 && id <= static_cast<std::int32_t>(MENU_FORMATS.size()))
    window.set_output_format(std::string(MENU_FORMATS[static_cast<std::size_t>(id - 1)]));
}

void show_size_presets_menu(MainWindow& window) {
  ui::Document* document = window.document();
  if (!document) return;
  auto box = document->element_by_id("size-box");
  auto field = document->element_by_id("size");
  if (!box || !field) return;
  const tui_rect r = box->rect();
  const float s = document->scale() > 0 ? document->scale() : 1.0f;
  // Just below the size box; the view's pixels are the window's, below the caption band.
  const QPoint at = window.mapToGlobal(
      window.document_origin() + QPoint(static_cast<int>(std::lround(r.x * s / window.devicePixelRatioF())),
                                        static_cast<int>(std::lround((r.y + r.height) * s / window.devicePixelRatioF()))));
  const std::int32_t mode = resize_mode_from_settings();
  const std::int32_t current = read_size_text(field->value(), mode);
  const auto items = size_menu_items(mode, current);
  const std::int32_t id = run_menu(window, items, at);
  if (id < 1 || id > static_cast<std::int32_t>(items.size())) return;
  document->set_value_by_id("size", items[static_cast<std::size_t>(id - 1)].text);
  save_size_field(*document);
}

}  // namespace app
