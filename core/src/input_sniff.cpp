// Naming an input's format from its magic numbers, ISO media brands and extension.
#include <array>
#include <cstring>

#include "core/input_list.hpp"

namespace core {

namespace {

// The magic is a view with its own length, so zero bytes inside it count. That is why the tables
// use the sv suffix: a plain literal would end at the first zero.
struct Signature {
  std::size_t offset;
  std::string_view magic;
  std::string_view format;
};

using namespace std::string_view_literals;

// The first match wins, so order matters: the longer PSB magic must stand before "8BPS", which
// also fits a PSB file. WEBP is tested at 8 because a RIFF tag and a size come before it.
constexpr Signature FIRST_SIGNATURES[] = {
    {0, "\xFF\xD8\xFF"sv, "JPG"},
    {0, "BM"sv, "BMP"},
    {0, "GIF8"sv, "GIF"},
    {8, "WEBP"sv, "WEBP"},
    {0, "I I"sv, "TIFF"},
    {0, "II\x2A\x00"sv, "TIFF"},
    {0, "MM\x00\x2A"sv, "TIFF"},
    {0, "MM\x00\x2B"sv, "TIFF"},
    {0, "8BPS\x00\x02"sv, "PSB"},
    {0, "8BPS"sv, "PSD"},
    {0, "IIU\x00"sv, "RAW"},
    {0, "%PDF"sv, "PDF"},
    {0, "\x89PNG\r\n\x1A\n"sv, "PNG"},
};

// Tried after the "ftyp" test, so an ISO media file never reaches this table.
constexpr Signature SECOND_SIGNATURES[] = {
    {0, "#?RA"sv, "HDR"},
    {0, "%!PS"sv, "EPS"},
    {0, "\x00\x00\x01\x00"sv, "ICO"},
    {0, "\x00\x00\x02\x00"sv, "CUR"},
    {0, "\xD7\xCD\xC6\x9A"sv, "WMF"},
    {0, "\x59\xA6\x6A\x95"sv, "RAS"},
    {0, "II\xBC\x01"sv, "JXR"},
    {0, "\x00\x00\x00\x0CjP  "sv, "JP2"},
    {0, "FLIF"sv, "FLIF"},
    {0, "LBLSIZE="sv, "VICAR"},
    {0, "SIMPLE  "sv, "FITS"},
    {0, "\x80\x2A\x5F\xD7"sv, "CIN"},
    {0, "\xB1\x68\xDE\x3A"sv, "DCX"},
    {0, "DDS"sv, "DDS"},
    {0, "\x8BJNG\r\n\x1A\n"sv, "JNG"},
    {0, "\xFF\x0A"sv, "JXL"},
    {0, "\x00\x00\x00\x0CJXL "sv, "JXL"},
    {0, "\xFF\x4F\xFF\x51"sv, "J2K"},
    {0, "qoif"sv, "QOI"},
    {0, "\x76\x2F\x31\x01"sv, "EXR"},
};

// Extensions believed when the content names no format. The text is returned as it stands, so
// "JPEG" stays "JPEG" while the signature gives "JPG".
constexpr std::string_view ACCEPTED_EXTENSIONS[] = {"JPG", "PNG", "GIF", "BMP", "RAW", "PSD", "PDF",
                                                    "SVG", "TGA", "JPEG", "WEBP", "HEIC", "AVIF"};

template <std::size_t N>
std::optional<std::string> match_table(const Signature (&table)[N], std::span<const std::uint8_t> head) {
  for (const auto& sig : table) {
    // A head too short for this signature skips it and goes on, since a shorter one further down
    // may still fit.
    if (sig.offset + sig.magic.size() > head.size()) continue;
    if (std::memcmp(head.data() + sig.offset, sig.magic.data(), sig.magic.size()) == 0) return std::string(sig.format);
  }
  return std::nullopt;
}

// Reads four bytes, which the caller must have. It takes avif and avis as AVIF, and heic, heix,
// hevc and hevx as HEIC. General brands such as mif1 say nothing about the coding, so they give
// none.
std::optional<std::string> brand_meaning(const std::uint8_t* b) {
  if (b[0] == 'a' && b[1] == 'v' && b[2] == 'i' && (b[3] == 'f' || b[3] == 's')) return "AVIF";
  if (b[0] == 'h' && b[1] == 'e' && (b[2] == 'i' || b[2] == 'v') && (b[3] == 'c' || b[3] == 'x')) return "HEIC";
  return std::nullopt;
}

// ISO media ("ftyp" at 4): the first brand that means HEIC or AVIF; none when none does.
std::optional<std::string> iso_media_format(std::span<const std::uint8_t> head) {
  const std::size_t read = head.size();
  // The box's size, big-endian. The caller has made sure of at least 8 bytes.
  const std::uint64_t box = (std::uint64_t{head[0]} << 24) | (std::uint64_t{head[1]} << 16) |
                            (std::uint64_t{head[2]} << 8) | head[3];
  // A size below 16 cannot hold the brands (0 and 1 have special meanings in ISO media), and one
  // past the head reaches beyond what was read. In both cases the whole head is searched.
  const std::size_t limit = (box >= 16 && box < read) ? static_cast<std::size_t>(box) : read;
  if (read >= 12)
    if (auto f = brand_meaning(head.data() + 8)) return f;
  // Bytes 12 to 15 hold the minor version, not a brand, so the search jumps from 8 to 16.
  if (limit >= 20 && read >= 20)
    if (auto f = brand_meaning(head.data() + 16)) return f;
  // Here end is the offset just past a brand. In a 28-byte box the loop looks at offsets 20 and
  // 24, after 8 and 16 above.
  for (std::size_t end = 24; end <= limit && end <= read; end += 4)
    if (auto f = brand_meaning(head.data() + end - 4)) return f;
  return std::nullopt;
}

// Formats whose marks are too short or too scattered for the tables. These weak tests come after
// all signatures, so that a stronger match wins.
std::optional<std::string> structural_format(std::span<const std::uint8_t> h) {
  const std::size_t n = h.size();
  if (n >= 4 && h[0] == 0x0A && h[2] == 1 && (h[1] == 0 || (h[1] >= 2 && h[1] <= 5))) return "PCX";
  // A PICT file starts with 512 free bytes, so its version mark lies at 522 and the head must hold
  // 526 bytes to show it.
  if (n >= 526 && h[522] == 0x00 && h[523] == 0x11 && h[524] == 0x02 && h[525] == 0xFF) return "PICT";
  if (n >= 2 && h[0] == 0xAB && h[1] == 0x01) return "VIFF";
  // "P" and a digit could begin any text; the whitespace after them makes a chance match less
  // likely.
  if (n >= 3 && h[0] == 'P' && h[1] >= '1' && h[1] <= '7' &&
      (h[2] == ' ' || h[2] == '\t' || h[2] == '\n' || h[2] == '\f' || h[2] == '\r'))
    return "PNM";
  return std::nullopt;
}

std::optional<std::string> extension_format(std::string_view upper_ext) {
  for (auto ext : ACCEPTED_EXTENSIONS)
    if (ext == upper_ext) return std::string(ext);
  return std::nullopt;
}

}  // namespace

// Content goes before extension, so a PNG named "a.jpg" is a PNG. The extension must come in upper
// case. "AI" is refused before any look at the content, because such files often start with "%PDF"
// and would pass as PDF.
std::optional<std::string> sniff_format(std::span<const std::uint8_t> head, std::string_view upper_ext) {
  if (head.empty() || upper_ext == "AI") return std::nullopt;
  if (auto f = match_table(FIRST_SIGNATURES, head)) return f;
  if (head.size() >= 8 && std::memcmp(head.data() + 4, "ftyp", 4) == 0) {
    if (auto f = iso_media_format(head)) return f;
    // An unknown brand falls back to the extension at once: a mif1 file named "a.heic" is still
    // HEIC.
    return extension_format(upper_ext);
  }
  if (auto f = match_table(SECOND_SIGNATURES, head)) return f;
  if (auto f = structural_format(head)) return f;
  return extension_format(upper_ext);
}

}  // namespace core
