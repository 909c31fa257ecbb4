/*
 * Converts RGBA pixels to palette indices, exactly where the colours fit and through a learnt
 * palette where they do not. The exact pass gives up at the first colour too many, and the
 * fallback then replaces its palette and overwrites the index of every opaque pixel. Transparent
 * pixels are skipped by both and get their own entry at the end.
 */
#include <unordered_map>

#include "quantize.hpp"

namespace tlib::image {

namespace {

constexpr std::size_t MAX_PALETTE = 256;

std::uint32_t key_of(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}

// The exact palette in order of first appearance, or false once there are more than `room` colours.
bool index_exactly(ByteView rgba, std::size_t room, IndexedImage& out) {
  std::unordered_map<std::uint32_t, std::uint8_t> seen;
  seen.reserve(2 * room);
  // Keys use 24 bits, so this start value matches no colour and the first opaque pixel is always
  // looked up.
  std::uint32_t last_key = 0xFFFFFFFF;
  std::uint8_t last_index = 0;
  const std::size_t n = rgba.size() / 4;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = &rgba[4 * i];
    if (p[3] == 0) continue;
    const std::uint32_t key = key_of(p);
    if (key != last_key) {
      // The new index is the map's size before insertion. With room for 256, a 257th colour would
      // wrap to 0, but the size check below returns before it is used.
      auto [it, added] = seen.try_emplace(key, static_cast<std::uint8_t>(seen.size()));
      if (added) {
        if (seen.size() > room) return false;
        out.palette.push_back({p[0], p[1], p[2]});
      }
      last_key = key;
      last_index = it->second;
    }
    out.indices[i] = last_index;
  }
  return true;
}

}  // namespace

IndexedImage index_pixels(ByteView rgba, int sample_factor) {
  IndexedImage out;
  const std::size_t n = rgba.size() / 4;
  std::size_t opaque = 0;
  for (std::size_t i = 0; i < n; ++i) opaque += rgba[4 * i + 3] != 0;
  const bool has_transparent = opaque < n;
  // Holding one entry back keeps the transparent index within a byte: at most 255 colours take 0
  // to 254, leaving 255.
  const std::size_t room = has_transparent ? MAX_PALETTE - 1 : MAX_PALETTE;
  out.indices.assign(n, 0);

  if (!index_exactly(rgba, room, out)) {
    out.palette.clear();
    Bytes rgb;
    rgb.reserve(opaque * 3);
    for (std::size_t i = 0; i < n; ++i) {
      if (rgba[4 * i + 3] != 0) rgb.insert(rgb.end(), rgba.begin() + 4 * i, rgba.begin() + 4 * i + 3);
    }
    const NeuQuant nq(rgb, static_cast<int>(room), sample_factor);
    rgb = Bytes();
    out.palette = nq.palette();
    std::uint32_t last_key = 0xFFFFFFFF;
    std::uint8_t last_index = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t* p = &rgba[4 * i];
      if (p[3] == 0) continue;
      const std::uint32_t key = key_of(p);
      if (key != last_key) last_key = key, last_index = nq.index_of(p[0], p[1], p[2]);
      out.indices[i] = last_index;
    }
  }
  if (has_transparent) {
    const auto t = static_cast<std::uint8_t>(out.palette.size());
    out.palette.push_back({0, 0, 0});
    out.transparent = t;
    for (std::size_t i = 0; i < n; ++i) {
      if (rgba[4 * i + 3] == 0) out.indices[i] = t;
    }
  }
  return out;
}

}  // namespace tlib::image
