// SVG sizes and pixels against rsvg-convert, text, isolation from outside files, parser
// messages; PSD composites against ImageMagick and the un-matting rule.
#include <gtest/gtest.h>

#include <thread>

#include "decode_psd_svg.hpp"
#include "image_test_support.hpp"
#include "kinds_sweep.hpp"

namespace tlib::image {
namespace {

namespace fs = std::filesystem;
using testing::must_run;

// Tests SVG and PSD decoding through decode_bytes, plus the small alpha helpers unpremultiply and
// unmatte_from_white. SVG documents are built as strings, turned into bytes by text(), and
// rendered at a size chosen through fit(); rsvg-convert supplies the reference pixels for the fit
// modes. PSD input comes from ImageMagick or is assembled byte by byte where a matted composite or
// a special header is needed. Several fixtures are also handed to sweep_damaged, so they serve as
// seeds for damaged copies.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

const std::string SHAPES =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'>"
    "<rect x='5' y='5' width='60' height='30' fill='#3080c0'/>"
    "<circle cx='70' cy='25' r='20' fill='red' fill-opacity='0.5'/></svg>";

// Only the FitInside case passes a box height; the other modes are called with a single size and
// leave it at zero.
DecodeOptions fit(SvgFit mode, std::uint32_t size, std::uint32_t box_height = 0) {
  DecodeOptions o;
  o.svg_fit = mode;
  o.fit_size = size;
  o.fit_box_height = box_height;
  return o;
}

TEST(DecodeSvg, FitSizesAndPixelsMatchRsvgConvert) {
  qv::test::TempDir dir;
  const fs::path svg = dir / "s.svg";
  qv::test::write_bytes(svg, SHAPES);
  struct Case {
    const char* name;
    DecodeOptions options;
    std::uint32_t w, h;
  };
  // The source is 100 x 50. Width 300 scales by 3 and gives 150 rows, height 300 scales by 6 and
  // gives 600 columns. The 300 x 100 box allows factors 3 and 2; the smaller one wins, giving 200
  // x 100.
  const std::vector<Case> cases = {
      {"natural", fit(SvgFit::Natural, 0), 100, 50},
      {"width 300", fit(SvgFit::FitWidth, 300), 300, 150},
      {"height 300", fit(SvgFit::FitHeight, 300), 600, 300},
      {"inside 300x100", fit(SvgFit::FitInside, 300, 100), 200, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto img = decode_bytes(text(SHAPES), c.options);
    ASSERT_TRUE(img.has_value()) << testing::describe(img);
    EXPECT_EQ(img->width, c.w);
    EXPECT_EQ(img->height, c.h);
    EXPECT_TRUE(img->from_vector);
    EXPECT_EQ(img->pixel_format, "RGBA32");
    EXPECT_EQ(img->kind, std::uint8_t(ImageKind::Svg));
    const fs::path png = dir / "ref.png";
    // The reference is rendered at the expected size, not at the size the decoder reported, so a
    // wrong size cannot hide behind a matching reference.
    must_run({"rsvg-convert", "-w", std::to_string(c.w), "-h", std::to_string(c.h), "-o", png.string(), svg.string()});
    const Bytes ref = testing::magick_rgba(png);
    ASSERT_EQ(ref.size(), img->pixels.size());
    int worst = 0;
    for (std::size_t i = 0; i < ref.size(); i += 4) {
      // Colour has no meaning where both sides are fully transparent. If only one side is, the
      // pixel is still compared and the alpha difference counts.
      if (ref[i + 3] == 0 && img->pixels[i + 3] == 0) continue;
      for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(int(ref[i + k]) - int(img->pixels[i + k])));
    }
    EXPECT_LE(worst, 2);
  }
  // 3 x 3 to a width of 10: round(3 * 10/3) is 10 on both sides.
  const std::string small = "<svg xmlns='http://www.w3.org/2000/svg' width='3' height='3'/>";
  auto img = decode_bytes(text(small), fit(SvgFit::FitWidth, 10));
  ASSERT_TRUE(img.has_value());
  EXPECT_EQ(img->width, 10u);
  EXPECT_EQ(img->height, 10u);
}

TEST(DecodeSvg, StraightAlphaLimitsAndText) {
  const std::string half = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>"
                           "<rect width='4' height='4' fill='#ff0000' fill-opacity='0.5'/></svg>";
  auto img = decode_bytes(text(half), DecodeOptions{});
  ASSERT_TRUE(img.has_value()) << testing::describe(img);
  // Straight alpha keeps the red at 255 even though the fill is half transparent; a premultiplied
  // result would hold about 128 here. Alpha itself is 0.5 * 255 = 127.5, so either neighbour is
  // accepted.
  EXPECT_EQ(img->pixels[0], 255);
  EXPECT_EQ(img->pixels[1], 0);
  EXPECT_NEAR(img->pixels[3], 128, 1);
  // The value is c * 255 / a, rounded: 64 * 255 / 128 = 127.5 becomes 128, and 200 * 255 / 100 =
  // 510 exceeds a byte.
  EXPECT_EQ(unpremultiply(128, 128), 255);
  EXPECT_EQ(unpremultiply(64, 128), 128);
  EXPECT_EQ(unpremultiply(200, 100), 255);  // capped

  DecodeOptions small = fit(SvgFit::FitWidth, 40000);
  // The limit applies to the scaled size, and the error carries that size too: a width of 40000 on
  // the 2:1 drawing gives 40000 x 20000, although the document itself is only 100 x 50.
  auto big = decode_bytes(text(SHAPES), small);
  ASSERT_FALSE(big.has_value());
  EXPECT_EQ(big.error().tag, ImageError::Tag::Limits);
  EXPECT_EQ(big.error().width, 40000u);
  EXPECT_EQ(big.error().height, 20000u);

  const std::string words = "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='40'>"
                            "<text x='5' y='30' font-size='24' font-family='sans-serif'>Hello</text></svg>";
  auto t = decode_bytes(text(words), DecodeOptions{});
  ASSERT_TRUE(t.has_value()) << testing::describe(t);
  int inked = 0;
  // Starting at 3 with a step of 4 visits the alpha bytes. Glyph shapes depend on the installed
  // font, so only a minimum of inked pixels is required, not exact ones.
  for (std::size_t i = 3; i < t->pixels.size(); i += 4) inked += t->pixels[i] > 0;
  EXPECT_GT(inked, 50);
}

TEST(DecodeSvg, ConcurrentCallersShareTheFontSetup) {
  const std::string words = "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='20'>"
                            "<text x='2' y='15' font-size='12'>Hi</text></svg>";
  // The vector has its final size before the first thread starts and each thread writes its own
  // element, so the results need no lock.
  std::vector<Bytes> results(6);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < results.size(); ++i) {
    // The index is captured by value because the loop variable changes while earlier threads are
    // still running.
    threads.emplace_back([&, i] {
      auto r = decode_bytes(text(words), DecodeOptions{});
      if (r) results[i] = std::move(r->pixels);
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, results[0]);
  // A failed decode leaves an empty slot, and six empty slots would all compare equal above. The
  // size check rules that out.
  EXPECT_EQ(results[0].size(), 60u * 20 * 4);
}

TEST(DecodeSvg, LoadsNothingFromOutside) {
  qv::test::TempDir dir;
  // Both targets really exist and would paint visible pixels if they were loaded, so an empty
  // canvas is not just the effect of a missing file.
  const fs::path red = dir / "red.png", secret = dir / "secret.txt";
  must_run({"convert", "-size", "8x8", "xc:red", red.string()});
  qv::test::write_bytes(secret, std::string("<rect xmlns='http://www.w3.org/2000/svg' width='8' height='8' fill='lime'/>"));
  // Four routes to another file: an absolute image link, a relative one, an external XML entity
  // and an XInclude element.
  const std::vector<std::string> inputs = {
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='8' height='8'>"
      "<image width='8' height='8' xlink:href='file://" + red.string() + "'/></svg>",
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='8' height='8'>"
      "<image width='8' height='8' xlink:href='red.png'/></svg>",
      "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY ext SYSTEM 'file://" + secret.string() + "'>]>"
      "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>&ext;</svg>",
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xi='http://www.w3.org/2001/XInclude' width='8' height='8'>"
      "<xi:include href='file://" + secret.string() + "' parse='xml'/></svg>",
  };
  for (const auto& svg : inputs) {
    SCOPED_TRACE(svg);
    auto img = decode_bytes(text(svg), DecodeOptions{});
    if (!img) continue;  // refusing the document is fine too
    // None of the documents draws anything of its own, so a single non-zero alpha means that
    // outside content got in.
    for (std::size_t i = 3; i < img->pixels.size(); i += 4) ASSERT_EQ(img->pixels[i], 0);
  }
}

TEST(DecodeSvg, ParserMessages) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::string message;
  };
  // The bytes 0xFF and 0xFE never occur in UTF-8, and 0x1F 0x8B is the gzip signature, here
  // followed by data that does not unpack. One zero side is enough for the size error.
  const std::vector<Case> cases = {
      {"not utf-8", text("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><desc>\xff\xfe</desc></svg>"),
       "provided data has not an UTF-8 encoding"},
      {"bad gzip", Bytes{0x1F, 0x8B, 8, 0, 1, 2, 3, 4, 5, 6, 7}, "provided data has a malformed GZip content"},
      {"zero size", text("<svg xmlns='http://www.w3.org/2000/svg' width='0' height='10'/>"), "SVG 크기 0x10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = decode_bytes(c.bytes, fit(SvgFit::Natural, 0));
    DecodeOptions o;
    // Naming the kind keeps the expected message independent of whether detection would recognise
    // such input as SVG.
    o.format_hint = std::uint8_t(ImageKind::Svg);
    r = decode_bytes(c.bytes, o);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tag, ImageError::Tag::Decoding);
    EXPECT_EQ(r.error().message, c.message);
  }
  DecodeOptions o;
  o.format_hint = std::uint8_t(ImageKind::Svg);
  auto broken = decode_bytes(text("<svg xmlns='http://www.w3.org/2000/svg' width='4'><rect></svg>"), o);
  ASSERT_FALSE(broken.has_value());
  // Only the prefix is fixed; the cause that follows it is left open.
  EXPECT_TRUE(broken.error().message.starts_with("SVG data parsing failed cause ")) << broken.error().message;
  testing::sweep_damaged(text(SHAPES), std::uint8_t(ImageKind::Svg), false, "svg");
}

TEST(DecodePsd, MatchesImageMagick) {
  qv::test::TempDir dir;
  const fs::path src = testing::make_ramp_png(dir, false);
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"rgb rle", {}},
      {"rgb raw", {"-compress", "None"}},
      {"grey", {"-colorspace", "Gray"}},
      {"rgb 16-bit", {"-depth", "16"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path psd = dir / "t.psd";
    std::vector<std::string> argv = {"convert", src.string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The "PSD:" prefix selects the output format explicitly.
    argv.push_back("PSD:" + psd.string());
    must_run(argv);
    const Bytes bytes = qv::test::read_bytes(psd);
    auto img = decode_bytes(bytes, DecodeOptions{});
    ASSERT_TRUE(img.has_value()) << testing::describe(img);
    EXPECT_EQ(img->kind, std::uint8_t(ImageKind::Psd));
    EXPECT_EQ(img->compression, SourceCompression::Lossless);
    // ImageMagick can read a PSD as a list of images, the merged composite first and the layers
    // after it, so "[0]" picks the one to compare with.
    EXPECT_EQ(img->pixels, testing::magick_rgba(psd.string() + "[0]"));
    testing::sweep_damaged(bytes, 0xFF, true, c.name);
  }
}

// Photoshop stores the composite blended on white; ImageMagick's writer does not, so the
// fixture is a raw PSD written here from straight pixels matted the way Photoshop does.
TEST(DecodePsd, MattedCompositeComesBackStraight) {
  const std::uint32_t w = 16, h = 3;
  Bytes psd = text("8BPS");
  // Appends the low n bytes of v with the highest first, as PSD stores its numbers: be(16, 4)
  // writes 0, 0, 0, 16.
  const auto be = [&](std::uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) psd.push_back(std::uint8_t(v >> (8 * i)));
  };
  // After the signature come version 1, six reserved bytes, four channels, height before width, 8
  // bits per channel and mode 3, which is RGB: 26 bytes in total.
  be(1, 2), be(0, 6), be(4, 2), be(h, 4), be(w, 4), be(8, 2), be(3, 2);
  be(0, 4), be(0, 4), be(0, 4), be(0, 2);  // no mode data, resources or layers; raw composite
  std::vector<std::array<int, 4>> straight;
  // Alpha runs from 64 to 252, so every pixel really is blended and none has lost its colour to an
  // alpha of zero.
  for (std::uint32_t i = 0; i < w * h; ++i) straight.push_back({int(i * 5 % 256), 200, int(255 - i * 3), int(64 + i * 4)});
  for (int c = 0; c < 4; ++c) {
    // Channels are stored as whole planes, not interleaved. Colour 200 at alpha 64 becomes (200 *
    // 64 + 255 * 191 + 127) / 255 = 241, while the alpha plane is written unchanged.
    for (const auto& p : straight) psd.push_back(std::uint8_t(c == 3 ? p[3] : (p[c] * p[3] + 255 * (255 - p[3]) + 127) / 255));
  }
  auto img = decode_bytes(psd, DecodeOptions{});
  ASSERT_TRUE(img.has_value()) << testing::describe(img);
  ASSERT_EQ(img->width, w);
  for (std::size_t i = 0; i < straight.size(); ++i) {
    // Undoing the blend enlarges rounding errors by 255 / alpha. At alpha 64 half a stored step
    // grows to about 2 levels, hence the tolerance.
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(img->pixels[i * 4 + c], straight[i][c], 4) << i << "/" << c;
  }
  testing::sweep_damaged(psd, 0xFF, true, "matted psd");
}

TEST(DecodePsd, UnmattingAndHeaderLimits) {
  // The formula is 255 - (255 - c) * 255 / a: for 191 at alpha 128 that is 255 - 127.5, rounded to
  // 128. Alpha 0 would divide by zero and alpha 255 has nothing to undo, so both return the value
  // as it came.
  EXPECT_EQ(unmatte_from_white(191, 128), 128);
  EXPECT_EQ(unmatte_from_white(255, 128), 255);
  EXPECT_EQ(unmatte_from_white(128, 128), 2);
  EXPECT_EQ(unmatte_from_white(10, 128), 0);  // negative before the clamp
  EXPECT_EQ(unmatte_from_white(77, 0), 77);
  EXPECT_EQ(unmatte_from_white(77, 255), 77);
  Bytes zero = text("8BPS");
  // Apart from the signature and version 1 every field is zero, so the width and height of 0 are
  // what the limits check meets.
  zero.resize(40, 0);
  zero[5] = 1;
  const auto r = decode_bytes(zero, DecodeOptions{});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tag, ImageError::Tag::Limits);
  EXPECT_EQ(r.error().width, 0u);
  EXPECT_EQ(r.error().height, 0u);
  // A PSD the reader declines (CMYK here) ends with the system decoder's prior error.
  Bytes cmyk = zero;
  // Low bytes of the big-endian header fields: height at 17, width at 21, channels at 13, depth at
  // 23 and mode at 25. The 1 x 1 size gets past the zero-size refusal above, so the colour mode
  // decides.
  cmyk[17] = 1, cmyk[21] = 1, cmyk[13] = 4, cmyk[23] = 8, cmyk[25] = 4;
  const auto c = decode_bytes(cmyk, DecodeOptions{});
  ASSERT_FALSE(c.has_value());
  EXPECT_EQ(c.error().tag, ImageError::Tag::Unsupported);
  EXPECT_EQ(c.error().message, "PSD");
}

}  // namespace
}  // namespace tlib::image
