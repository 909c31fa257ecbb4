// The headless services: clipboard, clock, measurer hand-over and the built-in size probe
// (checked against images written by ImageMagick).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "services/headless.hpp"
#include "images/size_probe.hpp"
#include "qv/test_support.hpp"
#include "tui_fixture.hpp"

using namespace tui_test;

using PlatformTest = HostFixture;

TEST_F(PlatformTest, DocumentGetsTheBackendServices) {
  ASSERT_NE(doc->clipboard_write, nullptr);
  ASSERT_NE(doc->clipboard_read, nullptr);
  // The length is in bytes: seven for "copied " and three for the euro sign in UTF-8.
  doc->clipboard_write(doc->clipboard_data, "copied \xE2\x82\xAC", 10);
  char* text = nullptr;
  size_t length = 0;
  ASSERT_EQ(doc->clipboard_read(doc->clipboard_data, &text, &length), 1);
  EXPECT_EQ(std::string(text, length), "copied \xE2\x82\xAC");
  // The read hands over a buffer from malloc, which the caller has to free.
  std::free(text);
  ASSERT_NE(doc->measurer.measure, nullptr);
  tui::FontDesc font{};
  font.size = 10;
  // Four characters at size 10 measure 20, so the headless measurer counts half the font size for
  // each.
  EXPECT_FLOAT_EQ(doc->measurer.measure(doc->measurer.user_data, &doc->atoms, &font, "abcd", 4), 20.0f);
  ASSERT_NE(doc->image_decoder.probe, nullptr);
}

TEST(SizeProbe, ReadsSizesOfImagesWrittenByImageMagick) {
  // The images are made on the spot, so without the tool there is nothing to compare and the test
  // is skipped.
  if (!qv::test::have_tool("convert")) GTEST_SKIP() << "ImageMagick convert not installed";
  qv::test::TempDir dir;
  struct Case {
    const char* file;
    int width, height;
  };
  // The file extension selects the format that convert writes. The 300 px GIF needs more than one
  // byte for its width, which would expose a wrong byte order, and the 1 x 1 JPEG covers the
  // smallest size.
  const Case cases[] = {
      {"a.png", 37, 21}, {"b.gif", 300, 2}, {"c.jpg", 65, 129}, {"d.bmp", 7, 9}, {"e.jpg", 1, 1},
  };
  for (const Case& c : cases) {
    const std::string path = (dir / c.file).string();
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    std::vector<std::string> argv = {"convert", "-size", size, "gradient:red-blue"};
    if (std::string(c.file) == "c.jpg") {
      argv.insert(argv.end(), {"-interlace", "JPEG"});  // progressive: a different frame marker
    }
    argv.push_back(path);
    ASSERT_TRUE(qv::test::run(argv).ok()) << c.file;
    const auto bytes = qv::test::read_bytes(path);
    std::uint32_t w = 0, h = 0;
    ASSERT_EQ(tui::builtin_size_probe(nullptr, bytes.data(), bytes.size(), &w, &h), 1) << c.file;
    EXPECT_EQ(w, static_cast<std::uint32_t>(c.width)) << c.file;
    EXPECT_EQ(h, static_cast<std::uint32_t>(c.height)) << c.file;
    // Every truncation is refused or still gives the true size, never a wrong one.
    for (std::size_t n = 0; n < bytes.size() && n < 4096; ++n) {
      std::uint32_t tw = 0, th = 0;
      // A cut file may be refused, so the size is compared only when the probe reports success.
      // Prefixes are tried up to 4095 bytes, which bounds the work for larger files.
      if (tui::builtin_size_probe(nullptr, bytes.data(), n, &tw, &th)) {
        EXPECT_EQ(tw, static_cast<std::uint32_t>(c.width)) << c.file << " cut at " << n;
        EXPECT_EQ(th, static_cast<std::uint32_t>(c.height)) << c.file << " cut at " << n;
      }
    }
  }
}

TEST(SizeProbe, RefusesOtherData) {
  const unsigned char text[] = "<svg width='3'/>";
  // A valid PNG signature and IHDR start; the eight bytes not listed are zero and hold the width
  // and height. The format is recognised, but the size of 0 x 0 is refused.
  const unsigned char zero_png[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  std::uint32_t w = 0, h = 0;
  EXPECT_EQ(tui::builtin_size_probe(nullptr, text, sizeof text, &w, &h), 0);
  EXPECT_EQ(tui::builtin_size_probe(nullptr, zero_png, sizeof zero_png, &w, &h), 0);  // 0 x 0
  // A null pointer is refused even when the length given with it is not zero.
  EXPECT_EQ(tui::builtin_size_probe(nullptr, nullptr, 10, &w, &h), 0);
}
