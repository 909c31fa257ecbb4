// Writers that are not built yet; each one moves to its own file as it lands.
#include "writers.hpp"

namespace tlib::image {

static ImageError pending(const char* what) { return ImageError::encoding(std::string(what) + ": not built"); }

ImageResult<Bytes> encode_ico(const RgbaBuffer&) { return std::unexpected(pending("ICO")); }

}  // namespace tlib::image
