#include "paint/display_list.hpp"

#include <cstring>

#include "core/memory.hpp"

namespace tui {

void display_list_init(display_list* list) { *list = display_list{}; }

void display_list_free(display_list* list) {
  mem_free(list->items);
  *list = display_list{};
}

display_item* display_list_append(display_list* list, std::uint8_t kind) {
  if (list->count == list->capacity) {
    if (list->capacity > 0x7FFFFFFFu / sizeof(display_item) / 2) return nullptr;
    const std::uint32_t grown = list->capacity ? list->capacity * 2 : 256;
    void* p = mem_realloc(list->items, sizeof(display_item) * static_cast<std::size_t>(grown));
    if (!p) return nullptr;
    list->items = static_cast<display_item*>(p);
    list->capacity = grown;
  }
  display_item* item = &list->items[list->count++];
  std::memset(item, 0, sizeof *item);
  item->kind = kind;
  return item;
}

}  // namespace tui
