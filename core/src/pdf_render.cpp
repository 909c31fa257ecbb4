// PDF input: every page rendered through PDFium at a resolution chosen from the resize options,
// staged as a BMP and converted like any other image, one output per page.
#include <cmath>
#include <fstream>
#include <limits>

#include "core/convert.hpp"
#include "core/naming.hpp"
#include "core/pdf_route.hpp"
#include "core/work_dir.hpp"

namespace core {
namespace fs = std::filesystem;
using namespace tlib::image;

namespace {

constexpr double DEFAULT_DPI = 96.0;
constexpr double POINTS_PER_INCH = 72.0;
constexpr std::uint32_t WHITE = 0xFFFFFFFF;

// Saturating conversion to a 32-bit integer (NaN gives 0).
std::int32_t saturate_i32(double v) {
  // Casting a NaN or out-of-range double to an integer is undefined, so those values are settled
  // before the cast at the end.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// Writes the low `bytes` bytes of v, lowest first, whatever the machine's byte order: 54 over four
// bytes gives 54, 0, 0, 0.
void put_le(std::array<std::uint8_t, 54>& h, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) h[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Renders one page into `bmp_path`; false when the page cannot be loaded, sized, drawn or staged.
bool stage_page(const PdfDocument& doc, int index, const ConvOptions& options, const fs::path& bmp_path,
                std::int32_t& percent) {
  const PdfiumLibrary& lib = doc.library();
  FPDF_PAGE page = nullptr;
  float w = 0, h = 0;
  {
    auto guard = pdfium_lock();
    page = lib.FPDF_LoadPage(doc.handle(), index);
    if (page) {
      w = lib.FPDF_GetPageWidthF(page);
      h = lib.FPDF_GetPageHeightF(page);
    }
  }
  // Nothing has been acquired yet, so this is the one exit without a close; every later one must
  // close the page.
  if (!page) return false;
  const auto plan = plan_page_render(w, h, options.resize_mode, options.resize_size);
  if (!plan) {
    PdfPage::close(doc, page);
    return false;
  }
  percent = plan->percent;

  bool staged = false;
  FPDF_BITMAP bitmap = nullptr;
  {
    auto guard = pdfium_lock();
    bitmap = lib.FPDFBitmap_CreateEx(plan->width, plan->height, pdfium_api::FPDFBitmap_BGRA, nullptr, 0);
  }
  // A failed allocation skips straight to closing the page, with `staged` still false.
  if (bitmap) {
    const std::uint8_t* buffer = nullptr;
    int stride = 0;
    {
      auto guard = pdfium_lock();
      // A page paints only its own content, so the fill is what makes bare paper white. It has to
      // come before the rendering, which draws on top.
      lib.FPDFBitmap_FillRect(bitmap, 0, 0, plan->width, plan->height, WHITE);
    }
    {
      // Flags 0: annotations and form fields are not drawn.
      auto guard = pdfium_lock();
      lib.FPDF_RenderPageBitmap(bitmap, page, 0, 0, plan->width, plan->height, 0, 0);
    }
    {
      auto guard = pdfium_lock();
      buffer = static_cast<const std::uint8_t*>(lib.FPDFBitmap_GetBuffer(bitmap));
      stride = lib.FPDFBitmap_GetStride(bitmap);
    }
    // 32-bit BMP rows are already a multiple of four bytes, so exactly width * 4 bytes are written
    // per row and any extra stride is left out.
    const std::uint64_t row = static_cast<std::uint64_t>(plan->width) * 4;
    // A stride shorter than a row would read past the bitmap.
    if (buffer && stride > 0 && static_cast<std::uint64_t>(stride) >= row) {
      const auto header = write_bmp_header(static_cast<std::uint32_t>(plan->width),
                                           static_cast<std::uint32_t>(plan->height));
      std::ofstream out(bmp_path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
      // A stream that failed to open or write ends the loop early, and that state carries through
      // to `staged`.
      for (std::int32_t y = 0; y < plan->height && out; ++y) {
        out.write(reinterpret_cast<const char*>(buffer + static_cast<std::uint64_t>(y) * static_cast<std::uint64_t>(stride)),
                  static_cast<std::streamsize>(row));
      }
      // Closing flushes what is still buffered, so a full disk may show only now; the stream is
      // therefore tested after the close.
      out.close();
      staged = static_cast<bool>(out);
    }
    lib.destroy_bitmap(bitmap);
  }
  PdfPage::close(doc, page);
  return staged;
}

}  // namespace

// Works out the render resolution r, the percentage p that scales the result back, and the pixel
// size. With no usable resize option d is 96, so r is 192 and p is 50; a 612 by 792 point page is
// then drawn at 1632 by 2112 pixels.
std::optional<PageRenderPlan> plan_page_render(float width_pt, float height_pt, std::uint32_t resize_mode,
                                               std::int32_t resize_size) {
  const double w = width_pt, h = height_pt;
  double d = DEFAULT_DPI;
  // The resolution at which the page would have the requested width: 800 pixels across 612 points
  // gives about 94.1. The test for w > 0 also keeps the division from meeting zero.
  if (resize_mode == RESIZE_TO_WIDTH && resize_size > 0 && w > 0) {
    d = resize_size * POINTS_PER_INCH / w;
  } else if (resize_mode == RESIZE_TO_HEIGHT && resize_size > 0 && h > 0) {
    d = resize_size * POINTS_PER_INCH / h;
  }
  d = std::max(d, 1.0);

  std::int32_t r = saturate_i32(std::ceil(2.0 * d));
  if (r < 2) r = 1;
  // The pixel count at r, computed in double so that huge pages cannot overflow it. It grows with
  // the square of r, so an excess is removed by its square root: four times the limit halves r.
  const double area = (w / POINTS_PER_INCH) * (h / POINTS_PER_INCH) * r * r;
  if (area > MAX_RENDER_PIXELS) {
    r = saturate_i32(std::trunc(std::sqrt(MAX_RENDER_PIXELS / area) * r));
    if (r < 2) r = 1;
  }
  // Taken from the final r, so a resolution lowered by the limit gives a higher percentage,
  // possibly above 100. Exactly 100 becomes 0, which resize_target does not count as a percentage
  // to apply.
  std::int32_t p = saturate_i32(std::rint(d * 100.0 / r));
  if (p == 100) p = 0;
  else if (p < 2) p = 1;

  const std::int32_t pw = saturate_i32(std::rint(w * r / POINTS_PER_INCH));
  const std::int32_t ph = saturate_i32(std::rint(h * r / POINTS_PER_INCH));
  // Zero, negative and NaN page sizes end up here, as do pages so thin that a side rounds to no
  // pixels.
  if (pw < 1 || ph < 1) return std::nullopt;
  return PageRenderPlan{r, p, pw, ph};
}

// Builds the 14-byte file header and the 40-byte info header, hence pixel data at offset 54.
// Fields not set stay zero, which includes the compression field, meaning plain pixels.
std::array<std::uint8_t, 54> write_bmp_header(std::uint32_t width, std::uint32_t height) {
  std::array<std::uint8_t, 54> h{};
  const std::uint32_t pixel_bytes = width * height * 4;  // callers keep pages far below 4 GiB
  h[0] = 'B';
  h[1] = 'M';
  put_le(h, 2, pixel_bytes + 54, 4);
  put_le(h, 10, 54, 4);
  put_le(h, 14, 40, 4);
  put_le(h, 18, width, 4);
  // A negative height marks the rows as top-down, matching the order in which stage_page writes
  // them; a positive one would turn the page upside down.
  put_le(h, 22, static_cast<std::uint32_t>(-static_cast<std::int64_t>(height)), 4);  // rows top to bottom
  put_le(h, 26, 1, 2);
  put_le(h, 28, 32, 2);
  put_le(h, 34, pixel_bytes, 4);
  return h;
}

ConvResult<> render_pdf_pages(const fs::path& source, const ConvOptions& options) {
  WorkDir work;
  if (!work) return conv_failure("cannot create a work folder in the temporary folder");
  auto doc = open_pdf_document(source);
  if (!doc) return conv_failure(pdf_error_text(doc.error()));
  const int pages = doc->page_count();
  if (pages <= 0) return conv_failure("the PDF has no pages");

  const fs::path folder = output_folder_for(source, options);
  // The base is checked against the first page's name, so a Sequence number is taken once per PDF.
  const std::string base = output_base_name(source, options, folder, "-001");
  // Every page is tried; the first failure is the one reported.
  ConvResult<> result;
  // `result` starts as a success and is replaced only while it still is one, so later failures do
  // not hide the first. Page numbers in the message count from 1.
  const auto page_failed = [&](int i, const std::string& why) {
    if (result) result = conv_failure("page " + std::to_string(i + 1) + ": " + why);
  };
  for (int i = 0; i < pages; ++i) {
    // Cancelling before a page returns at once, even if an earlier page had failed; outputs
    // already written are not removed here.
    if (cancel_requested()) return cancelled_failure();
    const std::string number = zero_padded(static_cast<std::uint64_t>(i) + 1, 3);
    const fs::path bmp = work.path() / ("stage-" + number + ".bmp");
    std::int32_t percent = 0;
    if (!stage_page(*doc, i, options, bmp, percent)) {
      page_failed(i, "cannot render the page");
      continue;
    }
    if (cancel_requested()) {
      if (result) result = cancelled_failure();
      continue;
    }
    const fs::path output = unique_output_path(folder, base + "-" + number, options.format);
    if (auto converted = convert_image(output, bmp, "BMP", options, percent); !converted)
      page_failed(i, converted.error().reason);
    // The error code overload keeps a failed removal from throwing; it is ignored and does not
    // fail the page.
    std::error_code ec;
    fs::remove(bmp, ec);  // one staged page at a time, not the whole document
  }
  return result;
}

}  // namespace core
