/*
 * Keeps up to a fixed number of font families in one array inside a function-local static and
 * hands out pointers into it. Requesting a font finds or adds the entry, marks it and calls the
 * installed loader; looking up data finds without adding and returns the bytes the entry holds.
 * Entries are appended and never moved here, so a returned pointer stays valid.
 */
#include "text/font_registry.hpp"

#include <cstdlib>
#include <cstring>

#include "atoms/hash.hpp"
#include "memory/memory.hpp"

namespace tui {
namespace {

struct Registry {
  FontFamilyEntry entries[FONT_REGISTRY_CAPACITY];
  std::size_t count;
  std::int32_t generation;
  FontLoader loader;
  void* loader_data;
};

Registry& registry() {
  static Registry r{};
  return r;
}

bool same_name(const FontFamilyEntry& entry, const char* name, std::size_t length) {
  if (entry.length != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (ascii_lower(entry.name[i]) != ascii_lower(name[i])) return false;
  }
  return true;
}

}  // namespace

FontFamilyEntry* font_family_find(const char* name, std::size_t length, bool add) {
  if (!name && length) return nullptr;
  Registry& r = registry();
  for (std::size_t i = 0; i < r.count; ++i) {
    if (same_name(r.entries[i], name, length)) return &r.entries[i];
  }
  if (!add || r.count >= FONT_REGISTRY_CAPACITY) return nullptr;
  auto* copy = static_cast<char*>(mem_alloc(length + 1));
  if (!copy) return nullptr;
  if (length) std::memcpy(copy, name, length);
  copy[length] = '\0';
  // The count grows only once the name is copied, so a failed allocation leaves the registry
  // unchanged.
  FontFamilyEntry& e = r.entries[r.count++];
  e = FontFamilyEntry{copy, length, nullptr, 0, 0};
  return &e;
}

void request_font(const char* name, std::size_t length, const char* source, std::size_t source_length) {
  FontFamilyEntry* e = font_family_find(name, length, true);
  if (!e || e->font_data || e->requested) return;
  // Set before the loader runs, so a loader that requests the same family again returns at the
  // check above.
  e->requested = 1;
  Registry& r = registry();
  if (r.loader) r.loader(e->name, static_cast<std::size_t>(e->length), source, source_length, r.loader_data);
}

const unsigned char* registered_font_data(const char* name, std::size_t length, std::uint64_t* out_size) {
  // Zeroed first, so a miss reports size 0 along with null.
  if (out_size) *out_size = 0;
  FontFamilyEntry* e = font_family_find(name, length, false);
  if (!e || !e->font_data) return nullptr;
  if (out_size) *out_size = e->data_size;
  return e->font_data;
}

std::int32_t font_registry_generation() { return registry().generation; }

void set_font_loader(FontLoader loader, void* user_data) {
  registry().loader = loader;
  registry().loader_data = user_data;
}

}  // namespace tui
