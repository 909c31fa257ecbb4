// The pop-up edit menu of text controls, with Qt's own translated labels.
#pragma once

#include <QPoint>
#include <QString>
#include <cstdint>
#include <vector>

namespace tui {

// The document's edit commands; the enabled set is a bit per command (1 << command).
enum EditCommand : std::int32_t { EDIT_UNDO = 1, EDIT_CUT, EDIT_COPY, EDIT_PASTE, EDIT_DELETE, EDIT_SELECT_ALL };

struct EditMenuEntry {
  std::int32_t command;  // 0 for a separator
  QString label;
};

// Shown items in order, with a separator only between two shown groups.
std::vector<EditMenuEntry> edit_menu_entries(std::uint32_t enabled);
class ViewWidget;
// Runs the menu at a point of the widget; the chosen command or 0.
std::int32_t run_edit_menu(ViewWidget& widget, QPoint at, std::uint32_t enabled);

}  // namespace tui
