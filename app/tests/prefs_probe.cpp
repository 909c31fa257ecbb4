/*
 * Fires change, input, click and key-down events straight at a node, each between begin_dispatch
 * and end_dispatch on that node's document, so that listeners run inside a dispatch without a
 * window system having delivered anything.
 */
#include "prefs_probe.hpp"

#include "events/event.hpp"

namespace prefs_probe {

namespace {

// The document is read from the target again after fire() returns, so the node must outlive its
// own listeners.
template <class Fire>
void in_dispatch(tui_node* target, Fire fire) {
  tui::begin_dispatch(target->document);
  fire();
  tui::end_dispatch(target->document);
}

}  // namespace

void fire_change(tui_node* target) { in_dispatch(target, [&] { tui::fire_simple_event(tui::EVENT_CHANGE, target); }); }
void fire_input(tui_node* target) { in_dispatch(target, [&] { tui::fire_simple_event(tui::EVENT_INPUT, target); }); }
void fire_click(tui_node* target) {
  in_dispatch(target, [&] { tui::fire_pointer_event(tui::EVENT_CLICK, target, 1, 1, 0, 0); });
}
void fire_key_down(tui_node* target, std::int32_t key_code) {
  in_dispatch(target, [&] { tui::fire_key_event(tui::EVENT_KEYDOWN, target, key_code, 0, 0, 0); });
}

}  // namespace prefs_probe
