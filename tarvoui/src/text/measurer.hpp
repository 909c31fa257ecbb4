// Text measurement and image probing interfaces that a document is served through, and the
// fallback measurer used when no platform measurer is installed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "atoms/atom.hpp"

namespace tui {

inline constexpr std::uint8_t DECORATION_UNDERLINE = 1;
inline constexpr std::uint8_t DECORATION_LINE_THROUGH = 2;

struct FontDesc {
  Atom family;
  float size;  // px
  float weight;
  std::uint8_t italic;
  std::uint8_t decoration;
  float letter_spacing;  // px
  Atom language;
};

struct TextMeasurer {
  void* user_data;
  float (*measure)(void* user_data, const AtomTable* atoms, const FontDesc* font, const char* text,
                   std::size_t length);
  void (*metrics)(void* user_data, const AtomTable* atoms, const FontDesc* font, float* ascent, float* descent);
};

struct ImageDecoder {
  void* user_data;
  // Non-zero when the bytes are a usable image; writes its size.
  int (*probe)(void* user_data, const unsigned char* bytes, std::size_t length, std::uint32_t* width,
               std::uint32_t* height);
};

// Every character is half the font size wide, CJK characters a full size; U+200B is skipped.
TextMeasurer fallback_text_measurer();

}  // namespace tui
