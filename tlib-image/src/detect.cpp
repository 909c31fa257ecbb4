// Kind codes, format sniffing from leading bytes, and the lossy/lossless class of an input.
#include <algorithm>
#include <array>
#include <cstring>

#include "decode_internal.hpp"

namespace tlib::image {

namespace {

// Sorts an input by its leading bytes, running the tests in a fixed order where the first match
// wins: ISO brands, fixed magic numbers, the signature table, the PCX header and finally a text
// search for SVG. The resulting kind code then drives the lookups for general format, display name
// and compression class. WebP is the one kind whose compression class needs a second look at the
// bytes. Nothing here decodes pixels.
bool starts_with(ByteView b, std::string_view sig) {
  return b.size() >= sig.size() && std::memcmp(b.data(), sig.data(), sig.size()) == 0;
}

// Takes byte lists because many signatures hold zero bytes, at which a string_view made from a
// literal would stop.
bool starts_with(ByteView b, std::initializer_list<std::uint8_t> sig) {
  return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin());
}

bool bytes_equal(ByteView b, std::size_t off, std::string_view s) {
  return b.size() >= off + s.size() && std::memcmp(b.data() + off, s.data(), s.size()) == 0;
}

// ISO base media: decided from the brands in the first 64 bytes alone.
ImageKind detect_iso_brands(ByteView b) {
  // The views point into b and copy nothing. The caller must have checked for at least 12 bytes,
  // since the major brand at offset 8 is read without a test.
  std::vector<std::string_view> brands;
  brands.emplace_back(reinterpret_cast<const char*>(b.data() + 8), 4);
  const std::size_t end = std::min<std::size_t>(b.size(), 64);
  // Starts at 16 to skip the minor version at 12. A full 64-byte window gives 12 compatible brands
  // besides the major one; a tail shorter than four bytes is ignored.
  for (std::size_t off = 16; off + 4 <= end; off += 4) {
    brands.emplace_back(reinterpret_cast<const char*>(b.data() + off), 4);
  }
  auto any_of = [&](std::initializer_list<std::string_view> names) {
    return std::any_of(brands.begin(), brands.end(), [&](std::string_view br) {
      return std::find(names.begin(), names.end(), br) != names.end();
    });
  };
  // AVIF is asked first because AVIF files often list mif1 too, which the next line would take for
  // HEIC.
  if (any_of({"avif", "avis"})) return ImageKind::Avif;
  if (any_of({"mif1", "msf1", "hevc", "hevx", "heic", "heim", "heis", "heix"})) return ImageKind::Heic;
  return ImageKind::Unknown;
}

// Holds at most 12 bytes. Entries past len are zero and are not compared.
struct Signature {
  std::array<int, 12> bytes;  // -1 matches any byte
  std::size_t len;
  ImageKind kind;
};

constexpr int ANY = -1;

Signature sig(std::string_view s, ImageKind k) {
  Signature g{{}, s.size(), k};
  // The cast keeps bytes from 0x80 up positive; as a signed char, 0xFF would become -1 and act as
  // ANY.
  for (std::size_t i = 0; i < s.size(); ++i) g.bytes[i] = static_cast<unsigned char>(s[i]);
  return g;
}

// Plain ints let ANY stand among the byte values. The list must not exceed 12 items, as the copy
// does not check.
Signature sig(std::initializer_list<int> s, ImageKind k) {
  Signature g{{}, s.size(), k};
  std::copy(s.begin(), s.end(), g.bytes.begin());
  return g;
}

// The general decoders' signature guess, in their order.
const std::vector<Signature>& general_signatures() {
  // Built once, on the first call. An entry with kind Unknown is still a match and ends detection,
  // so a farbfeld file does not go on to the PCX and SVG tests.
  static const std::vector<Signature> table = {
      sig({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}, ImageKind::Png),
      sig({0xFF, 0xD8, 0xFF}, ImageKind::Jpeg),
      sig("GIF89a", ImageKind::Gif),
      sig("GIF87a", ImageKind::Gif),
      sig({'R', 'I', 'F', 'F', ANY, ANY, ANY, ANY, 'W', 'E', 'B', 'P'}, ImageKind::WebP),
      sig({'M', 'M', 0x00, 0x2A}, ImageKind::Tiff),
      sig({'I', 'I', 0x2A, 0x00}, ImageKind::Tiff),
      sig("DDS ", ImageKind::Dds),
      sig("BM", ImageKind::Bmp),
      sig({0x00, 0x00, 0x01, 0x00}, ImageKind::Ico),
      sig("#?RADIANCE", ImageKind::Hdr),
      sig({0x00, 0x00, ANY, ANY, 'f', 't', 'y', 'p', 'a', 'v', 'i', 'f'}, ImageKind::Unknown),
      sig({0x76, 0x2F, 0x31, 0x01}, ImageKind::OpenExr),
      sig("qoif", ImageKind::Qoi),
      sig("P1", ImageKind::Pnm),
      sig("P2", ImageKind::Pnm),
      sig("P3", ImageKind::Pnm),
      sig("P4", ImageKind::Pnm),
      sig("P5", ImageKind::Pnm),
      sig("P6", ImageKind::Pnm),
      sig("P7", ImageKind::Pnm),
      sig("farbfeld", ImageKind::Unknown),
  };
  return table;
}

bool fits(ByteView b, const Signature& s) {
  if (b.size() < s.len) return false;
  for (std::size_t i = 0; i < s.len; ++i) {
    if (s.bytes[i] != ANY && b[i] != s.bytes[i]) return false;
  }
  return true;
}

// The PCX magic is a single byte, too weak alone, so the whole 128-byte header must be present and
// the version, encoding and bit depth must hold known values. Version 1 is refused.
bool is_pcx_header(ByteView b) {
  if (b.size() < 128 || b[0] != 0x0A) return false;
  const std::uint8_t version = b[1], encoding = b[2], bpp = b[3];
  const bool version_ok = version == 0 || (version >= 2 && version <= 5);
  return version_ok && encoding <= 1 && (bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8);
}

bool is_space(std::uint8_t c) { return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20; }

}  // namespace

ImageKind detect_format(ByteView b) {
  const std::size_t n = b.size();
  // The answer for an ftyp file is final: unknown brands give Unknown without trying the later
  // tests.
  if (n >= 12 && bytes_equal(b, 4, "ftyp")) return detect_iso_brands(b);
  if (n >= 2) {
    if (n >= 4 && starts_with(b, "8BPS")) return ImageKind::Psd;
    if (starts_with(b, {0xFF, 0x0A})) return ImageKind::JpegXl;
    // This signature and the JPEG 2000 one below share their first four bytes, so the comparison
    // has to reach further to tell them apart.
    if (starts_with(b, {0x00, 0x00, 0x00, 0x0C, 0x4A, 0x58, 0x4C, 0x20, 0x0D, 0x0A, 0x87, 0x0A})) {
      return ImageKind::JpegXl;
    }
    if (starts_with(b, {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A})) {
      return ImageKind::Jpeg2000;
    }
    if (starts_with(b, {0xFF, 0x4F, 0xFF, 0x51})) return ImageKind::Jpeg2000;
    if (starts_with(b, {0x59, 0xA6, 0x6A, 0x95})) return ImageKind::SunRaster;
    if (starts_with(b, {0xAB, 0x01})) return ImageKind::Viff;
  }
  for (const Signature& s : general_signatures()) {
    if (fits(b, s)) return s.kind;
  }
  // A text file that begins with a newline also has 0x0A first, but a following '<' is 60 as a
  // version, fails the header test and leaves the file to is_svg.
  if (is_pcx_header(b)) return ImageKind::Pcx;
  return is_svg(b) ? ImageKind::Svg : ImageKind::Unknown;
}

// Accepts a byte order mark and blanks, then requires '<' as the first real character, so a text
// that merely mentions the tag later is refused. An XML prolog or comment may come before the tag.
bool is_svg(ByteView b) {
  std::size_t start = starts_with(b, {0xEF, 0xBB, 0xBF}) ? 3 : 0;
  const std::size_t end = std::min<std::size_t>(b.size(), 4096);
  const std::size_t window_start = start;
  while (start < end && is_space(b[start])) ++start;
  if (start >= end || b[start] != '<' || end - window_start < 4) return false;
  const ByteView window = b.subspan(window_start, end - window_start);
  static constexpr std::string_view needle = "<svg";
  // The match is case-sensitive and must lie wholly within the first 4096 bytes: a tag starting at
  // offset 4092 is found, one at 4093 is not.
  return std::search(window.begin(), window.end(), needle.begin(), needle.end(),
                     [](std::uint8_t a, char c) { return a == static_cast<unsigned char>(c); }) != window.end();
}

// Kinds without a general decoder, and codes outside the enum, give nullopt.
std::optional<GeneralFormat> to_image_format(std::uint8_t kind) {
  switch (static_cast<ImageKind>(kind)) {
    case ImageKind::Jpeg: return GeneralFormat::Jpeg;
    case ImageKind::Png: return GeneralFormat::Png;
    case ImageKind::Gif: return GeneralFormat::Gif;
    case ImageKind::Bmp: return GeneralFormat::Bmp;
    case ImageKind::Tga: return GeneralFormat::Tga;
    case ImageKind::WebP: return GeneralFormat::WebP;
    case ImageKind::Tiff: return GeneralFormat::Tiff;
    case ImageKind::Ico: return GeneralFormat::Ico;
    case ImageKind::Hdr: return GeneralFormat::Hdr;
    case ImageKind::OpenExr: return GeneralFormat::OpenExr;
    case ImageKind::Dds: return GeneralFormat::Dds;
    case ImageKind::Pnm: return GeneralFormat::Pnm;
    case ImageKind::Qoi: return GeneralFormat::Qoi;
    default: return std::nullopt;
  }
}

std::string_view kind_display_name(std::uint8_t kind) {
  // The position is the numeric kind code, so the order must stay in step with ImageKind. Codes
  // from 23 up give an empty view.
  static constexpr std::array<std::string_view, 23> names = {
      "JPEG", "PNG", "GIF",     "BMP", "TGA", "WebP", "TIFF",    "SVG",       "HEIC", "AVIF",    "PSD", "ICO",
      "HDR",  "OpenEXR", "DDS", "PNM", "QOI", "JPEG XL", "JPEG 2000", "PCX", "Sun RAS", "VIFF", "RAW"};
  return kind < names.size() ? names[kind] : std::string_view{};
}

std::string_view kind_display_name(ImageKind kind) { return kind_display_name(static_cast<std::uint8_t>(kind)); }

namespace {

// Walks the RIFF chunks after the 12-byte file header until the first image data chunk, whose id
// tells the codec.
SourceCompression webp_compression(ByteView b) {
  if (b.size() < 16 || !starts_with(b, "RIFF") || !bytes_equal(b, 8, "WEBP")) return SourceCompression::Unknown;
  // The walk stops at 64 KiB, so a file with larger chunks ahead of its image data ends as
  // Unknown.
  const std::uint64_t limit = std::min<std::size_t>(b.size(), 65536);
  if (limit < 20) return SourceCompression::Unknown;
  std::uint64_t off = 12;
  while (off + 8 <= limit) {
    const ByteView id = b.subspan(off, 4);
    // The loop condition keeps these four bytes inside b, so the dereference holds.
    const std::uint64_t size = *read_u32(b, off + 4, false);
    if (bytes_equal(id, 0, "VP8 ")) return SourceCompression::Lossy;
    if (bytes_equal(id, 0, "VP8L")) return SourceCompression::Lossless;
    if (bytes_equal(id, 0, "ANMF")) {
      // Steps into the frame instead of over it: 8 bytes of chunk header and 16 of frame fields.
      // The next id is then the frame's own data chunk, so the first frame with image data
      // decides.
      off += 24;
    } else {
      // RIFF pads odd chunks to an even length: size 5 advances by 8 + 5 + 1 = 14. The 64-bit
      // offset cannot wrap on a 32-bit size.
      off += 8 + size + (size & 1);
    }
  }
  return SourceCompression::Unknown;
}

}  // namespace

// Goes by the format's usual coding, not by the file at hand, except for WebP. TIFF, JPEG XL and
// others that may be either fall to Unknown.
SourceCompression source_compression(std::uint8_t kind, ByteView bytes) {
  switch (static_cast<ImageKind>(kind)) {
    case ImageKind::Jpeg:
    case ImageKind::Heic:
    case ImageKind::Avif:
      return SourceCompression::Lossy;
    case ImageKind::Png:
    case ImageKind::Gif:
    case ImageKind::Bmp:
    case ImageKind::Tga:
    case ImageKind::Psd:
    case ImageKind::Ico:
    case ImageKind::Pnm:
    case ImageKind::Qoi:
    case ImageKind::Pcx:
    case ImageKind::SunRaster:
    case ImageKind::Viff:
      return SourceCompression::Lossless;
    case ImageKind::WebP:
      return webp_compression(bytes);
    default:
      return SourceCompression::Unknown;
  }
}

}  // namespace tlib::image
