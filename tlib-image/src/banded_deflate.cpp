#include "banded_deflate.hpp"

#include <libdeflate.h>
#include <zlib.h>

#include <array>
#include <memory>

namespace tlib::image {

namespace {

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// The bit offsets where the final block starts and where the stream ends. libdeflate always
// closes its output with a final block and cannot be asked not to, so the blocks are walked
// with zlib's inflate, which reports each block boundary.
struct FinalBlock {
  std::uint64_t start_bit = 0;
  std::uint64_t end_bit = 0;
};

std::optional<FinalBlock> find_final_block(ByteView stream) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
  std::array<std::uint8_t, 1 << 16> sink;
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  FinalBlock found;
  bool ended = false;
  for (;;) {
    z.next_out = sink.data();
    z.avail_out = static_cast<uInt>(sink.size());
    const int rc = inflate(&z, Z_BLOCK);
    if (rc != Z_OK) break;
    if (!(z.data_type & 128)) continue;  // the sink filled inside a block
    // At a block boundary; after the final block inflate stops here too, before its padding.
    const std::uint64_t bit = std::uint64_t{z.total_in} * 8 - static_cast<unsigned>(z.data_type & 7);
    if (z.data_type & 64) {
      found.end_bit = bit;
      ended = true;
      break;
    }
    found.start_bit = bit;
  }
  inflateEnd(&z);
  if (!ended) return std::nullopt;
  return found;
}

}  // namespace

std::array<std::uint8_t, 2> zlib_header(int level) {
  constexpr std::uint8_t CMF = 0x78;  // deflate, 32 KiB window
  const unsigned flevel = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned flg = flevel << 6;
  flg += 31 - (CMF * 256u + flg) % 31;
  return {CMF, static_cast<std::uint8_t>(flg)};
}

std::optional<Bytes> deflate_band(ByteView data, int level, bool last) {
  std::unique_ptr<libdeflate_compressor, CompressorFree> c(libdeflate_alloc_compressor(level));
  if (!c) return std::nullopt;
  Bytes out(libdeflate_deflate_compress_bound(c.get(), data.size()) + 8);
  const std::size_t n = libdeflate_deflate_compress(c.get(), data.data(), data.size(), out.data(), out.size());
  if (n == 0) return std::nullopt;  // cannot happen with the bound's room
  out.resize(n);
  if (last) return out;

  const auto final_block = find_final_block(out);
  if (!final_block) return std::nullopt;
  out[final_block->start_bit / 8] &= static_cast<std::uint8_t>(~(1u << (final_block->start_bit % 8)));
  // Three zero bits start a stored block that is not final; the rest of its byte is padding,
  // then the empty block's length 0 and its complement.
  const std::uint64_t header_end = final_block->end_bit + 3;
  out.resize((final_block->end_bit + 7) / 8);
  if (final_block->end_bit % 8) out.back() &= static_cast<std::uint8_t>((1u << (final_block->end_bit % 8)) - 1);
  out.resize((header_end + 7) / 8, 0);
  for (std::uint8_t b : {0x00, 0x00, 0xFF, 0xFF}) out.push_back(b);
  return out;
}

std::uint32_t adler32_join(std::uint32_t first, std::uint32_t second, std::size_t second_len) {
  return static_cast<std::uint32_t>(adler32_combine(first, second, static_cast<z_off_t>(second_len)));
}

std::uint32_t adler32_of(ByteView data) { return libdeflate_adler32(1, data.data(), data.size()); }

}  // namespace tlib::image
