// Loading PDFium from the vendor folder and opening PDF files through it.
#include "core/external_tool.hpp"
#include "core/pdf_route.hpp"
#include "platform/utf8.hpp"
#include "utf8_text.hpp"

namespace core {
namespace fs = std::filesystem;
using namespace tlib::image;

// Returns null when the library could not be loaded, so callers must test the result. With no
// vendor folder the bare file name is handed on, and no directory is fixed here.
const PdfiumLibrary* load_pdfium() {
  const fs::path vendor = vendor_dir();
  const fs::path path = vendor.empty() ? fs::path("libpdfium.so") : vendor / "libpdfium.so";
  // The reason is never shown; PDF work just fails.
  auto lib = pdfium_library_once(path.string());
  return lib ? *lib : nullptr;
}

std::expected<PdfDocument, PdfError> open_pdf_document(const fs::path& path) {
  const PdfiumLibrary* lib = load_pdfium();
  if (!lib) return std::unexpected(PdfError{PdfError::Kind::Other, "PDFium 없음"});
  const std::string text = path.string();
  if (!platform::is_valid_utf8(text)) {
    return std::unexpected(PdfError{PdfError::Kind::Other, "UTF-8 이 아닌 경로: " + platform::utf8_lossy(text)});
  }
  // FPDF_LoadDocument takes a C string, which ends at the first NUL, so such a path could open a
  // different, shorter one.
  if (text.find('\0') != std::string::npos) {
    return std::unexpected(PdfError{PdfError::Kind::Other, "경로에 NUL: " + text});
  }
  FPDF_DOCUMENT handle = nullptr;
  unsigned long error = 0;
  {
    // The error code is library-wide state that a later PDFium call may replace, so it is read
    // under the same lock as the load.
    auto guard = pdfium_lock();
    handle = lib->FPDF_LoadDocument(text.c_str(), nullptr);
    if (!handle) error = lib->FPDF_GetLastError();
  }
  if (!handle) {
    // No password is ever passed in, so a protected file ends here; its text stays empty because
    // pdf_error_text words this kind itself.
    if (error == pdfium_api::FPDF_ERR_PASSWORD) return std::unexpected(PdfError{PdfError::Kind::NeedsPassword, {}});
    return std::unexpected(PdfError{PdfError::Kind::CallFailed, "FPDF error " + std::to_string(error)});
  }
  return PdfDocument::adopt(*lib, handle);
}

std::string pdf_error_text(const PdfError& error) {
  if (error.kind == PdfError::Kind::NeedsPassword) return "the PDF is protected by a password";
  return "PDF: " + error.text;
}

}  // namespace core
