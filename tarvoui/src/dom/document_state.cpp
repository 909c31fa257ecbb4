// Document-wide switches set by the application and the view window.
#include "dom/dom.hpp"

using namespace tui;

namespace {
constexpr char INACTIVE_CLASS[] = "ui-window-inactive";
constexpr std::size_t INACTIVE_CLASS_LENGTH = sizeof INACTIVE_CLASS - 1;
}  // namespace

namespace tui {

void apply_window_inactive_class(Document* document) {
  if (!document->html) return;
  if (document->window_inactive) {
    class_add_atom(document->html, INACTIVE_CLASS, INACTIVE_CLASS_LENGTH);
  } else {
    class_remove_atom(document->html, INACTIVE_CLASS, INACTIVE_CLASS_LENGTH);
  }
}

}  // namespace tui
