// Baseline TIFF writer: one little-endian image directory, LZW strips over horizontal differencing.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "encode_tiff_lzw.hpp"
#include "writers.hpp"

namespace tlib::image {

namespace {

// Builds a complete little-endian TIFF in memory: header, compressed strips, directory, then the
// values that do not fit in directory entries. encode_tiff picks the narrowest of grey, RGB and
// RGBA, differences the packed rows in place and compresses them strip by strip, recording where
// each strip lands. The small helpers turn those facts into Field records, whose encoded sizes
// then fix the layout of the directory and its data. All positions are 32-bit, so the size is
// checked before offsets are narrowed.
constexpr double DEFAULT_DPI = 72;
constexpr std::uint64_t STRIP_TARGET_BYTES = 1'000'000;
constexpr std::uint32_t RESOLUTION_DENOMINATOR = 100;
constexpr std::uint64_t CLASSIC_TIFF_MAX = 0xFFFFFFFFull;

enum FieldType : std::uint16_t { BYTE = 1, SHORT = 3, LONG = 4, RATIONAL = 5 };

enum Tag : std::uint16_t {
  IMAGE_WIDTH = 256, IMAGE_LENGTH = 257, BITS_PER_SAMPLE = 258, COMPRESSION = 259, PHOTOMETRIC = 262,
  STRIP_OFFSETS = 273, SAMPLES_PER_PIXEL = 277, ROWS_PER_STRIP = 278, STRIP_BYTE_COUNTS = 279,
  X_RESOLUTION = 282, Y_RESOLUTION = 283, PLANAR_CONFIG = 284, RESOLUTION_UNIT = 296, PREDICTOR = 317,
  EXTRA_SAMPLES = 338, ICC_PROFILE = 34675,
};

constexpr std::uint16_t COMPRESSION_LZW = 5;
constexpr std::uint16_t PREDICTOR_HORIZONTAL = 2;
constexpr std::uint16_t PHOTOMETRIC_MIN_IS_BLACK = 1;
constexpr std::uint16_t PHOTOMETRIC_RGB = 2;
constexpr std::uint16_t UNASSOCIATED_ALPHA = 2;
constexpr std::uint16_t UNIT_INCH = 2;

// Overwrites four bytes that must already exist, lowest byte first; it patches the header once the
// directory position is known.
void set32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// `count` is in values, not bytes: three SHORTs have count 3 and a 6-byte value. The byte size
// decides whether the value sits in the entry or after the directory.
struct Field {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  Bytes value;  // little-endian, exactly count values of the type
};

Field shorts(std::uint16_t tag, std::initializer_list<std::uint16_t> values) {
  Field f{tag, SHORT, static_cast<std::uint32_t>(values.size()), {}};
  for (auto v : values) put_le16(f.value, v);
  return f;
}

Field longs(std::uint16_t tag, const std::vector<std::uint32_t>& values) {
  Field f{tag, LONG, static_cast<std::uint32_t>(values.size()), {}};
  for (auto v : values) put_le32(f.value, v);
  return f;
}

// One rational is two 32-bit numbers, 8 bytes, so it is always stored outside its entry.
Field rational(std::uint16_t tag, std::uint32_t num, std::uint32_t den) {
  Field f{tag, RATIONAL, 1, {}};
  put_le32(f.value, num);
  put_le32(f.value, den);
  return f;
}

// Hundredths of an inch, rounded half away from zero. Never 0: a zero numerator is no resolution at all.
std::uint32_t resolution_numerator(double dpi) {
  // With the denominator of 100, 72 dpi gives 7200 and 0.004 dpi rounds to 0 and is raised to 1.
  // The negated comparison also sends NaN to 1, and the upper clamp keeps the cast in range.
  const double r = std::round(dpi * RESOLUTION_DENOMINATOR);
  if (!(r >= 1)) return 1;
  if (r >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(r);
}

// Both axes fall back together, so a usable value is never paired with a default one.
Dpi resolution_or_default(std::optional<Dpi> dpi) {
  const auto usable = [](double v) { return std::isfinite(v) && v > 0; };
  if (dpi && usable(dpi->x) && usable(dpi->y)) return *dpi;
  return {DEFAULT_DPI, DEFAULT_DPI};
}

ImageError too_large() { return ImageError::encoding("TIFF 파일이 4 GiB를 넘음"); }

}  // namespace

ImageResult<Bytes> encode_tiff(const RgbaBuffer& buffer, std::optional<ByteView> icc, std::optional<Dpi> dpi) {
  if (auto ok = check_buffer_len(buffer); !ok) return std::unexpected(ok.error());
  const Dpi res = resolution_or_default(dpi);

  const bool opaque = all_opaque(buffer.pixels);
  const bool rgb_profile = icc && icc_is_rgb(*icc);
  // Grey needs full opacity, so a translucent grey image is written as RGBA. An RGB profile also
  // rules grey out, because it describes three channels.
  const bool grey = opaque && !rgb_profile && all_grey(buffer.pixels);
  std::optional<ByteView> written_icc;
  // A grey profile is kept only when the samples are really written as one channel; otherwise it
  // is dropped and the image is still encoded.
  if (icc && (rgb_profile || (grey && icc_is_gray(*icc)))) written_icc = icc;
  if (written_icc && written_icc->size() > CLASSIC_TIFF_MAX) return std::unexpected(too_large());

  PackedPixels packed = pack_pixels(buffer.pixels, grey, !opaque);
  const std::uint16_t spp = grey ? 1 : opaque ? 3 : 4;
  const std::size_t row_bytes = std::size_t{buffer.width} * spp;
  // Rounds up to whole rows. At width 1000 in RGB a row is 3000 bytes, giving 334 rows or
  // 1,002,000 bytes a strip; a height of 1000 then makes 3 strips of 334, 334 and 332 rows. A row
  // longer than the target gets a strip of its own.
  const std::uint64_t rows_per_strip =
      std::max<std::uint64_t>(1, (STRIP_TARGET_BYTES + row_bytes - 1) / row_bytes);
  if (rows_per_strip > CLASSIC_TIFF_MAX) return std::unexpected(too_large());
  const std::uint64_t strip_count = (buffer.height + rows_per_strip - 1) / rows_per_strip;

  // Must run before compression and exactly once, since it changes the packed bytes in place; the
  // PREDICTOR field tells readers to undo it.
  tiff_horizontal_difference(packed.bytes.data(), buffer.height, row_bytes, spp);

  Bytes out;
  out.reserve(packed.bytes.size() / 2 + 4096);
  out.insert(out.end(), {'I', 'I', 42, 0, 0, 0, 0, 0});  // the directory offset is set at the end
  std::vector<std::uint32_t> offsets, counts;
  offsets.reserve(strip_count);
  counts.reserve(strip_count);
  for (std::uint64_t s = 0; s < strip_count; ++s) {
    const std::uint64_t first_row = s * rows_per_strip;
    const std::uint64_t rows = std::min<std::uint64_t>(rows_per_strip, buffer.height - first_row);
    const std::size_t start = out.size();
    tiff_lzw_encode(packed.bytes.data() + first_row * row_bytes, rows * row_bytes, out);
    // Checked after every strip, before the casts below, so that no offset or length is cut to 32
    // bits.
    if (out.size() > CLASSIC_TIFF_MAX) return std::unexpected(too_large());
    offsets.push_back(static_cast<std::uint32_t>(start));
    counts.push_back(static_cast<std::uint32_t>(out.size() - start));
  }
  // Assigning an empty vector releases the pixel storage, which clear() would keep, before the
  // directory and profile are added.
  packed.bytes = Bytes();

  // TIFF requires directory entries in ascending tag order and nothing sorts them later, so a new
  // field must be pushed at its place by tag number.
  std::vector<Field> fields;
  fields.push_back(longs(IMAGE_WIDTH, {buffer.width}));
  fields.push_back(longs(IMAGE_LENGTH, {buffer.height}));
  fields.push_back(spp == 1 ? shorts(BITS_PER_SAMPLE, {8})
                   : spp == 3 ? shorts(BITS_PER_SAMPLE, {8, 8, 8})
                              : shorts(BITS_PER_SAMPLE, {8, 8, 8, 8}));
  fields.push_back(shorts(COMPRESSION, {COMPRESSION_LZW}));
  fields.push_back(shorts(PHOTOMETRIC, {grey ? PHOTOMETRIC_MIN_IS_BLACK : PHOTOMETRIC_RGB}));
  fields.push_back(longs(STRIP_OFFSETS, offsets));
  fields.push_back(shorts(SAMPLES_PER_PIXEL, {spp}));
  fields.push_back(longs(ROWS_PER_STRIP, {static_cast<std::uint32_t>(rows_per_strip)}));
  fields.push_back(longs(STRIP_BYTE_COUNTS, counts));
  fields.push_back(rational(X_RESOLUTION, resolution_numerator(res.x), RESOLUTION_DENOMINATOR));
  fields.push_back(rational(Y_RESOLUTION, resolution_numerator(res.y), RESOLUTION_DENOMINATOR));
  fields.push_back(shorts(PLANAR_CONFIG, {1}));
  fields.push_back(shorts(RESOLUTION_UNIT, {UNIT_INCH}));
  fields.push_back(shorts(PREDICTOR, {PREDICTOR_HORIZONTAL}));
  // RGB photometry accounts for three samples; the fourth has to be declared as alpha not
  // multiplied into the colours.
  if (spp == 4) fields.push_back(shorts(EXTRA_SAMPLES, {UNASSOCIATED_ALPHA}));
  if (written_icc) {
    fields.push_back(Field{ICC_PROFILE, BYTE, static_cast<std::uint32_t>(written_icc->size()),
                           Bytes(written_icc->begin(), written_icc->end())});
  }

  // Directory on a word boundary, then the values too long to sit in their entries.
  if (out.size() % 2) out.push_back(0);
  const std::uint64_t dir_offset = out.size();
  // Entry count (2 bytes), 12 bytes an entry, and the next-directory offset (4): 14 fields take
  // 174 bytes. The size is always even, so the data after it also starts on a word boundary.
  const std::uint64_t dir_size = 2 + 12 * fields.size() + 4;
  std::uint64_t data_offset = dir_offset + dir_size;
  std::vector<std::uint64_t> value_offsets;
  for (const Field& f : fields) {
    // The same 4-byte test appears in the two loops below; all three must agree or the offsets
    // will point at the wrong values.
    if (f.value.size() > 4) {
      value_offsets.push_back(data_offset);
      data_offset += f.value.size() + (f.value.size() % 2);
    } else {
      value_offsets.push_back(0);
    }
  }
  if (data_offset > CLASSIC_TIFF_MAX) return std::unexpected(too_large());
  set32(out, 4, static_cast<std::uint32_t>(dir_offset));
  // data_offset has now advanced past the last value, so it equals the final file size.
  out.reserve(data_offset);
  put_le16(out, static_cast<std::uint16_t>(fields.size()));
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Field& f = fields[i];
    put_le16(out, f.tag);
    put_le16(out, f.type);
    put_le32(out, f.count);
    if (f.value.size() > 4) {
      put_le32(out, static_cast<std::uint32_t>(value_offsets[i]));
    } else {
      Bytes inline_value = f.value;
      // Short values sit at the start of the 4-byte slot with zeros after them: a single SHORT of
      // 8 becomes 8, 0, 0, 0.
      inline_value.resize(4, 0);
      out.insert(out.end(), inline_value.begin(), inline_value.end());
    }
  }
  put_le32(out, 0);  // no further directory
  // Follows the order and odd-length padding used to compute value_offsets, so each value lands at
  // the offset already written in its entry.
  for (const Field& f : fields) {
    if (f.value.size() <= 4) continue;
    out.insert(out.end(), f.value.begin(), f.value.end());
    if (f.value.size() % 2) out.push_back(0);
  }
  return out;
}

}  // namespace tlib::image
