// Every built-in input kind to every built-in target, checked with ImageMagick: the format and
// size by identify, the pixels against ImageMagick's reading of the input (lossless targets) or
// against ImageMagick's own conversion of it (lossy targets).
#include <gtest/gtest.h>

#include "child_program.hpp"
#include "fixtures.hpp"

namespace app_test {
namespace {

// The stem names the input file and is also how the test finds its output again, so each row needs
// its own stem even where two rows share an extension, as in_png and in_alpha do.
struct InputKind {
  std::string stem;
  std::string extension;
  std::vector<std::string> extra;  // ImageMagick options for writing it
  // Makes make_input add a transparency ramp, and keeps the pixel comparison off for lossy
  // targets.
  bool alpha = false;
};

const std::vector<InputKind> INPUTS = {
    {"in_jpg", "jpg", {"-quality", "92"}},
    {"in_png", "png", {}},
    {"in_alpha", "png", {}, true},
    {"in_gif", "gif", {}},
    {"in_bmp", "bmp", {}},
    {"in_tiff", "tiff", {"-compress", "lzw"}},
    {"in_webp", "webp", {"-quality", "90"}},
    {"in_webpll", "webp", {"-define", "webp:lossless=true"}},
};

struct Target {
  std::string name;         // as given to /conv
  std::string identify_as;  // identify's %m
  std::string extension;
  bool lossless;
  std::vector<std::string> magick_settings;  // ImageMagick's options at the settings /conv uses
};

// The lossy branch of the test is the one reader of magick_settings, so the lossless rows leave it
// empty. GIF is lossy with no settings, which compares it with ImageMagick's defaults.
const std::vector<Target> TARGETS = {
    {"JPG", "JPEG", "jpg", false, {"-quality", "75", "-sampling-factor", "2x2"}},
    {"PNG", "PNG", "png", true, {}},
    {"GIF", "GIF", "gif", false, {}},
    {"WEBP", "WEBP", "webp", false, {"-quality", "75", "-define", "webp:lossless=false"}},
    {"TIFF", "TIFF", "tiff", true, {}},
    {"ICO", "PNG", "ico", true, {}},  // identify names an ICO by the PNG it holds
};

// Draws a gradient with one flat rectangle, so each input has smooth areas as well as hard edges.
// The kind's own options go in last, just ahead of the write.
fs::path make_input(const fs::path& folder, const InputKind& kind) {
  const fs::path out = folder / (kind.stem + "." + kind.extension);
  std::vector<std::string> args = {"-size", "64x48", "gradient:#d04020-#2050c0", "-fill", "#30a050", "-draw",
                                   "rectangle 8,8 20,20"};
  // In the -fx expression i is the column and w the width, so alpha climbs from 0 at the left edge
  // to 63/64 at the right. +channel then lifts the restriction to alpha for the options that
  // follow.
  if (kind.alpha) args.insert(args.end(), {"-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel"});
  args.insert(args.end(), {"-depth", "8"});
  args.insert(args.end(), kind.extra.begin(), kind.extra.end());
  return make_image(out, args);
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Target's namespace;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }

class ConvFormats : public ::testing::TestWithParam<Target> {};

TEST_P(ConvFormats, EveryBuiltInKindConverts) {
  const Target& target = GetParam();
  ConvSandbox box;
  std::vector<fs::path> inputs;
  // Filled in the order of INPUTS, because the loop below pairs INPUTS[i] with inputs[i].
  for (const auto& kind : INPUTS) inputs.push_back(make_input(box.src_dir(), kind));
  const auto r = run_conv({"/conv", target.name}, path_lines(inputs) + "\n", box.options());
  // With the eight rows of INPUTS this is "DONE 8 0 0". It is an ASSERT because nothing below
  // makes sense unless each input gave an output.
  ASSERT_EQ(r.lines.back(), "DONE " + std::to_string(inputs.size()) + " 0 0") << r.err;
  EXPECT_EQ(r.exit.exit_code, 0);

  const auto outputs = new_files(box.src_dir(), inputs);
  ASSERT_EQ(outputs.size(), inputs.size());
  qv::test::TempDir scratch;
  for (std::size_t i = 0; i < INPUTS.size(); ++i) {
    const InputKind& kind = INPUTS[i];
    SCOPED_TRACE(kind.stem + " -> " + target.name);
    fs::path out;
    // The character after the stem matters: a bare prefix "in_webp" would also match the output of
    // in_webpll. The space admits a name with something added, as when a PNG goes to PNG and its
    // plain name is held by the source.
    for (const auto& o : outputs)
      if (o.filename().string().starts_with(kind.stem + ".") || o.filename().string().starts_with(kind.stem + " "))
        out = o;
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.extension(), "." + target.extension);
    const Identity id = identify(out);
    EXPECT_EQ(id.format, target.identify_as);
    EXPECT_EQ(id.width, 64);
    EXPECT_EQ(id.height, 48);
    if (target.name == "ICO") {
      const auto bytes = qv::test::read_bytes(out);
      // Since identify says PNG here, a bare PNG renamed to .ico would pass the format check. The
      // icon header settles it: a reserved word of 0, then type 1, low byte first.
      EXPECT_TRUE(bytes.size() > 6 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1 && bytes[3] == 0);
    }

    const auto ours = rgba_of(out, scratch / "ours.rgba");
    if (target.lossless) {
      EXPECT_TRUE(ours == rgba_of(inputs[i], scratch / "input.rgba")) << "pixels differ from the input's";
    } else if (!kind.alpha) {
      // Two encoders rarely agree to the byte, so a lossy result only has to come within 35 dB of
      // ImageMagick's. For the transparent input only the extension, format and size are checked
      // with these targets.
      const fs::path theirs = scratch / ("theirs." + target.extension);
      std::vector<std::string> args = {inputs[i].string()};
      args.insert(args.end(), target.magick_settings.begin(), target.magick_settings.end());
      make_image(theirs, args);
      const double psnr = psnr_rgb(ours, rgba_of(theirs, scratch / "theirs.rgba"));
      EXPECT_GT(psnr, 35.0) << "against ImageMagick's conversion";
    }
  }
  EXPECT_TRUE(box.leftovers().empty());
}

// The target's name becomes part of the test name, so it must be unique in TARGETS and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Targets, ConvFormats, ::testing::ValuesIn(TARGETS),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace app_test
