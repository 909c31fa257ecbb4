// PDF output: each input becomes pages of one new PDFium document (a PDF input gives all of its
// pages), saved in the work folder and committed once.
#include <algorithm>

#include "core/convert.hpp"
#include "core/external_tool.hpp"
#include "core/naming.hpp"
#include "core/pdf_route.hpp"
#include "core/resize.hpp"
#include "core/work_dir.hpp"

namespace core {
namespace fs = std::filesystem;
using namespace tlib::image;

namespace {

// PDF page sizes are in points. This is also the resolution assumed for an image that names none,
// which makes one pixel one point.
constexpr double POINTS_PER_INCH = 72.0;
// From this quality up, pages hold plain pixels instead of a JPEG.
constexpr std::int32_t RAW_PAGE_QUALITY = 100;

void remove_quietly(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

// Tries our own decoders first and ImageMagick second. The second try is made just for an
// unsupported format or a decoding failure, where another decoder may do better; other errors, and
// inputs kept from ImageMagick, return at once.
ImageResult<DecodedImage> decode_for_page(const fs::path& source, std::string_view format, const ConvOptions& options,
                                          const fs::path& work_dir) {
  auto image = load_source_image(source, decode_options_for(source, format, options.resize_mode, options.resize_size, false));
  if (image || (image.error().tag != ImageError::Tag::Unsupported && image.error().tag != ImageError::Tag::Decoding) ||
      keep_from_magick(source, format))
    return image;
  const auto png = magick_decode_png(source, work_dir);
  if (!png) return image;  // the first error stands
  // The same resize options go in again, because the PNG from ImageMagick stands in for the
  // source.
  auto retry = load_image(*png, decode_options_for(*png, "PNG", options.resize_mode, options.resize_size, false));
  // Removed whether or not it could be loaded, so that a run over many inputs does not fill the
  // work folder.
  remove_quietly(*png);
  return retry;
}

// Copies pages from document to document, so they are not redrawn, and the resize and quality
// options do not touch them.
ConvResult<> import_pdf(PdfDocument& document, const fs::path& pdf) {
  auto source = open_pdf_document(pdf);
  if (!source) return conv_failure(pdf_error_text(source.error()));
  if (source->page_count() <= 0) return conv_failure("the PDF has no pages");
  if (!document.import_pages(source->handle())) return conv_failure("cannot import the PDF's pages");
  return {};
}

ConvResult<> page_added(bool added) {
  if (!added) return conv_failure("cannot add the page to the PDF");
  return {};
}

}  // namespace

// Adds one image as one page. The library parameter is unused, but a caller must have one loaded,
// as the document depends on it.
ConvResult<> add_pdf_page(const PdfiumLibrary&, PdfDocument& document, const fs::path& source,
                          std::string_view source_format, const ConvOptions& options, const fs::path& work_dir) {
  auto image = decode_for_page(source, source_format, options, work_dir);
  if (!image) return conv_failure(image.error());
  // Must come before the page size is worked out, since that is taken from the pixels left after
  // resizing.
  if (auto r = resize_image(*image, options.resize_mode, options.resize_size, 0); !r) return conv_failure(r.error());
  // Neither a JPEG nor the plain RGB below can hold alpha, so transparent parts become white like
  // the paper.
  flatten_alpha_on_white(image->pixels);

  const double dpi_x = image->dpi ? image->dpi->x : POINTS_PER_INCH;
  const double dpi_y = image->dpi ? image->dpi->y : POINTS_PER_INCH;
  // 1500 pixels at 300 dpi give 1500 * 72 / 300 = 360 points, or 5 inches. The two axes are worked
  // out apart, so pixels that are not square keep their shape on the page.
  const auto width_pt = static_cast<float>(image->width * POINTS_PER_INCH / dpi_x);
  const auto height_pt = static_cast<float>(image->height * POINTS_PER_INCH / dpi_y);
  const auto w = static_cast<std::int32_t>(image->width);
  const auto h = static_cast<std::int32_t>(image->height);

  if (options.quality < RAW_PAGE_QUALITY) {
    // Lifts 0 and negative values to 1 before the narrowing, which would turn -1 into 255.
    const auto quality = static_cast<std::uint8_t>(std::max(options.quality, 1));
    // The pixels are moved, not copied, so the image has none from here on. This branch always
    // returns, and the plain RGB path below still finds them in place.
    RgbaBuffer buffer{std::move(image->pixels), image->width, image->height};
    const auto jpeg = encode_image(buffer, EncodeFormat::make(EncodeTag::Jpeg, quality), EncodeOptions{});
    if (!jpeg) return conv_failure(jpeg.error());
    return page_added(document.add_image_page(PdfJpeg{*jpeg}, width_pt, height_pt));
  }
  // Widened before multiplying: 32768 by 32768 pixels at three bytes would not fit in 32 bits.
  Bytes rgb(static_cast<std::size_t>(image->width) * image->height * 3);
  const Bytes& rgba = image->pixels;
  // Drops every fourth byte: pixel 1 is read from offset 4 and written to offset 3.
  for (std::size_t i = 0, o = 0; o < rgb.size(); i += 4, o += 3) {
    rgb[o] = rgba[i];
    rgb[o + 1] = rgba[i + 1];
    rgb[o + 2] = rgba[i + 2];
  }
  return page_added(document.add_image_page(PdfRawRgb{rgb, w, h}, width_pt, height_pt));
}

// All inputs go into one document, in their order, and the first failure ends the run with no
// output, since the commit comes last. The callback gets each input's index just before work on it
// starts.
ConvResult<> assemble_pdf(std::span<const PdfInput> inputs, const ConvOptions& options,
                          const std::function<void(std::size_t)>& before_input) {
  if (inputs.empty()) return conv_failure("no file given");
  // The first input decides the output's folder and name for the whole document.
  const fs::path& first = inputs.front().path;
  if (auto folder = ensure_output_folder(first, options); !folder) return folder;
  // Holds the stage files and must outlive the commit at the end.
  WorkDir work;
  if (!work) return conv_failure("cannot create a work folder in the temporary folder");
  const PdfiumLibrary* lib = load_pdfium();
  if (!lib) return conv_failure("PDF support is not installed (vendor/libpdfium.so)");
  auto document = PdfDocument::create(*lib);
  if (!document) return conv_failure(pdf_error_text(document.error()));

  for (std::size_t j = 0; j < inputs.size(); ++j) {
    // Asked between inputs as well as before the save, so a cancel takes effect without waiting
    // for the rest.
    if (cancel_requested()) return cancelled_failure();
    if (before_input) before_input(j);
    const PdfInput& input = inputs[j];
    // Which input of several failed matters to the user.
    const auto named = [&](ConvError e) { return conv_failure(input.path.string() + ": " + e.reason); };
    // A PDF is taken over page by page even when ImageMagick is forced, which is why this test
    // comes first.
    if (is_pdf_format(input.format)) {
      if (auto imported = import_pdf(*document, input.path); !imported) return named(imported.error());
      continue;
    }
    if (options.force_magick && !keep_from_magick(input.path, input.format)) {
      // ImageMagick draws the page image (the system policy keeps its PDF writer off); PDFium
      // places it like any other page. It is already resized.
      const fs::path png = work.path() / ("stage-" + zero_padded(j + 1, 3) + ".png");
      if (auto drawn = magick_page_image(png, input.path, input.format, options, work.path()); !drawn)
        return named(drawn.error());
      // A copy, so the next inputs still see the user's resize mode.
      ConvOptions as_is = options;
      as_is.resize_mode = 0;
      const auto added = add_pdf_page(*lib, *document, png, "PNG", as_is, work.path());
      // Before the result is tested, so the file goes away on failure too.
      remove_quietly(png);
      if (!added) return named(added.error());
      continue;
    }
    if (auto added = add_pdf_page(*lib, *document, input.path, input.format, options, work.path()); !added)
      return named(added.error());
  }
  if (cancel_requested()) return cancelled_failure();
  const fs::path stage = work.path() / "stage.pdf";
  if (!document->save_to_file(stage)) return conv_failure("cannot save the PDF document");
  // The name is chosen this late so that the test for a free one is fresh, and a failed run uses
  // up no sequence number.
  return commit_output(stage, build_output_path(first, options));
}

ConvResult<> convert_to_single_pdf(const fs::path& source, std::string_view source_format, const ConvOptions& options) {
  const PdfInput input{source, std::string(source_format)};
  // The span points at the local input, which lives until the call returns. No callback is passed,
  // so none is called.
  return assemble_pdf(std::span(&input, 1), options);
}

}  // namespace core
