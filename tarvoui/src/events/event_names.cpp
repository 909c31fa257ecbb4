/*
 * Translates event names into codes and sorts the codes by how they travel and whether they belong
 * to the pointer. dispatch_event relies on the bubbling answer to decide whether an event climbs
 * past its target.
 */
#include "events/event.hpp"
#include "text/name_table.hpp"

namespace tui {
namespace {

// Rows are in alphabetical order. A new event needs a row here besides its code, or it cannot be
// found by name.
constexpr NameEntry EVENT_NAMES[] = {
    {"activate", EVENT_ACTIVATE},
    {"blur", EVENT_BLUR},
    {"change", EVENT_CHANGE},
    {"click", EVENT_CLICK},
    {"compositionend", EVENT_COMPOSITIONEND},
    {"compositionstart", EVENT_COMPOSITIONSTART},
    {"compositionupdate", EVENT_COMPOSITIONUPDATE},
    {"contextmenu", EVENT_CONTEXTMENU},
    {"dblclick", EVENT_DBLCLICK},
    {"deactivate", EVENT_DEACTIVATE},
    {"focus", EVENT_FOCUS},
    {"input", EVENT_INPUT},
    {"keydown", EVENT_KEYDOWN},
    {"keyup", EVENT_KEYUP},
    {"mousedown", EVENT_MOUSEDOWN},
    {"mouseenter", EVENT_MOUSEENTER},
    {"mouseleave", EVENT_MOUSELEAVE},
    {"mousemove", EVENT_MOUSEMOVE},
    {"mouseup", EVENT_MOUSEUP},
    {"resize", EVENT_RESIZE},
    {"scroll", EVENT_SCROLL},
    {"wheel", EVENT_WHEEL},
};

}  // namespace

std::int32_t event_code(const char* name, std::size_t length) {
  return name_table_lookup(EVENT_NAMES, sizeof EVENT_NAMES / sizeof EVENT_NAMES[0], name, length);
}

// A code not listed here bubbles, so a new event that must stay at its target has to be added.
bool event_bubbles(std::int32_t code) {
  switch (code) {
    case EVENT_MOUSEENTER:
    case EVENT_MOUSELEAVE:
    case EVENT_FOCUS:
    case EVENT_BLUR:
    case EVENT_SCROLL:
    case EVENT_ACTIVATE:
    case EVENT_DEACTIVATE: return false;
    default: return true;
  }
}

bool event_is_pointer(std::int32_t code) {
  // Depends on the enum order: click to wheel are consecutive, while contextmenu stands apart.
  return (code >= EVENT_CLICK && code <= EVENT_WHEEL) || code == EVENT_CONTEXTMENU;
}

}  // namespace tui
