// PDFium binding: documents, image pages, import and saving, checked with poppler and qpdf.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "qv/test_support.hpp"
#include "tlib_image/pdfium.hpp"

namespace {

using namespace tlib::image;
namespace fs = std::filesystem;

// Loads the library on the first call and returns the same one afterwards. Initialising a
// function's static is thread-safe in C++, so the worker threads below may call this at the same
// time.
const PdfiumLibrary& lib() {
  static const PdfiumLibrary* loaded = [] {
    const auto path = (qv::test::source_dir() / "vendor-cache" / "libpdfium.so").string();
    auto r = pdfium_library_once(path);
    if (!r) {
      ADD_FAILURE() << "PDFium not loaded (run scripts/fetch-vendor.sh): " << r.error();
      // There is no library to return a reference to, so the process stops once the reason has
      // been recorded.
      std::abort();
    }
    return *r;
  }();
  return *loaded;
}

// Rows are packed without padding, three bytes a pixel: 20 x 10 gives 600 bytes. The cast comes
// first so that the product is computed as size_t.
std::vector<std::uint8_t> solid_rgb(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < px.size(); i += 3) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
  }
  return px;
}

PdfDocument new_document() {
  auto doc = PdfDocument::create(lib());
  EXPECT_TRUE(doc.has_value());
  return std::move(*doc);
}

// pdfinfo's "Page N size: W x H pts" lines, as (W, H) pairs.
std::vector<std::pair<double, double>> page_sizes(const fs::path& pdf) {
  // Given a page range, pdfinfo prints a size line for each page and stops at the last one;
  // without it, there is only one line for the first page.
  const auto r = qv::test::run({"pdfinfo", "-f", "1", "-l", "1000", pdf.string()});
  EXPECT_TRUE(r.ok()) << r.err;
  std::vector<std::pair<double, double>> sizes;
  // Reads the number at `pos` and leaves `pos` just behind it. from_chars does not skip blanks
  // itself, and the -1 stays if there is no number.
  const auto number_at = [&](std::size_t& pos) {
    while (pos < r.out.size() && r.out[pos] == ' ') ++pos;
    double v = -1;
    const auto res = std::from_chars(r.out.data() + pos, r.out.data() + r.out.size(), v);
    pos = static_cast<std::size_t>(res.ptr - r.out.data());
    return v;
  };
  std::size_t pos = 0;
  // Lines "Page    N size:  W x H pts"; "File size:" has no " x ".
  while ((pos = r.out.find(" size:", pos)) != std::string::npos) {
    // Steps over the six characters of " size:", so the next search moves on even when this line
    // is skipped.
    pos += 6;
    const std::size_t eol = r.out.find('\n', pos);
    const std::size_t x = r.out.find(" x ", pos);
    // An " x " beyond the line end belongs to a later line, so this one holds no page size.
    if (x == std::string::npos || x > eol) continue;
    const double w = number_at(pos);
    pos = x + 3;
    const double h = number_at(pos);
    sizes.emplace_back(w, h);
  }
  return sizes;
}

// qpdf exits with a non-zero code for warnings as well as errors, so a file it had to repair does
// not pass.
qv::test::RunResult qpdf_check(const fs::path& pdf) { return qv::test::run({"qpdf", "--check", pdf.string()}); }

TEST(PdfiumDocument, ImagePagesSaveAsCleanPdfWithTheirSizes) {
  qv::test::TempDir dir;
  // A JPEG made by an independent encoder.
  ASSERT_TRUE(qv::test::run({"convert", "-size", "40x30", "xc:#3080c0", "-quality", "90", (dir / "in.jpg").string()}).ok());
  const auto jpeg = qv::test::read_bytes(dir / "in.jpg");
  const auto rgb = solid_rgb(20, 10, 200, 40, 10);

  PdfDocument doc = new_document();
  EXPECT_EQ(doc.page_count(), 0);
  // The page size is in points and independent of the pixel size: 20 x 10 pixels fill a page of
  // 200 x 100 points.
  ASSERT_TRUE(doc.add_image_page(PdfRawRgb{rgb, 20, 10}, 200.0f, 100.0f));
  // Fractional points, so rounding to whole ones would show in the sizes read back.
  ASSERT_TRUE(doc.add_image_page(PdfJpeg{jpeg}, 595.2f, 841.92f));
  EXPECT_EQ(doc.page_count(), 2);
  ASSERT_TRUE(doc.save_to_file(dir / "out.pdf"));

  const auto sizes = page_sizes(dir / "out.pdf");
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_NEAR(sizes[0].first, 200.0, 0.01);
  EXPECT_NEAR(sizes[0].second, 100.0, 0.01);
  EXPECT_NEAR(sizes[1].first, 595.2, 0.01);
  EXPECT_NEAR(sizes[1].second, 841.92, 0.01);

  const auto check = qpdf_check(dir / "out.pdf");
  EXPECT_TRUE(check.ok()) << check.out << check.err;

  // The JPEG goes in as it is (DCT); the raw page is an RGB image of its own pixel size.
  const auto images = qv::test::run({"pdfimages", "-list", (dir / "out.pdf").string()});
  ASSERT_TRUE(images.ok());
  EXPECT_NE(images.out.find("jpeg"), std::string::npos) << images.out;
  // The blanks are part of the match: pdfimages right-aligns width and height in fixed columns.
  EXPECT_NE(images.out.find("   20    10  rgb"), std::string::npos) << images.out;

  // Rendered back by poppler, page 1 shows the raw colour in R, G, B order.
  ASSERT_TRUE(qv::test::run({"pdftoppm", "-f", "1", "-l", "1", "-r", "18", "-singlefile", (dir / "out.pdf").string(),
                             (dir / "page").string()}).ok());
  // At 18 dpi the 200 x 100 point page becomes 50 x 25 pixels, which is 3750 bytes after the PPM
  // header.
  const auto ppm = qv::test::read_bytes(dir / "page.ppm");
  ASSERT_GT(ppm.size(), 30u);
  const std::size_t mid = ppm.size() - 3 * 25 * 12 - 3;  // a pixel well inside the page
  // The three channels differ widely, so a red and blue swap would read 10, 40, 200 and fail
  // despite the tolerance.
  EXPECT_NEAR(ppm[mid], 200, 3);
  EXPECT_NEAR(ppm[mid + 1], 40, 3);
  EXPECT_NEAR(ppm[mid + 2], 10, 3);
}

TEST(PdfiumDocument, RejectedImagesAddNoPage) {
  const auto rgb = solid_rgb(10, 10, 1, 2, 3);
  const std::vector<std::uint8_t> short_rgb(rgb.begin(), rgb.end() - 1);  // 299 bytes
  // A JPEG starts FF D8 FF; here the third byte is FE, so a check of the first two alone would let
  // it through.
  const std::vector<std::uint8_t> not_jpeg = {0xFF, 0xD8, 0xFE, 0x00, 0x10};
  // Every ordered comparison with NaN is false, so a test for "not above zero" written as `size <=
  // 0` would miss it.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    PdfImage image;
    float w, h;
  } cases[] = {
      {"width 0", PdfRawRgb{rgb, 10, 10}, 0.0f, 10.0f},
      {"NaN height", PdfRawRgb{rgb, 10, 10}, 10.0f, nan},
      {"negative width", PdfJpeg{not_jpeg}, -5.0f, 10.0f},
      {"299 bytes for 10x10", PdfRawRgb{short_rgb, 10, 10}, 10.0f, 10.0f},
      {"zero pixels wide", PdfRawRgb{{}, 0, 10}, 10.0f, 10.0f},
      {"FF D8 FE", PdfJpeg{not_jpeg}, 10.0f, 10.0f},
      {"two bytes", PdfJpeg{std::span(not_jpeg).first(2)}, 10.0f, 10.0f},
  };
  PdfDocument doc = new_document();
  // One good page comes first, so the loop also shows that a rejected image leaves existing pages
  // in place. All cases share this document, and the count must stay 1 throughout.
  ASSERT_TRUE(doc.add_image_page(PdfRawRgb{rgb, 10, 10}, 10.0f, 10.0f));
  for (const auto& c : cases) {
    EXPECT_FALSE(doc.add_image_page(c.image, c.w, c.h)) << c.name;
    EXPECT_EQ(doc.page_count(), 1) << c.name;
  }
}

TEST(PdfiumDocument, SavingNeverTouchesAnExistingFile) {
  qv::test::TempDir dir;
  const std::string keep = "keep me";
  qv::test::write_bytes(dir / "taken.pdf", keep);
  PdfDocument doc = new_document();
  const auto rgb = solid_rgb(4, 4, 9, 9, 9);
  ASSERT_TRUE(doc.add_image_page(PdfRawRgb{rgb, 4, 4}, 10.0f, 10.0f));
  EXPECT_FALSE(doc.save_to_file(dir / "taken.pdf"));
  // Reading the file back shows that it was not emptied before the save was refused.
  EXPECT_EQ(qv::test::read_text(dir / "taken.pdf"), keep);
  // A missing parent folder makes the save fail too.
  EXPECT_FALSE(doc.save_to_file(dir / "no-such-folder" / "x.pdf"));
}

TEST(PdfiumDocument, ImportAppendsAllSourcePagesAtTheEnd) {
  qv::test::TempDir dir;
  const auto rgb = solid_rgb(2, 2, 0, 0, 0);
  PdfDocument dest = new_document();
  PdfDocument source = new_document();
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(dest.add_image_page(PdfRawRgb{rgb, 2, 2}, 100.0f, 100.0f));
  // Widths 101, 102 and 103 mark the source pages, so the merged file should read 100, 100, 101,
  // 102, 103. Index 2 is then the first imported page and index 4 the last.
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(source.add_image_page(PdfRawRgb{rgb, 2, 2}, 100.0f + i, 50.0f));
  ASSERT_TRUE(dest.import_pages(source.handle()));
  EXPECT_EQ(dest.page_count(), 5);
  // The source is released before saving, so the imported pages must not depend on it any longer.
  source.drop();
  source.drop();  // a second release does nothing
  ASSERT_TRUE(dest.save_to_file(dir / "merged.pdf"));
  const auto sizes = page_sizes(dir / "merged.pdf");
  ASSERT_EQ(sizes.size(), 5u);
  EXPECT_NEAR(sizes[1].first, 100.0, 0.01);
  EXPECT_NEAR(sizes[2].first, 101.0, 0.01);
  EXPECT_NEAR(sizes[4].first, 103.0, 0.01);
}

TEST(PdfiumDocument, WorkersShareTheLibraryThroughTheLock) {
  qv::test::TempDir dir;
  std::vector<std::thread> workers;
  // int and not bool: vector<bool> packs its flags into shared words, and threads writing
  // neighbouring flags would race.
  std::vector<int> ok(4, 0);
  for (int t = 0; t < 4; ++t) {
    // `t` is captured by value because the loop changes it while the workers run.
    workers.emplace_back([&, t] {
      const auto rgb = solid_rgb(16, 16, static_cast<std::uint8_t>(t * 40), 0, 0);
      auto doc = PdfDocument::create(lib());
      if (!doc) return;
      bool all = true;
      // The call stands left of `&&`, so later pages are still tried after one fails and `all`
      // stays false.
      for (int i = 0; i < 10; ++i) all = doc->add_image_page(PdfRawRgb{rgb, 16, 16}, 72.0f, 72.0f) && all;
      all = doc->save_to_file(dir / ("w" + std::to_string(t) + ".pdf")) && all;
      ok[t] = all && doc->page_count() == 10;
    });
  }
  // The flags and files may be read only after every worker has finished.
  for (auto& w : workers) w.join();
  for (int t = 0; t < 4; ++t) {
    EXPECT_TRUE(ok[t]) << t;
    EXPECT_EQ(page_sizes(dir / ("w" + std::to_string(t) + ".pdf")).size(), 10u);
  }
}

}  // namespace
