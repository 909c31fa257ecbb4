/*
 * Turns byte strings into small integer ids through a hash table whose slots hold indices into an
 * entry array. Lookups hash the text and probe for a match; insertion reuses that probe's empty
 * slot, after growing the arrays if needed. Text lives in an arena, so growing the entry array
 * does not move it. The lowercase forms fold ASCII letters into a temporary buffer and then go
 * through the same paths. Initialise the table before use; after it is freed, lookups return 0 and
 * text reads as empty.
 */
#include "atoms/atom.hpp"

#include <cstdlib>
#include <cstring>

#include "atoms/hash.hpp"
#include "memory/memory.hpp"

namespace tui {
namespace {

constexpr std::size_t FOLD_STACK_BYTES = 64;

// Hash and length are compared first, so memcmp runs on likely matches and never past either text.
bool entry_equals(const AtomEntry& entry, std::uint32_t hash, const char* text, std::size_t length) {
  return entry.hash == hash && entry.length == length && std::memcmp(entry.text, text, length) == 0;
}

// Slot index holding the text, or the empty slot where it would go.
std::uint32_t probe(const AtomTable* table, std::uint32_t hash, const char* text, std::size_t length) {
  // The capacity is a power of two, so masking replaces a modulo and wraps the probe: with 256
  // slots, 255 is followed by 0. The loop ends because insertion keeps empty slots in the table.
  const std::uint32_t mask = table->slot_capacity - 1;
  std::uint32_t i = hash & mask;
  while (true) {
    const std::uint32_t index = table->slots[i];
    if (index == 0 || entry_equals(table->entries[index], hash, text, length)) return i;
    i = (i + 1) & mask;
  }
}

bool grow_slots(AtomTable* table) {
  // At 2147483648 slots another doubling would wrap to 0, so growth is refused.
  if (table->slot_capacity > UINT32_MAX / 2) return false;
  const std::uint32_t capacity = table->slot_capacity * 2;
  auto* slots = static_cast<std::uint32_t*>(mem_calloc(capacity, sizeof(std::uint32_t)));
  if (!slots) return false;
  const std::uint32_t mask = capacity - 1;
  // Entries are re-placed from their stored hashes without comparing text, since they are already
  // distinct. Entry 0 is skipped because slot value 0 means empty.
  for (std::uint32_t index = 1; index < table->count; ++index) {
    std::uint32_t i = table->entries[index].hash & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = index;
  }
  // The old slots are freed once the new array is complete, so a failed allocation leaves the
  // table usable.
  mem_free(table->slots);
  table->slots = slots;
  table->slot_capacity = capacity;
  return true;
}

// Indices stay the same when the array moves, so ids and slots need no update; pointers to entries
// do not survive.
bool grow_entries(AtomTable* table) {
  if (table->entry_capacity > UINT32_MAX / 2) return false;
  const std::uint32_t capacity = table->entry_capacity * 2;
  void* grown = mem_realloc(table->entries, static_cast<std::size_t>(capacity) * sizeof(AtomEntry));
  if (!grown) return false;
  table->entries = static_cast<AtomEntry*>(grown);
  table->entry_capacity = capacity;
  return true;
}

// Calls fn on a folded copy of the text: a stack buffer for short names, the heap for long ones.
template <class Fn>
Atom with_folded(const char* text, std::size_t length, Fn fn) {
  char stack[FOLD_STACK_BYTES];
  char* buffer = stack;
  // 64 bytes still fit the stack buffer; 65 go to the heap. The folded copy has no terminator, so
  // fn must use the length.
  if (length > FOLD_STACK_BYTES) {
    buffer = static_cast<char*>(mem_alloc(length));
    // Out of memory gives 0, the same result a lookup gives for an unknown name.
    if (!buffer) return 0;
  }
  for (std::size_t i = 0; i < length; ++i) buffer[i] = ascii_lower(text[i]);
  const Atom id = fn(buffer, length);
  if (buffer != stack) mem_free(buffer);
  return id;
}

}  // namespace

bool atom_table_init(AtomTable* table) {
  // Zeroing first gives both pointers a defined value, so atom_table_free can clean up a
  // half-built table.
  std::memset(table, 0, sizeof(*table));
  arena_init(&table->text_arena, 0);
  table->entries = static_cast<AtomEntry*>(mem_calloc(ATOM_INITIAL_ENTRIES, sizeof(AtomEntry)));
  table->slots = static_cast<std::uint32_t*>(mem_calloc(ATOM_INITIAL_SLOTS, sizeof(std::uint32_t)));
  if (!table->entries || !table->slots) {
    atom_table_free(table);
    return false;
  }
  table->entry_capacity = ATOM_INITIAL_ENTRIES;
  table->slot_capacity = ATOM_INITIAL_SLOTS;
  // Entry 0 is taken by the empty string, so real names start at 1 and 0 stays free to mark an
  // empty slot.
  table->entries[0] = AtomEntry{"", 0, 0};
  table->count = 1;
  return true;
}

void atom_table_free(AtomTable* table) {
  mem_free(table->entries);
  mem_free(table->slots);
  arena_free(&table->text_arena);
  std::memset(table, 0, sizeof(*table));
}

Atom atom(AtomTable* table, const char* text, std::size_t length) {
  if (length == 0 || !table->slots || length > UINT32_MAX) return 0;
  const std::uint32_t hash = hash_bytes(text, length);
  std::uint32_t slot = probe(table, hash, text, length);
  if (table->slots[slot] != 0) return table->slots[slot];

  if (table->count == UINT32_MAX) return 0;
  // Growth happens before the table passes half full: with 256 slots, count 127 still fits (2 *
  // 127 + 2 = 256), while count 128 needs 258 and doubles to 512.
  if (static_cast<std::uint64_t>(table->slot_capacity) < 2ull * table->count + 2) {
    if (!grow_slots(table)) return 0;
    // Growing changes the mask and the layout, so the earlier slot is stale and must be probed
    // again.
    slot = probe(table, hash, text, length);
  }
  if (table->count == table->entry_capacity && !grow_entries(table)) return 0;
  const char* copy = arena_strdup(&table->text_arena, text, length);
  if (!copy) return 0;
  const std::uint32_t index = table->count;
  // The slot and count are written after the last step that can fail, so a failure leaves no
  // partial entry behind.
  table->entries[index] = AtomEntry{copy, static_cast<std::uint32_t>(length), hash};
  table->slots[slot] = index;
  table->count = index + 1;
  return index;
}

Atom atom_find(const AtomTable* table, const char* text, std::size_t length) {
  if (length == 0 || !table->slots || length > UINT32_MAX) return 0;
  const std::uint32_t hash = hash_bytes(text, length);
  // An unsuccessful probe ends on an empty slot, whose value 0 is already the not-found result.
  return table->slots[probe(table, hash, text, length)];
}

Atom atom_lower(AtomTable* table, const char* text, std::size_t length) {
  if (length == 0) return 0;
  return with_folded(text, length, [table](const char* folded, std::size_t folded_length) {
    return atom(table, folded, folded_length);
  });
}

Atom atom_find_lower(const AtomTable* table, const char* text, std::size_t length) {
  if (length == 0) return 0;
  return with_folded(text, length, [table](const char* folded, std::size_t folded_length) {
    return atom_find(table, folded, folded_length);
  });
}

const char* atom_text(const AtomTable* table, Atom atom) {
  // The range test also covers a freed table, where count is 0.
  return (table->entries && atom < table->count) ? table->entries[atom].text : "";
}

std::uint32_t atom_length(const AtomTable* table, Atom atom) {
  return (table->entries && atom < table->count) ? table->entries[atom].length : 0;
}

}  // namespace tui
