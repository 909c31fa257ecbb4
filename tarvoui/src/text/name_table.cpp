/*
 * Finds a code by binary search, comparing a name of given length with NUL-terminated entries.
 */
#include "text/name_table.hpp"

#include <cstring>

namespace tui {

std::int32_t name_table_lookup(const NameEntry* table, std::size_t count, const char* name, std::size_t length) {
  if (!name && length) return -1;
  std::size_t lo = 0;
  std::size_t hi = count;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const char* entry = table[mid].name;
    const std::size_t entry_length = std::strlen(entry);
    const std::size_t common = length < entry_length ? length : entry_length;
    int c = common ? std::memcmp(name, entry, common) : 0;
    // With an equal common part the shorter name sorts first: "sub" against "subtle" gives -1 and
    // the search continues below mid.
    if (c == 0) c = (length < entry_length) ? -1 : (length > entry_length ? 1 : 0);
    if (c == 0) return table[mid].code;
    if (c < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return -1;
}

}  // namespace tui
