// The PDFium C interface that the binding resolves at run time. The library ships no header, so
// the handful of types and signatures used here are declared by us, as PDFium's public headers
// define them.
#pragma once

extern "C" {

// These types are never defined here, so a handle can only be passed around and compared. Because
// each is a distinct type, giving a page where a bitmap is expected does not compile.
struct fpdf_document_t__;
struct fpdf_page_t__;
struct fpdf_bitmap_t__;
struct fpdf_pageobject_t__;
using FPDF_DOCUMENT = fpdf_document_t__*;
using FPDF_PAGE = fpdf_page_t__*;
using FPDF_BITMAP = fpdf_bitmap_t__*;
using FPDF_PAGEOBJECT = fpdf_pageobject_t__*;
using FPDF_BOOL = int;
using FPDF_DWORD = unsigned long;

// The library reads this struct by memory layout, so field order and types must stay as they are;
// nothing checks them at run time. The version says how many of the fields it may read.
struct FPDF_LIBRARY_CONFIG {
  int version;
  const char** m_pUserFontPaths;
  void* m_pIsolate;
  unsigned int m_v8EmbedderSlot;
};

// WriteBlock gets the struct's own address back as self, so a writer keeps its state in a larger
// object that begins with this one. It returns nonzero to go on and 0 to fail the save.
struct FPDF_FILEWRITE {
  int version;
  int (*WriteBlock)(FPDF_FILEWRITE* self, const void* data, unsigned long size);
};

// State travels through m_Param here, which is handed back as the first argument of m_GetBlock.
// Position is a byte offset from the start of the data, and a return of 0 means the read failed.
struct FPDF_FILEACCESS {
  unsigned long m_FileLen;
  int (*m_GetBlock)(void* param, unsigned long position, unsigned char* buffer, unsigned long size);
  void* m_Param;
};

// Maps x to a*x + c*y + e and y to b*x + d*y + f. An image object fills the unit square, so a =
// 595, d = 842 and zeros elsewhere stretch it over a 595 by 842 page.
struct FS_MATRIX {
  float a, b, c, d, e, f;
};

// In points, 72 to the inch: 612 by 792 is 8.5 by 11 inches.
struct FS_SIZEF {
  float width;
  float height;
};

}  // extern "C"

namespace tlib::image::pdfium_api {

// Values of PDFium's own constants that the program passes.
inline constexpr unsigned long FPDF_ERR_PASSWORD = 4;
// Blue comes first in memory, so RGB rows need red and blue swapped; rows may also be padded,
// hence the stride call.
inline constexpr int FPDFBitmap_BGR = 2;
inline constexpr int FPDFBitmap_BGRA = 4;
// Saves the document in full instead of appending the changes to the original bytes.
inline constexpr FPDF_DWORD FPDF_NO_INCREMENTAL = 2;
inline constexpr int LIBRARY_CONFIG_VERSION = 2;
inline constexpr int FILEWRITE_VERSION = 1;

using InitLibraryWithConfig = void (*)(const FPDF_LIBRARY_CONFIG*);
using LoadDocument = FPDF_DOCUMENT (*)(const char* path, const char* password);
using LoadMemDocument = FPDF_DOCUMENT (*)(const void* data, int size, const char* password);
using CloseDocument = void (*)(FPDF_DOCUMENT);
using GetLastError = unsigned long (*)();
using GetPageCount = int (*)(FPDF_DOCUMENT);
using GetPageSizeByIndexF = FPDF_BOOL (*)(FPDF_DOCUMENT, int index, FS_SIZEF* size);
using LoadPage = FPDF_PAGE (*)(FPDF_DOCUMENT, int index);
using ClosePage = void (*)(FPDF_PAGE);
using GetPageWidthF = float (*)(FPDF_PAGE);
using GetPageHeightF = float (*)(FPDF_PAGE);
using BitmapCreateEx = FPDF_BITMAP (*)(int width, int height, int format, void* first_scan, int stride);
// Older PDFium builds return void here; the result is never read.
using BitmapFillRect = FPDF_BOOL (*)(FPDF_BITMAP, int left, int top, int width, int height, FPDF_DWORD color);
using BitmapGetBuffer = void* (*)(FPDF_BITMAP);
using BitmapGetStride = int (*)(FPDF_BITMAP);
using BitmapDestroy = void (*)(FPDF_BITMAP);
using RenderPageBitmap = void (*)(FPDF_BITMAP, FPDF_PAGE, int x, int y, int width, int height, int rotate,
                                  int flags);
using CreateNewDocument = FPDF_DOCUMENT (*)();
using ImportPages = FPDF_BOOL (*)(FPDF_DOCUMENT dest, FPDF_DOCUMENT src, const char* range, int index);
using SaveAsCopy = FPDF_BOOL (*)(FPDF_DOCUMENT, FPDF_FILEWRITE*, FPDF_DWORD flags);
using PageNew = FPDF_PAGE (*)(FPDF_DOCUMENT, int index, double width, double height);
using PageObjNewImageObj = FPDF_PAGEOBJECT (*)(FPDF_DOCUMENT);
using ImageObjLoadJpegFileInline = FPDF_BOOL (*)(FPDF_PAGE* pages, int count, FPDF_PAGEOBJECT, FPDF_FILEACCESS*);
using ImageObjSetBitmap = FPDF_BOOL (*)(FPDF_PAGE* pages, int count, FPDF_PAGEOBJECT, FPDF_BITMAP);
using PageObjSetMatrix = FPDF_BOOL (*)(FPDF_PAGEOBJECT, const FS_MATRIX*);
using PageInsertObject = void (*)(FPDF_PAGE, FPDF_PAGEOBJECT);
using PageGenerateContent = FPDF_BOOL (*)(FPDF_PAGE);
using PageObjDestroy = void (*)(FPDF_PAGEOBJECT);
using PageDelete = void (*)(FPDF_DOCUMENT, int index);

}  // namespace tlib::image::pdfium_api
