// Where an output goes and what it is called: folder, rename rule, extension, " (n)" suffix.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/conv_error.hpp"
#include "core/conv_options.hpp"

namespace core {

std::filesystem::path output_folder_for(const std::filesystem::path& source, const ConvOptions& options);
// Creates the sub-folder beside the source when one is asked for.
ConvResult<> ensure_output_folder(const std::filesystem::path& source, const ConvOptions& options);
// `check_suffix` is "" for ordinary outputs ("-001" for the first page of a PDF input).
std::string output_base_name(const std::filesystem::path& source, const ConvOptions& options,
                             const std::filesystem::path& folder, std::string_view check_suffix);
std::filesystem::path unique_output_path(const std::filesystem::path& folder, std::string_view base,
                                         std::string_view format);
std::filesystem::path build_output_path(const std::filesystem::path& source, const ConvOptions& options);
std::string random_name(std::uint64_t length, std::uint32_t classes);
// File name up to its last dot (a name starting with its only dot gives ""), non-UTF-8 replaced.
std::string file_stem_text(const std::filesystem::path& path);
// Text after the last dot of the file name, ASCII upper case; "" without a dot.
std::string upper_extension(const std::filesystem::path& path);
// `n` in decimal, zero-padded on the left to `digits` characters.
std::string zero_padded(std::uint64_t n, std::uint64_t digits);
std::filesystem::path join_path(std::filesystem::path folder, std::string name);

}  // namespace core
