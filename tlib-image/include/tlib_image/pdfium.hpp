// Run-time binding of PDFium: the library is loaded once per process by path, its entry points
// kept in one table, and every call into it is serialised by one process-wide lock.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "tlib_image/pdfium_api.hpp"

namespace tlib::image {

// Entry points in the order they are resolved; a library lacking any of them does not load.
struct PdfiumLibrary {
  void* handle = nullptr;
  pdfium_api::LoadDocument FPDF_LoadDocument = nullptr;
  pdfium_api::LoadMemDocument FPDF_LoadMemDocument = nullptr;
  pdfium_api::CloseDocument FPDF_CloseDocument = nullptr;
  pdfium_api::GetLastError FPDF_GetLastError = nullptr;
  pdfium_api::GetPageCount FPDF_GetPageCount = nullptr;
  pdfium_api::GetPageSizeByIndexF FPDF_GetPageSizeByIndexF = nullptr;
  pdfium_api::LoadPage FPDF_LoadPage = nullptr;
  pdfium_api::ClosePage FPDF_ClosePage = nullptr;
  pdfium_api::GetPageWidthF FPDF_GetPageWidthF = nullptr;
  pdfium_api::GetPageHeightF FPDF_GetPageHeightF = nullptr;
  pdfium_api::BitmapCreateEx FPDFBitmap_CreateEx = nullptr;
  pdfium_api::BitmapFillRect FPDFBitmap_FillRect = nullptr;
  pdfium_api::BitmapGetBuffer FPDFBitmap_GetBuffer = nullptr;
  pdfium_api::BitmapGetStride FPDFBitmap_GetStride = nullptr;
  pdfium_api::BitmapDestroy FPDFBitmap_Destroy = nullptr;
  pdfium_api::RenderPageBitmap FPDF_RenderPageBitmap = nullptr;
  pdfium_api::CreateNewDocument FPDF_CreateNewDocument = nullptr;
  pdfium_api::ImportPages FPDF_ImportPages = nullptr;
  pdfium_api::SaveAsCopy FPDF_SaveAsCopy = nullptr;
  pdfium_api::PageNew FPDFPage_New = nullptr;
  pdfium_api::PageObjNewImageObj FPDFPageObj_NewImageObj = nullptr;
  pdfium_api::ImageObjLoadJpegFileInline FPDFImageObj_LoadJpegFileInline = nullptr;
  pdfium_api::ImageObjSetBitmap FPDFImageObj_SetBitmap = nullptr;
  pdfium_api::PageObjSetMatrix FPDFPageObj_SetMatrix = nullptr;
  pdfium_api::PageInsertObject FPDFPage_InsertObject = nullptr;
  pdfium_api::PageGenerateContent FPDFPage_GenerateContent = nullptr;
  pdfium_api::PageObjDestroy FPDFPageObj_Destroy = nullptr;
  pdfium_api::PageDelete FPDFPage_Delete = nullptr;

  // FPDFBitmap_Destroy under the lock.
  void destroy_bitmap(FPDF_BITMAP bitmap) const;
};

// Guard over the process-wide PDFium mutex. Every call into PDFium is made while one is held.
using PdfiumGuard = std::unique_lock<std::mutex>;
[[nodiscard]] PdfiumGuard pdfium_lock();

// Loads the library at `path` and resolves the table, without remembering the outcome; the
// error text names the path or the missing entry point. A loaded library is never unloaded.
std::expected<PdfiumLibrary, std::string> load_pdfium_library(const std::string& path);

// The process-wide once-loaded library: the first call loads from its `path`; every later call,
// whatever its path, gets that same outcome without a second attempt.
std::expected<const PdfiumLibrary*, std::string> pdfium_library_once(const std::string& path);

struct PdfError {
  enum class Kind : std::uint8_t { NeedsPassword = 1, CallFailed = 2, Other = 3 };
  Kind kind = Kind::Other;
  std::string text;  // kinds 2 and 3
};

// The image of a new page: raw RGB (3 bytes a pixel, rows top to bottom, no gaps) or a whole
// JPEG file. Both borrow their bytes for the duration of the call.
struct PdfRawRgb {
  std::span<const std::uint8_t> rgb;
  std::int32_t width = 0;
  std::int32_t height = 0;
};
struct PdfJpeg {
  std::span<const std::uint8_t> bytes;
};
using PdfImage = std::variant<PdfRawRgb, PdfJpeg>;

// A PDFium document that closes itself (under the lock) when released.
class PdfDocument {
 public:
  // A new empty document; PdfError kind 2 "FPDF_CreateNewDocument" when PDFium gives none.
  static std::expected<PdfDocument, PdfError> create(const PdfiumLibrary& library);
  // Takes ownership of a handle the caller obtained under the lock; `owned_bytes` (if any) live
  // as long as the document.
  static PdfDocument adopt(const PdfiumLibrary& library, FPDF_DOCUMENT handle,
                           std::vector<std::uint8_t> owned_bytes = {});

  PdfDocument(PdfDocument&& other) noexcept;
  PdfDocument& operator=(PdfDocument&& other) noexcept;
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;
  ~PdfDocument() { drop(); }

  // Closes the handle under the lock, then frees the owned bytes. Safe to call twice.
  void drop();

  const PdfiumLibrary& library() const { return *library_; }
  FPDF_DOCUMENT handle() const { return handle_; }

  static int page_count(const PdfiumLibrary& library, FPDF_DOCUMENT document);
  int page_count() const { return page_count(*library_, handle_); }
  // Appends every page of `source` at the end of this document.
  bool import_pages(FPDF_DOCUMENT source);
  // Adds one page of width × height points showing `image` across the whole page.
  bool add_image_page(const PdfImage& image, float width, float height);
  // Writes the whole document to a new file (an existing file is never touched) and syncs it.
  bool save_to_file(const std::filesystem::path& path);

 private:
  PdfDocument(const PdfiumLibrary& library, FPDF_DOCUMENT handle, std::vector<std::uint8_t> owned)
      : library_(&library), handle_(handle), owned_bytes_(std::move(owned)) {}

  const PdfiumLibrary* library_;
  FPDF_DOCUMENT handle_;
  std::vector<std::uint8_t> owned_bytes_;
};

struct PdfPage {
  // FPDF_ClosePage under the lock.
  static void close(const PdfDocument& document, FPDF_PAGE page);
};

}  // namespace tlib::image
