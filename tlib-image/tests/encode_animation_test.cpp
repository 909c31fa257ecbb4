// Animated GIF and WebP output: frames, delays and the loop (gifsicle, webpinfo), what shows
// through transparent parts (ImageMagick's coalesce), and the writers' refusals.
#include <gtest/gtest.h>

#include "frames_test_support.hpp"
#include "image_test_support.hpp"
#include "tlib_image/frames.hpp"

namespace tlib::image {
namespace {

namespace fs = std::filesystem;
using testing::must_run;

// The painter ignores its coordinates, so the whole frame has one colour. The default delay is 100
// ms.
OutputFrame solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> rgba, std::uint64_t seconds = 0,
                  std::uint32_t ns = 100'000'000) {
  return OutputFrame{testing::buffer_of(w, h, [&](std::uint32_t, std::uint32_t) { return rgba; }), seconds, ns};
}

// Frames and position live behind shared pointers, so copies of the returned callable continue one
// sequence instead of restarting it. Once the frames run out, it keeps returning a successful
// result holding an empty optional, which marks the end and is distinct from an error.
OutputFramePull pull_of(std::vector<OutputFrame> frames) {
  auto shared = std::make_shared<std::vector<OutputFrame>>(std::move(frames));
  auto index = std::make_shared<std::size_t>(0);
  return [shared, index]() -> ImageResult<std::optional<OutputFrame>> {
    if (*index >= shared->size()) return std::optional<OutputFrame>{};
    return std::optional<OutputFrame>((*shared)[(*index)++]);
  };
}

fs::path written(const qv::test::TempDir& dir, const std::string& name, const ImageResult<Bytes>& file) {
  // The streamed error() is evaluated only when the check fails, so it is not touched on a good
  // result. On failure no file is written and the path is still returned, so the tool that reads
  // it next fails as well.
  EXPECT_TRUE(file.has_value()) << file.error().to_string();
  const fs::path p = dir / name;
  if (file) qv::test::write_bytes(p, *file);
  return p;
}

constexpr std::array<std::uint8_t, 4> RED{200, 0, 0, 255};
// Fully transparent but with a blue colour underneath, so a frame of it has colour data that must
// not become visible.
constexpr std::array<std::uint8_t, 4> CLEAR{0, 0, 255, 0};

// GIF delays are stored in hundredths of a second: 100,000,000 ns becomes 10, which gifsicle
// prints as 0.10s.
TEST(EncodeAnimation, GifLoopsForeverAndKeepsDelays) {
  qv::test::TempDir dir;
  const auto gif = written(dir, "out.gif",
                           encode_animation(pull_of({solid(10, 6, RED, 0, 100'000'000), solid(10, 6, {0, 90, 0, 255}, 0, 200'000'000),
                                                     solid(10, 6, {0, 0, 90, 255}, 0, 300'000'000)}),
                                            EncodeFormat::make(EncodeTag::Gif, 80), std::nullopt));
  const std::string info = must_run({"gifsicle", "--info", gif.string()});
  EXPECT_NE(info.find("3 images"), std::string::npos) << info;
  EXPECT_NE(info.find("loop forever"), std::string::npos) << info;
  EXPECT_NE(info.find("delay 0.10s"), std::string::npos) << info;
  EXPECT_NE(info.find("delay 0.30s"), std::string::npos) << info;
}

// An opaque frame followed by a fully transparent one: the second must show nothing of the first.
TEST(EncodeAnimation, EarlierFramesNeverShowThroughTransparency) {
  qv::test::TempDir dir;
  // A factory rather than one pull: encoding uses a sequence up, so the GIF and WebP runs need
  // fresh ones.
  const auto frames = [] { return pull_of({solid(8, 8, RED), solid(8, 8, CLEAR), solid(8, 8, RED)}); };
  const auto gif = written(dir, "a.gif", encode_animation(frames(), EncodeFormat::make(EncodeTag::Gif, 80), std::nullopt));
  const std::string info = must_run({"gifsicle", "--info", gif.string()});
  std::size_t backgrounds = 0;
  for (auto at = info.find("disposal background"); at != std::string::npos; at = info.find("disposal background", at + 1))
    ++backgrounds;
  // One per frame, the last included. Clearing to background after a frame is what keeps its
  // pixels from remaining under the next one.
  EXPECT_EQ(backgrounds, 3u) << info;
  const auto webp = written(dir, "a.webp",
                            encode_animation(frames(), EncodeFormat::make(EncodeTag::WebpLossless, 80), std::nullopt));
  for (const auto& file : {gif, webp}) {
    // Coalescing composes the frames as a viewer would, then the largest alpha of each is printed.
    // "1 0 1 " means the middle frame has no visible pixel at all; had the red first frame
    // remained, it would read "1 1 1 ".
    const std::string alpha =
        must_run({"convert", file.string(), "-coalesce", "-alpha", "extract", "-format", "%[fx:maxima] ", "info:"});
    EXPECT_EQ(alpha, "1 0 1 ") << file;
  }
}

// The two frames straddle the cut: alpha 127 must become fully transparent and 128 fully opaque.
TEST(EncodeAnimation, GifAlphaThreshold) {
  qv::test::TempDir dir;
  const auto gif = written(dir, "a.gif",
                           encode_animation(pull_of({solid(4, 4, {200, 0, 0, 127}), solid(4, 4, {200, 0, 0, 128})}),
                                            EncodeFormat::make(EncodeTag::Gif, 80), std::nullopt));
  EXPECT_EQ(must_run({"convert", gif.string(), "-coalesce", "-alpha", "extract", "-format", "%[fx:maxima] ", "info:"}),
            "0 1 ");
}

TEST(EncodeAnimation, WebpWriterRules) {
  const auto lossless = EncodeFormat::make(EncodeTag::WebpLossless, 80);
  // The first frame fixes the canvas at 64x48. The message gives the offending size first and the
  // canvas second, and is compared as a whole, so rewording it breaks this test.
  auto r = encode_animation(pull_of({solid(64, 48, RED), solid(32, 20, RED)}), lossless, std::nullopt);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tag, ImageError::Tag::Encoding);
  EXPECT_EQ(r.error().message, "프레임 크기 32x20 ≠ 64x48");

  // WebP sides end at 16383, so a width of 20000 is refused although the height fits. The error
  // must carry both dimensions.
  r = encode_animation(pull_of({solid(20000, 100, RED), solid(20000, 100, RED)}), lossless, std::nullopt);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tag, ImageError::Tag::Limits);
  EXPECT_EQ(r.error().width, 20000u);
  EXPECT_EQ(r.error().height, 100u);

  // Delays that pass 2^31 - 1 ms saturate; the encoder either takes the file or fails it cleanly.
  r = encode_animation(pull_of({solid(8, 8, RED, 2'000'000), solid(8, 8, RED, 2'000'000), solid(8, 8, RED, 5)}),
                       EncodeFormat::make(EncodeTag::WebpLossy, 75), std::nullopt);
  // One delay of 2,000,000 s is 2,000,000,000 ms and still fits below 2,147,483,647; the running
  // total passes it with the second frame, at 4,000,000,000. Both outcomes are accepted, but a
  // failure must be tagged Encoding.
  if (!r) {
    EXPECT_EQ(r.error().tag, ImageError::Tag::Encoding);
  }

  // A pull error ends the file with it; a still format has no animated form.
  const OutputFramePull failing = [] { return ImageResult<std::optional<OutputFrame>>(std::unexpected(ImageError::decoding("frame 2"))); };
  // The pull fails on its first call, before any frame exists, and both writers must hand back its
  // message unchanged.
  for (const auto tag : {EncodeTag::Gif, EncodeTag::WebpLossy}) {
    r = encode_animation(failing, EncodeFormat::make(tag, 80), std::nullopt);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, "frame 2");
  }
  EXPECT_FALSE(encode_animation(pull_of({solid(4, 4, RED)}), EncodeFormat::make(EncodeTag::Png), std::nullopt));
}

}  // namespace
}  // namespace tlib::image
