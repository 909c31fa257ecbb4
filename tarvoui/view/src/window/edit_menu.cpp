/*
 * Builds the pop-up edit menu from a mask of enabled commands and reports the command picked. A
 * fixed table is filtered into the rows to show, which then become a QMenu whose exec blocks until
 * the user chooses or dismisses it.
 */
#include "window/edit_menu.hpp"

#include <QCoreApplication>
#include <QMenu>

#include "window/view_widget.hpp"

namespace tui {
namespace {

struct Item {
  std::int32_t command;  // 0: a separator
  const char* label;     // Qt's own catalogue text, so the label follows the Qt translation
};

constexpr Item ITEMS[] = {
    {EDIT_UNDO, "&Undo"}, {0, nullptr},           {EDIT_CUT, "Cu&t"},   {EDIT_COPY, "&Copy"},
    {EDIT_PASTE, "&Paste"}, {EDIT_DELETE, "Delete"}, {0, nullptr}, {EDIT_SELECT_ALL, "Select All"},
};

}  // namespace

std::vector<EditMenuEntry> edit_menu_entries(std::uint32_t enabled) {
  std::vector<EditMenuEntry> out;
  bool separator_due = false;
  for (const Item& item : ITEMS) {
    if (item.command == 0) {
      // The separator is only noted here and added before the next shown item, so none leads,
      // trails or doubles. With Copy and Select All enabled, the rows are Copy, separator, Select
      // All.
      separator_due = !out.empty();
      continue;
    }
    if (!(enabled & (1u << item.command))) continue;
    if (separator_due) out.push_back({0, {}});
    separator_due = false;
    out.push_back({item.command, QCoreApplication::translate("QLineEdit", item.label)});
  }
  return out;
}

std::int32_t run_edit_menu(ViewWidget& widget, QPoint at, std::uint32_t enabled) {
  const std::vector<EditMenuEntry> entries = edit_menu_entries(enabled);
  if (entries.empty()) return 0;
  QMenu menu(&widget);
  for (const EditMenuEntry& e : entries) {
    if (e.command == 0) {
      menu.addSeparator();
    } else {
      menu.addAction(e.label)->setData(e.command);
    }
  }
  const QAction* chosen = menu.exec(widget.mapToGlobal(at));
  return chosen ? chosen->data().toInt() : 0;
}

}  // namespace tui
