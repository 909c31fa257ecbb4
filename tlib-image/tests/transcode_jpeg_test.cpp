// JPEG to JPEG without a canvas: where it streams, the bytes are those of decoding to a canvas and
// encoding that; where the general path decides differently, it declines.
#include <gtest/gtest.h>

#include "image_test_support.hpp"
#include "platform/file_read.hpp"

namespace tlib::image {
namespace {

namespace fs = std::filesystem;
using testing::must_run;

constexpr std::uint8_t QUALITY = 80;

// The reference that streaming must match: decode to pixels, then encode with the resolution and
// profile the image came with. The profile is passed as a view into `image`, which therefore has
// to stay alive until encode_image returns.
ImageResult<Bytes> through_canvas(const fs::path& file, const DecodeOptions& o) {
  auto image = load_image(file, o);
  if (!image) return std::unexpected(image.error());
  EncodeOptions enc;
  enc.dpi = image->dpi;
  if (image->icc) enc.icc = ByteView(*image->icc);
  return encode_image(RgbaBuffer{image->pixels, image->width, image->height},
                      EncodeFormat::make(EncodeTag::Jpeg, QUALITY), enc);
}

TEST(TranscodeJpeg, StreamsWhatNeedsNoCanvasAndDeclinesTheRest) {
  qv::test::TempDir dir;
  // Puts the arguments between "convert" and the output path; the name's extension picks the file
  // format.
  const auto make = [&](const std::string& name, std::vector<std::string> args) {
    const fs::path out = dir / name;
    args.insert(args.begin(), "convert");
    args.push_back(out.string());
    must_run(args);
    return out;
  };
  // The fixed seed makes the plasma repeatable. Neither side is a multiple of 8 (333 = 41 * 8 + 5,
  // 217 = 27 * 8 + 1), so the right and bottom blocks are only partly covered by the picture.
  const std::vector<std::string> photo = {"-seed", "4", "-size", "333x217", "plasma:fractal"};
  const auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> a = photo;
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  };
  const fs::path colour = make("colour.jpg", with({"-quality", "90"}));
  const fs::path progressive = make("progressive.jpg", with({"-interlace", "JPEG", "-sampling-factor", "1x1"}));
  const fs::path grey = make("grey.jpg", with({"-colorspace", "Gray"}));
  const fs::path grey_in_colour = make("grey-in-colour.jpg", with({"-colorspace", "Gray", "-type", "TrueColor"}));
  const fs::path dense = make("dense.jpg", with({"-density", "300", "-units", "PixelsPerInch"}));
  const fs::path cmyk = make("cmyk.jpg", with({"-colorspace", "CMYK"}));
  const fs::path png = make("photo.png", photo);
  const fs::path turned = dir / "turned.jpg", tagged = dir / "tagged.jpg", cut = dir / "cut.jpg";
  // The tags are edited on copies, so `colour` stays plain for its own case and for the truncated
  // file.
  fs::copy_file(colour, turned);
  // With -n the 6 is taken as the raw tag value, which means a quarter turn is needed for display.
  must_run({"exiftool", "-q", "-n", "-Orientation=6", "-overwrite_original", turned.string()});
  fs::copy_file(colour, tagged);
  must_run({"exiftool", "-q", "-overwrite_original", "-ICC_Profile<=/usr/share/color/icc/ghostscript/a98.icc",
            tagged.string()});
  Bytes head = qv::test::read_bytes(colour);
  // Half the file keeps the headers and loses the end of the pixel data.
  head.resize(head.size() / 2);
  qv::test::write_bytes(cut, head);

  struct Case {
    const char* name;
    fs::path file;
    bool keep_icc;
    bool streams;
  };
  // `tagged` appears twice: the file is the same, and only `keep_icc` turns streaming into
  // declining.
  const Case cases[] = {
      {"colour", colour, true, true},
      {"progressive, full chroma", progressive, true, true},
      {"grey", grey, true, true},
      {"resolution", dense, true, true},
      {"RGB profile kept", tagged, true, true},
      {"RGB profile converted", tagged, false, false},
      {"grey pixels in colour", grey_in_colour, true, false},
      {"Exif orientation", turned, true, false},
      {"CMYK", cmyk, true, false},
      {"truncated: the decoder pads, as on a canvas", cut, true, true},
      {"not a JPEG", png, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodeOptions o{.keep_icc = c.keep_icc};
    BytesSink sink;
    // Two layers of result: the outer one is empty when the transcoder declines, the inner one
    // tells whether the streaming it took on succeeded.
    const auto streamed = transcode_jpeg(qv::test::read_bytes(c.file), QUALITY, o, sink);
    ASSERT_EQ(streamed.has_value(), c.streams);
    // Read from the file a piece at a time: the same decision and the same bytes.
    const auto file = platform::InputFile::open(c.file);
    ASSERT_TRUE(file.has_value());
    // A second sink, so the bytes of the two runs are compared separately.
    BytesSink from_file;
    const auto piecewise = transcode_jpeg(*file, QUALITY, o, from_file);
    ASSERT_EQ(piecewise.has_value(), c.streams);
    // A declined case ends here, after both ways of reading have declined; there is no output to
    // compare.
    if (!streamed) continue;
    ASSERT_TRUE(streamed->has_value()) << streamed->error().to_string();
    ASSERT_TRUE(piecewise->has_value()) << piecewise->error().to_string();
    const auto expected = through_canvas(c.file, o);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(sink.bytes, *expected);
    EXPECT_EQ(from_file.bytes, *expected);
  }
}

}  // namespace
}  // namespace tlib::image
