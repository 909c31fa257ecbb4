#pragma once
// The sheet's storage as the value parsers see it: arena memory that lives as
// long as the sheet, and interning into the document's atom table.
#include <cstddef>
#include <cstdint>

namespace tui {

struct StyleSheet;

void* sheet_calloc(StyleSheet& sheet, size_t size, size_t alignment);
const char* sheet_strdup(StyleSheet& sheet, const char* text, size_t length);
uint32_t sheet_atom(StyleSheet& sheet, const char* text, size_t length);
uint32_t sheet_atom_lower(StyleSheet& sheet, const char* text, size_t length);

template <class T>
T* sheet_copy(StyleSheet& sheet, const T* items, size_t count) {
  // An empty list still gets a valid (zeroed) pointer.
  void* p = sheet_calloc(sheet, sizeof(T) * (count ? count : 1), alignof(T));
  if (!p) return nullptr;
  T* out = static_cast<T*>(p);
  for (size_t i = 0; i < count && items; ++i) out[i] = items[i];
  return out;
}

}  // namespace tui
