// The animated branch of the built-in path: animated inputs to animated GIF and WebP with their
// frame counts and delays (checked with webpinfo and gifsicle), and the frame pipeline's rules.
#include <gtest/gtest.h>

#include "../../tlib-image/tests/frames_test_support.hpp"
#include "core/animated_output.hpp"
#include "core/conv_options.hpp"
#include "core/convert.hpp"
#include "qv/test_support.hpp"

namespace core {
namespace {

namespace fs = std::filesystem;
using namespace tlib::image;

// A failing command is recorded but does not stop the test, because EXPECT is used and not ASSERT.
// The caller then goes on with whatever standard output there was. `argv` must hold at least the
// program name.
std::string must_run(const std::vector<std::string>& argv) {
  const auto r = qv::test::run(argv);
  EXPECT_TRUE(r.ok()) << argv[0] << " failed: " << r.err;
  return r.out;
}

// Counts matches, including overlapping ones, since each search resumes one character after the
// previous hit.
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Builds a GIF of three 30x20 frames that loops forever. ImageMagick applies each `-delay` to the
// images named after it, in hundredths of a second, so 20, 45 and 70 become 200, 450 and 700 ms.
// All three differ, so a swapped or averaged delay shows up.
fs::path make_gif(const qv::test::TempDir& dir) {
  const fs::path gif = dir / "in.gif";
  must_run({"convert", "-delay", "20", "-size", "30x20", "xc:red", "-delay", "45", "xc:blue", "-delay", "70",
            "xc:lime", "-loop", "0", gif.string()});
  return gif;
}

TEST(AnimatedOutput, GifToWebpAndGifKeepsFramesAndDelays) {
  qv::test::TempDir dir;
  const fs::path gif = make_gif(dir);
  for (const auto tag : {EncodeTag::WebpLossless, EncodeTag::WebpLossy}) {
    auto out = convert_builtin(gif, "GIF", EncodeFormat::make(tag, 80), ConvOptions{}, 0);
    ASSERT_TRUE(out.has_value()) << out.error().to_string();
    const fs::path webp = dir / "out.webp";
    qv::test::write_bytes(webp, *out);
    const std::string info = must_run({"webpinfo", webp.string()});
    // One ANMF chunk is written per animation frame, so three chunks mean that no frame was
    // dropped or merged.
    EXPECT_EQ(count(info, "Chunk ANMF"), 3u) << info;
    // webpinfo prints milliseconds while the GIF stores hundredths of a second: 20 becomes 200
    // here.
    EXPECT_NE(info.find("Duration: 200"), std::string::npos) << info;
    EXPECT_NE(info.find("Duration: 450"), std::string::npos) << info;
    EXPECT_NE(info.find("Loop count      : 0"), std::string::npos) << info;
  }
  auto out = convert_builtin(gif, "GIF", EncodeFormat::make(EncodeTag::Gif, 80), ConvOptions{}, 0);
  ASSERT_TRUE(out.has_value()) << out.error().to_string();
  const fs::path back = dir / "out.gif";
  qv::test::write_bytes(back, *out);
  const std::string info = must_run({"gifsicle", "--info", back.string()});
  EXPECT_NE(info.find("3 images"), std::string::npos) << info;
  EXPECT_NE(info.find("loop forever"), std::string::npos) << info;
  EXPECT_NE(info.find("delay 0.20s"), std::string::npos) << info;
  EXPECT_NE(info.find("delay 0.45s"), std::string::npos) << info;
  EXPECT_NE(info.find("delay 0.70s"), std::string::npos) << info;

  // Resizing applies to every frame.
  ConvOptions half;
  // Width 15 is half of 30, so the height must follow from 20 to 10, which is the canvas size
  // checked below.
  half.resize_mode = RESIZE_TO_WIDTH;
  half.resize_size = 15;
  out = convert_builtin(gif, "GIF", EncodeFormat::make(EncodeTag::WebpLossless, 80), half, 0);
  ASSERT_TRUE(out.has_value()) << out.error().to_string();
  qv::test::write_bytes(dir / "half.webp", *out);
  EXPECT_NE(must_run({"webpinfo", (dir / "half.webp").string()}).find("Canvas size 15 x 10"), std::string::npos);
}

TEST(AnimatedOutput, ApngBecomesAnimatedWebpAndSingleFrameStaysStill) {
  qv::test::TempDir dir;
  // `PNG32:` forces RGBA output. The frames of an APNG share one header and so one colour type,
  // which the opaque red picture might not get by itself.
  const auto png = [&](const std::string& name, const std::string& colour) {
    must_run({"convert", "-size", "12x8", "xc:" + colour, "PNG32:" + (dir / name).string()});
    return qv::test::read_bytes(dir / name);
  };
  const Bytes red = png("r.png", "red"), blue = png("b.png", "#0000ff80");
  const fs::path apng = dir / "in.png";
  // The delay is a fraction of a second: 25/100 is 250 ms and 75/100 is 750 ms, as webpinfo must
  // report below.
  qv::test::write_bytes(apng, tlib::image::testing::make_apng({{red, 0, 0, 25, 100, 0, 0}, {blue, 0, 0, 75, 100, 0, 0}}));
  auto out = convert_builtin(apng, "PNG", EncodeFormat::make(EncodeTag::WebpLossless, 90), ConvOptions{}, 0);
  ASSERT_TRUE(out.has_value()) << out.error().to_string();
  qv::test::write_bytes(dir / "a.webp", *out);
  const std::string info = must_run({"webpinfo", (dir / "a.webp").string()});
  EXPECT_EQ(count(info, "Chunk ANMF"), 2u) << info;
  EXPECT_NE(info.find("Duration: 250"), std::string::npos) << info;
  EXPECT_NE(info.find("Duration: 750"), std::string::npos) << info;

  const fs::path single = dir / "one.png";
  // An animated PNG with a single frame has nothing to play, so the WebP must carry no ANMF chunk
  // at all.
  qv::test::write_bytes(single, tlib::image::testing::make_apng({{red, 0, 0, 1, 10, 0, 0}}));
  out = convert_builtin(single, "PNG", EncodeFormat::make(EncodeTag::WebpLossless, 90), ConvOptions{}, 0);
  ASSERT_TRUE(out.has_value()) << out.error().to_string();
  qv::test::write_bytes(dir / "one.webp", *out);
  EXPECT_EQ(count(must_run({"webpinfo", (dir / "one.webp").string()}), "ANMF"), 0u);
}

// The frame pipeline checks cancel and the limits on every frame.
TEST(AnimatedOutput, FramePipelineCancelAndLimits) {
  qv::test::TempDir dir;
  const fs::path in = make_gif(dir);
  const Bytes bytes = qv::test::read_bytes(in);
  auto frames = open_animation(ImageKind::Gif, bytes);
  ASSERT_TRUE(frames);
  // The source takes over the opened animation, so `frames` has to be opened again before the
  // second source is built. The limits are pixels per frame, then the longest side.
  FrameSource source = FrameSource::animation(std::move(frames), 0x10000000, 0x8000, std::nullopt);
  // The uncancelled run comes first, to show that this input converts within these limits.
  ASSERT_TRUE(convert_frames(source, {}).has_value());
  // The flag is shared by the whole process. It is cleared right after the call and before the
  // assertions, since a fatal assertion would leave the test with the flag still set.
  CANCEL_REQUESTED.store(1);
  auto cancelled = convert_frames(source, {});
  CANCEL_REQUESTED.store(0);
  ASSERT_FALSE(cancelled.has_value());
  EXPECT_EQ(cancelled.error().message, "취소");

  // A frame over the side limit becomes the Encoding "too large" text.
  frames = open_animation(ImageKind::Gif, bytes);
  // With a side limit of 16, the 30x20 frame is too large both ways, and the error text must name
  // its size.
  FrameSource small = FrameSource::animation(std::move(frames), 0x10000000, 16, std::nullopt);
  auto big = convert_frames(small, {});
  ASSERT_FALSE(big.has_value());
  EXPECT_EQ(big.error().message, "너무 크다: 30x20");
}

}  // namespace
}  // namespace core
