// PDF input rendering and PDF output assembly, checked with poppler (pdfinfo, pdfimages,
// pdftoppm), qpdf and ImageMagick on fixtures made at test time by rsvg-convert and qpdf.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>

#include "core/convert.hpp"
#include "core/pdf_route.hpp"
#include "qv/test_support.hpp"

namespace {

namespace fs = std::filesystem;
using core::ConvOptions;

// The engine loads PDFium from the vendor folder beside the program; a test program has none,
// so the process-wide library is loaded from the fetched copy first.
bool prime_pdfium() {
  // The static keeps the first outcome for the whole process, so a failed load is not tried again
  // by later tests.
  static const bool ok =
      tlib::image::pdfium_library_once((qv::test::source_dir() / "vendor-cache" / "libpdfium.so").string())
          .has_value();
  // Asking the engine's own loader as well confirms that it can obtain the library, not just that
  // the file could be opened.
  return ok && core::load_pdfium() != nullptr;
}

bool have_tools() {
  for (const char* t : {"rsvg-convert", "qpdf", "pdfinfo", "pdfimages", "pdftoppm", "convert", "identify", "compare"})
    if (!qv::test::have_tool(t)) return false;
  return true;
}

// This is a macro because GTEST_SKIP and ASSERT_TRUE return from the function they stand in;
// inside a helper they would leave only the helper and the test would run on. A missing tool skips
// the test, but a missing PDFium fails it.
#define REQUIRE_PDF_SETUP()                                                      \
  do {                                                                           \
    if (!have_tools()) GTEST_SKIP() << "poppler-utils, qpdf, librsvg2-bin or ImageMagick missing"; \
    ASSERT_TRUE(prime_pdfium()) << "run scripts/fetch-vendor.sh";               \
  } while (0)

ConvOptions options_for(std::string format, std::int32_t quality = 90) {
  ConvOptions o;
  o.format = std::move(format);
  o.quality = quality;
  return o;
}

// A Letter page (612 × 792 pt) of flat shapes.
void make_letter_pdf(const fs::path& pdf) {
  // The drawing is written beside the PDF under the same stem and removed again, so that only the
  // PDF stays in the test folder.
  const fs::path svg = pdf.parent_path() / (pdf.stem().string() + ".svg");
  qv::test::write_bytes(svg, std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="612pt" height="792pt" viewBox="0 0 612 792">
<rect width="612" height="792" fill="#f4f0e0"/>
<rect x="60" y="80" width="300" height="200" fill="#2050a0"/>
<circle cx="420" cy="500" r="120" fill="#c03020"/>
<rect x="100" y="600" width="400" height="60" fill="#30a040"/>
</svg>)"));
  ASSERT_TRUE(qv::test::run({"rsvg-convert", "-f", "pdf", "-o", pdf.string(), svg.string()}).ok());
  fs::remove(svg);
}

std::string identify(const fs::path& p, const std::string& format) {
  // The "[0]" limits identify to the first image of a file. On failure the error text is returned
  // in place of the value, so the comparison in the test fails and prints the reason.
  const auto r = qv::test::run({"identify", "-format", format, p.string() + "[0]"});
  return r.ok() ? r.out : "identify failed: " + r.err;
}

double parse_double(std::string_view text) {
  // The -1 remains if the text does not begin with a number. Parsing stops at the first character
  // that does not fit, so "240 12" gives 240, but leading blanks are not skipped.
  double v = -1;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

std::string pdfinfo(const fs::path& pdf) {
  // Giving a page range makes pdfinfo print a size line for each page in it, which the page size
  // check relies on.
  const auto r = qv::test::run({"pdfinfo", "-f", "1", "-l", "1000", pdf.string()});
  return r.ok() ? r.out : "pdfinfo failed: " + r.err;
}

int pdf_pages(const fs::path& pdf) {
  const std::string info = pdfinfo(pdf);
  const std::size_t at = info.find("Pages:");
  if (at == std::string::npos) return -1;
  // Six is the length of "Pages:". The blanks after it must be stepped over because parse_double
  // does not accept them.
  std::size_t p = at + 6;
  while (p < info.size() && info[p] == ' ') ++p;
  return static_cast<int>(parse_double(std::string_view(info).substr(p)));
}

// Pages are drawn at about twice the wanted size and then reduced. A Letter page at 192 dpi is 612
// * 192 / 72 = 1632 pixels wide, and 50 percent of that is 816, its width at 96 dpi. The limit of
// 64 million pixels can lower the resolution: for 10000 pt, 57 dpi gives 7917 pixels a side, about
// 62.7 million in all, while 58 dpi would exceed the limit. The percentage then rises to 168 to
// come back near the 96 dpi size.
TEST(PdfRenderPlan, ResolutionScaleAndPixelSize) {
  struct Case {
    const char* name;
    float w, h;
    std::uint32_t mode;
    std::int32_t size;
    core::PageRenderPlan expected;
  } cases[] = {
      {"Letter, no resize", 612, 792, 0, 0, {192, 50, 1632, 2112}},
      {"Letter, width 1224", 612, 792, 1, 1224, {288, 50, 2448, 3168}},
      {"Letter, height 396", 612, 792, 2, 396, {72, 50, 612, 792}},
      {"poster 10000 pt", 10000, 10000, 0, 0, {57, 168, 7917, 7917}},
      {"5000 pt page, capped below 2x", 5000, 5000, 0, 0, {115, 83, 7986, 7986}},
      {"tiny target keeps 1 dpi", 612, 792, 1, 1, {2, 50, 17, 22}},
      {"size 0 means no resize", 612, 792, 1, 0, {192, 50, 1632, 2112}},
  };
  for (const auto& c : cases) {
    const auto plan = core::plan_page_render(c.w, c.h, c.mode, c.size);
    ASSERT_TRUE(plan.has_value()) << c.name;
    EXPECT_EQ(plan->resolution, c.expected.resolution) << c.name;
    EXPECT_EQ(plan->percent, c.expected.percent) << c.name;
    EXPECT_EQ(plan->width, c.expected.width) << c.name;
    EXPECT_EQ(plan->height, c.expected.height) << c.name;
    // The small tolerance leaves room for sides that are rounded to whole pixels.
    EXPECT_LE(static_cast<double>(plan->width) * plan->height, 64'000'000.0 * 1.001) << c.name;
  }
  // A zero or NaN side has no usable size, so there must be no plan at all.
  EXPECT_FALSE(core::plan_page_render(0, 792, 0, 0).has_value());
  EXPECT_FALSE(core::plan_page_render(612, std::nanf(""), 0, 0).has_value());
}

TEST(PdfRenderPlan, BmpHeaderIsTopDown32Bit) {
  const auto h = core::write_bmp_header(3, 2);
  // The file size 78 is 54 header bytes plus 3 * 2 pixels of 4 bytes each. The height is stored as
  // -2 (FE FF FF FF in little-endian order), which is how BMP marks rows that run from top to
  // bottom.
  const std::uint8_t expected[54] = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                                     3, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 32, 0, 0, 0, 0, 0,
                                     24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(std::equal(h.begin(), h.end(), expected));
}

TEST(PdfRender, LetterPageRendersAtScreenSizeLikePoppler) {
  REQUIRE_PDF_SETUP();
  qv::test::TempDir dir;
  make_letter_pdf(dir / "letter.pdf");
  ASSERT_TRUE(core::convert_file(dir / "letter.pdf", "PDF", options_for("PNG")));
  ASSERT_TRUE(fs::exists(dir / "letter-001.png"));
  // At 96 dpi, 612 pt becomes 816 pixels and 792 pt becomes 1056.
  EXPECT_EQ(identify(dir / "letter-001.png", "%w %h"), "816 1056");

  // Poppler draws the same page at 96 dpi so that both images have equal dimensions and can be
  // compared pixel by pixel.
  ASSERT_TRUE(qv::test::run({"pdftoppm", "-r", "96", "-png", "-singlefile", (dir / "letter.pdf").string(),
                             (dir / "poppler").string()}).ok());
  // compare prints the metric on stderr, and "null:" discards the difference image. Its exit
  // status is not checked because it is also nonzero when the images merely differ.
  const auto cmp = qv::test::run({"compare", "-metric", "PSNR", (dir / "letter-001.png").string(),
                                  (dir / "poppler.png").string(), "null:"});
  // Identical images have an infinite PSNR, so a finite 99 stands in for it.
  const double psnr = cmp.err.rfind("inf", 0) == 0 ? 99.0 : parse_double(cmp.err);
  EXPECT_GE(psnr, 30.0) << cmp.err;

  ConvOptions wide = options_for("PNG");
  wide.resize_mode = core::RESIZE_TO_WIDTH;
  wide.resize_size = 1224;
  // A separate folder keeps the name letter-001.png free; next to the first result this output
  // would get a suffix.
  fs::create_directories(dir / "wide");
  fs::copy_file(dir / "letter.pdf", dir / "wide" / "letter.pdf");
  ASSERT_TRUE(core::convert_file(dir / "wide" / "letter.pdf", "PDF", wide));
  // The height follows the page's proportions: 792 * 1224 / 612 = 1584.
  EXPECT_EQ(identify(dir / "wide" / "letter-001.png", "%w %h"), "1224 1584");
}

TEST(PdfRender, PagesAreNumberedAndClashesGetASuffix) {
  REQUIRE_PDF_SETUP();
  qv::test::TempDir dir;
  make_letter_pdf(dir / "one.pdf");
  // The same page is listed three times to get a three-page document.
  ASSERT_TRUE(qv::test::run({"qpdf", "--empty", "--pages", (dir / "one.pdf").string(), (dir / "one.pdf").string(),
                             (dir / "one.pdf").string(), "--", (dir / "report.pdf").string()}).ok());
  // Only the second page's name is taken, so only that page gets a suffix; the numbering of the
  // third must not shift.
  qv::test::write_bytes(dir / "report-002.png", std::string("taken"));
  ConvOptions o = options_for("PNG");
  o.resize_mode = core::RESIZE_TO_HEIGHT;
  o.resize_size = 100;
  ASSERT_TRUE(core::convert_file(dir / "report.pdf", "PDF", o));
  for (const char* name : {"report-001.png", "report-002 (1).png", "report-003.png"})
    EXPECT_EQ(identify(dir / name, "%h"), "100") << name;
  EXPECT_EQ(qv::test::read_text(dir / "report-002.png"), "taken");
  EXPECT_FALSE(fs::exists(dir / "report-004.png"));
}

TEST(PdfRender, EncryptedEmptyAndBrokenPdfsFail) {
  REQUIRE_PDF_SETUP();
  qv::test::TempDir dir;
  make_letter_pdf(dir / "plain.pdf");
  ASSERT_TRUE(qv::test::run({"qpdf", "--encrypt", "user", "owner", "256", "--", (dir / "plain.pdf").string(),
                             (dir / "locked.pdf").string()}).ok());
  auto locked = core::open_pdf_document(dir / "locked.pdf");
  ASSERT_FALSE(locked.has_value());
  // A missing password has its own error kind, so callers can tell it from the damaged file
  // further down.
  EXPECT_EQ(locked.error().kind, tlib::image::PdfError::Kind::NeedsPassword);
  EXPECT_FALSE(core::convert_file(dir / "locked.pdf", "PDF", options_for("PNG")));
  EXPECT_FALSE(fs::exists(dir / "locked-001.png"));

  {
    // A document without pages has nothing to render, and that must count as a failure, not as a
    // success with no output.
    auto empty = tlib::image::PdfDocument::create(*core::load_pdfium());
    ASSERT_TRUE(empty.has_value());
    ASSERT_TRUE(empty->save_to_file(dir / "empty.pdf"));
  }
  EXPECT_FALSE(core::convert_file(dir / "empty.pdf", "PDF", options_for("PNG")));
  qv::test::write_bytes(dir / "broken.pdf", std::string("%PDF-1.4\nnothing here\n"));
  auto broken = core::open_pdf_document(dir / "broken.pdf");
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().kind, tlib::image::PdfError::Kind::CallFailed);
  EXPECT_EQ(broken.error().text.rfind("FPDF error ", 0), 0u);
  EXPECT_FALSE(core::convert_file(dir / "broken.pdf", "PDF", options_for("PNG")));
  // Locked, empty and broken inputs leave nothing in their folder.
  std::size_t entries = 0;
  // Each comparison adds 1 for a PNG and 0 otherwise, so the PDF fixtures in the folder do not
  // count.
  for (const auto& e : fs::directory_iterator(dir.path())) entries += e.path().extension() == ".png";
  EXPECT_EQ(entries, 0u);
}

TEST(PdfOutput, A4JpegAt300DpiBecomesAnA4JpegPage) {
  REQUIRE_PDF_SETUP();
  qv::test::TempDir dir;
  // The density sets the page size: 2480 pixels at 300 dpi are 2480 / 300 * 72 = 595.2 pt, and
  // 3508 pixels are 841.92 pt.
  ASSERT_TRUE(qv::test::run({"convert", "-size", "2480x3508", "gradient:#204080-#e0c040", "-units", "PixelsPerInch",
                             "-density", "300", "-quality", "92", (dir / "a4.jpg").string()}).ok());
  ASSERT_TRUE(core::convert_file(dir / "a4.jpg", "JPG", options_for("PDF", 90)));
  const fs::path pdf = dir / "a4.pdf";
  EXPECT_NE(pdfinfo(pdf).find("595.2 x 841.92 pts"), std::string::npos) << pdfinfo(pdf);
  const auto images = qv::test::run({"pdfimages", "-list", pdf.string()});
  // The match covers width, height, colour space, three components, eight bits and the encoding,
  // including the column spacing pdfimages prints.
  EXPECT_NE(images.out.find(" 2480  3508  rgb     3   8  jpeg"), std::string::npos) << images.out;
  const auto check = qv::test::run({"qpdf", "--check", pdf.string()});
  EXPECT_TRUE(check.ok()) << check.out << check.err;

  // Quality 100 keeps the pixels exact: an image that is not a JPEG stream.
  ASSERT_TRUE(core::convert_file(dir / "a4.jpg", "JPG", options_for("PDF", 100)));
  // The earlier a4.pdf still exists, so the second conversion of the same source goes to "a4
  // (1).pdf".
  const auto raw = qv::test::run({"pdfimages", "-list", (dir / "a4 (1).pdf").string()});
  EXPECT_EQ(raw.out.find("jpeg"), std::string::npos) << raw.out;
  EXPECT_NE(raw.out.find(" 2480  3508  rgb"), std::string::npos) << raw.out;
}

TEST(PdfOutput, TransparentAreasAreWhite) {
  REQUIRE_PDF_SETUP();
  qv::test::TempDir dir;
  // Left half fully transparent (its colour channels black), right half opaque red.
  ASSERT_TRUE(qv::test::run({"convert", "-size", "40x20", "xc:red", "-alpha", "set", "(", "-size", "20x20", "xc:none",
                             ")", "-gravity", "west", "-compose", "copy", "-composite", (dir / "half.png").string()}).ok());
  // This checks the fixture itself: because the transparent pixels are black underneath, merely
  // dropping the alpha channel would show black and fail the white test below.
  ASSERT_EQ(identify(dir / "half.png", "%[pixel:p{5,10}]"), "srgba(0,0,0,0)");
  // Both encodings are covered, since 90 leads to a JPEG stream and 100 to exact pixels.
  for (const int quality : {90, 100}) {
    const std::string base = "half-" + std::to_string(quality);
    fs::copy_file(dir / "half.png", dir / (base + ".png"));
    ASSERT_TRUE(core::convert_file(dir / (base + ".png"), "PNG", options_for("PDF", quality))) << quality;
    ASSERT_TRUE(qv::test::run({"pdftoppm", "-r", "72", "-png", "-singlefile", (dir / (base + ".pdf")).string(),
                               (dir / (base + "-page")).string()}).ok());
    const fs::path page = dir / (base + "-page.png");
    EXPECT_EQ(identify(page, "%[pixel:p{5,10}]"), "srgb(255,255,255)") << quality;
    // The colour is read as numbers because JPEG may shift pure red a little; the limits 240 and
    // 15 allow for that.
    const std::string right = identify(page, "%[fx:int(255*p{35,10}.r)] %[fx:int(255*p{35,10}.g)]");
    EXPECT_GE(parse_double(right), 240.0) << right;
    EXPECT_LE(parse_double(right.substr(right.find(' ') + 1)), 15.0) << right;
  }
}

TEST(PdfOutput, RunAssemblesAllInputsNamedAfterTheFirst) {
  REQUIRE_PDF_SETUP();
  qv::test::TempDir dir;
  make_letter_pdf(dir / "doc.pdf");
  ASSERT_TRUE(qv::test::run({"qpdf", "--empty", "--pages", (dir / "doc.pdf").string(), (dir / "doc.pdf").string(),
                             "--", (dir / "two.pdf").string()}).ok());
  ASSERT_TRUE(qv::test::run({"convert", "-size", "30x20", "xc:blue", (dir / "a.png").string()}).ok());
  ASSERT_TRUE(qv::test::run({"convert", "-size", "30x20", "xc:green", (dir / "b.xpm").string()}).ok());
  // One PNG, a two-page PDF and one XPM add up to four pages, and the first input gives the name
  // a.pdf.
  const core::PdfInput run[] = {{dir / "a.png", "PNG"}, {dir / "two.pdf", "PDF"}, {dir / "b.xpm", "XPM"}};
  ASSERT_TRUE(core::assemble_pdf(run, options_for("PDF")));
  EXPECT_EQ(pdf_pages(dir / "a.pdf"), 4);
  EXPECT_TRUE(qv::test::run({"qpdf", "--check", (dir / "a.pdf").string()}).ok());

  // A failing input ends the run and nothing is committed.
  qv::test::write_bytes(dir / "bad.png", std::string("not an image at all"));
  // The good input comes first, so pages have been gathered by the time the bad one fails. As
  // two.pdf is itself an input, a committed result would have been named "two (1).pdf".
  const core::PdfInput failing[] = {{dir / "two.pdf", "PDF"}, {dir / "bad.png", "PNG"}};
  EXPECT_FALSE(core::assemble_pdf(failing, options_for("PDF")));
  EXPECT_FALSE(fs::exists(dir / "two (1).pdf"));
  EXPECT_FALSE(fs::exists(dir / "two-001.pdf"));
}

TEST(PdfOutput, ForcedImageMagickPagesGoThroughPdfium) {
  REQUIRE_PDF_SETUP();
  qv::test::TempDir dir;
  // The red rectangle starts at x = 25, so the pixel at x = 5 tested below lies in the transparent
  // part.
  ASSERT_TRUE(qv::test::run({"convert", "-size", "50x40", "xc:none", "-fill", "red", "-draw", "rectangle 25,0 49,39",
                             (dir / "pic.png").string()}).ok());
  ConvOptions o = options_for("PDF", 80);
  o.force_magick = true;
  ASSERT_TRUE(core::convert_file(dir / "pic.png", "PNG", o));
  EXPECT_EQ(pdf_pages(dir / "pic.pdf"), 1);
  // Even with ImageMagick forced, a quality below 100 must end up as a JPEG stream inside the PDF.
  EXPECT_NE(qv::test::run({"pdfimages", "-list", (dir / "pic.pdf").string()}).out.find("jpeg"), std::string::npos);
  ASSERT_TRUE(qv::test::run({"pdftoppm", "-r", "72", "-png", "-singlefile", (dir / "pic.pdf").string(),
                             (dir / "pic-page").string()}).ok());
  EXPECT_EQ(identify(dir / "pic-page.png", "%[pixel:p{5,20}]"), "srgb(255,255,255)");
}

}  // namespace
