// Binary search over the library's sorted {name, code} tables (tags, events, references).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tui {

struct NameEntry {
  const char* name;  // NUL-terminated ASCII; tables are sorted by name in byte order
  std::int32_t code;
};

// Exact, case-sensitive; -1 when absent.
std::int32_t name_table_lookup(const NameEntry* table, std::size_t count, const char* name, std::size_t length);

}  // namespace tui
