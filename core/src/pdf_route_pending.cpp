// Until PDF rendering and assembly land these fail cleanly.
#include "pdf_route.hpp"

namespace core {

bool convert_to_single_pdf(const std::filesystem::path&, std::string_view, const ConvOptions&) { return false; }
bool render_pdf_pages(const std::filesystem::path&, const ConvOptions&) { return false; }

}  // namespace core
