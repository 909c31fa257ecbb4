// Damaged inputs of every wired-in format: truncated and bit-flipped copies must never crash
// (run under ASan/UBSan) and never claim more pixels than their size.
#include <gtest/gtest.h>

#include <zlib.h>

#include "image_test_support.hpp"

namespace tlib::image {
namespace {

namespace fs = std::filesystem;

// libpng stops at the first bad CRC; refreshing them lets the damage reach the chunk parsers.
void refresh_png_crcs(Bytes& b) {
  // Other formats pass through untouched, so callers need not know which kind of file they
  // damaged.
  if (b.size() < 8 || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return;
  std::size_t off = 8;
  while (off + 12 <= b.size()) {
    const std::size_t len = std::size_t(b[off]) << 24 | std::size_t(b[off + 1]) << 16 | b[off + 2] << 8 | b[off + 3];
    // The loop condition keeps this subtraction from wrapping. A flipped length that points past
    // the end stops the walk, and the chunks from there on keep their old CRCs.
    if (len > b.size() - off - 12) break;
    // A PNG CRC covers the type and the data but not the length. For IHDR at offset 8 with 13 data
    // bytes, it is taken over bytes 12..28, stored big-endian at 29..32, and the next chunk starts
    // at 33.
    const uLong crc = crc32(0, b.data() + off + 4, static_cast<uInt>(len + 4));
    for (int i = 0; i < 4; ++i) b[off + 8 + len + i] = std::uint8_t(crc >> (24 - 8 * i));
    off += 12 + len;
  }
}

// A refusal is as good as a picture here; only a picture whose buffer does not fit its stated size
// fails.
void decode_checked(const Bytes& b) {
  auto r = decode_bytes(b, DecodeOptions{});
  if (r) {
    ASSERT_EQ(r->pixels.size(), std::size_t{r->width} * r->height * 4);
  }
}

TEST(DecodeDamage, TruncatedAndFlippedFilesAreHandled) {
  qv::test::TempDir dir;
  const std::vector<std::pair<std::string, std::vector<std::string>>> fixtures = {
      {"a.png", {}},
      {"i.png", {"-interlace", "PNG"}},
      {"a.jpg", {}},
      {"p.jpg", {"-interlace", "JPEG"}},
      {"a.gif", {}},
      {"a.bmp", {}},
      {"r.bmp", {"-colors", "16", "-compress", "RLE", "BMP3:"}},
      {"a.tif", {"-compress", "lzw"}},
      {"j.tif", {"-compress", "jpeg"}},
  };
  for (const auto& [name, args] : fixtures) {
    SCOPED_TRACE(name);
    std::vector<std::string> argv = {"convert", "-size", "33x21", "xc:", "-sparse-color", "bilinear",
                                     "0,0 red 32,0 yellow 0,20 blue 32,20 lime"};
    std::string prefix;
    for (const auto& a : args) {
      // An argument ending in a colon is a format prefix for convert's output name, so it is held
      // back and joined to the path: "BMP3:" goes in front of the path of r.bmp.
      if (!a.empty() && a.back() == ':') {
        prefix = a;
      } else {
        argv.push_back(a);
      }
    }
    argv.push_back(prefix + (dir / name).string());
    testing::must_run(argv);
    const Bytes good = qv::test::read_bytes(dir / name);
    // The undamaged file must decode, or the damaged copies would say nothing about its decoder.
    ASSERT_TRUE(decode_bytes(good, DecodeOptions{}).has_value());
    // Takes about a hundred cuts whatever the size, starting with an empty input: a 970-byte file
    // is cut every 10 bytes.
    for (std::size_t cut = 0; cut < good.size(); cut += std::max<std::size_t>(1, good.size() / 97)) {
      decode_checked(Bytes(good.begin(), good.begin() + cut));
    }
    std::uint32_t seed = 12345;
    for (int round = 0; round < 300; ++round) {
      Bytes bad = good;
      for (int k = 0; k < 1 + round % 4; ++k) {
        // A fixed seed and wrapping unsigned arithmetic give the same damage on every run, so a
        // failure can be repeated. The first step yields 87628868: byte 342300 modulo the file
        // size, bit 4.
        seed = seed * 1664525u + 1013904223u;
        bad[(seed >> 8) % bad.size()] ^= std::uint8_t(1u << (seed % 8));
      }
      refresh_png_crcs(bad);
      decode_checked(bad);
    }
  }
}

TEST(DecodeDamage, WebpTruncatedAndFlipped) {
  qv::test::TempDir dir;
  testing::must_run({"convert", "-size", "33x21", "gradient:red-blue", (dir / "a.png").string()});
  for (const char* mode : {"-lossless", "-q"}) {
    std::vector<std::string> argv = {"cwebp", "-quiet", mode};
    // cwebp's -q takes a value, while -lossless stands alone.
    if (std::string(mode) == "-q") argv.push_back("70");
    argv.insert(argv.end(), {(dir / "a.png").string(), "-o", (dir / "a.webp").string()});
    testing::must_run(argv);
    const Bytes good = qv::test::read_bytes(dir / "a.webp");
    // Here every shorter length is tried, not a sample.
    for (std::size_t cut = 0; cut < good.size(); ++cut) decode_checked(Bytes(good.begin(), good.begin() + cut));
    std::uint32_t seed = 99;
    for (int round = 0; round < 300; ++round) {
      Bytes bad = good;
      seed = seed * 1664525u + 1013904223u;
      bad[(seed >> 8) % bad.size()] ^= std::uint8_t(1u << (seed % 8));
      decode_checked(bad);
    }
  }
}

}  // namespace
}  // namespace tlib::image
