// Without a PDFium library every PDF job fails cleanly and leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/convert.hpp"
#include "core/pdf_route.hpp"
#include "qv/test_support.hpp"

namespace {

namespace fs = std::filesystem;

TEST(PdfUnavailable, EveryPdfJobFailsAndLeavesNothing) {
  qv::test::TempDir dir;
  // The process-wide load happens once; a missing library is that outcome for good.
  ASSERT_FALSE(tlib::image::pdfium_library_once((dir / "vendor" / "libpdfium.so").string()).has_value());
  EXPECT_EQ(core::load_pdfium(), nullptr);

  qv::test::write_bytes(dir / "doc.pdf", std::string("%PDF-1.4\n"));
  if (qv::test::have_tool("convert"))
    ASSERT_TRUE(qv::test::run({"convert", "-size", "8x8", "xc:red", (dir / "pic.png").string()}).ok());
  else
    qv::test::write_bytes(dir / "pic.png", std::string("png"));

  core::ConvOptions to_png;
  to_png.format = "PNG";
  core::ConvOptions to_pdf;
  to_pdf.format = "PDF";
  EXPECT_FALSE(core::convert_file(dir / "doc.pdf", "PDF", to_png));
  EXPECT_FALSE(core::convert_file(dir / "pic.png", "PNG", to_pdf));
  EXPECT_FALSE(core::convert_file(dir / "doc.pdf", "PDF", to_pdf));
  EXPECT_FALSE(core::open_pdf_document(dir / "doc.pdf").has_value());

  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"doc.pdf", "pic.png"}));
}

}  // namespace
