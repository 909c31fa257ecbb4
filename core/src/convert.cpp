/*
 * Takes one source file to one finished result, choosing between the PDF routes, the built-in
 * codecs and ImageMagick. convert_file settles the PDF cases and the output folder, then hands the
 * rest to convert_image. There the result is first built inside a private work folder and reaches
 * the user's folder only through commit_output. The built-in path is tried first where it has an
 * encoder, and ImageMagick serves other targets, forced runs and sources our decoder cannot read.
 * The work folder goes away when convert_image returns, so the commit has to come before that.
 */
#include "core/convert.hpp"

#include <algorithm>
#include <fstream>

#include "core/external_tool.hpp"
#include "core/naming.hpp"
#include "core/pdf_route.hpp"
#include "core/work_dir.hpp"
#include "platform/file_read.hpp"
#include "stage_file.hpp"
#include "utf8_text.hpp"

namespace core {

namespace fs = std::filesystem;
using namespace tlib::image;

namespace {

// One test after close covers the open, the write and the final flush, because a stream keeps its
// failure state; testing before close would miss a disk that fills up during the flush.
ConvResult<> write_file(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return conv_failure(path.string() + ": cannot write the staged result");
  return {};
}

// Only content our decoder cannot handle is worth a second decoder. Io, Limits and Encoding errors
// are final, so an image refused as too large is not passed on to ImageMagick.
bool retry_with_magick(const ImageError& error) {
  return error.tag == ImageError::Tag::Unsupported || error.tag == ImageError::Tag::Decoding;
}

constexpr std::size_t HEAD_BYTES = 4096;

// A drawing for an ImageMagick target: our own renderer draws it (resized as asked), ImageMagick
// gets the PNG and no resize of its own.
ConvResult<> drawing_through_magick(const fs::path& output, const fs::path& source, std::string_view source_format,
                                    const ConvOptions& options, std::int32_t percent, const fs::path& work_dir) {
  auto png = convert_builtin(source, source_format, EncodeFormat::make(EncodeTag::Png), options, percent);
  if (!png) return conv_failure(png.error());
  const fs::path drawn = work_dir / "drawing.png";
  if (auto written = write_file(drawn, *png); !written) return written;
  // The PNG already has its final size. Leaving the resize in place would apply it twice: 50
  // percent would end at a quarter of the width.
  ConvOptions as_is = options;
  as_is.resize_mode = 0;
  as_is.resize_size = 0;
  return convert_with_magick(output, drawn, "PNG", as_is, 0, work_dir);
}

}  // namespace

bool is_pdf_format(std::string_view format) { return utf8::iequals_ascii(format, "PDF"); }

// True means the source must be drawn by our own renderer and not given to ImageMagick. The
// declared format is tried first, then the content, so an SVG listed under another name is still
// caught.
bool keep_from_magick(const fs::path& source, std::string_view source_format) {
  if (utf8::iequals_ascii(source_format, "SVG") || utf8::iequals_ascii(source_format, "SVGZ")) return true;
  auto file = platform::InputFile::open(source);
  if (!file) return false;  // ImageMagick cannot read it either
  const auto head = file->read_head(HEAD_BYTES);
  if (!head) return false;
  // 1F 8B is the gzip signature, the form an SVGZ has. Nothing is unpacked here, so any gzip data
  // counts as a drawing.
  if (head->size() >= 2 && (*head)[0] == 0x1F && (*head)[1] == 0x8B) return true;
  return detect_format(*head) == ImageKind::Svg;
}

// No value sends the target to ImageMagick. Names must match exactly apart from case, so "jpg" has
// an encoder here and "JPEG" does not.
std::optional<EncodeFormat> builtin_encode_format(std::string_view format, std::int32_t quality) {
  const std::string name = utf8::ascii_upper(format);
  EncodeTag tag;
  if (name == "JPG") tag = EncodeTag::Jpeg;
  else if (name == "PNG") tag = EncodeTag::Png;
  else if (name == "GIF") tag = EncodeTag::Gif;
  else if (name == "ICO") tag = EncodeTag::Ico;
  else if (name == "TIFF") tag = EncodeTag::Tiff;
  else if (name == "WEBP") tag = quality >= 100 ? EncodeTag::WebpLossless : EncodeTag::WebpLossy;
  else return std::nullopt;
  // The clamp comes before the narrowing cast; without it a quality of 300 would wrap to 44. Zero
  // and negative values become 1.
  return EncodeFormat::make(tag, static_cast<std::uint8_t>(std::clamp(quality, 1, 100)));
}

ConvResult<> convert_file(const fs::path& source, std::string_view source_format, const ConvOptions& options) {
  if (source.empty()) return conv_failure("no file given");
  if (source_format.empty()) {
    // A special file is listed without a format; its reason says what it is.
    if (auto file = platform::InputFile::open(source); !file) return conv_failure(file.error());
    return conv_failure("not an image file this program knows");
  }
  // The target is tested before the source, so PDF to PDF goes to convert_to_single_pdf and not to
  // the page renderer.
  if (is_pdf_format(options.format)) return convert_to_single_pdf(source, source_format, options);
  if (auto folder = ensure_output_folder(source, options); !folder) return folder;
  if (is_pdf_format(source_format)) return render_pdf_pages(source, options);
  return convert_image(build_output_path(source, options), source, source_format, options, 0);
}

ConvResult<> convert_image(const fs::path& output, const fs::path& source, std::string_view source_format,
                           const ConvOptions& options, std::int32_t percent) {
  const auto format = options.force_magick ? std::nullopt : builtin_encode_format(options.format, options.quality);
  WorkDir work;
  if (!work) return conv_failure("cannot create a work folder in the temporary folder");
  if (!format) {
    if (keep_from_magick(source, source_format))
      return drawing_through_magick(output, source, source_format, options, percent, work.path());
    return convert_with_magick(output, source, source_format, options, percent, work.path());
  }

  const fs::path stage = work.path() / ("stage." + utf8::ascii_lower(options.format));
  StageFile staged(stage);
  if (!staged.open()) return conv_failure(staged.failure());
  auto encoded = convert_builtin_to(source, source_format, *format, options, percent, staged);
  if (!encoded) {
    // The second test keeps a drawing that our renderer rejected from reaching ImageMagick through
    // the fallback.
    if (!retry_with_magick(encoded.error()) || keep_from_magick(source, source_format))
      return conv_failure(encoded.error());
    const auto png = magick_decode_png(source, work.path());
    // ImageMagick's complaint says less than our own decoder's.
    if (!png) return conv_failure(encoded.error());
    // The failed attempt may already have written to the stage, so it is restarted before the
    // second encode. The decoded PNG was not resized, so the same options apply the resize once.
    if (!staged.restart()) return conv_failure(staged.failure());
    encoded = convert_builtin_to(*png, "PNG", *format, options, percent, staged);
    if (!encoded) return conv_failure(encoded.error());
  }
  if (!staged.finish()) return conv_failure(staged.failure());
  // Last chance to stop without a trace: past this point the file goes into the user's folder,
  // while a return here lets WorkDir remove the stage.
  if (cancel_requested()) return cancelled_failure();
  return commit_output(stage, output);
}

}  // namespace core
