// PDF input (every page converted on its own) and PDF output (assembled through PDFium).
#pragma once

#include <filesystem>
#include <string_view>

#include "core/conv_options.hpp"

namespace core {

bool convert_to_single_pdf(const std::filesystem::path& source, std::string_view source_format,
                           const ConvOptions& options);
bool render_pdf_pages(const std::filesystem::path& source, const ConvOptions& options);

}  // namespace core
