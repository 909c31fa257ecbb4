// Loading PDFium: a failed load is remembered for the process, and a library lacking an entry
// point is refused with that entry point's name.
#include <gtest/gtest.h>

#include <string>

#include "qv/test_support.hpp"
#include "tlib_image/pdfium.hpp"

namespace {

using namespace tlib::image;

// With a single name missing, the error can only be about that one, in whatever order the names
// are resolved.
TEST(PdfiumLoad, LibraryWithoutTheLastEntryPointIsRefused) {
  if (!qv::test::have_tool("cc")) GTEST_SKIP() << "no C compiler";
  qv::test::TempDir dir;
  // Every name the binding resolves, except FPDFPage_Delete.
  const char* names[] = {"FPDF_InitLibraryWithConfig", "FPDF_LoadDocument", "FPDF_LoadMemDocument",
                         "FPDF_CloseDocument", "FPDF_GetLastError", "FPDF_GetPageCount",
                         "FPDF_GetPageSizeByIndexF", "FPDF_LoadPage", "FPDF_ClosePage", "FPDF_GetPageWidthF",
                         "FPDF_GetPageHeightF", "FPDFBitmap_CreateEx", "FPDFBitmap_FillRect",
                         "FPDFBitmap_GetBuffer", "FPDFBitmap_GetStride", "FPDFBitmap_Destroy",
                         "FPDF_RenderPageBitmap", "FPDF_CreateNewDocument", "FPDF_ImportPages",
                         "FPDF_SaveAsCopy", "FPDFPage_New", "FPDFPageObj_NewImageObj",
                         "FPDFImageObj_LoadJpegFileInline", "FPDFImageObj_SetBitmap", "FPDFPageObj_SetMatrix",
                         "FPDFPage_InsertObject", "FPDFPage_GenerateContent", "FPDFPageObj_Destroy"};
  std::string source;
  // Symbols are looked up by name alone, so empty bodies without the real parameters are enough.
  // The file is compiled as C, which leaves the names unmangled.
  for (const char* n : names) source += std::string("void ") + n + "(void) {}\n";
  qv::test::write_bytes(dir / "stub.c", source);
  const auto so = (dir / "libstub.so").string();
  const auto cc = qv::test::run({"cc", "-shared", "-fPIC", "-o", so, (dir / "stub.c").string()});
  ASSERT_TRUE(cc.ok()) << cc.err;

  const auto r = load_pdfium_library(so);
  ASSERT_FALSE(r.has_value());
  // rfind at position 0 tests for a prefix; the text after it comes from the system and may vary.
  EXPECT_EQ(r.error().rfind("FPDFPage_Delete: ", 0), 0u) << r.error();
}

// This must be the first call of pdfium_library_once in its process: after an earlier successful
// load, `first` would hold that library.
TEST(PdfiumLoad, MissingLibraryIsRememberedWithoutASecondAttempt) {
  qv::test::TempDir dir;
  const auto missing = (dir / "vendor" / "libpdfium.so").string();
  const auto first = pdfium_library_once(missing);
  ASSERT_FALSE(first.has_value());
  EXPECT_EQ(first.error().rfind(missing + ": ", 0), 0u) << first.error();

  // Even a path that would load now gets the stored outcome.
  const auto real = (qv::test::source_dir() / "vendor-cache" / "libpdfium.so").string();
  // load_pdfium_library makes a fresh attempt, which proves the path good. The failure of `second`
  // can then only be the stored one.
  ASSERT_TRUE(load_pdfium_library(real).has_value()) << "run scripts/fetch-vendor.sh";
  const auto second = pdfium_library_once(real);
  ASSERT_FALSE(second.has_value());
  // The message still names the missing path, not the one just asked for.
  EXPECT_EQ(second.error(), first.error());
}

}  // namespace
