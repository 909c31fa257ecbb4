// Loading PDFium by path, resolving its table, and the process-wide lock.
#include <dlfcn.h>

#include "tlib_image/pdfium.hpp"

namespace tlib::image {
namespace {

// One mutex for the whole process, because PDFium is not thread-safe. It is not recursive: code
// holding the guard must not call anything that takes it again.
std::mutex& pdfium_mutex() {
  static std::mutex m;
  return m;
}

// dlerror returns null when no error is pending, and reading it clears the message, so it is read
// once and copied.
std::string last_dl_error() {
  const char* e = dlerror();
  return e ? std::string(e) : std::string("unknown error");
}

// Fills slot with the symbol's address. On failure slot keeps its value and error names the
// symbol, followed by the loader's message.
template <class Fn>
bool resolve(void* handle, const char* name, Fn& slot, std::string& error) {
  dlerror();  // clear a stale message so that the one read below belongs to this lookup
  void* sym = dlsym(handle, name);
  if (!sym) {
    error = std::string(name) + ": " + last_dl_error();
    return false;
  }
  slot = reinterpret_cast<Fn>(sym);
  return true;
}

}  // namespace

// The lock lasts as long as the returned guard, so the caller must keep it in a variable; a
// discarded one unlocks at once.
PdfiumGuard pdfium_lock() { return PdfiumGuard(pdfium_mutex()); }

// For callers that do not hold the lock; those that do call FPDFBitmap_Destroy directly.
void PdfiumLibrary::destroy_bitmap(FPDF_BITMAP bitmap) const {
  auto guard = pdfium_lock();
  FPDFBitmap_Destroy(bitmap);
}

std::expected<PdfiumLibrary, std::string> load_pdfium_library(const std::string& path) {
  dlerror();
  // RTLD_NOW makes unresolved function references fail here instead of at a later call, and
  // RTLD_LOCAL keeps the library's symbols from serving libraries loaded afterwards.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return std::unexpected(path + ": " + last_dl_error());

  PdfiumLibrary lib;
  lib.handle = handle;
  pdfium_api::InitLibraryWithConfig init = nullptr;
  std::string error;
  // The chain stops at the first missing symbol, so error describes that one. A table is returned
  // only when every entry was found; a function added to the table needs its line here.
  const bool ok =
      resolve(handle, "FPDF_InitLibraryWithConfig", init, error) &&
      resolve(handle, "FPDF_LoadDocument", lib.FPDF_LoadDocument, error) &&
      resolve(handle, "FPDF_LoadMemDocument", lib.FPDF_LoadMemDocument, error) &&
      resolve(handle, "FPDF_CloseDocument", lib.FPDF_CloseDocument, error) &&
      resolve(handle, "FPDF_GetLastError", lib.FPDF_GetLastError, error) &&
      resolve(handle, "FPDF_GetPageCount", lib.FPDF_GetPageCount, error) &&
      resolve(handle, "FPDF_GetPageSizeByIndexF", lib.FPDF_GetPageSizeByIndexF, error) &&
      resolve(handle, "FPDF_LoadPage", lib.FPDF_LoadPage, error) &&
      resolve(handle, "FPDF_ClosePage", lib.FPDF_ClosePage, error) &&
      resolve(handle, "FPDF_GetPageWidthF", lib.FPDF_GetPageWidthF, error) &&
      resolve(handle, "FPDF_GetPageHeightF", lib.FPDF_GetPageHeightF, error) &&
      resolve(handle, "FPDFBitmap_CreateEx", lib.FPDFBitmap_CreateEx, error) &&
      resolve(handle, "FPDFBitmap_FillRect", lib.FPDFBitmap_FillRect, error) &&
      resolve(handle, "FPDFBitmap_GetBuffer", lib.FPDFBitmap_GetBuffer, error) &&
      resolve(handle, "FPDFBitmap_GetStride", lib.FPDFBitmap_GetStride, error) &&
      resolve(handle, "FPDFBitmap_Destroy", lib.FPDFBitmap_Destroy, error) &&
      resolve(handle, "FPDF_RenderPageBitmap", lib.FPDF_RenderPageBitmap, error) &&
      resolve(handle, "FPDF_CreateNewDocument", lib.FPDF_CreateNewDocument, error) &&
      resolve(handle, "FPDF_ImportPages", lib.FPDF_ImportPages, error) &&
      resolve(handle, "FPDF_SaveAsCopy", lib.FPDF_SaveAsCopy, error) &&
      resolve(handle, "FPDFPage_New", lib.FPDFPage_New, error) &&
      resolve(handle, "FPDFPageObj_NewImageObj", lib.FPDFPageObj_NewImageObj, error) &&
      resolve(handle, "FPDFImageObj_LoadJpegFileInline", lib.FPDFImageObj_LoadJpegFileInline, error) &&
      resolve(handle, "FPDFImageObj_SetBitmap", lib.FPDFImageObj_SetBitmap, error) &&
      resolve(handle, "FPDFPageObj_SetMatrix", lib.FPDFPageObj_SetMatrix, error) &&
      resolve(handle, "FPDFPage_InsertObject", lib.FPDFPage_InsertObject, error) &&
      resolve(handle, "FPDFPage_GenerateContent", lib.FPDFPage_GenerateContent, error) &&
      resolve(handle, "FPDFPageObj_Destroy", lib.FPDFPageObj_Destroy, error) &&
      resolve(handle, "FPDFPage_Delete", lib.FPDFPage_Delete, error);
  if (!ok) {
    // Unloading is possible here because PDFium has not been initialised yet. On success the
    // handle stays open, since the table points into the library.
    dlclose(handle);
    return std::unexpected(error);
  }

  FPDF_LIBRARY_CONFIG config{};
  config.version = pdfium_api::LIBRARY_CONFIG_VERSION;
  config.m_pUserFontPaths = nullptr;
  config.m_pIsolate = nullptr;
  config.m_v8EmbedderSlot = 0;
  {
    auto guard = pdfium_lock();
    // Must run before any other PDFium call. It happens once per load, which is why
    // pdfium_library_once keeps a single outcome.
    init(&config);
  }
  return lib;
}

// The first call's path decides; later paths are ignored. A failure is kept as well, so later
// calls return the same error without trying again. The pointer refers to the static and is shared
// by all callers.
std::expected<const PdfiumLibrary*, std::string> pdfium_library_once(const std::string& path) {
  // A function-local static runs its initialiser exactly once; concurrent callers wait for it.
  static const std::expected<PdfiumLibrary, std::string> outcome = load_pdfium_library(path);
  if (!outcome) return std::unexpected(outcome.error());
  return &*outcome;
}

}  // namespace tlib::image
