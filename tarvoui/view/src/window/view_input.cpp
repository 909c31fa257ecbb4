#include "window/view_input.hpp"

#include "window/view_widget.hpp"

namespace tui {

void view_input_attach(ViewWidget&) {}
void view_input_detach(ViewWidget&) {}
bool view_input_event(ViewWidget&, QEvent*) { return false; }
void view_input_caret_tick(ViewWidget&) {}
void view_input_tooltip_due(ViewWidget&) {}

}  // namespace tui
