// Conversions through ImageMagick: targets without a built-in encoder, forced conversions (JPEG
// then through BMP and cjpeg), the PNG decode fallback and page images for PDF output.
#include <string>

#include "core/external_tool.hpp"
#include "core/work_dir.hpp"
#include "utf8_text.hpp"

namespace core {
namespace fs = std::filesystem;

namespace {

// The error_code overload keeps a failed lookup from throwing; it counts as no file, and so does a
// directory.
bool file_exists(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && !ec;
}

// A failed run keeps its own error, and a run that reports success without leaving the file is a
// failure too. Only presence is tested, so `expected` should be a name nothing wrote before the
// run.
ConvResult<> expect_output(ConvResult<> run, const fs::path& tool, const fs::path& expected) {
  if (!run) return run;
  if (!file_exists(expected)) return conv_failure(tool.filename().string() + " wrote no output");
  return {};
}

// `input` serves only to set the deadline; the tool learns its real paths from `args`, which must
// already name both source and output.
ConvResult<> run_magick(const std::vector<std::string>& args, const fs::path& work_dir, const fs::path& input,
                        const fs::path& expected) {
  const auto tool = magick_tool();
  if (!tool) return conv_failure("ImageMagick is not installed (no magick or convert program)");
  return expect_output(run_tool(*tool, args, work_dir, tool_deadline(input)), *tool, expected);
}

bool is_one_of(std::string_view name, std::initializer_list<std::string_view> names) {
  for (const auto n : names) {
    if (utf8::iequals_ascii(name, n)) return true;
  }
  return false;
}

// Formats that keep no transparency: left to ImageMagick, transparent parts would turn black.
bool drops_alpha(std::string_view format) {
  return is_one_of(format, {"JPG", "JPEG", "JPE", "JFIF", "BMP2", "BMP3", "PPM", "PGM", "PBM", "PNM", "PCX", "XBM",
                            "WBMP", "EPS", "EPSF", "PS", "FAX", "G3", "G4", "YUV", "RGB", "CMYK"});
}

// ImageMagick does the reading, resizing and flattening into an uncompressed BMP, and cjpeg only
// encodes it. JPG is in the drops_alpha list, so `args` arrive with the white background already
// applied.
ConvResult<> jpeg_through_cjpeg(const fs::path& output, const fs::path& source, std::vector<std::string> args,
                                const ConvOptions& options, const fs::path& work_dir) {
  const fs::path bmp = work_dir / "stage.bmp";
  const fs::path jpg = work_dir / "stage.jpg";
  args.insert(args.end(), {"-colorspace", "sRGB", "-compress", "none", "BMP3:" + escape_percent(bmp.string())});
  if (auto staged = run_magick(args, work_dir, source, bmp); !staged) return staged;
  const auto cjpeg = cjpeg_tool();
  if (!cjpeg) return conv_failure("cjpeg is not installed");
  // cjpeg takes its paths as they are; both lie in our own work folder.
  const std::vector<std::string> cjpeg_args = {"-quality", std::to_string(options.quality), "-outfile", jpg.string(),
                                               bmp.string()};
  // The second deadline is measured on the BMP, since that is what cjpeg reads and it can be far
  // larger than the source.
  auto encoded = expect_output(run_tool(*cjpeg, cjpeg_args, work_dir, tool_deadline(bmp)), *cjpeg, jpg);
  if (!encoded) return encoded;
  return commit_output(jpg, output);
}

}  // namespace

ConvResult<> convert_with_magick(const fs::path& output, const fs::path& source, std::string_view source_format,
                                 const ConvOptions& options, std::int32_t percent, const fs::path& work_dir) {
  std::vector<std::string> args = magick_args(source, source_format, options, percent);
  // White under transparency, as the built-in JPEG writer does.
  if (drops_alpha(options.format)) args.insert(args.end(), {"-background", "white", "-alpha", "remove", "-alpha", "off"});
  // JPG leaves here, so the quality arguments below do not apply to it. Other spellings such as
  // "JPEG" stay on the plain ImageMagick path.
  if (utf8::iequals_ascii(options.format, "JPG")) return jpeg_through_cjpeg(output, source, std::move(args), options, work_dir);

  if (utf8::iequals_ascii(options.format, "WEBP")) {
    // Animation frames may hold only the area that changed; coalescing makes each one a full
    // picture.
    args.push_back("-coalesce");
    if (options.quality == 100) {
      args.insert(args.end(), {"-define", "webp:lossless=true"});
    } else {
      args.insert(args.end(), {"-quality", std::to_string(options.quality)});
    }
  }
  // The quality goes along for lossy-sourced inputs only (a rule on the source's format).
  if (is_one_of(source_format, {"GIF", "JPG", "RAW", "HEIC", "AVIF"})) {
    // For a JPG source and a WEBP target below 100 this repeats the flag with the same value,
    // which changes nothing.
    args.insert(args.end(), {"-quality", std::to_string(options.quality)});
  }
  // ImageMagick picks the output format from the staging file's extension.
  const fs::path stage = work_dir / ("stage." + utf8::ascii_lower(options.format));
  // ImageMagick reads sequences such as %d in an output name as a frame number, so a percent sign
  // in the folder's path has to be escaped.
  args.push_back(escape_percent(stage.string()));
  if (auto staged = run_magick(args, work_dir, source, stage); !staged) return staged;
  return commit_output(stage, output);
}

// The returned path lies in `work_dir`, so it must be used before that folder is removed.
ConvResult<fs::path> magick_decode_png(const fs::path& source, const fs::path& work_dir) {
  std::error_code ec;
  // An absolute path names the same file whatever directory the tool runs in. If it cannot be
  // formed, the path is used as given.
  fs::path input = fs::absolute(source, ec);
  if (ec) input = source;
  const fs::path png = work_dir / "decoded.png";
  // "[0]" takes the first frame or page only. With several, ImageMagick would write decoded-0.png,
  // decoded-1.png and so on, and the expected decoded.png would be missing.
  const std::vector<std::string> args = {escape_percent(input.string()) + "[0]", "-auto-orient",
                                         "PNG:" + escape_percent(png.string())};
  if (auto decoded = run_magick(args, work_dir, source, png); !decoded) return std::unexpected(decoded.error());
  return png;
}

// Writes straight to `output_png` with no commit step, so the caller decides where the page image
// lives. The white background is applied whatever options.format says, and no percent resize is
// passed.
ConvResult<> magick_page_image(const fs::path& output_png, const fs::path& source, std::string_view source_format,
                               const ConvOptions& options, const fs::path& work_dir) {
  std::vector<std::string> args = magick_args(source, source_format, options, 0);
  args.insert(args.end(), {"-background", "white", "-alpha", "remove", "-alpha", "off",
                           "PNG:" + escape_percent(output_png.string())});
  return run_magick(args, work_dir, source, output_png);
}

}  // namespace core
