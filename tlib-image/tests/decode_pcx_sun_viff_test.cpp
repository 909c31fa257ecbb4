// PCX, Sun raster and VIFF readers against netpbm and ImageMagick, the byte-level rules on
// tiny hand-made files, and a sweep of damaged copies.
#include <gtest/gtest.h>

#include "image_test_support.hpp"
#include "kinds_sweep.hpp"

namespace tlib::image {
namespace {

namespace fs = std::filesystem;
using testing::decode_file;
using testing::must_run;

// A netpbm tool's output read back by ImageMagick as RGBA (PBM, PGM and PPM alike).
Bytes pnm_rgba(const qv::test::TempDir& dir, const std::string& pnm) {
  // One name serves every call and is overwritten each time; the pixels are returned as bytes, so
  // earlier results do not depend on it.
  const fs::path file = dir / "oracle.pnm";
  qv::test::write_bytes(file, pnm);
  return testing::magick_rgba(file);
}

fs::path make_source(const qv::test::TempDir& dir) {
  const fs::path src = dir / "src.ppm";
  // The width of 37 fills no whole number of bytes at 1, 2 or 4 bits per pixel and is odd at 8, so
  // the partial last byte and the row padding are exercised too.
  must_run({"convert", "-size", "37x13", "xc:", "-sparse-color", "bilinear",
            "0,0 red 36,0 yellow 0,12 blue 36,12 lime", "-depth", "8", src.string()});
  return src;
}

TEST(DecodePcx, MatchesPcxtoppm) {
  qv::test::TempDir dir;
  const fs::path src = make_source(dir);
  const fs::path q16 = dir / "q16.ppm", q4 = dir / "q4.ppm", mono = dir / "mono.pbm", q256 = dir / "q256.ppm";
  // The colour counts are reduced to suit the layouts below: 2 bits per pixel can tell 4 colours
  // apart, 4 bits 16 and 8 bits 256.
  must_run({"convert", src.string(), "-colors", "16", q16.string()});
  must_run({"convert", src.string(), "-colors", "4", q4.string()});
  must_run({"convert", src.string(), "-colors", "200", q256.string()});
  must_run({"convert", src.string(), "-monochrome", mono.string()});
  struct Case {
    const char* name;
    fs::path input;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"1 bit 1 plane", mono, {}},
      {"1 bit 4 planes", q16, {}},
      {"1 bit 2 planes", q4, {"-planes", "2"}},
      {"1 bit 3 planes", q16, {"-planes", "3"}},
      {"2 bits packed", q4, {"-packed"}},
      {"4 bits packed", q16, {"-packed"}},
      {"8 bits palette", q256, {"-8bit"}},
      {"8 bits 3 planes", src, {"-24bit"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = {"ppmtopcx"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back(c.input.string());
    // ppmtopcx writes the picture to standard output, so must_run's return value is the file
    // itself, binary bytes included.
    const std::string pcx = must_run(argv);
    const fs::path file = dir / "t.pcx";
    qv::test::write_bytes(file, pcx);
    auto img = decode_file(file);
    ASSERT_TRUE(img.has_value()) << testing::describe(img);
    EXPECT_EQ(img->kind, std::uint8_t(ImageKind::Pcx));
    EXPECT_EQ(img->compression, SourceCompression::Lossless);
    EXPECT_EQ(img->pixel_format, "?");
    EXPECT_EQ(img->width, 37u);
    EXPECT_EQ(img->height, 13u);
    // No tolerance is given: the oracle decodes the same PCX, and palette lookups and plane
    // merging leave nothing to round.
    EXPECT_EQ(img->pixels, pnm_rgba(dir, must_run({"pcxtoppm", file.string()})));
    testing::sweep_damaged(Bytes(pcx.begin(), pcx.end()), 0xFF, false, c.name);
  }
}

TEST(DecodeSunRaster, MatchesRasttopnm) {
  qv::test::TempDir dir;
  const fs::path src = make_source(dir);
  const fs::path mono = dir / "mono.pbm", q = dir / "q.ppm", grey = dir / "g.pgm";
  must_run({"convert", src.string(), "-monochrome", mono.string()});
  must_run({"convert", src.string(), "-colors", "60", q.string()});
  must_run({"convert", src.string(), "-colorspace", "Gray", grey.string()});
  struct Case {
    const char* name;
    fs::path input;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"1 bit", mono, {}},         {"1 bit rle", mono, {"-rle"}}, {"8 bit map", q, {}},
      {"8 bit map rle", q, {"-rle"}}, {"8 bit grey", grey, {}},   {"24 bit", src, {}},
      {"24 bit rle", src, {"-rle"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = {"pnmtorast"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back(c.input.string());
    const std::string ras = must_run(argv);
    const fs::path file = dir / "t.ras";
    qv::test::write_bytes(file, ras);
    auto img = decode_file(file);
    ASSERT_TRUE(img.has_value()) << testing::describe(img);
    EXPECT_EQ(img->kind, std::uint8_t(ImageKind::SunRaster));
    // rasttopnm may answer with PBM, PGM or PPM depending on the depth; pnm_rgba brings them all
    // to RGBA.
    EXPECT_EQ(img->pixels, pnm_rgba(dir, must_run({"rasttopnm", file.string()})));
    testing::sweep_damaged(Bytes(ras.begin(), ras.end()), 0xFF, false, c.name);
  }
  // 32-bit comes from ImageMagick, which also reads it back.
  const fs::path ras32 = dir / "t32.ras";
  must_run({"convert", src.string(), "-alpha", "set", "-channel", "A", "-evaluate", "set", "60%", "+channel",
            "-depth", "8", "SUN:" + ras32.string()});
  auto img = decode_file(ras32);
  ASSERT_TRUE(img.has_value()) << testing::describe(img);
  // Byte 15 is the low byte of the big-endian depth field at offset 12. The pixels are compared
  // only if ImageMagick really wrote 32 bits; for another depth this part checks just that the
  // file decodes.
  if (qv::test::read_bytes(ras32)[15] == 32) {
    EXPECT_EQ(img->pixels, testing::magick_rgba(ras32));
  }
}

TEST(DecodeViff, MatchesImageMagick) {
  qv::test::TempDir dir;
  const fs::path src = make_source(dir);
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  // The alpha expression i/w rises from 0 in the first column to 36/37 in the last, so a wrong
  // alpha band or row order shows up.
  const std::vector<Case> cases = {
      {"rgb", {}},
      {"rgba", {"-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel"}},
      {"grey", {"-colorspace", "Gray"}},
      {"palette", {"-colors", "30", "-type", "Palette"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / "t.viff";
    std::vector<std::string> argv = {"convert", src.string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.insert(argv.end(), {"-depth", "8", "VIFF:" + file.string()});
    must_run(argv);
    auto img = decode_file(file);
    ASSERT_TRUE(img.has_value()) << testing::describe(img);
    EXPECT_EQ(img->kind, std::uint8_t(ImageKind::Viff));
    EXPECT_EQ(img->pixels, testing::magick_rgba(file));
    testing::sweep_damaged(qv::test::read_bytes(file), 0xFF, true, c.name);
  }
}

// ---- Tiny hand-made files for the byte-level rules ----

void put16le(Bytes& b, std::size_t at, std::uint16_t v) { b[at] = v & 0xFF, b[at + 1] = v >> 8; }
// Overwrites four bytes in place, so b must already reach at + 4. For 0x01020304 the first byte is
// 1 when big is set and 4 otherwise.
void put32(Bytes& b, std::size_t at, std::uint32_t v, bool big) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (big ? 24 - 8 * i : 8 * i));
}

// PCX header for w x 1 with the given layout; data appended by the caller.
Bytes pcx(std::uint16_t w, std::uint8_t bits, std::uint8_t planes, std::uint16_t bpl, std::uint8_t encoding = 0) {
  // Fields left at zero give xmin, ymin and ymax of 0. The maxima are inclusive, so w = 2 is
  // stored as 1 and the height is 1.
  Bytes b(128, 0);
  b[0] = 0x0A, b[1] = 5, b[2] = encoding, b[3] = bits;
  put16le(b, 8, w - 1);
  b[65] = planes;
  put16le(b, 66, bpl);
  // Palette entry i is (16 * i, i, 7), with three distinct channels so that a wrong order is
  // noticed. In the four-plane case planes 0 and 2 are set, which makes index 1 + 4 = 5 and the
  // colour 80, 5, 7.
  for (int i = 0; i < 16; ++i) b[16 + i * 3] = std::uint8_t(i * 16), b[17 + i * 3] = std::uint8_t(i), b[18 + i * 3] = 7;
  return b;
}

Bytes sun(std::uint32_t w, std::uint32_t h, std::uint32_t depth, std::uint32_t type, std::uint32_t map_type,
          const Bytes& map, const Bytes& data) {
  // The length field at offset 16 stays zero, so the reader has to work out the data size from the
  // other fields. Rows are padded to an even number of bytes: 3 x 2 at 8 bits needs 2 * 4 = 8
  // bytes, and 7 are refused. The map length always matches the map unless a case overwrites it
  // afterwards.
  Bytes b(32, 0);
  put32(b, 0, 0x59A66A95, true);
  put32(b, 4, w, true), put32(b, 8, h, true), put32(b, 12, depth, true), put32(b, 20, type, true);
  put32(b, 24, map_type, true), put32(b, 28, static_cast<std::uint32_t>(map.size()), true);
  b.insert(b.end(), map.begin(), map.end());
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes viff(std::uint32_t w, std::uint32_t h, std::uint32_t bands, std::uint8_t order, std::uint32_t map_scheme,
           std::uint32_t components, std::uint32_t entries, const Bytes& tail) {
  // Order codes 4 and 8 select little-endian fields and other values big-endian ones. Bands follow
  // one another as whole planes: for 2 x 1 with three bands, the data 1 to 6 gives the pixels 1,
  // 3, 5 and 2, 4, 6.
  Bytes b(1024, 0);
  b[0] = 0xAB, b[1] = 0x01, b[4] = order;
  const bool big = !(order == 4 || order == 8);
  put32(b, 520, w, big), put32(b, 524, h, big), put32(b, 560, bands, big), put32(b, 564, 1, big);
  put32(b, 572, map_scheme, big), put32(b, 576, 1, big), put32(b, 580, components, big), put32(b, 584, entries, big);
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

// A value in pixels means the file must decode to exactly that; an empty one means it must fail
// with this tag and this exact message, so changing a reader's error text breaks the row.
struct EdgeCase {
  const char* name;
  Bytes file;
  std::optional<Bytes> pixels;            // expected RGBA when it decodes
  ImageError::Tag tag = ImageError::Tag::Decoding;
  std::string message = {};               // expected error text otherwise
};

// Works on its own copy of b, so a shared buffer such as viff_map can be extended without being
// changed.
Bytes with(Bytes b, const Bytes& tail) {
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

TEST(DecodeOwnReaders, ByteLevelRules) {
  // A palette needs 128 + 1 + 768 = 897 bytes. At 896 the place where the marker would sit is 896
  // - 769 = 127, still inside the header, so the 0x0C put there must be ignored and the values 3
  // and 1 read as grey.
  Bytes vga_file = with(pcx(2, 8, 1, 2), {3, 1});
  vga_file.resize(896, 9);  // one byte short of header + marker + palette
  vga_file[896 - 769] = 0x0C;
  Bytes vga_ok = with(pcx(2, 8, 1, 2), {3, 1});
  vga_ok.push_back(0x0C);
  // Entry n is (n, 100, 100), so the data bytes 3 and 1 become 3, 100, 100 and 1, 100, 100.
  for (int i = 0; i < 768; ++i) vga_ok.push_back(std::uint8_t(i % 3 == 0 ? i / 3 : 100));
  Bytes unsupported_pcx = pcx(2, 16, 1, 4);
  Bytes bad_size = pcx(2, 8, 1, 2);
  // Sets xmin to 5 while xmax is 1.
  put16le(bad_size, 4, 5);
  // Colour maps are stored as all reds, then all greens, then all blues: entry 0 is 10, 30, 50.
  // Index 2 lies past both entries and comes out as grey 2.
  const Bytes map6 = {10, 20, 30, 40, 50, 60};
  // Also stored one component after another, so entry 1 is 11, 21, 31. When only two components
  // are present, the first also serves as blue: entry 2 becomes 12, 22, 12.
  const Bytes viff_map = {10, 11, 12, 20, 21, 22, 30, 31, 32};  // 3 components x 3 entries
  // A PCX line may be up to 16 bytes longer than the width needs: 17 bytes for one pixel pass, 19
  // for two do not. Missing PCX data reads as zero, while Sun and VIFF files that are too short
  // are refused. In the Sun RLE row, 0x80 0x00 is a literal 0x80, 0x80 0x01 7 is two sevens, and
  // the lone 0x80 at the end leaves the last pixel 0.
  const std::vector<EdgeCase> cases = {
      {"pcx short", Bytes(127, 0x0A), {}, ImageError::Tag::Decoding, "PCX 머리"},
      {"pcx manufacturer", [] { Bytes b = with(pcx(1, 8, 1, 1), {0}); b[0] = 0x0B; return b; }(), {}, ImageError::Tag::Decoding, "PCX 머리"},
      {"pcx xmax < xmin", bad_size, {}, ImageError::Tag::Decoding, "PCX 크기"},
      {"pcx 16 bits", unsupported_pcx, {}, ImageError::Tag::Unsupported, "PCX 16비트 1평면"},
      {"pcx 8 bits 2 planes", pcx(2, 8, 2, 2), {}, ImageError::Tag::Unsupported, "PCX 8비트 2평면"},
      {"pcx line need+17", pcx(2, 8, 1, 19), {}, ImageError::Tag::Decoding, "PCX 줄 길이"},
      {"pcx line short", pcx(2, 8, 1, 1), {}, ImageError::Tag::Decoding, "PCX 줄 길이"},
      {"pcx line need+16", with(pcx(1, 8, 1, 17), {77}), Bytes{77, 77, 77, 255}},
      {"pcx 1 bit white", with(pcx(2, 1, 1, 1), {0x80}), Bytes{255, 255, 255, 255, 0, 0, 0, 255}},
      {"pcx 1 bit 4 planes", with(pcx(1, 1, 4, 1), {0x80, 0, 0x80, 0}), Bytes{5 * 16, 5, 7, 255}},
      {"pcx 2 bits", with(pcx(4, 2, 1, 1), {0b00011011}),
       Bytes{0, 0, 7, 255, 16, 1, 7, 255, 32, 2, 7, 255, 48, 3, 7, 255}},
      {"pcx rle count 0", with(pcx(1, 8, 1, 1, 1), {0xC0, 9, 0xC1, 42}), Bytes{42, 42, 42, 255}},
      {"pcx encoding 2 is raw", with(pcx(1, 8, 1, 1, 2), {0xC1, 42}), Bytes{0xC1, 0xC1, 0xC1, 255}},
      {"pcx truncated reads zero", pcx(2, 8, 1, 2), Bytes{0, 0, 0, 255, 0, 0, 0, 255}},
      {"pcx 896 bytes is grey", vga_file, Bytes{3, 3, 3, 255, 1, 1, 1, 255}},
      {"pcx 256 palette", vga_ok, Bytes{3, 100, 100, 255, 1, 100, 100, 255}},
      {"ras short", Bytes(31, 0), {}, ImageError::Tag::Decoding, "RAS 머리"},
      {"ras depth 4", sun(1, 1, 4, 1, 0, {}, {0, 0}), {}, ImageError::Tag::Unsupported, "RAS 4비트 형식 1 맵 0"},
      {"ras type 4", sun(1, 1, 8, 4, 0, {}, {0, 0}), {}, ImageError::Tag::Unsupported, "RAS 8비트 형식 4 맵 0"},
      {"ras map 2", sun(1, 1, 8, 1, 2, {}, {0, 0}), {}, ImageError::Tag::Unsupported, "RAS 8비트 형식 1 맵 2"},
      {"ras map beyond file", [] { Bytes b = sun(1, 1, 8, 1, 1, {}, {}); put32(b, 28, 9, true); return b; }(),
       {}, ImageError::Tag::Decoding, "RAS 맵"},
      {"ras short pixels", sun(3, 2, 8, 1, 0, {}, {1, 2, 3, 0, 4, 5, 6}), {}, ImageError::Tag::Decoding, "RAS 픽셀"},
      {"ras width 3 stride 4", sun(3, 2, 8, 1, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0}),
       Bytes{1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 4, 4, 4, 255, 5, 5, 5, 255, 6, 6, 6, 255}},
      {"ras 1 bit black", sun(2, 1, 1, 1, 0, {}, {0x80, 0}), Bytes{0, 0, 0, 255, 255, 255, 255, 255}},
      {"ras 24 bgr", sun(1, 1, 24, 1, 0, {}, {0x10, 0x20, 0x30, 0}), Bytes{48, 32, 16, 255}},
      {"ras 24 rgb", sun(1, 1, 24, 3, 0, {}, {0x10, 0x20, 0x30, 0}), Bytes{16, 32, 48, 255}},
      {"ras 32 zero pad opaque", sun(1, 1, 32, 1, 0, {}, {0, 1, 2, 3}), Bytes{3, 2, 1, 255}},
      {"ras 32 alpha", sun(2, 1, 32, 1, 0, {}, {0, 1, 2, 3, 9, 4, 5, 6}), Bytes{3, 2, 1, 0, 6, 5, 4, 9}},
      {"ras map 2 entries", sun(3, 1, 8, 1, 1, map6, {0, 1, 2, 0}),
       Bytes{10, 30, 50, 255, 20, 40, 60, 255, 2, 2, 2, 255}},
      {"ras rle", sun(4, 1, 8, 2, 0, {}, {0x80, 0x00, 0x80, 0x01, 7, 0x80}), Bytes{0x80, 0x80, 0x80, 255, 7, 7, 7, 255, 7, 7, 7, 255, 0, 0, 0, 255}},
      {"viff short", Bytes(1023, 0xAB), {}, ImageError::Tag::Decoding, "VIFF 머리"},
      {"viff 2 bands", viff(1, 1, 2, 2, 0, 0, 0, {1, 2}), {}, ImageError::Tag::Unsupported, "VIFF 밴드 2 저장 1 압축 0 맵 0/1"},
      {"viff map overrun", viff(1, 1, 1, 2, 1, 3, 300, {1}), {}, ImageError::Tag::Decoding, "VIFF 맵"},
      {"viff short pixels", viff(2, 2, 3, 2, 0, 0, 0, Bytes(11, 1)), {}, ImageError::Tag::Decoding, "VIFF 픽셀"},
      {"viff big endian", viff(2, 1, 3, 2, 0, 0, 0, {1, 2, 3, 4, 5, 6}), Bytes{1, 3, 5, 255, 2, 4, 6, 255}},
      {"viff little endian", viff(2, 1, 3, 8, 0, 0, 0, {1, 2, 3, 4, 5, 6}), Bytes{1, 3, 5, 255, 2, 4, 6, 255}},
      {"viff map 3 comps", viff(2, 1, 1, 4, 1, 3, 3, with(viff_map, {1, 5})), Bytes{11, 21, 31, 255, 5, 5, 5, 255}},
      {"viff map 2 comps", viff(1, 1, 1, 4, 1, 2, 3, with(Bytes(viff_map.begin(), viff_map.begin() + 6), {2})),
       Bytes{12, 22, 12, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Headers this broken are not detected, so decode them as the engine would with a hint.
    DecodeOptions o;
    // The start of the name picks the reader, and whatever is neither "pcx" nor "ras" goes to
    // VIFF, so a new row must be named to match.
    const std::string name = c.name;
    o.format_hint = std::uint8_t(name.starts_with("pcx")   ? ImageKind::Pcx
                                 : name.starts_with("ras") ? ImageKind::SunRaster
                                                           : ImageKind::Viff);
    const auto r = decode_bytes(c.file, o);
    if (c.pixels) {
      ASSERT_TRUE(r.has_value()) << testing::describe(r);
      EXPECT_EQ(r->pixels, *c.pixels);
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().tag, c.tag);
      EXPECT_EQ(r.error().message, c.message);
    }
  }
}

TEST(DecodeOwnReaders, SizeLimitsBeforePixels) {
  DecodeOptions o;
  o.max_side = 100;
  // The file has no pixel data at all. Getting Limits and not Decoding proves that the size is
  // checked before the data is looked at.
  const auto r = decode_bytes(sun(101, 1, 8, 1, 0, {}, {}), o);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tag, ImageError::Tag::Limits);
  EXPECT_EQ(r.error().width, 101u);
  // Huge fields must not wrap: a 65536 x 65536 PCX is refused as Limits, not allocated.
  Bytes big = pcx(1, 1, 1, 8192);
  // With xmin and ymin at 0 both sides are 65536, which wraps to 0 in 16 bits, and their product
  // 2^32 wraps to 0 in 32 bits. The 8192 bytes per line are exactly 65536 / 8, so the line length
  // gives no other reason to refuse the file.
  put16le(big, 8, 0xFFFF), put16le(big, 10, 0xFFFF);
  const auto p = decode_bytes(big, DecodeOptions{});
  ASSERT_FALSE(p.has_value());
  EXPECT_EQ(p.error().tag, ImageError::Tag::Limits);
  EXPECT_EQ(p.error().width, 65536u);
}

}  // namespace
}  // namespace tlib::image
