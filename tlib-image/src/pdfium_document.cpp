// Document and page operations over the PDFium table: new documents, page import, image pages
// and saving. Each takes the lock for exactly the sections that call into PDFium.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "tlib_image/pdfium.hpp"

namespace tlib::image {
namespace {

// PDFium sees the FPDF_FILEWRITE record; the callback reaches the rest through its address.
struct FileWriter {
  // Must stay the first member: write_block casts the record's address back to the whole
  // FileWriter.
  FPDF_FILEWRITE record;
  int fd;
  bool ok;
};

// Called by PDFium during FPDF_SaveAsCopy, so the lock is already held. Short writes continue from
// where they stopped and interrupted ones are retried. The first real failure clears ok, after
// which further blocks are refused.
int write_block(FPDF_FILEWRITE* self, const void* data, unsigned long size) {
  auto* writer = reinterpret_cast<FileWriter*>(self);
  if (!writer->ok) return 0;
  const auto* p = static_cast<const std::uint8_t*>(data);
  unsigned long left = size;
  while (left > 0) {
    const ssize_t n = ::write(writer->fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      writer->ok = false;
      return 0;
    }
    p += n;
    left -= static_cast<unsigned long>(n);
  }
  return 1;
}

// Borrows the JPEG bytes, which must outlive the load call that reads through it.
struct JpegSource {
  const std::uint8_t* data;
  unsigned long size;
};

// Compares by subtraction so that position + size cannot wrap: with 100 bytes, position 90 and
// size 20, 20 > 10 refuses the read.
int read_jpeg_block(void* param, unsigned long position, unsigned char* buffer, unsigned long size) {
  const auto* src = static_cast<const JpegSource*>(param);
  if (position > src->size || size > src->size - position) return 0;
  if (size > 0) std::memcpy(buffer, src->data + position, size);
  return 1;
}

// Takes the lock itself, so a caller must not hold it. A negative count becomes 0.
int current_page_count(const PdfiumLibrary& lib, FPDF_DOCUMENT doc) {
  auto guard = pdfium_lock();
  const int n = lib.FPDF_GetPageCount(doc);
  return n < 0 ? 0 : n;
}

// Copies R,G,B rows into a new BGR bitmap; none when PDFium gives no bitmap.
FPDF_BITMAP make_bgr_bitmap(const PdfiumLibrary& lib, const PdfRawRgb& raw) {
  auto guard = pdfium_lock();
  FPDF_BITMAP bitmap = lib.FPDFBitmap_CreateEx(raw.width, raw.height, pdfium_api::FPDFBitmap_BGR, nullptr, 0);
  if (!bitmap) return nullptr;
  auto* buffer = static_cast<std::uint8_t*>(lib.FPDFBitmap_GetBuffer(bitmap));
  const int stride_field = lib.FPDFBitmap_GetStride(bitmap);
  const std::uint64_t stride = stride_field < 0 ? 0 : static_cast<std::uint64_t>(stride_field);
  // Width 3 gives 9 bytes a row; with a stride of 12 the last 3 bytes of each row are left alone.
  const std::uint64_t row_bytes = static_cast<std::uint64_t>(raw.width) * 3;
  // A stride shorter than a row would make rows overlap past the buffer's end.
  if (!buffer || stride < row_bytes) {
    // The lock is held here, so this calls the table directly; destroy_bitmap would lock again.
    lib.FPDFBitmap_Destroy(bitmap);
    return nullptr;
  }
  for (std::uint64_t y = 0; y < static_cast<std::uint64_t>(raw.height); ++y) {
    const std::uint8_t* src = raw.rgb.data() + y * row_bytes;
    std::uint8_t* dst = buffer + y * stride;
    for (std::uint64_t x = 0; x < row_bytes; x += 3) {
      dst[x] = src[x + 2];
      dst[x + 1] = src[x + 1];
      dst[x + 2] = src[x];
    }
  }
  return bitmap;
}

}  // namespace

std::expected<PdfDocument, PdfError> PdfDocument::create(const PdfiumLibrary& library) {
  FPDF_DOCUMENT handle = nullptr;
  {
    auto guard = pdfium_lock();
    handle = library.FPDF_CreateNewDocument();
  }
  if (!handle) return std::unexpected(PdfError{PdfError::Kind::CallFailed, "FPDF_CreateNewDocument"});
  return PdfDocument(library, handle, {});
}

// Takes over the handle, which drop later closes. owned_bytes is the memory the document reads
// from, if it was loaded from memory.
PdfDocument PdfDocument::adopt(const PdfiumLibrary& library, FPDF_DOCUMENT handle,
                               std::vector<std::uint8_t> owned_bytes) {
  return PdfDocument(library, handle, std::move(owned_bytes));
}

// Moving the vector keeps its heap buffer at the same address, so a document reading from it stays
// valid. Clearing the other handle leaves one owner to close it.
PdfDocument::PdfDocument(PdfDocument&& other) noexcept
    : library_(other.library_), handle_(other.handle_), owned_bytes_(std::move(other.owned_bytes_)) {
  other.handle_ = nullptr;
}

PdfDocument& PdfDocument::operator=(PdfDocument&& other) noexcept {
  if (this != &other) {
    // The current document is closed before its handle and bytes are replaced; the self test above
    // keeps an object from closing what it is about to keep.
    drop();
    library_ = other.library_;
    handle_ = other.handle_;
    owned_bytes_ = std::move(other.owned_bytes_);
    other.handle_ = nullptr;
  }
  return *this;
}

void PdfDocument::drop() {
  if (handle_) {
    auto guard = pdfium_lock();
    library_->FPDF_CloseDocument(handle_);
    handle_ = nullptr;
  }
  // The bytes go only after PDFium has let go of the document that reads them.
  std::vector<std::uint8_t>().swap(owned_bytes_);
}

int PdfDocument::page_count(const PdfiumLibrary& library, FPDF_DOCUMENT document) {
  return current_page_count(library, document);
}

// Appends all of source's pages: a null range means every page, and the insert index is the
// current page count. The count comes before the guard because it takes the same lock.
bool PdfDocument::import_pages(FPDF_DOCUMENT source) {
  const int count = current_page_count(*library_, handle_);
  auto guard = pdfium_lock();
  return library_->FPDF_ImportPages(handle_, source, nullptr, count) != 0;
}

// Adds one page of the given size at the end, filled by the image. On failure the new page is
// removed again. Written as !(x > 0), the size test also rejects NaN.
bool PdfDocument::add_image_page(const PdfImage& image, float width, float height) {
  if (!(width > 0.0f) || !(height > 0.0f)) return false;
  const PdfiumLibrary& lib = *library_;

  FPDF_BITMAP bitmap = nullptr;
  JpegSource jpeg{};
  int page_index = 0;
  if (const auto* raw = std::get_if<PdfRawRgb>(&image)) {
    page_index = current_page_count(lib, handle_);
    // Both sides must be positive before the casts below, or a negative value would become a huge
    // one. A 2x2 image needs 12 bytes.
    if (raw->width <= 0 || raw->height <= 0) return false;
    const std::uint64_t expected =
        static_cast<std::uint64_t>(raw->width) * static_cast<std::uint64_t>(raw->height) * 3;
    if (raw->rgb.size() != expected) return false;
    bitmap = make_bgr_bitmap(lib, *raw);
    if (!bitmap) return false;
  } else {
    const auto& bytes = std::get<PdfJpeg>(image).bytes;
    // Checks only the JPEG start marker and the first byte of the next one; the rest is left to
    // PDFium.
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) return false;
    jpeg = JpegSource{bytes.data(), static_cast<unsigned long>(bytes.size())};
    page_index = current_page_count(lib, handle_);
  }

  bool result = false;
  {
    auto guard = pdfium_lock();
    FPDF_PAGE page = lib.FPDFPage_New(handle_, page_index, static_cast<double>(width), static_cast<double>(height));
    if (!page) {
      // destroy_bitmap takes the lock itself, so the guard has to let go first.
      guard.unlock();
      if (bitmap) lib.destroy_bitmap(bitmap);
      return false;
    }
    FPDF_PAGEOBJECT object = lib.FPDFPageObj_NewImageObj(handle_);
    if (!object) {
      lib.FPDF_ClosePage(page);
      lib.FPDFPage_Delete(handle_, page_index);
    } else {
      FPDF_BOOL loaded = 0;
      if (bitmap) {
        loaded = lib.FPDFImageObj_SetBitmap(nullptr, 0, object, bitmap);
      } else {
        // The inline variant reads the data during this call, so access and jpeg may be locals.
        FPDF_FILEACCESS access{jpeg.size, read_jpeg_block, &jpeg};
        loaded = lib.FPDFImageObj_LoadJpegFileInline(nullptr, 0, object, &access);
      }
      // An image object covers a unit square. For a 595 x 842 page this scales corner (1, 1) to
      // (595, 842), with the origin at the bottom left.
      const FS_MATRIX matrix{width, 0.0f, 0.0f, height, 0.0f, 0.0f};
      if (!loaded || !lib.FPDFPageObj_SetMatrix(object, &matrix)) {
        // Until it is inserted the object belongs to this code; after FPDFPage_InsertObject the
        // page owns it, so the later failure path does not destroy it.
        lib.FPDFPageObj_Destroy(object);
        lib.FPDF_ClosePage(page);
        lib.FPDFPage_Delete(handle_, page_index);
      } else {
        lib.FPDFPage_InsertObject(page, object);
        // Writes the page's objects into its content stream; without it the image would not be in
        // the saved file.
        const bool generated = lib.FPDFPage_GenerateContent(page) != 0;
        lib.FPDF_ClosePage(page);
        if (!generated) {
          lib.FPDFPage_Delete(handle_, page_index);
        } else {
          result = true;
        }
      }
    }
  }
  if (bitmap) lib.destroy_bitmap(bitmap);
  return result;
}

// O_EXCL makes this fail when the path already exists, so no file is overwritten.
bool PdfDocument::save_to_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  FileWriter writer{{pdfium_api::FILEWRITE_VERSION, write_block}, fd, true};
  FPDF_BOOL saved = 0;
  {
    auto guard = pdfium_lock();
    saved = library_->FPDF_SaveAsCopy(handle_, &writer.record, pdfium_api::FPDF_NO_INCREMENTAL);
  }
  // PDFium's result, the writer's flag and fsync must all agree. fsync is skipped after a failed
  // save, but close runs in every case and its error counts too.
  bool result = saved != 0 && writer.ok && ::fsync(fd) == 0;
  if (::close(fd) != 0) result = false;
  return result;
}

// A page has to be closed before the document it came from.
void PdfPage::close(const PdfDocument& document, FPDF_PAGE page) {
  auto guard = pdfium_lock();
  document.library().FPDF_ClosePage(page);
}

}  // namespace tlib::image
