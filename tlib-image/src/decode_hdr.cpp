// Radiance HDR (RGBE) reader: flat, old-style and adaptive run-length scan lines, then the sRGB
// transfer. Our own, because stb_image's reader loops forever on some truncated files.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "decode_internal.hpp"

namespace tlib::image {

namespace {

// Turns an RGBE byte stream into 8-bit sRGB RGBA. One Reader cursor runs through the whole input:
// decode_hdr takes the text header and the resolution line from it, then lends it to read_scanline
// once per row, so the reads must stay in file order. Each row is unpacked into a reused buffer,
// expanded to linear floats at its upright position, and the finished float image goes through
// float_to_srgb8. A malformed row ends the decode with an error, not a partial image.
ImageError bad(const char* why) { return ImageError::decoding(std::string("HDR: ") + why); }

struct Reader {
  ByteView b;
  std::uint64_t pos = 0;

  // The view points into b and leaves out the newline. A blank line gives an empty view and the
  // end of input gives nullopt, which is how decode_hdr tells the end of the header from a file
  // that stops inside it.
  std::optional<std::string_view> line() {
    if (pos >= b.size()) return std::nullopt;
    const std::uint64_t start = pos;
    while (pos < b.size() && b[pos] != '\n') ++pos;
    std::string_view s(reinterpret_cast<const char*>(b.data() + start), pos - start);
    if (pos < b.size()) ++pos;
    return s;
  }
};

struct Resolution {
  std::uint64_t width = 0, height = 0;
  bool bottom_up = false, right_to_left = false;
};

std::optional<Resolution> parse_resolution(std::string_view s) {
  // "-Y H +X W" and its mirrored forms; the transposed "X first" forms are not read.
  Resolution r;
  std::uint64_t values[2] = {0, 0};
  char signs[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    if (s.size() < 2 || (s[0] != '-' && s[0] != '+') || s[1] != (i == 0 ? 'Y' : 'X')) return std::nullopt;
    signs[i] = s[0];
    s.remove_prefix(2);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    // Parsing into an unsigned type refuses a second sign and numbers over 64 bits. "-Y 480 +X
    // 640" fills values with 480 and 640; a zero passes here and is left to check_limits.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), values[i]);
    if (ec != std::errc() || end == s.data()) return std::nullopt;
    s.remove_prefix(static_cast<std::size_t>(end - s.data()));
  }
  r.height = values[0], r.width = values[1];
  r.bottom_up = signs[0] == '+';
  r.right_to_left = signs[1] == '-';
  return r;
}

// One scan line of width RGBE quadruples into out; false on malformed data.
bool read_scanline(Reader& in, std::uint64_t width, std::uint8_t* out) {
  const ByteView b = in.b;
  // An adaptive row opens with 2, 2 and the width in big-endian order, so 640 is 2, 2, 2, 128. The
  // cursor moves only after a full match; otherwise these bytes are read again below as the first
  // pixel.
  if (width >= 8 && width < 0x8000 && in.pos + 4 <= b.size() && b[in.pos] == 2 && b[in.pos + 1] == 2 &&
      ((std::uint64_t{b[in.pos + 2]} << 8) | b[in.pos + 3]) == width && !(b[in.pos + 2] & 0x80)) {
    in.pos += 4;
    // Channels are stored one after the other across the full width, so x restarts for each and c
    // is the byte's place in the pixel.
    for (int c = 0; c < 4; ++c) {
      std::uint64_t x = 0;
      while (x < width) {
        if (in.pos >= b.size()) return false;
        std::uint64_t count = b[in.pos++];
        // A count of 131 means 3 copies of the next byte, while 3 means three literal bytes.
        // Neither may cross the row's end.
        if (count > 128) {
          count -= 128;
          if (count > width - x || in.pos >= b.size()) return false;
          const std::uint8_t v = b[in.pos++];
          for (std::uint64_t k = 0; k < count; ++k) out[(x++) * 4 + c] = v;
        } else {
          if (count == 0 || count > width - x || b.size() - in.pos < count) return false;
          for (std::uint64_t k = 0; k < count; ++k) out[(x++) * 4 + c] = b[in.pos++];
        }
      }
    }
    return true;
  }
  // Flat pixels, with the old run form (1, 1, 1, n) repeating the previous pixel.
  std::uint64_t x = 0;
  int shift = 0;
  while (x < width) {
    if (b.size() - std::min<std::uint64_t>(in.pos, b.size()) < 4) return false;
    const std::uint8_t* p = b.data() + in.pos;
    in.pos += 4;
    if (p[0] == 1 && p[1] == 1 && p[2] == 1) {
      // A run needs an earlier pixel in this row. Runs in succession are base-256 digits, lowest
      // first: n = 2 then n = 1 makes 2 + 256 = 258 copies, and a fifth in a row is refused.
      if (x == 0 || shift > 24) return false;
      const std::uint64_t count = std::uint64_t{p[3]} << shift;
      if (count > width - x) return false;
      for (std::uint64_t k = 0; k < count; ++k, ++x) std::copy_n(out + (x - 1) * 4, 4, out + x * 4);
      shift += 8;
    } else {
      std::copy_n(p, 4, out + x * 4);
      ++x;
      shift = 0;
    }
  }
  return true;
}

}  // namespace

ImageResult<NativeImage> decode_hdr(ByteView bytes, const DecodeOptions& options) {
  Reader in{bytes};
  const auto magic = in.line();
  if (!magic || !(magic->starts_with("#?RADIANCE") || magic->starts_with("#?RGBE"))) {
    return std::unexpected(bad("not a Radiance file"));
  }
  for (;;) {
    const auto l = in.line();
    if (!l) return std::unexpected(bad("header"));
    if (l->empty()) break;
    // Other header lines are skipped without effect, and a file with no FORMAT line is read as
    // RGBE.
    if (l->starts_with("FORMAT=") && *l != "FORMAT=32-bit_rle_rgbe") {
      return std::unexpected(ImageError::unsupported("HDR " + std::string(l->substr(7))));
    }
  }
  const auto res_line = in.line();
  const auto res = res_line ? parse_resolution(*res_line) : std::nullopt;
  if (!res) return std::unexpected(bad("resolution"));
  const std::uint64_t w = res->width, h = res->height;
  if (auto ok = check_limits(w, h, options); !ok) return std::unexpected(ok.error());
  // 16 bytes are the four floats of a pixel in linear, so the ceiling falls at 33554432 pixels.
  if (w * h * 16 > DECODER_ALLOC_LIMIT) return std::unexpected(alloc_limit_error(w, h));

  std::vector<float> linear;
  Bytes row;
  try {
    linear.resize(w * h * 4);
    row.resize(w * 4);
  } catch (const std::bad_alloc&) {
    return std::unexpected(ImageError::decoding("out of memory"));
  }
  for (std::uint64_t y = 0; y < h; ++y) {
    if (!read_scanline(in, w, row.data())) return std::unexpected(bad("truncated or corrupt scan line"));
    // In a bottom-up file of 4 rows, the first row read lands in row 3.
    const std::uint64_t oy = res->bottom_up ? h - 1 - y : y;
    for (std::uint64_t x = 0; x < w; ++x) {
      const std::uint8_t* p = row.data() + x * 4;
      const std::uint64_t ox = res->right_to_left ? w - 1 - x : x;
      float* out = linear.data() + (oy * w + ox) * 4;
      // The exponent is biased by 128, and 8 more makes the mantissa byte a fraction: 128 with
      // exponent 129 gives 128 * 2^-7 = 1.0. Exponent 0 is black.
      const float f = p[3] ? std::ldexp(1.0f, int(p[3]) - (128 + 8)) : 0.0f;
      out[0] = p[0] * f, out[1] = p[1] * f, out[2] = p[2] * f, out[3] = 1.0f;
    }
  }
  NativeImage img;
  img.width = static_cast<std::uint32_t>(w);
  img.height = static_cast<std::uint32_t>(h);
  img.pixel_format = "RGB96F";
  img.rgba = float_to_srgb8(linear);
  return img;
}

}  // namespace tlib::image
