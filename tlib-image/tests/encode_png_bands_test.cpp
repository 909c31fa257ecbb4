// PNG image data deflated in bands on several threads: the joined stream must be one valid zlib
// stream whatever the band sizes, the content (stored, fixed or dynamic blocks) and the threads.
#include <gtest/gtest.h>

#include "image_test_support.hpp"
#include "tlib_image/parallel.hpp"
#include "writers.hpp"

namespace tlib::image {
namespace {

namespace fs = std::filesystem;
using testing::buffer_of;

std::uint8_t noise(std::uint32_t x, std::uint32_t y, std::uint32_t c) {
  std::uint32_t v = x * 73856093u ^ y * 19349663u ^ c * 83492791u;
  v ^= v >> 13;
  v *= 0x5bd1e995u;
  return static_cast<std::uint8_t>(v >> 24);
}

enum class Content { Noise, Ramp, Flat, Palette, GreyNoise, NoiseAlpha };

RgbaBuffer make(Content content, std::uint32_t w, std::uint32_t h) {
  return buffer_of(w, h, [content](std::uint32_t x, std::uint32_t y) -> std::array<std::uint8_t, 4> {
    switch (content) {
      case Content::Noise: return {noise(x, y, 0), noise(x, y, 1), noise(x, y, 2), 255};
      case Content::Ramp: return {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x + y), 255};
      case Content::Flat: return {40, 90, 200, 255};
      case Content::Palette: return {std::uint8_t((x / 3) % 16 * 16), std::uint8_t(y % 16 * 16), 9, 255};
      case Content::GreyNoise: {
        const auto v = noise(x, y, 0);
        return {v, v, v, 255};
      }
      case Content::NoiseAlpha: return {noise(x, y, 0), std::uint8_t(x), noise(x, y, 2), noise(x, y, 3)};
    }
    return {};
  });
}

int idat_chunks(const fs::path& file) {
  const std::string out = testing::must_run({"pngcheck", "-v", file.string()});
  int n = 0;
  for (std::size_t at = out.find("chunk IDAT"); at != std::string::npos; at = out.find("chunk IDAT", at + 1)) ++n;
  return n;
}

// ImageMagick's reading, through a file: these images are too large to read from a pipe quickly.
Bytes magick_rgba_via_file(const fs::path& png) {
  const fs::path raw = png.parent_path() / "magick.rgba";
  testing::must_run({"convert", png.string(), "-depth", "8", "rgba:" + raw.string()});
  return qv::test::read_bytes(raw);
}

struct ThreadCapGuard {
  ~ThreadCapGuard() { set_thread_cap(0); }
};

// Band heights follow from half a mebibyte of filtered rows: 174 rows at 1000 RGB pixels, 2040
// at 64 RGBA pixels, 255 at 2048 indices, one row a band when a row alone is larger.
TEST(EncodePngBands, JoinedStreamIsValidAtEveryBandBoundary) {
  struct Case {
    const char* name;
    Content content;
    std::uint32_t width, height;
    int min_idat;
    bool across_threads = false;  // also encoded on one and on three threads
    bool magick = true;           // ImageMagick's policy refuses very wide images
  };
  const Case cases[] = {
      {"one row", Content::Noise, 1000, 1, 1},
      {"exactly one band", Content::Noise, 1000, 174, 1},
      {"one band and one row", Content::Noise, 1000, 175, 2},
      {"three bands and one row, dynamic blocks", Content::Ramp, 1000, 523, 4, true},
      {"highly compressible bands", Content::Flat, 1000, 1100, 3},
      {"rows wider than a band", Content::NoiseAlpha, 140000, 3, 3, false, false},
      {"RGBA bands", Content::NoiseAlpha, 64, 4081, 3, true},
      {"palette bands", Content::Palette, 2048, 600, 3},
      {"grey bands", Content::GreyNoise, 2000, 300, 2},
  };
  ThreadCapGuard restore;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RgbaBuffer image = make(c.content, c.width, c.height);
    std::optional<Bytes> first;
    for (unsigned threads : {0u, 1u, 3u}) {
      SCOPED_TRACE(threads);
      if (threads && !c.across_threads) break;
      set_thread_cap(threads);
      auto png = encode_image(image, EncodeFormat::make(EncodeTag::Png), EncodeOptions{});
      ASSERT_TRUE(png.has_value()) << testing::describe(png);
      // The bands do not depend on the threads, so neither do the bytes.
      if (first) {
        EXPECT_EQ(*png, *first);
        continue;
      }
      first = *png;
      qv::test::TempDir dir;
      const fs::path file = dir / "bands.png";
      qv::test::write_bytes(file, *png);
      EXPECT_GE(idat_chunks(file), c.min_idat);  // pngcheck also checks every CRC and the zlib stream
      auto back = decode_bytes(*png, DecodeOptions{.max_side = std::max(c.width, c.height)});
      ASSERT_TRUE(back.has_value()) << testing::describe(back);
      EXPECT_EQ(back->pixels, image.pixels);
      if (c.magick) {
        EXPECT_EQ(magick_rgba_via_file(file), image.pixels);
      }
    }
  }
}

// Deflating the bands apart must not lose the compression of one stream: on photograph-like rows
// within 5 % of zlib at the same level and filters.
TEST(EncodePngBands, SizeStaysCloseToOneStream) {
  const RgbaBuffer image = buffer_of(1500, 1200, [](std::uint32_t x, std::uint32_t y) {
    return std::array<std::uint8_t, 4>{std::uint8_t(x / 6 + noise(x, y, 0) % 9), std::uint8_t(y / 5 + noise(x, y, 1) % 9),
                                       std::uint8_t((x + y) / 11 + noise(x, y, 2) % 9), 255};
  });
  auto png = encode_image(image, EncodeFormat::make(EncodeTag::Png), EncodeOptions{});
  ASSERT_TRUE(png.has_value());
  qv::test::TempDir dir;
  qv::test::write_bytes(dir / "rgba.raw", image.pixels);
  testing::must_run({"convert", "-size", "1500x1200", "-depth", "8", "rgba:" + (dir / "rgba.raw").string(),
                     "-alpha", "off", "-define", "png:compression-level=6", "-define", "png:compression-filter=5",
                     "PNG24:" + (dir / "magick.png").string()});
  const auto magick = fs::file_size(dir / "magick.png");
  EXPECT_LE(png->size(), magick * 105 / 100) << png->size() << " against " << magick;
}

}  // namespace
}  // namespace tlib::image
