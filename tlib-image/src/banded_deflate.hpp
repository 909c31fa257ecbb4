// One zlib stream cut into bands that deflate independently on separate threads and are joined
// the way pigz joins them: every band but the last ends on a byte boundary with an empty stored
// block, so the pieces concatenate into one valid stream.
#pragma once

#include <cstdint>
#include <optional>

#include "tlib_image/image.hpp"

namespace tlib::image {

// The two zlib header bytes for a stream compressed at `level` (1..12).
std::array<std::uint8_t, 2> zlib_header(int level);

// Raw deflate of `data`. A band that is not the last is left open (its final-block bit cleared)
// and aligned, so the next band's blocks may follow it. Nullopt when out of memory.
std::optional<Bytes> deflate_band(ByteView data, int level, bool last);

// Adler-32 of the whole stream from each band's own checksum and length, in band order.
std::uint32_t adler32_join(std::uint32_t first, std::uint32_t second, std::size_t second_len);
std::uint32_t adler32_of(ByteView data);

}  // namespace tlib::image
