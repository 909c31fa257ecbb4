// Process-wide registry of @font-face families (UI thread only). It never shrinks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tui {

inline constexpr std::size_t FONT_REGISTRY_CAPACITY = 32;

struct FontFamilyEntry {
  char* name;  // as first registered
  std::uint64_t length;
  const unsigned char* font_data;  // null until a loader supplies bytes
  std::uint64_t data_size;
  bool requested;
};

// Loader hook: (family, length, source, source length, user data). None is installed by default.
using FontLoader = void (*)(const char* name, std::size_t length, const char* source, std::size_t source_length,
                            void* user_data);

// ASCII case-insensitive; with add, appends a data-less entry while there is room.
FontFamilyEntry* font_family_find(const char* name, std::size_t length, bool add);
void request_font(const char* name, std::size_t length, const char* source, std::size_t source_length);
const unsigned char* registered_font_data(const char* name, std::size_t length, std::uint64_t* out_size);
std::int32_t font_registry_generation();
void set_font_loader(FontLoader loader, void* user_data);

}  // namespace tui
