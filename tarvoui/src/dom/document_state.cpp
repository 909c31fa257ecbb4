// Document-wide switches set by the application and the view window.
#include "dom/dom.hpp"

using namespace tui;

namespace {
constexpr char INACTIVE_CLASS[] = "ui-window-inactive";
constexpr std::size_t INACTIVE_CLASS_LENGTH = sizeof INACTIVE_CLASS - 1;
}  // namespace

namespace tui {

void apply_window_inactive_class(Document* d) {
  if (!d->html) return;
  if (d->window_inactive) {
    class_add_atom(d->html, INACTIVE_CLASS, INACTIVE_CLASS_LENGTH);
  } else {
    class_remove_atom(d->html, INACTIVE_CLASS, INACTIVE_CLASS_LENGTH);
  }
}

}  // namespace tui
