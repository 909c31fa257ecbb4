// Exif orientation: reading the tag and turning the stored image upright.
#include <algorithm>
#include <cstring>

#include "decode_internal.hpp"

namespace tlib::image {

// Walks the first directory of a TIFF block, in the byte order its header names, to the first
// entry with tag 0x0112. A bad header, an absent tag or a value outside 1 to 8 gives 1, which
// apply_orientation treats as nothing to do.
std::uint8_t exif_orientation(ByteView tiff) {
  if (tiff.size() < 8) return 1;
  bool big;
  if (tiff[0] == 'I' && tiff[1] == 'I' && tiff[2] == 0x2A && tiff[3] == 0) {
    big = false;
  } else if (tiff[0] == 'M' && tiff[1] == 'M' && tiff[2] == 0 && tiff[3] == 0x2A) {
    big = true;
  } else {
    return 1;
  }
  // The size check above covers bytes 4 to 7, so this read needs no test. The offset it yields may
  // point anywhere, so the later reads are tested.
  const std::uint64_t ifd = *read_u32(tiff, 4, big);
  const auto count = read_u16(tiff, ifd, big);
  if (!count) return 1;
  for (std::uint64_t i = 0; i < *count; ++i) {
    // Entries are 12 bytes each after a 2-byte count: with ifd 8, entry 1 starts at 8 + 2 + 12 =
    // 22.
    const std::uint64_t entry = ifd + 2 + i * 12;
    const auto tag = read_u16(tiff, entry, big);
    if (!tag) break;
    if (*tag == 0x0112) {
      const auto value = read_u16(tiff, entry + 8, big);
      return value && *value >= 1 && *value <= 8 ? static_cast<std::uint8_t>(*value) : 1;
    }
  }
  return 1;
}

namespace {

inline void copy_px(std::uint8_t* d, const std::uint8_t* s) { std::memcpy(d, s, 4); }

inline void swap_px(std::uint8_t* a, std::uint8_t* b) {
  std::uint8_t t[4];
  std::memcpy(t, a, 4);
  std::memcpy(a, b, 4);
  std::memcpy(b, t, 4);
}

}  // namespace

// Expects rgba to hold width * height * 4 bytes; the size is not checked here.
ImageResult<void> apply_orientation(Bytes& rgba, std::uint32_t& width, std::uint32_t& height,
                                    std::uint8_t orientation) {
  if (orientation < 2 || orientation > 8) return {};
  const std::size_t w = width, h = height;
  std::uint8_t* px = rgba.data();
  if (orientation <= 4) {
    // Sides unchanged: flip in place without a second buffer.
    const bool mirror_x = orientation == 2 || orientation == 3;
    const bool mirror_y = orientation == 3 || orientation == 4;
    // Orientation 3 runs both flips, which makes a half turn. An odd middle row or column stays
    // put because the halves round down.
    if (mirror_y) {
      for (std::size_t y = 0; y < h / 2; ++y) {
        std::swap_ranges(px + y * w * 4, px + (y + 1) * w * 4, px + (h - 1 - y) * w * 4);
      }
    }
    if (mirror_x) {
      for (std::size_t y = 0; y < h; ++y) {
        std::uint8_t* row = px + y * w * 4;
        for (std::size_t x = 0; x < w / 2; ++x) swap_px(row + x * 4, row + (w - 1 - x) * 4);
      }
    }
    return {};
  }
  Bytes out;
  if (auto ok = allocate_pixels(out, rgba.size()); !ok) return ok;
  const std::size_t ow = h;  // output width after the sides swap
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* row = px + y * w * 4;
    for (std::size_t x = 0; x < w; ++x) {
      std::size_t ox = 0, oy = 0;
      // For a 3x2 image with orientation 6, stored pixel (0, 0) gets ox 1, oy 0 in rows 2 pixels
      // wide, so top left becomes top right.
      switch (orientation) {
        case 5: ox = y, oy = x; break;                  // transpose
        case 6: ox = h - 1 - y, oy = x; break;          // 90 clockwise
        case 7: ox = h - 1 - y, oy = w - 1 - x; break;  // transverse
        case 8: ox = y, oy = w - 1 - x; break;          // 270 clockwise
      }
      copy_px(out.data() + (oy * ow + ox) * 4, row + x * 4);
    }
  }
  // Reached only once allocation has succeeded, so a failure leaves the caller's pixels and sides
  // untouched.
  rgba = std::move(out);
  std::swap(width, height);
  return {};
}

}  // namespace tlib::image
