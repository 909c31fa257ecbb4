// The external tool path: ImageMagick for formats and inputs the image layer cannot handle, and
// cjpeg for forced JPEG output. Both run as child programs from an argument vector.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/conv_error.hpp"
#include "core/conv_options.hpp"

namespace core {

// "vendor" beside the running program; empty when the program's folder is unknown.
std::filesystem::path vendor_dir();
// vendor/<name> when it is an executable file, else <name> found on PATH; none when neither.
std::optional<std::filesystem::path> vendor_tool_path(const std::string& name);
// ImageMagick: vendor/magick, else magick on PATH, else convert (ImageMagick 6) on PATH.
std::optional<std::filesystem::path> magick_tool();
// cjpeg: vendor/cjpeg, else cjpeg on PATH.
std::optional<std::filesystem::path> cjpeg_tool();

// Runs a tool with the work folder as working and temporary folder and our ImageMagick policy
// (written into the work folder) in force; polls CANCEL_REQUESTED every 50 ms. A run that does
// not end with status 0 fails with the tool's name, its status and its last line of complaint.
// After `deadline` the tool's process group is killed and the run fails.
ConvResult<> run_tool(const std::filesystem::path& tool, const std::vector<std::string>& args,
                      const std::filesystem::path& work_dir, std::chrono::milliseconds deadline);
// How long a tool may work on `input`: a minute, and more the larger the file, up to the
// ImageMagick policy's own time limit.
std::chrono::milliseconds tool_deadline(const std::filesystem::path& input);

// Every "%" doubled, so that ImageMagick reads no format escapes in a path.
std::string escape_percent(std::string_view text);
// The leading part of every ImageMagick argument list: input, orientation and resize.
std::vector<std::string> magick_args(const std::filesystem::path& source, std::string_view source_format,
                                     const ConvOptions& options, std::int32_t percent);

// The policy ImageMagick children run under (resource limits matching the image layer's own
// limits, script and URL coders and shell delegates denied), and where run_tool writes it.
std::string_view magick_policy_xml();
std::filesystem::path magick_config_dir(const std::filesystem::path& work_dir);

// Has ImageMagick write the source's first frame as work_dir/"decoded.png"; none when it cannot.
ConvResult<std::filesystem::path> magick_decode_png(const std::filesystem::path& source,
                                                    const std::filesystem::path& work_dir);
// Converts through ImageMagick (and cjpeg for forced "JPG") into the work folder and commits the
// result to `output`.
ConvResult<> convert_with_magick(const std::filesystem::path& output, const std::filesystem::path& source,
                                 std::string_view source_format, const ConvOptions& options,
                                 std::int32_t percent, const std::filesystem::path& work_dir);
// Has ImageMagick write one flattened page image (white under transparent parts) for PDF output.
ConvResult<> magick_page_image(const std::filesystem::path& output_png, const std::filesystem::path& source,
                               std::string_view source_format, const ConvOptions& options,
                               const std::filesystem::path& work_dir);

}  // namespace core
