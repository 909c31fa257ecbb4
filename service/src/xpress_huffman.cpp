// The stream is a series of blocks, each producing 65536 bytes of output (the last one
// fewer). A block opens with 256 bytes of code lengths, two 4-bit lengths per byte (the low
// nibble is the even symbol) for 512 symbols: 0-255 are literals, 256-511 are matches whose
// low four bits give the length and whose high four bits give the number of offset bits. The
// bit stream is read as little-endian 16-bit words, most significant bit first; extended
// match lengths are whole bytes taken from the input at the current read position.
#include "service/xpress_huffman.hpp"

#include <algorithm>
#include <array>
#include <memory>

namespace service {

namespace {

constexpr std::size_t SYMBOLS = 512;
constexpr std::size_t TABLE_BYTES = SYMBOLS / 2;
constexpr unsigned MAX_CODE_BITS = 15;
constexpr std::size_t BLOCK_OUTPUT = 65536;
constexpr std::size_t MIN_MATCH = 3;
// Refills may run past the end by the two words the bit buffer reads ahead; the zeros they
// give only fill the buffer and are never consumed.
constexpr std::size_t READ_AHEAD_BYTES = 4;

struct DecodeEntry {
  std::uint16_t symbol = 0;
  std::uint8_t length = 0;  // 0: no code starts with these bits
};

using DecodeTable = std::array<DecodeEntry, 1u << MAX_CODE_BITS>;

// Canonical codes from the lengths: shorter codes first, then by symbol. An over-subscribed
// set is refused; an incomplete one leaves holes that fail when a stream reaches them.
bool build_table(std::span<const std::uint8_t> lengths_packed, DecodeTable& table) {
  std::array<std::uint8_t, SYMBOLS> lengths{};
  for (std::size_t i = 0; i < TABLE_BYTES; ++i) {
    lengths[2 * i] = lengths_packed[i] & 0x0F;
    lengths[2 * i + 1] = lengths_packed[i] >> 4;
  }
  table.fill({});
  std::uint32_t code = 0;  // next code, left-aligned in MAX_CODE_BITS bits
  bool any = false;
  for (unsigned len = 1; len <= MAX_CODE_BITS; ++len) {
    const std::uint32_t span = 1u << (MAX_CODE_BITS - len);
    for (std::size_t sym = 0; sym < SYMBOLS; ++sym) {
      if (lengths[sym] != len) continue;
      if (code + span > table.size()) return false;
      for (std::uint32_t k = 0; k < span; ++k) table[code + k] = {static_cast<std::uint16_t>(sym), static_cast<std::uint8_t>(len)};
      code += span;
      any = true;
    }
  }
  return any;
}

class BitReader {
 public:
  BitReader(std::span<const std::uint8_t> in, std::size_t pos) : in_(in), pos_(pos) {}

  bool start() {
    std::uint32_t hi = 0, lo = 0;
    if (!word(hi) || !word(lo)) return false;
    bits_ = hi << 16 | lo;
    extra_ = 16;
    return true;
  }
  std::uint32_t peek(unsigned n) const { return n == 0 ? 0 : bits_ >> (32 - n); }
  bool skip(unsigned n) {
    if (n == 0) return true;
    // Bits beyond the last word of the input are not part of any valid symbol.
    consumed_ += n;
    if (consumed_ > real_bits_) return false;
    bits_ = n == 32 ? 0 : bits_ << n;
    extra_ -= static_cast<int>(n);
    if (extra_ < 0) {
      std::uint32_t w = 0;
      if (!word(w)) return false;
      bits_ |= w << -extra_;
      extra_ += 16;
    }
    return true;
  }
  bool byte(std::uint32_t& out) {
    if (pos_ >= in_.size()) return false;
    out = in_[pos_++];
    return true;
  }
  bool le16(std::uint32_t& out) {
    if (pos_ > in_.size() || in_.size() - pos_ < 2) return false;
    out = in_[pos_] | in_[pos_ + 1] << 8;
    pos_ += 2;
    return true;
  }
  bool le32(std::uint32_t& out) {
    std::uint32_t lo = 0, hi = 0;
    if (!le16(lo) || !le16(hi)) return false;
    out = lo | hi << 16;
    return true;
  }
  std::size_t position() const { return pos_; }

 private:
  // A 16-bit word of the bit stream; past the end it is zero, within the read-ahead allowance.
  bool word(std::uint32_t& out) {
    if (pos_ + 2 <= in_.size()) {
      out = in_[pos_] | in_[pos_ + 1] << 8;
      real_bits_ += 16;
    } else {
      if (pos_ + 2 > in_.size() + READ_AHEAD_BYTES) return false;
      out = pos_ < in_.size() ? in_[pos_] : 0;
    }
    pos_ += 2;
    return true;
  }
  std::span<const std::uint8_t> in_;
  std::size_t pos_;
  std::uint32_t bits_ = 0;
  int extra_ = 0;
  std::size_t real_bits_ = 0;
  std::size_t consumed_ = 0;
};

std::unexpected<std::string> fault(const char* why) { return std::unexpected(std::string(why)); }

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> xpress_huffman_decompress(std::span<const std::uint8_t> input,
                                                                                std::size_t output_size) {
  std::vector<std::uint8_t> out;
  out.reserve(std::min<std::size_t>(output_size, BLOCK_OUTPUT));
  auto table = std::make_unique<DecodeTable>();
  std::size_t in_pos = 0;
  while (out.size() < output_size) {
    if (input.size() < in_pos || input.size() - in_pos < TABLE_BYTES) return fault("truncated code-length table");
    if (!build_table(input.subspan(in_pos, TABLE_BYTES), *table)) return fault("invalid code lengths");
    BitReader br(input, in_pos + TABLE_BYTES);
    if (!br.start()) return fault("truncated bit stream");
    const std::size_t block_end = out.size() + BLOCK_OUTPUT;
    while (out.size() < output_size && out.size() < block_end) {
      const DecodeEntry e = (*table)[br.peek(MAX_CODE_BITS)];
      if (e.length == 0) return fault("code not in the table");
      if (!br.skip(e.length)) return fault("truncated bit stream");
      if (e.symbol < 256) {
        out.push_back(static_cast<std::uint8_t>(e.symbol));
        continue;
      }
      const unsigned match = e.symbol - 256;
      std::uint32_t length = match & 0x0F;
      const unsigned offset_bits = match >> 4;
      if (length == 15) {
        if (!br.byte(length)) return fault("truncated match length");
        if (length == 255) {
          if (!br.le16(length)) return fault("truncated match length");
          if (length == 0 && !br.le32(length)) return fault("truncated match length");
          if (length < 15) return fault("invalid match length");
          length -= 15;
        }
        length += 15;
      }
      const std::size_t total = std::size_t{length} + MIN_MATCH;
      const std::size_t offset = (std::size_t{1} << offset_bits) | br.peek(offset_bits);
      if (!br.skip(offset_bits)) return fault("truncated bit stream");
      if (offset > out.size()) return fault("match reaches before the start");
      if (total > output_size - out.size()) return fault("match runs past the end");
      // Byte by byte: a match may overlap the bytes it produces.
      for (std::size_t k = 0; k < total; ++k) out.push_back(out[out.size() - offset]);
    }
    in_pos = br.position();
  }
  return out;
}

}  // namespace service
