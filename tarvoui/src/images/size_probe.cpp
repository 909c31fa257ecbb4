/*
 * Finds the width and height of an image by checking the leading bytes against four formats in
 * turn. Each format function verifies its signature and a minimum length before reading fields at
 * fixed offsets, except JPEG, which has to walk its segments. The public probe collects the result
 * in locals and rejects zero sizes.
 */
#include "images/size_probe.hpp"

#include <cstring>

namespace tui {
namespace {

std::uint32_t be16(const unsigned char* bytes) { return (std::uint32_t{bytes[0]} << 8) | bytes[1]; }
std::uint32_t be32(const unsigned char* bytes) { return (be16(bytes) << 16) | be16(bytes + 2); }
std::uint32_t le16(const unsigned char* bytes) { return (std::uint32_t{bytes[1]} << 8) | bytes[0]; }
std::uint32_t le32(const unsigned char* bytes) { return (le16(bytes + 2) << 16) | le16(bytes); }

bool png(const unsigned char* bytes, std::size_t length, std::uint32_t* width, std::uint32_t* height) {
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The 24 bytes are the 8-byte signature, the chunk length and type, and two 4-byte sizes.
  if (length < 24 || std::memcmp(bytes, sig, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0) return false;
  *width = be32(bytes + 16);
  *height = be32(bytes + 20);
  return (*height & 0x80000000u) == 0;
}

bool gif(const unsigned char* bytes, std::size_t length, std::uint32_t* width, std::uint32_t* height) {
  // The four letters cover both GIF87a and GIF89a.
  if (length < 10 || std::memcmp(bytes, "GIF8", 4) != 0) return false;
  *width = le16(bytes + 6);
  *height = le16(bytes + 8);
  return true;
}

bool bmp(const unsigned char* bytes, std::size_t length, std::uint32_t* width, std::uint32_t* height) {
  if (length < 26 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const std::uint32_t header = le32(bytes + 14);
  // The 12-byte core header stores 16-bit sizes; the later headers store signed 32-bit ones.
  if (header == 12) {
    *width = le16(bytes + 18);
    *height = le16(bytes + 20);
    return true;
  }
  const auto sw = static_cast<std::int32_t>(le32(bytes + 18));
  const auto sh = static_cast<std::int32_t>(le32(bytes + 22));
  // A negative height marks rows stored top-down, so -100 is reported as 100. INT32_MIN is refused
  // because it cannot be negated.
  if (sw <= 0 || sh == INT32_MIN) return false;
  *width = static_cast<std::uint32_t>(sw);
  *height = static_cast<std::uint32_t>(sh < 0 ? -sh : sh);
  return true;
}

// Walks the marker segments to the first start-of-frame.
bool jpeg(const unsigned char* bytes, std::size_t length, std::uint32_t* width, std::uint32_t* height) {
  if (length < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
  std::size_t i = 2;
  while (i + 10 <= length) {
    if (bytes[i] != 0xFF) return false;
    const unsigned char marker = bytes[i + 1];
    // Extra 0xFF bytes may pad a marker, so only one is skipped.
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    // These markers stand alone, without a length field.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      i += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // end or scan data before any frame
    const std::size_t segment = be16(bytes + i + 2);
    // The length counts its own two bytes. A segment at 2 with length 16 puts the next marker at 2
    // + 2 + 16 = 20.
    if (segment < 2) return false;
    // C4, C8 and CC lie in the frame range but do not start a frame.
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (i + 9 > length) return false;
      *height = be16(bytes + i + 5);
      *width = be16(bytes + i + 7);
      return true;
    }
    if (segment > length - i - 2) return false;
    i += 2 + segment;
  }
  return false;
}

}  // namespace

int builtin_size_probe(void*, const unsigned char* bytes, std::size_t length, std::uint32_t* width,
                       std::uint32_t* height) {
  // Locals keep the caller's values untouched on failure; either output pointer may be null.
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  if (!bytes) return 0;
  const bool known = png(bytes, length, &w, &h) || bmp(bytes, length, &w, &h) || gif(bytes, length, &w, &h) ||
                     jpeg(bytes, length, &w, &h);
  if (!known || w == 0 || h == 0) return 0;
  if (width) *width = w;
  if (height) *height = h;
  return 1;
}

}  // namespace tui
