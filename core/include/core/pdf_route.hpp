// PDF input (each page rendered through PDFium and converted on its own) and PDF output (one
// document assembled from all inputs through PDFium).
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/conv_error.hpp"
#include "core/conv_options.hpp"
#include "tlib_image/pdfium.hpp"

namespace core {

// The library from vendor/libpdfium.so beside the program, loaded on the first call; that
// outcome, success or failure, stands for the life of the process. Null when unavailable.
const tlib::image::PdfiumLibrary* load_pdfium();

// Opens a PDF file through PDFium; kind 1 when it needs a password.
std::expected<tlib::image::PdfDocument, tlib::image::PdfError> open_pdf_document(const std::filesystem::path& path);
// The reason shown for a failed open or call.
std::string pdf_error_text(const tlib::image::PdfError& error);

// How one page is rendered: at `resolution` dots per inch into width × height pixels, then
// scaled by `percent` (0: none) unless a resize mode applies.
struct PageRenderPlan {
  std::int32_t resolution = 0;
  std::int32_t percent = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};
inline constexpr double MAX_RENDER_PIXELS = 64'000'000.0;
// None when the page has no pixel to show.
std::optional<PageRenderPlan> plan_page_render(float width_pt, float height_pt, std::uint32_t resize_mode,
                                               std::int32_t resize_size);

// The 54-byte header of a top-down 32-bit BMP of width × height pixels.
std::array<std::uint8_t, 54> write_bmp_header(std::uint32_t width, std::uint32_t height);

// Renders every page of the PDF `source` and converts it to options.format as base-001, base-002…
ConvResult<> render_pdf_pages(const std::filesystem::path& source, const ConvOptions& options);

struct PdfInput {
  std::filesystem::path path;
  std::string format;  // the sniffed format name ("PDF", "PNG", …)
};
// One PDF from all inputs in order, named after the first and committed once; fails at the first
// input that fails, committing nothing. `before_input` hears the index of each input as its
// turn comes, so that progress can follow the pages.
ConvResult<> assemble_pdf(std::span<const PdfInput> inputs, const ConvOptions& options,
                          const std::function<void(std::size_t)>& before_input = {});
ConvResult<> convert_to_single_pdf(const std::filesystem::path& source, std::string_view source_format,
                                   const ConvOptions& options);

// Decodes one image input (ImageMagick decoding what the image layer cannot) and adds it as a
// page: JPEG for quality below 100, raw RGB otherwise; transparent areas become white.
ConvResult<> add_pdf_page(const tlib::image::PdfiumLibrary& library, tlib::image::PdfDocument& document,
                          const std::filesystem::path& source, std::string_view source_format,
                          const ConvOptions& options, const std::filesystem::path& work_dir);

}  // namespace core
