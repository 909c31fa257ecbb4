#include "core/convert.hpp"

#include <algorithm>
#include <fstream>

#include "core/external_tool.hpp"
#include "core/naming.hpp"
#include "core/pdf_route.hpp"
#include "core/work_dir.hpp"
#include "utf8_text.hpp"

namespace core {

namespace fs = std::filesystem;
using namespace tlib::image;

namespace {

ConvResult<> write_file(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return conv_failure(path.string() + ": cannot write the staged result");
  return {};
}

bool retry_with_magick(const ImageError& error) {
  return error.tag == ImageError::Tag::Unsupported || error.tag == ImageError::Tag::Decoding;
}

}  // namespace

bool is_pdf_format(std::string_view format) { return utf8::iequals_ascii(format, "PDF"); }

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
  return EncodeFormat::make(tag, static_cast<std::uint8_t>(std::clamp(quality, 1, 100)));
}

ConvResult<> convert_file(const fs::path& source, std::string_view source_format, const ConvOptions& options) {
  if (source.empty()) return conv_failure("no file given");
  if (source_format.empty()) return conv_failure("not an image file this program knows");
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
  if (!format) return convert_with_magick(output, source, source_format, options, percent, work.path());

  auto encoded = convert_builtin(source, source_format, *format, options, percent);
  if (!encoded) {
    if (!retry_with_magick(encoded.error())) return conv_failure(encoded.error());
    const auto png = magick_decode_png(source, work.path());
    // ImageMagick's complaint says less than our own decoder's.
    if (!png) return conv_failure(encoded.error());
    encoded = convert_builtin(*png, "PNG", *format, options, percent);
    if (!encoded) return conv_failure(encoded.error());
  }
  const fs::path stage = work.path() / ("stage." + utf8::ascii_lower(options.format));
  if (cancel_requested()) return cancelled_failure();
  if (auto written = write_file(stage, *encoded); !written) return written;
  return commit_output(stage, output);
}

}  // namespace core
