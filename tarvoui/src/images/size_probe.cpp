#include "images/size_probe.hpp"

#include <cstring>

namespace tui {
namespace {

std::uint32_t be16(const unsigned char* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
std::uint32_t be32(const unsigned char* p) { return (be16(p) << 16) | be16(p + 2); }
std::uint32_t le16(const unsigned char* p) { return (std::uint32_t{p[1]} << 8) | p[0]; }
std::uint32_t le32(const unsigned char* p) { return (le16(p + 2) << 16) | le16(p); }

bool png(const unsigned char* b, std::size_t n, std::uint32_t* w, std::uint32_t* h) {
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n < 24 || std::memcmp(b, sig, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
  *w = be32(b + 16);
  *h = be32(b + 20);
  return (*h & 0x80000000u) == 0;
}

bool gif(const unsigned char* b, std::size_t n, std::uint32_t* w, std::uint32_t* h) {
  if (n < 10 || std::memcmp(b, "GIF8", 4) != 0) return false;
  *w = le16(b + 6);
  *h = le16(b + 8);
  return true;
}

bool bmp(const unsigned char* b, std::size_t n, std::uint32_t* w, std::uint32_t* h) {
  if (n < 26 || b[0] != 'B' || b[1] != 'M') return false;
  const std::uint32_t header = le32(b + 14);
  if (header == 12) {
    *w = le16(b + 18);
    *h = le16(b + 20);
    return true;
  }
  const auto sw = static_cast<std::int32_t>(le32(b + 18));
  const auto sh = static_cast<std::int32_t>(le32(b + 22));
  if (sw <= 0 || sh == INT32_MIN) return false;
  *w = static_cast<std::uint32_t>(sw);
  *h = static_cast<std::uint32_t>(sh < 0 ? -sh : sh);
  return true;
}

// Walks the marker segments to the first start-of-frame.
bool jpeg(const unsigned char* b, std::size_t n, std::uint32_t* w, std::uint32_t* h) {
  if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
  std::size_t i = 2;
  while (i + 10 <= n) {
    if (b[i] != 0xFF) return false;
    const unsigned char marker = b[i + 1];
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      i += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // end or scan data before any frame
    const std::size_t segment = be16(b + i + 2);
    if (segment < 2) return false;
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (i + 9 > n) return false;
      *h = be16(b + i + 5);
      *w = be16(b + i + 7);
      return true;
    }
    if (segment > n - i - 2) return false;
    i += 2 + segment;
  }
  return false;
}

}  // namespace

int builtin_size_probe(void*, const unsigned char* bytes, std::size_t length, std::uint32_t* width,
                       std::uint32_t* height) {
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
