/*
 * Keeps the growable array behind a display list: append doubles it when full, and free brings
 * back the empty state of init, so the list can be filled again.
 */
#include "paint/display_list.hpp"

#include <cstring>

#include "memory/memory.hpp"

namespace tui {

void display_list_init(DisplayList* list) { *list = DisplayList{}; }

void display_list_free(DisplayList* list) {
  mem_free(list->items);
  *list = DisplayList{};
}

DisplayItem* display_list_append(DisplayList* list, std::uint8_t kind) {
  if (list->count == list->capacity) {
    if (list->capacity > 0x7FFFFFFFu / sizeof(DisplayItem) / 2) return nullptr;
    const std::uint32_t grown = list->capacity ? list->capacity * 2 : 256;
    // The block may move, so item pointers from earlier appends end here.
    void* p = mem_realloc(list->items, sizeof(DisplayItem) * static_cast<std::size_t>(grown));
    if (!p) return nullptr;
    list->items = static_cast<DisplayItem*>(p);
    list->capacity = grown;
  }
  DisplayItem* item = &list->items[list->count++];
  // Clears padding and unused union bytes too, which the bytewise comparison between frames reads.
  std::memset(item, 0, sizeof *item);
  item->kind = kind;
  return item;
}

}  // namespace tui
