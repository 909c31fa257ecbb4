// Frame sources over animated GIF, WebP and PNG, checked against ImageMagick's coalesced
// frames and hand-composed canvases.
#include <gtest/gtest.h>

#include "frames_test_support.hpp"
#include "image_test_support.hpp"
#include "tlib_image/frames.hpp"

namespace tlib::image {
namespace {

namespace fs = std::filesystem;
using testing::must_run;

// Collects items until the iterator ends. An error item is kept as the last one and nothing is
// pulled after it. The size limit ends the loop at 101 items, so a damaged file cannot keep a test
// running forever.
std::vector<FrameItem> pull_all(FrameIterator& it) {
  std::vector<FrameItem> items;
  while (auto item = it.next()) {
    items.push_back(std::move(*item));
    if (!items.back() || items.size() > 100) break;
  }
  return items;
}

// Draws one still with ImageMagick, leaves it in the directory for tools that need a path, and
// returns its bytes. The PNG32 prefix forces 8-bit RGBA, so all stills share one colour type and
// depth, as make_apng needs: it writes only the first still's IHDR.
Bytes frame_png(const qv::test::TempDir& dir, const std::string& name, const std::vector<std::string>& draw) {
  const fs::path p = dir / name;
  std::vector<std::string> argv = {"convert"};
  argv.insert(argv.end(), draw.begin(), draw.end());
  argv.push_back("PNG32:" + p.string());
  must_run(argv);
  return qv::test::read_bytes(p);
}

TEST(FramesGif, ComposedFramesMatchImageMagickCoalesce) {
  qv::test::TempDir dir;
  const fs::path gif = dir / "a.gif";
  // Four frames with a different disposal each from the second on: blue is cleared to background,
  // lime gives way to what was there before it, and yellow stays. A mistake in one disposal shows
  // on the canvas of the frame that follows.
  must_run({"convert", "-size", "20x10", "-delay", "20", "xc:red", "-dispose", "Background", "-delay", "50",
            "(", "-size", "8x4", "xc:blue", "-repage", "+3+2", ")", "-dispose", "Previous", "(", "-size", "5x5",
            "xc:lime", "-repage", "+12+4", ")", "-dispose", "None", "(", "-size", "4x4", "xc:yellow", "-repage",
            "+1+1", ")", gif.string()});
  const Bytes bytes = qv::test::read_bytes(gif);
  auto it = open_animation(ImageKind::Gif, bytes);
  ASSERT_TRUE(it);
  const auto items = pull_all(*it);
  ASSERT_EQ(items.size(), 4u);
  // Coalescing turns each partial frame into a full canvas, and the raw output joins them, so
  // frame i starts at byte i * 800.
  const Bytes all = testing::magick_rgba(gif, {"-coalesce"});
  const std::size_t frame_bytes = 20 * 10 * 4;
  ASSERT_EQ(all.size(), frame_bytes * 4);
  // GIF counts delays in hundredths of a second, so 20 becomes 200 ms. The setting of 50 stays in
  // force for the later images, which gives 500 three times.
  const std::vector<std::uint64_t> delays = {200, 500, 500, 500};
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(items[i].has_value()) << items[i].error().to_string();
    EXPECT_EQ(items[i]->width, 20u);
    EXPECT_EQ(items[i]->height, 10u);
    EXPECT_EQ(items[i]->delay_numerator / items[i]->delay_denominator, delays[i]);
    Bytes expected(all.begin() + std::ptrdiff_t(i * frame_bytes), all.begin() + std::ptrdiff_t((i + 1) * frame_bytes));
    Bytes got = items[i]->pixels;
    for (std::size_t p = 0; p < got.size(); p += 4) {
      // The colour under zero alpha cannot be seen and may differ between decoders, so it is
      // cleared on both sides before the exact comparison.
      if (expected[p + 3] == 0) expected[p] = expected[p + 1] = expected[p + 2] = 0;
      if (got[p + 3] == 0) got[p] = got[p + 1] = got[p + 2] = 0;
    }
    EXPECT_EQ(got, expected);
  }
}

TEST(FramesGif, SingleImageAndCorruptSecondFrame) {
  qv::test::TempDir dir;
  const fs::path one = dir / "one.gif", two = dir / "two.gif";
  must_run({"convert", "-size", "16x16", "xc:red", one.string()});
  const Bytes single = qv::test::read_bytes(one);
  auto it = open_animation(ImageKind::Gif, single);
  ASSERT_TRUE(it);
  // A GIF with one image still opens as an animation of one frame, unlike the still WebP and PNG
  // files in the tests below.
  EXPECT_EQ(pull_all(*it).size(), 1u);

  must_run({"convert", "-size", "64x64", "plasma:", "-delay", "10", "plasma:", "+dither", "-colors", "200", two.string()});
  Bytes bytes = qv::test::read_bytes(two);
  bytes.resize(bytes.size() - bytes.size() / 4);  // cut inside the second frame's data
  it = open_animation(ImageKind::Gif, bytes);
  ASSERT_TRUE(it);
  const auto items = pull_all(*it);
  // The damage must arrive as an error item after the good frame. A quiet end of the iteration
  // would give one item and hide the loss.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[0].has_value());
  EXPECT_FALSE(items[1].has_value());
}

TEST(FramesWebp, AnimatedFramesAndDelays) {
  qv::test::TempDir dir;
  const fs::path a = dir / "a.png", b = dir / "b.png", webp = dir / "a.webp", still = dir / "s.webp";
  frame_png(dir, "a.png", {"-size", "24x12", "xc:red", "-fill", "blue", "-draw", "rectangle 2,2 8,8"});
  frame_png(dir, "b.png", {"-size", "24x12", "xc:#00ff0080"});
  // Lossless coding allows the exact pixel comparison below. Each -d sets the duration of the
  // image after it.
  must_run({"img2webp", "-lossless", "-d", "120", a.string(), "-d", "340", b.string(), "-o", webp.string()});
  const Bytes bytes = qv::test::read_bytes(webp);
  auto it = open_animation(ImageKind::WebP, bytes);
  ASSERT_TRUE(it);
  const auto items = pull_all(*it);
  ASSERT_EQ(items.size(), 2u);
  ASSERT_TRUE(items[0] && items[1]);
  EXPECT_EQ(items[0]->delay_numerator / items[0]->delay_denominator, 120u);
  EXPECT_EQ(items[1]->delay_numerator / items[1]->delay_denominator, 340u);
  EXPECT_EQ(items[0]->pixels, testing::magick_rgba(a));
  // The canvas must equal the second still alone: no red or blue of the first frame may show
  // through the half-transparent green.
  EXPECT_EQ(items[1]->pixels, testing::magick_rgba(b));

  must_run({"convert", a.string(), still.string()});
  const Bytes still_bytes = qv::test::read_bytes(still);
  EXPECT_FALSE(open_animation(ImageKind::WebP, still_bytes));
}

TEST(FramesApng, DisposeAndBlendOnTheCanvas) {
  qv::test::TempDir dir;
  const Bytes base = frame_png(dir, "base.png", {"-size", "6x4", "xc:#ff000080"});
  const Bytes patch = frame_png(dir, "patch.png", {"-size", "2x2", "xc:#0000ff80"});
  const Bytes solid = frame_png(dir, "solid.png", {"-size", "2x2", "xc:#00ff00"});
  // Frame 1: the half-red base, kept. Frame 2: half-blue patch at (1,1) blended over, then
  // disposed to background. Frame 3: green at (4,2) replacing.
  const Bytes apng = testing::make_apng({{base, 0, 0, 1, 10, 0, 0}, {patch, 1, 1, 3, 100, 1, 1}, {solid, 4, 2, 1, 0, 0, 0}});
  auto it = decoder_or_frame_error(open_animation(ImageKind::Png, apng));
  ASSERT_TRUE(it.has_value());
  // The first dereference opens the result, the second reaches the iterator inside it.
  const auto items = pull_all(**it);
  ASSERT_EQ(items.size(), 3u);
  for (const auto& item : items) ASSERT_TRUE(item.has_value()) << item.error().to_string();
  // The canvas is 6 pixels wide, so pixel (4,2) starts at byte (2 * 6 + 4) * 4 = 64.
  const auto px = [](const AnimationFrame& f, int x, int y) {
    const std::uint8_t* p = f.pixels.data() + (y * 6 + x) * 4;
    return std::array<int, 4>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(px(*items[0], 1, 1), (std::array<int, 4>{255, 0, 0, 128}));
  // Blue 128 over red 128: alpha 128 + 128*127/255 = 191, colour weighted 128 : 63.
  const auto over = px(*items[1], 1, 1);
  EXPECT_EQ(over[3], 191);
  // Red keeps 255 * 63 / 191, about 84, and blue gets 255 * 128 / 191, about 171. The tolerance of
  // 1 leaves room for rounding.
  EXPECT_NEAR(over[0], 84, 1);
  EXPECT_NEAR(over[2], 171, 1);
  // This pixel lies outside the 2x2 patch, so it must still show the untouched base.
  EXPECT_EQ(px(*items[1], 0, 0), (std::array<int, 4>{255, 0, 0, 128}));
  // The patch was disposed to transparent before frame 3.
  EXPECT_EQ(px(*items[2], 1, 1)[3], 0);
  EXPECT_EQ(px(*items[2], 4, 2), (std::array<int, 4>{0, 255, 0, 255}));
  // 1/10 s is 100 ms, and 3/100 s below is 30 ms.
  EXPECT_EQ(items[0]->delay_numerator / items[0]->delay_denominator, 100u);
  EXPECT_EQ(items[1]->delay_numerator / items[1]->delay_denominator, 30u);
  EXPECT_EQ(items[2]->delay_numerator / items[2]->delay_denominator, 10u);  // a zero denominator means 1/100 s

  // A still PNG gives no iterator, and that is the Decoding "프레임" error.
  auto none = decoder_or_frame_error(open_animation(ImageKind::Png, base));
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().tag, ImageError::Tag::Decoding);
  EXPECT_EQ(none.error().message, "프레임");
  EXPECT_FALSE(open_animation(ImageKind::Jpeg, base));

  // Damaged copies never crash the iterator.
  for (std::size_t cut = 40; cut < apng.size(); cut += 23) {
    // The signature and IHDR take 8 + 25 = 33 bytes, so the first cut at 40 already falls inside
    // acTL. Later cuts move on by 23 bytes and reach the frame chunks.
    const Bytes cut_copy(apng.begin(), apng.begin() + std::ptrdiff_t(cut));
    auto damaged = open_animation(ImageKind::Png, cut_copy);
    if (damaged) pull_all(*damaged);
  }
}

TEST(FramesSweep, DamagedAnimationsNeverCrash) {
  qv::test::TempDir dir;
  const fs::path gif = dir / "a.gif", a = dir / "a.png", b = dir / "b.png", webp = dir / "a.webp";
  must_run({"convert", "-size", "16x12", "-delay", "10", "plasma:", "(", "-size", "6x6", "xc:blue", "-repage", "+2+3",
            ")", "-colors", "60", gif.string()});
  frame_png(dir, "a.png", {"-size", "16x12", "plasma:"});
  frame_png(dir, "b.png", {"-size", "16x12", "xc:#00ff0080"});
  must_run({"img2webp", "-lossy", "-d", "50", a.string(), b.string(), "-o", webp.string()});
  for (const auto& [kind, file] : {std::pair{ImageKind::Gif, gif}, std::pair{ImageKind::WebP, webp}}) {
    const Bytes good = qv::test::read_bytes(file);
    // A fixed seed repeats the same damage on every run, so a failure can be reproduced.
    std::uint32_t seed = 12345;
    for (int i = 0; i < 120; ++i) {
      Bytes damaged = good;
      seed = seed * 1664525u + 1013904223u;
      // Every third copy is cut to a length from 0 up to one byte short of the whole; the others
      // keep their length and have a single bit flipped.
      if (i % 3 == 0) {
        damaged.resize((seed >> 8) % good.size());
      } else {
        // The upper bits of the seed choose the byte and the lowest three choose the bit: a
        // remainder of 5 flips 0x20.
        damaged[(seed >> 8) % damaged.size()] ^= std::uint8_t(1u << (seed % 8));
      }
      auto it = open_animation(kind, damaged);
      // Refusing to open a damaged file is a fair outcome, and so is an error item further on.
      if (!it) continue;
      for (const auto& item : pull_all(*it)) {
        if (item) {
          // Any frame that is delivered must have a full buffer for the size it claims. The width
          // is widened first, so the product cannot overflow 32 bits.
          EXPECT_EQ(item->pixels.size(), std::size_t{item->width} * item->height * 4);
        }
      }
    }
  }
}

TEST(FramesIcc, ProfileWithoutDecoding) {
  qv::test::TempDir dir;
  const fs::path with = dir / "icc.png", without = dir / "plain.png";
  must_run({"convert", "-size", "4x4", "xc:red", "-profile", "/usr/share/color/icc/sRGB.icc", with.string()});
  must_run({"convert", "-size", "4x4", "xc:red", "-strip", without.string()});
  const auto icc = decoder_icc_profile(ImageKind::Png, qv::test::read_bytes(with));
  ASSERT_TRUE(icc.has_value());
  // PNG stores the profile compressed, so equality with the file on disk shows that it was
  // unpacked whole.
  EXPECT_EQ(*icc, qv::test::read_bytes("/usr/share/color/icc/sRGB.icc"));
  EXPECT_FALSE(decoder_icc_profile(ImageKind::Png, qv::test::read_bytes(without)).has_value());
}

}  // namespace
}  // namespace tlib::image
