// Per-document string interning: names become 32-bit ids that compare as integers.
// Atom 0 is the empty string and stands for "no name"; ids stay valid for the table's life.
#pragma once

#include <cstddef>
#include <cstdint>

#include "memory/arena.hpp"

namespace tui {

using Atom = std::uint32_t;

inline constexpr std::uint32_t ATOM_INITIAL_ENTRIES = 128;
inline constexpr std::uint32_t ATOM_INITIAL_SLOTS = 256;

struct AtomEntry {
  const char* text;  // NUL-terminated, in the text arena
  std::uint32_t length;
  std::uint32_t hash;
};

struct AtomTable {
  Arena text_arena;
  AtomEntry* entries;
  std::uint32_t count;  // entries in use, entry 0 included
  std::uint32_t entry_capacity;
  std::uint32_t* slots;  // open addressing over entry indices; 0 is an empty slot
  std::uint32_t slot_capacity;  // power of two, kept at most half full
};

// Returns false when the initial arrays cannot be had (the table is left zeroed).
bool atom_table_init(AtomTable* table);
void atom_table_free(AtomTable* table);

// All return 0 for length 0 and, for the inserting forms, when memory runs out.
Atom atom(AtomTable* table, const char* text, std::size_t length);
Atom atom_lower(AtomTable* table, const char* text, std::size_t length);
Atom atom_find(const AtomTable* table, const char* text, std::size_t length);
Atom atom_find_lower(const AtomTable* table, const char* text, std::size_t length);

// "" and 0 for ids out of range.
const char* atom_text(const AtomTable* table, Atom atom);
std::uint32_t atom_length(const AtomTable* table, Atom atom);

}  // namespace tui
