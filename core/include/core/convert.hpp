// Converting one input file into committed output(s).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "core/conv_error.hpp"
#include "core/conv_options.hpp"
#include "tlib_image/image.hpp"

namespace core {

// Success only when every output of this input was committed; else why not.
ConvResult<> convert_file(const std::filesystem::path& source, std::string_view source_format,
                          const ConvOptions& options);
// `percent` scales after decoding when the resize mode does not apply (PDF pages only).
ConvResult<> convert_image(const std::filesystem::path& output, const std::filesystem::path& source,
                           std::string_view source_format, const ConvOptions& options, std::int32_t percent);
bool is_pdf_format(std::string_view format);

// Built-in encoder for an output format name and quality; none: the external tool path.
std::optional<tlib::image::EncodeFormat> builtin_encode_format(std::string_view format, std::int32_t quality);

// Decode, resize and encode with the image layer; the source is read once and the encoded bytes
// stay in memory.
tlib::image::ImageResult<tlib::image::Bytes> convert_builtin(const std::filesystem::path& source,
                                                             std::string_view source_format,
                                                             tlib::image::EncodeFormat format,
                                                             const ConvOptions& options, std::int32_t percent);
// The same into a sink, which the large writers fill as they go; the source bytes are let go
// once decoded. On failure the sink may hold part of an output.
tlib::image::ImageResult<void> convert_builtin_to(const std::filesystem::path& source, std::string_view source_format,
                                                  tlib::image::EncodeFormat format, const ConvOptions& options,
                                                  std::int32_t percent, tlib::image::ByteSink& sink);
// One still image from a source file (read once), decoders that can abort run in a child.
tlib::image::ImageResult<tlib::image::DecodedImage> load_source_image(const std::filesystem::path& source,
                                                                      const tlib::image::DecodeOptions& options);
// Whether ImageMagick must not be given the source: SVG (by name or content) and gzip data, since
// its renderers load the files a drawing names.
bool keep_from_magick(const std::filesystem::path& source, std::string_view source_format);
tlib::image::DecodeOptions decode_options_for(const std::filesystem::path& source, std::string_view source_format,
                                              std::uint32_t resize_mode, std::int32_t resize_size, bool keep_icc);

}  // namespace core
