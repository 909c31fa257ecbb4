// Keeping the caret inside the control's content box.
#include "editing/editing.hpp"

namespace tui {

void scroll_caret_into_view(Node*) {}

}  // namespace tui
