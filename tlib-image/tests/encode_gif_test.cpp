/*
 * Checks the GIF writer by reading its files back with giflib for structure and ImageMagick for
 * pixels. Pictures that fit 256 entries, transparency included, must return exactly, while richer
 * ones go through the quantiser and are held to a minimum signal-to-noise ratio. Both sides of a
 * pixel comparison are first normalised, because a transparent GIF pixel has no colour worth
 * comparing. The remaining tests cover the side limit, frame delays, and the two ways of feeding
 * frames, a vector and a pull function.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "encode_gif.hpp"
#include "encode_writers_support.hpp"
#include "quantize.hpp"

namespace tlib::image::test {
namespace {

using qv::test::TempDir;

// Uses EXPECT because gtest's ASSERT macros return without a value and so need a void function. A
// failed encode is recorded and yields an empty buffer.
Bytes encode_ok(const RgbaBuffer& b) {
  auto r = encode_gif_still(b);
  EXPECT_TRUE(r.has_value()) << describe(r);
  return r ? *r : Bytes{};
}

// The file as giflib's reader sees it.
struct GifRead {
  int width = 0, height = 0, images = 0;
  // Set by any application extension block, whatever its identifier, so false means the file has
  // none.
  bool loop_extension = false;
  std::vector<GraphicsControlBlock> controls;
  std::vector<int> palette_sizes;  // the map each image uses
};

// Slurps the whole file, then copies what the tests need into plain values, since closing the file
// frees giflib's own structures.
GifRead read_with_giflib(const fs::path& file) {
  GifRead r;
  int err = 0;
  GifFileType* gif = DGifOpenFileName(file.c_str(), &err);
  if (!gif) {
    ADD_FAILURE() << GifErrorString(err);
    return r;
  }
  if (DGifSlurp(gif) != GIF_OK) ADD_FAILURE() << GifErrorString(gif->Error);
  r.width = gif->SWidth;
  r.height = gif->SHeight;
  r.images = gif->ImageCount;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& img = gif->SavedImages[i];
    // giflib attaches extension blocks to the image that follows them; those after the last image
    // hang on the file itself, which is why a second loop follows below.
    for (int e = 0; e < img.ExtensionBlockCount; ++e) {
      if (img.ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE) r.loop_extension = true;
    }
    GraphicsControlBlock gcb{};
    // Index 0 is a valid palette entry, so a zeroed block would claim transparency. The preset
    // makes an image without a control block read as having none. One block is pushed per image
    // either way, keeping controls in step with images.
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &gcb);
    r.controls.push_back(gcb);
    // An image's own map takes precedence over the file's global one; with neither, the size is
    // recorded as 0.
    const ColorMapObject* map = img.ImageDesc.ColorMap ? img.ImageDesc.ColorMap : gif->SColorMap;
    r.palette_sizes.push_back(map ? map->ColorCount : 0);
  }
  for (int e = 0; e < gif->ExtensionBlockCount; ++e) {
    if (gif->ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE) r.loop_extension = true;
  }
  DGifCloseFile(gif, &err);
  return r;
}

// What a GIF can hold of these pixels: alpha cut at 128, colour of transparent pixels irrelevant.
Bytes expected_pixels(const RgbaBuffer& b) {
  Bytes e = b.pixels;
  for (std::size_t i = 0; i < e.size(); i += 4) {
    if (e[i + 3] >= 128) {
      e[i + 3] = 255;
    } else {
      e[i] = e[i + 1] = e[i + 2] = e[i + 3] = 0;
    }
  }
  return e;
}

// Applied to decoded output, whose transparent pixels may come back with some palette colour.
// Alpha is left alone, so a wrong cut still shows up against expected_pixels.
Bytes clear_transparent(Bytes px) {
  for (std::size_t i = 0; i < px.size(); i += 4) {
    if (px[i + 3] == 0) px[i] = px[i + 1] = px[i + 2] = 0;
  }
  return px;
}

TEST(EncodeGif, AlphaIsCutAt128) {
  const auto b = make_buffer(4, 2, [](std::uint32_t x, std::uint32_t y) {
    // Alpha depends on the column alone: 127 and 0 must vanish, 128 and 255 must become opaque.
    const std::uint8_t alphas[4] = {127, 128, 0, 255};
    return Rgba{std::uint8_t(40 * x), std::uint8_t(90 + y), 200, alphas[x]};
  });
  TempDir dir;
  const auto file = save(dir, "a.gif", encode_ok(b));
  EXPECT_EQ(clear_transparent(magick_rgba(file)), expected_pixels(b));
  const GifRead r = read_with_giflib(file);
  ASSERT_EQ(r.controls.size(), 1u);
  EXPECT_NE(r.controls[0].TransparentColor, NO_TRANSPARENT_COLOR);
}

TEST(EncodeGif, StillHasNoLoopExtension) {
  TempDir dir;
  for (const auto& b : {colour_ramp(30, 20), grey_ramp(8, 8, 0)}) {
    const Bytes gif = encode_ok(b);
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
    EXPECT_EQ(gif.back(), 0x3B);
    const GifRead r = read_with_giflib(save(dir, "s.gif", gif));
    EXPECT_EQ(r.images, 1);
    EXPECT_EQ(r.width, int(b.width));
    EXPECT_EQ(r.height, int(b.height));
    EXPECT_FALSE(r.loop_extension);
    const std::string netscape = "NETSCAPE2.0";
    // Searches the raw bytes as well, so the result does not rest on giflib's parsing alone.
    EXPECT_EQ(std::search(gif.begin(), gif.end(), netscape.begin(), netscape.end()), gif.end());
  }
}

TEST(EncodeGif, FewColoursAreKeptExactly) {
  const auto palette_image = make_buffer(40, 30, [](std::uint32_t x, std::uint32_t y) {
    // v stays within 0 to 15, so the picture has at most 16 colours, and v * 16 keeps them
    // distinct without wrapping.
    const std::uint8_t v = std::uint8_t((x / 3 + y / 2 * 13) % 16);
    return Rgba{std::uint8_t(v * 16), std::uint8_t(255 - v * 9), std::uint8_t(v * v), 255};
  });
  // 255 opaque colours plus transparent pixels still fit 256 entries.
  const auto colours_and_holes = make_buffer(16, 17, [](std::uint32_t x, std::uint32_t y) {
    const std::uint32_t i = y * 16 + x;
    // The picture has 272 pixels: 0 to 254 are opaque with distinct reds, and the last 17 are
    // transparent. That makes 255 colours plus one transparent entry, exactly 256, so one more
    // colour would no longer fit.
    if (i >= 255) return Rgba{1, 2, 3, 0};
    return Rgba{std::uint8_t(i), std::uint8_t(i * 3), std::uint8_t(255 - i), 255};
  });
  const auto single = solid(1, 1, {10, 20, 30, 255});
  // No opaque pixel at all, so the palette has no visible colour to hold.
  const auto blank = solid(3, 3, {10, 20, 30, 0});
  TempDir dir;
  for (const RgbaBuffer* b : {&palette_image, &colours_and_holes, &single, &blank}) {
    SCOPED_TRACE(std::to_string(b->width) + "x" + std::to_string(b->height));
    const auto file = save(dir, "e.gif", encode_ok(*b));
    EXPECT_EQ(clear_transparent(magick_rgba(file)), expected_pixels(*b));
  }
}

// Peak signal-to-noise ratio in dB over the colour bytes, skipping alpha. Both buffers must have
// the same length and hold at least one pixel. Identical input divides by zero and gives infinity,
// which still passes a greater-than check.
double psnr(const Bytes& a, const Bytes& b) {
  double se = 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (i % 4 == 3) continue;
    se += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    ++n;
  }
  return 10 * std::log10(255.0 * 255.0 / (se / double(n)));
}

TEST(EncodeGif, ManyColoursAreQuantised) {
  const auto photo = make_buffer(160, 120, [](std::uint32_t x, std::uint32_t y) {
    return Rgba{std::uint8_t(x * 255 / 159), std::uint8_t(y * 255 / 119), std::uint8_t((x + y) * 255 / 278), 255};
  });
  RgbaBuffer with_holes = photo;
  // A step of 28 bytes clears the alpha of every seventh pixel, starting with the first, and
  // leaves the colour in place.
  for (std::size_t i = 3; i < with_holes.pixels.size(); i += 4 * 7) with_holes.pixels[i] = 0;
  TempDir dir;
  // The cast gives both pointers the same type, which deducing the initializer list requires.
  for (const RgbaBuffer* b : {&photo, static_cast<const RgbaBuffer*>(&with_holes)}) {
    const auto file = save(dir, "q.gif", encode_ok(*b));
    const Bytes got = magick_rgba(file);
    const Bytes want = expected_pixels(*b);
    ASSERT_EQ(got.size(), want.size());
    // Alpha must match exactly even though colours may drift, so it is checked apart from the
    // ratio.
    for (std::size_t i = 3; i < got.size(); i += 4) ASSERT_EQ(got[i], want[i]) << "alpha of pixel " << i / 4;
    // 30 dB allows a mean squared error of about 65 per colour byte.
    EXPECT_GT(psnr(clear_transparent(got), want), 30.0);
    const GifRead r = read_with_giflib(file);
    EXPECT_EQ(r.palette_sizes, std::vector<int>{256});
  }
}

TEST(EncodeGif, QuantiserLearnsTheWholeOfALargePicture) {
  // Large enough that sampling in a slow sweep over the rows would leave the palette knowing only
  // the rows it saw last.
  const std::uint32_t w = 2500, h = 2500;
  Bytes rgb(std::size_t{w} * h * 3);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &rgb[(std::size_t{y} * w + x) * 3];
      p[0] = std::uint8_t(255 * x / w);
      p[1] = std::uint8_t(255 * y / h);
      // Blue swings as a sine across the width, while red and green ramp along x and y, so every
      // part of the picture has colours the others lack.
      p[2] = std::uint8_t(127 + 127 * std::sin(20.0 * x / w));
    }
  }
  const NeuQuant nq(rgb, 256, 30);  // the fastest setting keeps the test short
  double se = 0;
  std::size_t n = 0;
  // Samples one pixel in 101. As 101 does not divide the row length of 2500, the sampled columns
  // shift from row to row instead of repeating.
  for (std::size_t i = 0; i < rgb.size(); i += 3 * 101) {
    const Rgb c = nq.palette()[nq.index_of(rgb[i], rgb[i + 1], rgb[i + 2])];
    for (int k = 0; k < 3; ++k, ++n) se += (double(c[k]) - rgb[i + k]) * (double(c[k]) - rgb[i + k]);
  }
  EXPECT_GT(10 * std::log10(255.0 * 255.0 / (se / double(n))), 26.0);
}

// GIF stores sides in 16 bits: 65536 is the first refused value, and the 65535 case at the end
// must still encode. Limit errors have to report the dimensions.
TEST(EncodeGif, SideLimitAndBufferErrors) {
  struct Case {
    RgbaBuffer buffer;
    ImageError::Tag tag;
  } cases[] = {
      {solid(70000, 1, {0, 0, 0, 255}), ImageError::Tag::Limits},
      {solid(1, 65536, {0, 0, 0, 255}), ImageError::Tag::Limits},
      {RgbaBuffer{Bytes(15), 2, 2}, ImageError::Tag::Encoding},
  };
  for (auto& c : cases) {
    const auto r = encode_gif_still(c.buffer);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tag, c.tag);
    if (c.tag == ImageError::Tag::Limits) {
      EXPECT_EQ(r.error().width, c.buffer.width);
      EXPECT_EQ(r.error().height, c.buffer.height);
    }
  }
  TempDir dir;
  EXPECT_EQ(read_with_giflib(save(dir, "w.gif", encode_ok(solid(65535, 1, {5, 5, 5, 255})))).width, 65535);
}

TEST(EncodeGif, FramesCarryTheirDelaysAndPalettes) {
  std::vector<ImageResult<GifFrame>> frames;
  // 250,000,000 ns becomes 25 hundredths of a second, and the next frame's full second becomes
  // 100. This first frame also sets the 6 x 4 screen, within which the third frame may be smaller.
  frames.push_back(GifFrame{solid(6, 4, {255, 0, 0, 255}), 0, 250'000'000});
  frames.push_back(GifFrame{grey_ramp(6, 4, 50), 1, 0});
  frames.push_back(GifFrame{solid(3, 2, {0, 0, 255, 255}), 0, 0});
  const auto r = encode_gif(frames);
  ASSERT_TRUE(r.has_value()) << describe(r);
  TempDir dir;
  const auto file = save(dir, "anim.gif", *r);
  const GifRead g = read_with_giflib(file);
  EXPECT_EQ(g.images, 3);
  EXPECT_EQ(g.width, 6);
  // encode_gif on its own adds no loop, unlike the GIFs that encode_animation produces.
  EXPECT_FALSE(g.loop_extension);
  ASSERT_EQ(g.controls.size(), 3u);
  EXPECT_EQ(g.controls[0].DelayTime, 25);
  EXPECT_EQ(g.controls[1].DelayTime, 100);
  EXPECT_NE(g.controls[1].TransparentColor, NO_TRANSPARENT_COLOR);
  EXPECT_EQ(must_run({"identify", "-format", "%w %h;", file.string()}), "6 4;6 4;3 2;");
}

TEST(EncodeGif, AnErrorItemOrAnOversizedFrameEndsTheFile) {
  std::vector<ImageResult<GifFrame>> frames;
  frames.push_back(GifFrame{solid(2, 2, {1, 1, 1, 255}), 0, 0});
  // The error follows a good frame, so the file already begun must be given up and the item's own
  // tag and message returned.
  frames.push_back(std::unexpected(ImageError::decoding("frame 2")));
  const auto r = encode_gif(frames);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tag, ImageError::Tag::Decoding);
  EXPECT_EQ(r.error().message, "frame 2");

  std::vector<ImageResult<GifFrame>> growing;
  growing.push_back(GifFrame{solid(2, 2, {1, 1, 1, 255}), 0, 0});
  // One pixel wider than the screen set by the first frame. This is an Encoding error, not Limits,
  // since the size itself is allowed.
  growing.push_back(GifFrame{solid(3, 2, {1, 1, 1, 255}), 0, 0});
  const auto g = encode_gif(growing);
  ASSERT_FALSE(g.has_value());
  EXPECT_EQ(g.error().tag, ImageError::Tag::Encoding);

  int calls = 0;
  const auto pulled = encode_gif([&]() -> std::optional<ImageResult<GifFrame>> {
    // The pull form ends on nullopt: calls 0 and 1 deliver frames and call 2 stops, so two images
    // are expected.
    if (calls++ == 2) return std::nullopt;
    return GifFrame{solid(2, 2, {9, 9, 9, 255}), 0, 0};
  });
  ASSERT_TRUE(pulled.has_value());
  TempDir dir;
  EXPECT_EQ(read_with_giflib(save(dir, "p.gif", *pulled)).images, 2);
}

}  // namespace
}  // namespace tlib::image::test
