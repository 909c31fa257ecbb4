// Netpbm reader: P1-P6 (plain and raw) and P7 (PAM) with 1 to 4 channels, maxval up to 65535.
#include <charconv>
#include <string_view>

#include "decode_internal.hpp"

namespace tlib::image {

namespace {

// Reads the Netpbm family into 8-bit RGBA. A Cursor walks the bytes, read_header turns either
// header style into one PnmHeader, and decode_pnm checks its values before any pixel is read. Raw
// formats are measured once up front and then indexed by row, whereas plain formats are parsed
// sample by sample and can fail midway. Samples are scaled from maxval to 0..255.
ImageError bad(const char* why) { return ImageError::decoding(std::string("PNM: ") + why); }

struct Cursor {
  ByteView b;
  // Starts just past the two magic bytes.
  std::uint64_t pos = 2;

  void skip_space_and_comments() {
    while (pos < b.size()) {
      if (b[pos] == '#') {
        while (pos < b.size() && b[pos] != '\n' && b[pos] != '\r') ++pos;
      } else if (b[pos] == ' ' || (b[pos] >= '\t' && b[pos] <= '\r')) {
        ++pos;
      } else {
        break;
      }
    }
  }
  // Next unsigned decimal, or nothing at end of input, on a non-digit or when it exceeds 64 bits.
  // pos ends right after the last digit, which the raw formats rely on.
  std::optional<std::uint64_t> number() {
    skip_space_and_comments();
    const char* first = reinterpret_cast<const char*>(b.data() + pos);
    const char* last = reinterpret_cast<const char*>(b.data() + b.size());
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || end == first) return std::nullopt;
    pos += static_cast<std::uint64_t>(end - first);
    return v;
  }
  // One plain-format bit: '0' or '1', white space allowed in between or not.
  std::optional<std::uint64_t> bit() {
    skip_space_and_comments();
    if (pos >= b.size() || (b[pos] != '0' && b[pos] != '1')) return std::nullopt;
    return b[pos++] == '1';
  }
  // Returns the line without its newline and trailing blanks, and moves pos past the newline. The
  // view points into the input.
  std::string_view line() {
    const std::uint64_t start = pos;
    while (pos < b.size() && b[pos] != '\n') ++pos;
    std::string_view s(reinterpret_cast<const char*>(b.data() + start), pos - start);
    if (pos < b.size()) ++pos;
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
  }
};

struct PnmHeader {
  char type = 0;
  // The defaults of 1 serve P1 and P4, whose headers carry no maxval.
  std::uint64_t width = 0, height = 0, maxval = 1, depth = 1;
  bool bits = false;      // P1, P4 and PAM BLACKANDWHITE: 1 is black (P1/P4) or white (PAM)
  bool alpha = false;
};

ImageResult<PnmHeader> read_pam_header(Cursor& c, PnmHeader h) {
  std::string tuple;
  bool have_w = false, have_h = false, have_d = false, have_m = false;
  for (;;) {
    // Ends the loop with an error when the input stops before ENDHDR.
    if (c.pos >= c.b.size()) return std::unexpected(bad("header"));
    std::string_view l = c.line();
    while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
    if (l.empty() || l.front() == '#') continue;
    if (l == "ENDHDR") break;
    const auto sp = l.find_first_of(" \t");
    const std::string_view key = l.substr(0, sp);
    std::string_view value = sp == std::string_view::npos ? std::string_view{} : l.substr(sp + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    std::uint64_t v = 0;
    // Only the leading digits matter, so "12x" reads as 12; an empty value is not numeric.
    const bool numeric = std::from_chars(value.data(), value.data() + value.size(), v).ec == std::errc();
    if (key == "WIDTH" && numeric) h.width = v, have_w = true;
    else if (key == "HEIGHT" && numeric) h.height = v, have_h = true;
    else if (key == "DEPTH" && numeric) h.depth = v, have_d = true;
    else if (key == "MAXVAL" && numeric) h.maxval = v, have_m = true;
    else if (key == "TUPLTYPE") tuple = std::string(value);
    else if (key == "WIDTH" || key == "HEIGHT" || key == "DEPTH" || key == "MAXVAL") return std::unexpected(bad("header"));
  }
  if (!have_w || !have_h || !have_d || !have_m) return std::unexpected(bad("header"));
  if (h.depth < 1 || h.depth > 4) return std::unexpected(ImageError::unsupported("PAM depth " + std::to_string(h.depth)));
  // Depth 2 or 4 means alpha whatever the tuple type says. A tuple type ending in _ALPHA with
  // depth 1 or 3 contradicts itself and is rejected next.
  h.alpha = h.depth == 2 || h.depth == 4 || tuple.ends_with("_ALPHA");
  if (h.alpha && h.depth != 2 && h.depth != 4) return std::unexpected(bad("header"));
  h.bits = tuple.starts_with("BLACKANDWHITE");
  return h;
}

ImageResult<PnmHeader> read_header(Cursor& c) {
  PnmHeader h;
  if (c.b.size() < 3 || c.b[0] != 'P' || c.b[1] < '1' || c.b[1] > '7') return std::unexpected(bad("header"));
  h.type = static_cast<char>(c.b[1]);
  if (h.type == '7') {
    // Drops the rest of the magic line, so that key lines start on the next one.
    c.line();
    return read_pam_header(c, h);
  }
  const auto w = c.number(), hh = c.number();
  if (!w || !hh) return std::unexpected(bad("header"));
  h.width = *w, h.height = *hh;
  h.bits = h.type == '1' || h.type == '4';
  h.depth = h.type == '3' || h.type == '6' ? 3 : 1;
  if (!h.bits) {
    const auto m = c.number();
    if (!m) return std::unexpected(bad("header"));
    h.maxval = *m;
  }
  if (h.type >= '4') {
    if (c.pos >= c.b.size()) return std::unexpected(bad("header"));
    // Exactly one byte is skipped, because the first sample may itself look like white space or
    // '#'.
    ++c.pos;  // the single white-space byte before raw data
  }
  return h;
}

// The number is bits per pixel with samples widened to 8 or 16 bits, so bit images also report
// Gray8.
std::string layout_name(const PnmHeader& h) {
  const bool wide = h.maxval > 255;
  switch (h.depth) {
    case 1: return wide ? "Gray16" : "Gray8";
    case 2: return wide ? "GrayA32" : "GrayA16";
    case 3: return wide ? "RGB48" : "RGB24";
    default: return wide ? "RGBA64" : "RGBA32";
  }
}

}  // namespace

ImageResult<NativeImage> decode_pnm(ByteView bytes, const DecodeOptions& options) {
  Cursor c{bytes};
  auto header = read_header(c);
  if (!header) return std::unexpected(header.error());
  const PnmHeader& h = *header;
  // Zero would divide by zero in scale, and more than 65535 does not fit a two-byte sample.
  if (h.maxval == 0 || h.maxval > 65535) return std::unexpected(bad("maxval"));
  if (auto ok = check_limits(h.width, h.height, options); !ok) return std::unexpected(ok.error());
  const std::uint64_t pixels = h.width * h.height;  // within max_pixels
  if (pixels * 4 > DECODER_ALLOC_LIMIT) return std::unexpected(bad("memory limit exceeded"));

  NativeImage img;
  img.width = static_cast<std::uint32_t>(h.width);
  img.height = static_cast<std::uint32_t>(h.height);
  img.pixel_format = layout_name(h);
  auto canvas = new_rgba_canvas(h.width, h.height, options.max_pixels, options.max_side);
  if (!canvas) return std::unexpected(canvas.error());
  img.rgba = std::move(*canvas);

  const bool plain = h.type <= '3';
  const bool packed_bits = h.type == '4';
  const std::uint64_t sample_bytes = h.maxval > 255 ? 2 : 1;
  if (!plain) {
    // Packed rows are padded to whole bytes: 10 pixels take 2 bytes.
    const std::uint64_t row = packed_bits ? (h.width + 7) / 8 : h.width * h.depth * sample_bytes;
    // Dividing avoids an overflow in row * height. Once this passes, the raw reads in the loop
    // need no bounds check; plain text has no fixed length and is checked at each sample.
    if (c.pos > bytes.size() || (bytes.size() - c.pos) / row < h.height) return std::unexpected(bad("truncated data"));
  }
  const auto scale = [&](std::uint64_t v) -> std::uint8_t {
    if (v > h.maxval) v = h.maxval;
    // Adding half of maxval rounds to nearest: 500 of 1000 gives 128000 / 1000 = 128.
    return static_cast<std::uint8_t>((v * 255 + h.maxval / 2) / h.maxval);
  };
  for (std::uint64_t y = 0; y < h.height; ++y) {
    const std::uint64_t row_at = c.pos;
    for (std::uint64_t x = 0; x < h.width; ++x) {
      std::uint64_t s[4] = {0, 0, 0, 0};
      for (std::uint64_t k = 0; k < h.depth; ++k) {
        if (plain) {
          const auto v = h.bits ? c.bit() : c.number();
          if (!v) return std::unexpected(bad("truncated data"));
          s[k] = *v;
        } else if (packed_bits) {
          s[k] = (bytes[row_at + x / 8] >> (7 - x % 8)) & 1;
        } else {
          // Samples are interleaved: with 3 channels of 2 bytes, x = 2 and k = 1 lie 14 bytes into
          // the row, high byte first.
          const std::uint64_t at = row_at + (x * h.depth + k) * sample_bytes;
          s[k] = sample_bytes == 2 ? (std::uint64_t{bytes[at]} << 8) | bytes[at + 1] : bytes[at];
        }
      }
      std::uint8_t* px = img.rgba.data() + (y * h.width + x) * 4;
      // In P1 and P4 a set bit is black. PAM takes the scaling path instead, where 1 of maxval 1
      // becomes 255.
      if (h.bits && h.type != '7') {
        px[0] = px[1] = px[2] = s[0] ? 0 : 255;
      } else if (h.depth <= 2) {
        px[0] = px[1] = px[2] = scale(s[0]);
        // Without an alpha channel, px[3] keeps the value the canvas came with.
        if (h.depth == 2) px[3] = scale(s[1]);
      } else {
        px[0] = scale(s[0]), px[1] = scale(s[1]), px[2] = scale(s[2]);
        if (h.depth == 4) px[3] = scale(s[3]);
      }
    }
    // Raw rows move the cursor here; in plain formats number() and bit() have already moved it.
    if (packed_bits) c.pos += (h.width + 7) / 8;
    else if (!plain) c.pos += h.width * h.depth * sample_bytes;
  }
  return img;
}

}  // namespace tlib::image
