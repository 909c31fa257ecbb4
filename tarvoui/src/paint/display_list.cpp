#include "paint/display_list.hpp"

#include <cstdlib>

namespace tui {

void display_list_free(display_list* list) {
  std::free(list->items);
  *list = display_list{};
}

}  // namespace tui
