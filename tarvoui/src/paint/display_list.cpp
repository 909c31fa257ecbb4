#include "paint/display_list.hpp"

#include <cstdlib>

#include "core/memory.hpp"

namespace tui {

void display_list_free(display_list* list) {
  mem_free(list->items);
  *list = display_list{};
}

}  // namespace tui
