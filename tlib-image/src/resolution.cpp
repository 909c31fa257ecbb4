// Resolution metadata from the file's own fields: JFIF, Exif/TIFF, pHYs, BMP, PSD, PCX.
#include <cmath>
#include <cstring>

#include "decode_internal.hpp"

namespace tlib::image {

namespace {

constexpr double CM_PER_INCH = 2.54;
constexpr double METRES_PER_INCH = 0.0254;

// The offset is checked before the subtraction, which would otherwise wrap for an offset past the
// end.
bool has_at(ByteView b, std::uint64_t off, std::string_view s) {
  return off <= b.size() && b.size() - off >= s.size() && std::memcmp(b.data() + off, s.data(), s.size()) == 0;
}

// Walks the segments up to the image data or end marker. JFIF wins over Exif whichever comes
// first, and a segment with a bad length discards anything already found.
std::optional<Dpi> jpeg_resolution(ByteView b) {
  if (b.size() < 6) return std::nullopt;
  std::optional<Dpi> jfif, exif;
  std::uint64_t p = 2;
  while (p + 4 <= b.size()) {
    const std::uint8_t marker = b[p + 1];
    if (b[p] != 0xFF || marker == 0xD9 || marker == 0xDA) break;
    const std::uint64_t len = *read_u16(b, p + 2, true);
    const std::uint64_t end = p + 2 + len;
    // The length counts its own two bytes, so a value below 2 is malformed. A marker at 2 with
    // length 16 ends at 20, leaving a 14-byte payload.
    if (end < p + 4 || end > b.size()) return std::nullopt;
    const ByteView payload = b.subspan(p + 4, end - (p + 4));
    if (marker == 0xE1 && payload.size() >= 6 && has_at(payload, 0, std::string_view("Exif\0\0", 6))) {
      // TIFF offsets count from the byte after the Exif identifier, hence the subspan.
      if (!exif) exif = read_tiff_resolution(payload.subspan(6));
    } else if (marker == 0xE0 && payload.size() >= 12 && has_at(payload, 0, std::string_view("JFIF\0", 5))) {
      const std::uint8_t units = payload[7];
      const double x = *read_u16(payload, 8, true), y = *read_u16(payload, 10, true);
      // Units 0 state only the pixel aspect ratio, which is no resolution at all.
      if (units != 0 && x != 1 && y != 1) {
        // 118 dots per centimetre become 299.72 per inch.
        const double scale = units == 2 ? CM_PER_INCH : 1.0;
        jfif = Dpi{x * scale, y * scale};
      }
    }
    p = end;
  }
  return jfif ? jfif : exif;
}

std::optional<Dpi> png_resolution(ByteView b) {
  if (b.size() < 16) return std::nullopt;
  std::uint64_t off = 8;
  while (off + 8 <= b.size()) {
    const std::uint64_t len = *read_u32(b, off, true);
    // pHYs must come before the image data, so there is no point in searching further.
    if (has_at(b, off + 4, "IEND") || has_at(b, off + 4, "IDAT")) return std::nullopt;
    if (has_at(b, off + 4, "pHYs")) {
      // The ninth data byte is the unit; only 1, the metre, gives an absolute size.
      if (len < 9 || off + 8 + 9 > b.size() || b[off + 8 + 8] != 1) return std::nullopt;
      const double x = *read_u32(b, off + 8, true), y = *read_u32(b, off + 12, true);
      return Dpi{x * METRES_PER_INCH, y * METRES_PER_INCH};
    }
    // Length, type and checksum add 12 bytes to the data.
    off += 12 + len;
  }
  return std::nullopt;
}

std::optional<Dpi> bmp_resolution(ByteView b) {
  // Headers shorter than 40 bytes lack the pixels-per-metre fields at 38 and 42.
  if (b.size() < 46 || !has_at(b, 0, "BM") || *read_u32(b, 14, false) < 40) return std::nullopt;
  return Dpi{*read_u32(b, 38, false) * METRES_PER_INCH, *read_u32(b, 42, false) * METRES_PER_INCH};
}

std::optional<Dpi> psd_resolution(ByteView b) {
  const auto data = find_psd_resource(b, 1005);
  if (!data || data->size() < 10) return std::nullopt;
  double x = *read_u16(*data, 0, true), y = *read_u16(*data, 8, true);
  if (*read_u16(*data, 4, true) == 2) x *= CM_PER_INCH, y *= CM_PER_INCH;
  return Dpi{x, y};
}

std::optional<Dpi> pcx_resolution(ByteView b) {
  if (b.size() < 16) return std::nullopt;
  return Dpi{double(*read_u16(b, 12, false)), double(*read_u16(b, 14, false))};
}

}  // namespace

std::optional<double> read_rational(ByteView tiff, bool big_endian, std::uint64_t offset) {
  const auto num = read_u32(tiff, offset, big_endian);
  // The guard keeps offset + 4 from wrapping round to the start of the data.
  const auto den = offset <= UINT64_MAX - 4 ? read_u32(tiff, offset + 4, big_endian) : std::nullopt;
  if (!num || !den || *den == 0) return std::nullopt;
  return double(*num) / double(*den);
}

// Reads the first directory only, for a TIFF file or an Exif block alike. Both axes must be
// present, and a directory cut off before its last tag yields nothing.
std::optional<Dpi> read_tiff_resolution(ByteView t) {
  if (t.size() < 4) return std::nullopt;
  bool big;
  if (has_at(t, 0, std::string_view("II\x2A\0", 4))) {
    big = false;
  } else if (has_at(t, 0, std::string_view("MM\0\x2A", 4))) {
    big = true;
  } else {
    return std::nullopt;
  }
  const auto ifd = read_u32(t, 4, big);
  if (!ifd) return std::nullopt;
  const auto count = read_u16(t, *ifd, big);
  if (!count || *count == 0) return std::nullopt;
  std::optional<double> x, y;
  // Inches are the TIFF default when the unit tag is absent.
  std::uint16_t unit = 2;
  for (std::uint64_t i = 0; i < *count; ++i) {
    // Entries are 12 bytes long and follow a two-byte count: with the directory at 8, the second
    // entry starts at 22.
    const std::uint64_t e = std::uint64_t{*ifd} + 2 + i * 12;
    const auto tag = read_u16(t, e, big);
    if (!tag) return std::nullopt;
    if (*tag == 282 || *tag == 283) {
      // The value field is dereferenced unchecked below, so the whole entry must lie inside the
      // data.
      if (e + 12 > t.size()) continue;
      const auto value = read_rational(t, big, *read_u32(t, e + 8, big));
      (*tag == 282 ? x : y) = value;
    } else if (*tag == 296) {
      if (const auto u = read_u16(t, e + 8, big)) unit = *u;
    }
  }
  if (!x || !y) return std::nullopt;
  const double scale = unit == 3 ? CM_PER_INCH : 1.0;
  return Dpi{*x * scale, *y * scale};
}

// Skips the colour mode data, whose length is at 26, then walks the image resources. The returned
// view points into the caller's bytes and is valid only as long as they are.
std::optional<ByteView> find_psd_resource(ByteView b, std::uint16_t id) {
  if (b.size() < 30) return std::nullopt;
  const std::uint64_t c = *read_u32(b, 26, true);
  const auto section = read_u32(b, 30 + c, true);
  if (!section) return std::nullopt;
  std::uint64_t p = 34 + c;
  if (p >= b.size()) return std::nullopt;
  const std::uint64_t end = std::min<std::uint64_t>(b.size(), p + *section);
  while (p + 12 <= end) {
    if (!has_at(b, p, "8BIM")) return std::nullopt;
    const auto rid = read_u16(b, p + 4, true);
    if (!rid || p + 6 >= b.size()) return std::nullopt;
    const std::uint64_t name_len = b[p + 6];
    // The length byte and name together are padded to an even size: an empty name takes 2 bytes, a
    // name of 3 takes 4 and one of 4 takes 6.
    const std::uint64_t name_total = (1 + name_len + 1) & ~std::uint64_t{1};
    const auto size = read_u32(b, p + 6 + name_total, true);
    if (!size) return std::nullopt;
    const std::uint64_t data = p + 6 + name_total + 4;
    if (*rid == id) {
      if (data > b.size() || b.size() - data < *size) return std::nullopt;
      return b.subspan(data, *size);
    }
    // Resource data is padded to even as well, so 5 bytes advance by 6; the stored size excludes
    // the padding.
    p = data + ((std::uint64_t{*size} + 1) & ~std::uint64_t{1});
  }
  return std::nullopt;
}

std::optional<Dpi> read_resolution(std::uint8_t kind, ByteView bytes) {
  std::optional<Dpi> dpi;
  switch (static_cast<ImageKind>(kind)) {
    case ImageKind::Jpeg: dpi = jpeg_resolution(bytes); break;
    case ImageKind::Png: dpi = png_resolution(bytes); break;
    case ImageKind::Bmp: dpi = bmp_resolution(bytes); break;
    case ImageKind::Tiff: dpi = read_tiff_resolution(bytes); break;
    case ImageKind::Psd: dpi = psd_resolution(bytes); break;
    case ImageKind::Pcx: dpi = pcx_resolution(bytes); break;
    default: break;
  }
  // Header fields are often left at zero, so this shared check turns such values into no
  // resolution for every format.
  if (!dpi || !std::isfinite(dpi->x) || !std::isfinite(dpi->y) || dpi->x <= 0 || dpi->y <= 0) return std::nullopt;
  return dpi;
}

}  // namespace tlib::image
