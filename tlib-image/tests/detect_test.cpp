// Format sniffing and the compression class, as tables of hand-made leading bytes.
#include <gtest/gtest.h>

#include <string>

#include "decode_internal.hpp"
#include "tlib_image/image.hpp"

namespace tlib::image {
namespace {

// A string_view made from a literal ends at its first zero byte. That is why signatures containing
// zeros, such as ICO and TIFF, are written as brace lists in the table, and why the RIFF rows use
// the non-zero size bytes 1 to 4.
Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Grows the buffer with zeros but does not shorten it: the max keeps the current size when n is
// smaller, so ftyp's default pad_to of 0 adds nothing.
Bytes padded(Bytes b, std::size_t n) {
  b.resize(std::max(n, b.size()), 0);
  return b;
}

// Lays out length, "ftyp", major brand, four zero bytes, then the compatible brands from offset
// 16. The length byte stays at 0x18 (24) whatever is appended: one brand gives 20 real bytes, and
// the table still expects that brand to be found.
Bytes ftyp(std::string_view major, std::initializer_list<std::string_view> compat, std::size_t pad_to = 0) {
  Bytes b = {0, 0, 0, 0x18};
  for (char c : std::string_view("ftyp")) b.push_back(c);
  for (char c : major) b.push_back(c);
  b.insert(b.end(), {0, 0, 0, 0});
  for (auto br : compat) b.insert(b.end(), br.begin(), br.end());
  return padded(b, pad_to);
}

// Twelve bytes end right after the major brand, so a match can come from that brand alone.
Bytes first12(Bytes b) {
  b.resize(12);
  return b;
}

struct DetectCase {
  const char* name;
  Bytes bytes;
  ImageKind kind;
};

TEST(DetectFormat, MagicNumberTable) {
  // The PCX variants differ from the accepted header in one property: pcx100 has the same bytes
  // but is 28 short of the 128-byte header, and pcx16 changes byte 3 from 8 to 16. Both must come
  // out Unknown.
  Bytes pcx128(128, 0);
  pcx128[0] = 0x0A, pcx128[1] = 5, pcx128[2] = 1, pcx128[3] = 8;
  Bytes pcx100(pcx128.begin(), pcx128.begin() + 100);
  Bytes pcx16 = pcx128;
  pcx16[3] = 16;
  // Padding to 64 puts "avif" at offset 64, with zeros in between, so the row pins where the
  // search for compatible brands stops.
  Bytes avif_late = ftyp("isom", {}, 64);
  avif_late.insert(avif_late.end(), {'a', 'v', 'i', 'f'});
  // Near misses sit among the matches: RIFF with another form type, an uppercase SVG tag, and a
  // lone 0xFF, which begins the JPEG, bare JPEG XL and J2K signatures but completes none. The
  // first SVG row also needs a byte order mark, blanks and an XML declaration to be skipped.
  const std::vector<DetectCase> cases = {
      {"png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, ImageKind::Png},
      {"jpeg", {0xFF, 0xD8, 0xFF, 0xE0}, ImageKind::Jpeg},
      {"gif89", bytes_of("GIF89a"), ImageKind::Gif},
      {"gif87", bytes_of("GIF87a"), ImageKind::Gif},
      {"webp", bytes_of("RIFF\1\2\3\4WEBPVP8 "), ImageKind::WebP},
      {"riff not webp", bytes_of("RIFF\1\2\3\4AVI LIST"), ImageKind::Unknown},
      {"tiff mm", {'M', 'M', 0, 0x2A}, ImageKind::Tiff},
      {"tiff ii", {'I', 'I', 0x2A, 0}, ImageKind::Tiff},
      {"dds", bytes_of("DDS |"), ImageKind::Dds},
      {"bmp", bytes_of("BM"), ImageKind::Bmp},
      {"ico", {0, 0, 1, 0, 1, 0}, ImageKind::Ico},
      {"hdr", bytes_of("#?RADIANCE\n"), ImageKind::Hdr},
      {"exr", {0x76, 0x2F, 0x31, 0x01}, ImageKind::OpenExr},
      {"qoi", bytes_of("qoif"), ImageKind::Qoi},
      {"pnm p6", bytes_of("P6\n"), ImageKind::Pnm},
      {"pnm p7", bytes_of("P7"), ImageKind::Pnm},
      {"farbfeld", padded(bytes_of("farbfeld"), 200), ImageKind::Unknown},
      {"psd", bytes_of("8BPS"), ImageKind::Psd},
      {"jxl bare", {0xFF, 0x0A}, ImageKind::JpegXl},
      {"jxl box", {0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A}, ImageKind::JpegXl},
      {"jp2", {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A}, ImageKind::Jpeg2000},
      {"j2k", {0xFF, 0x4F, 0xFF, 0x51}, ImageKind::Jpeg2000},
      {"sun", {0x59, 0xA6, 0x6A, 0x95}, ImageKind::SunRaster},
      {"viff", {0xAB, 0x01}, ImageKind::Viff},
      {"heic major only", first12(ftyp("heic", {})), ImageKind::Heic},
      {"other iso", first12(ftyp("isom", {})), ImageKind::Unknown},
      {"mif1 and avif", ftyp("mif1", {"avif"}), ImageKind::Avif},
      {"heix compat", ftyp("isom", {"heix"}), ImageKind::Heic},
      {"avif beyond 64", avif_late, ImageKind::Unknown},
      {"pcx 128", pcx128, ImageKind::Pcx},
      {"pcx 100", pcx100, ImageKind::Unknown},
      {"pcx 16bpp", pcx16, ImageKind::Unknown},
      {"svg", bytes_of("\xEF\xBB\xBF \n<?xml version=\"1.0\"?>\n<svg xmlns=\"x\"/>"), ImageKind::Svg},
      {"svg in html", bytes_of("<html><body><svg></svg></body></html>"), ImageKind::Svg},
      {"upper SVG", bytes_of("<SVG></SVG>"), ImageKind::Unknown},
      {"text", bytes_of("hello world"), ImageKind::Unknown},
      {"empty", {}, ImageKind::Unknown},
      {"one byte", {0xFF}, ImageKind::Unknown},
  };
  for (const auto& c : cases) {
    // Comparing as int makes a failure print two kind numbers, and the streamed name tells which
    // row failed.
    EXPECT_EQ(static_cast<int>(detect_format(c.bytes)), static_cast<int>(c.kind)) << c.name;
  }
}

TEST(DetectFormat, SvgOnlyWithinFirst4096Bytes) {
  // The declaration is 21 characters long, so the tag starts at offset 5021, beyond the window.
  std::string text = "<?xml version=\"1.0\"?>" + std::string(5000, ' ') + "<svg/>";
  EXPECT_FALSE(is_svg(bytes_of(text)));
  std::string near = "<!-- x -->" + std::string(4080, ' ') + "<svg";
  // The length is 10 + 4080 + 4 = 4094, so the whole "<svg" lies inside the window. The assert
  // guards that premise if the text is edited.
  ASSERT_LE(near.size(), 4096u);
  EXPECT_TRUE(is_svg(bytes_of(near)));
  EXPECT_FALSE(is_svg(bytes_of("   \n\t ")));
  // The tag is present here, but the first character is not '<', and that alone must rule the text
  // out.
  EXPECT_FALSE(is_svg(bytes_of("x<svg")));
}

// Builds a WebP chunk list with zeroed payloads. The RIFF length is left as dots, so the expected
// answers cannot depend on it.
Bytes webp_with_chunks(std::initializer_list<std::pair<std::string, std::uint32_t>> chunks) {
  Bytes b = bytes_of("RIFF....WEBP");
  for (const auto& [id, size] : chunks) {
    b.insert(b.end(), id.begin(), id.end());
    // The size is written low byte first: 70000 becomes 70 11 01 00 in hex.
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(size >> (8 * i)));
    // Odd payloads take a padding byte, so ICCP with size 7 occupies 8. ANMF gets 16 bytes
    // whatever its size says, which places the next listed chunk directly behind the frame header,
    // where the frame's own image chunk belongs.
    b.resize(b.size() + (id == "ANMF" ? 16 : size + (size & 1)), 0);
  }
  b.resize(b.size() + 16, 0);
  return b;
}

TEST(SourceCompression, ByKindAndWebpChunks) {
  const Bytes none;
  EXPECT_EQ(source_compression(0, none), SourceCompression::Lossy);
  EXPECT_EQ(source_compression(1, none), SourceCompression::Lossless);
  for (std::uint8_t k : {6, 7, 12, 13, 14, 17, 18, 22, 23}) {
    EXPECT_EQ(source_compression(k, none), SourceCompression::Unknown) << int(k);
  }
  EXPECT_EQ(source_compression(5, webp_with_chunks({{"VP8X", 10}, {"VP8 ", 20}})), SourceCompression::Lossy);
  EXPECT_EQ(source_compression(5, webp_with_chunks({{"VP8X", 10}, {"ICCP", 7}, {"VP8L", 20}})),
            SourceCompression::Lossless);
  // The animated case: the answer has to come from the VP8L chunk inside the frame, 16 bytes after
  // the ANMF chunk header.
  EXPECT_EQ(source_compression(5, webp_with_chunks({{"VP8X", 10}, {"ANIM", 6}, {"ANMF", 0}, {"VP8L", 4}})),
            SourceCompression::Lossless);
  // The VP8 chunk really exists, at offset 12 + 8 + 70000 = 70020, yet the answer must be Unknown:
  // the search is expected to give up before reaching it.
  EXPECT_EQ(source_compression(5, webp_with_chunks({{"VP8X", 70000}, {"VP8 ", 20}})), SourceCompression::Unknown);
}

TEST(KindNames, DisplayNames) {
  EXPECT_EQ(kind_display_name(ImageKind::JpegXl), "JPEG XL");
  EXPECT_EQ(kind_display_name(ImageKind::SunRaster), "Sun RAS");
  EXPECT_EQ(kind_display_name(ImageKind::Raw), "RAW");
  // Kind numbers do not all have a GeneralFormat: 16 converts, while its neighbour 17 must give an
  // empty optional.
  EXPECT_FALSE(to_image_format(17).has_value());
  EXPECT_EQ(to_image_format(16), GeneralFormat::Qoi);
}

}  // namespace
}  // namespace tlib::image
