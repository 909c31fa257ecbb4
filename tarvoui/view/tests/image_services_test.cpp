// Images through the image layer: sizes from the probe and pixels from the decode for the
// common formats (made by ImageMagick), and a corrupt image that is decoded once only.
#include <gtest/gtest.h>

#include <string>

#include "image/image_services.hpp"
#include "tui_fixture.hpp"
#include "view_test_support.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A 5 x 3 image: red on the left half, blue on the right.
Bytes make_image(const std::string& format) {
  qv::test::TempDir dir;
  // The file name has no extension, so the prefix, as in "png:", is what tells ImageMagick the
  // format to write.
  const std::string out = format + ":" + (dir / "image").string();
  // The +append joins the two pieces side by side: columns 0 to 2 are red and columns 3 and 4
  // blue.
  const auto r = qv::test::run({"convert", "-size", "3x3", "xc:red", "-size", "2x3", "xc:blue", "+append",
                                "-quality", "100", out});
  if (!r.ok()) return {};
  return qv::test::read_bytes(dir / "image");
}

// The base SetUp runs first because the decoder is set on the fixture's document.
struct ImageServicesTest : tui_test::HostFixture {
  void SetUp() override {
    HostFixture::SetUp();
    doc->image_decoder = tui::image_layer_decoder();
  }
  // Gives null when the registration is refused, otherwise the entry found under the name's atom.
  tui::ImageEntry* set(const std::string& name, const Bytes& b) {
    if (tui_image_set(doc, name.data(), name.size(), b.data(), b.size()) != 0) return nullptr;
    return tui::image_lookup(doc, tui::atom_find(&doc->atoms, name.data(), name.size()));
  }
};

TEST_F(ImageServicesTest, FormatsGiveTheirSizeAndPixels) {
  if (!qv::test::have_tool("convert")) GTEST_SKIP() << "ImageMagick is needed for the fixtures";
  // The format doubles as the image name, so each one gets an entry of its own.
  for (const std::string format : {"png", "jpeg", "gif", "bmp", "webp"}) {
    const Bytes bytes = make_image(format);
    ASSERT_FALSE(bytes.empty()) << format;
    tui::ImageEntry* e = set(format, bytes);
    ASSERT_NE(e, nullptr) << format << ": " << tui_last_error();
    EXPECT_EQ(e->width, 5) << format;
    EXPECT_EQ(e->height, 3) << format;
    const QImage* image = tui::decoded_image(e);
    ASSERT_NE(image, nullptr) << format;
    ASSERT_EQ(image->size(), QSize(5, 3)) << format;
    // The samples are the outermost columns of the middle row, away from the colour seam. The wide
    // limits of 200 and 60 leave room for lossy formats such as JPEG.
    const QColor left = image->pixelColor(0, 1);
    const QColor right = image->pixelColor(4, 1);
    EXPECT_GT(left.red(), 200) << format;
    EXPECT_LT(left.blue(), 60) << format;
    EXPECT_GT(right.blue(), 200) << format;
    EXPECT_LT(right.red(), 60) << format;
  }
}

TEST_F(ImageServicesTest, ACorruptImageIsDecodedOncePerRegistration) {
  if (!qv::test::have_tool("convert")) GTEST_SKIP() << "ImageMagick is needed for the fixtures";
  Bytes bytes = make_image("png");
  // This also stops the test when the conversion failed, and makes sure that the resize cuts bytes
  // instead of adding zeros.
  ASSERT_GT(bytes.size(), 60u);
  // A PNG's signature and IHDR chunk take 8 + 25 = 33 bytes, so the size can still be read from
  // the first 60.
  bytes.resize(60);  // the header stands, the pixel data is cut
  tui::ImageEntry* e = set("cut", bytes);
  ASSERT_NE(e, nullptr);
  const int before = tui::image_decode_count();
  EXPECT_EQ(tui::decoded_image(e), nullptr);
  EXPECT_EQ(tui::decoded_image(e), nullptr);
  EXPECT_EQ(tui::image_decode_count(), before + 1);
  // Setting the same name again keeps the entry's address but forgets the failed decode, so the
  // count goes up once more, to before + 2.
  ASSERT_EQ(set("cut", make_image("png")), e);
  EXPECT_NE(tui::decoded_image(e), nullptr);
  EXPECT_EQ(tui::image_decode_count(), before + 2);
}

// The two cases differ in where they stop: plain text is refused at registration, while an SVG
// gets an entry that has no decoded image.
TEST_F(ImageServicesTest, NonImagesAndSvgEntriesGiveNoPixels) {
  const Bytes text = {'n', 'o', 'p', 'e'};
  EXPECT_EQ(set("text", text), nullptr);
  const std::string svg = "<svg width='4' height='4'/>";
  tui::ImageEntry* e = set("icon", Bytes(svg.begin(), svg.end()));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(tui::decoded_image(e), nullptr);
}

}  // namespace
