// PNG chunk reading and the still PNG rebuilt from one APNG frame, for the animation test and
// the frame iterator: libpng reads no APNG chunks, so each frame goes to libpng as a still PNG.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "decode_internal.hpp"

namespace tlib::image {

inline constexpr std::uint8_t PNG_SIGNATURE[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

struct PngChunk {
  std::string_view type;
  ByteView data;
};

// The chunks after the signature, up to and with IEND; stops quietly at anything malformed.
std::vector<PngChunk> read_png_chunks(ByteView png);

// The file's IHDR (with the frame's size), PLTE and tRNS, the frame's fdAT payloads as one IDAT,
// and IEND; none when the frame has no data (or too much) or an IHDR is not 13 bytes.
std::optional<Bytes> still_png_of_frame(std::span<const PngChunk> chunks, std::uint32_t width, std::uint32_t height,
                                        std::span<const ByteView> data);

}  // namespace tlib::image
