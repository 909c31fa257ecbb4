// Animated PNG test: the first two frames, each rebuilt as a still PNG, must decode.
#include <cstring>

#include "apng_chunks.hpp"
#include "decode_png_anim.hpp"

namespace tlib::image {

namespace {

// Decides whether a PNG is really animated by walking its chunks and collecting the first two
// frames. Each frame control chunk opens a Frame, and later fdAT chunks add their payloads to the
// newest one. Both frames must then decode, either as the default image or as a rebuilt still PNG.
// The caller must have decoded the still image first.
struct Frame {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool uses_idat = false;
  std::vector<ByteView> data;  // fdAT payloads after their sequence numbers
};

bool frame_decodes(const std::vector<PngChunk>& chunks, const Frame& frame, const DecodeOptions& options) {
  if (frame.uses_idat) return true;  // the still decode already read the default image
  const auto png = still_png_of_frame(chunks, frame.width, frame.height, frame.data);
  return png && decode_png_still(*png, options).has_value();
}

}  // namespace

bool png_is_animated(ByteView bytes, const DecodeOptions& options) {
  if (bytes.size() < 8 || std::memcmp(bytes.data(), PNG_SIGNATURE, 8) != 0) return false;
  try {
    const std::vector<PngChunk> chunks = read_png_chunks(bytes);
    bool seen_actl = false, seen_idat = false;
    std::vector<Frame> frames;
    for (const PngChunk& c : chunks) {
      // An acTL after the image data does not count, and fcTL chunks are ignored until one has
      // been seen.
      if (c.type == "acTL" && !seen_idat) {
        seen_actl = true;
      } else if (c.type == "fcTL" && seen_actl) {
        if (c.data.size() < 26 || frames.size() == 2) {
          // A third fcTL means that the second frame's data is complete.
          if (frames.size() == 2) break;
          return false;
        }
        Frame f;
        f.width = *read_u32(c.data, 4, true);
        f.height = *read_u32(c.data, 8, true);
        // An fcTL ahead of the first IDAT makes the default image that frame.
        f.uses_idat = !seen_idat;
        frames.push_back(std::move(f));
      } else if (c.type == "IDAT") {
        seen_idat = true;
      } else if (c.type == "fdAT" && !frames.empty() && !frames.back().uses_idat) {
        if (c.data.size() < 4) return false;
        frames.back().data.push_back(c.data.subspan(4));
      }
    }
    if (!seen_actl || frames.size() < 2) return false;
    return frame_decodes(chunks, frames[0], options) && frame_decodes(chunks, frames[1], options);
  } catch (const std::bad_alloc&) {
    // Out of memory counts as not animated, so the decoded still is kept.
    return false;
  }
}

}  // namespace tlib::image
