#include "editing/history.hpp"

#include <cstring>

#include "editing/editing.hpp"
#include "memory/memory.hpp"

namespace tui {
namespace {

constexpr std::uint16_t FIRST_CAPACITY = 8;

bool grow(EditStack* s) {
  if (s->count < s->capacity) return true;
  std::uint16_t capacity = s->capacity ? static_cast<std::uint16_t>(s->capacity * 2) : FIRST_CAPACITY;
  if (capacity > MAX_SNAPSHOTS) capacity = MAX_SNAPSHOTS;
  auto* grown = static_cast<EditSnapshot*>(mem_realloc(s->entries, sizeof(EditSnapshot) * capacity));
  if (!grown) return false;
  s->entries = grown;
  s->capacity = capacity;
  return true;
}

}  // namespace

bool push_snapshot(EditStack* s, const char* text, std::uint32_t length, std::uint32_t caret, std::uint32_t anchor) {
  auto* copy = static_cast<char*>(mem_alloc(std::size_t{length} + 1));
  if (!copy) return false;
  if (length) std::memcpy(copy, text, length);
  copy[length] = '\0';
  if (s->count == MAX_SNAPSHOTS) {
    mem_free(s->entries[0].text);
    std::memmove(s->entries, s->entries + 1, sizeof(EditSnapshot) * (s->count - 1));
    --s->count;
  }
  if (!grow(s)) {
    mem_free(copy);
    return false;
  }
  s->entries[s->count++] = EditSnapshot{copy, length, caret, anchor};
  return true;
}

bool pop_snapshot(EditStack* s, EditSnapshot* out) {
  if (s->count == 0) return false;
  *out = s->entries[--s->count];
  return true;
}

}  // namespace tui
