#include "encode_tiff_lzw.hpp"

#include <array>
#include <cstring>
#include <memory>

namespace tlib::image {

void tiff_horizontal_difference(std::uint8_t* rows, std::size_t row_count, std::size_t row_bytes,
                                std::size_t samples_per_pixel) {
  for (std::size_t r = 0; r < row_count; ++r) {
    std::uint8_t* row = rows + r * row_bytes;
    // Right to left, so every difference is taken against the original neighbour.
    for (std::size_t i = row_bytes; i-- > samples_per_pixel;) {
      row[i] = static_cast<std::uint8_t>(row[i] - row[i - samples_per_pixel]);
    }
  }
}

namespace {

constexpr std::uint32_t CODE_CLEAR = 256;
constexpr std::uint32_t CODE_EOI = 257;
constexpr std::uint32_t CODE_FIRST = 258;
constexpr int BITS_MIN = 9;
// The table is restarted once it holds codes up to 4093, as libtiff does.
constexpr std::uint32_t CODE_LIMIT = 4094;

constexpr int HASH_BITS = 13;
constexpr std::size_t HASH_SIZE = std::size_t{1} << HASH_BITS;
constexpr std::uint32_t EMPTY = 0xFFFFFFFF;

class BitSink {
 public:
  explicit BitSink(Bytes& out) : out_(out) {}
  void put(std::uint32_t code, int width) {
    acc_ = (acc_ << width) | code;
    bits_ += width;
    while (bits_ >= 8) {
      bits_ -= 8;
      out_.push_back(static_cast<std::uint8_t>(acc_ >> bits_));
    }
  }
  void flush() {
    if (bits_ > 0) out_.push_back(static_cast<std::uint8_t>(acc_ << (8 - bits_)));
    bits_ = 0;
  }

 private:
  Bytes& out_;
  std::uint64_t acc_ = 0;
  int bits_ = 0;
};

// String table: a slot holds (prefix code << 8 | next byte) in its upper 20 bits and the code of
// that string in its lower 12, so one compare finds both.
class StringTable {
 public:
  StringTable() : slots_(std::make_unique<std::uint32_t[]>(HASH_SIZE)) { clear(); }
  void clear() { std::memset(slots_.get(), 0xFF, HASH_SIZE * sizeof(std::uint32_t)); }
  // Returns the code for key, or inserts it with new_code and returns EMPTY.
  std::uint32_t find_or_add(std::uint32_t key, std::uint32_t new_code) {
    std::size_t h = (key * 2654435761u) >> (32 - HASH_BITS);
    for (;;) {
      const std::uint32_t s = slots_[h];
      if (s == EMPTY) {
        slots_[h] = key << 12 | new_code;
        return EMPTY;
      }
      if ((s >> 12) == key) return s & 0xFFF;
      h = (h + 1) & (HASH_SIZE - 1);
    }
  }

 private:
  std::unique_ptr<std::uint32_t[]> slots_;
};

}  // namespace

void tiff_lzw_encode(const std::uint8_t* data, std::size_t size, Bytes& out) {
  BitSink sink(out);
  int width = BITS_MIN;
  sink.put(CODE_CLEAR, width);
  if (size == 0) {
    sink.put(CODE_EOI, width);
    sink.flush();
    return;
  }
  StringTable table;
  std::uint32_t next = CODE_FIRST;
  // After each new entry: restart a full table, or widen the codes when the next entry needs it.
  auto after_entry = [&](bool restart_table) {
    if (next == CODE_LIMIT) {
      sink.put(CODE_CLEAR, width);
      if (restart_table) table.clear();
      next = CODE_FIRST;
      width = BITS_MIN;
    } else if (next > (1u << width) - 1) {
      ++width;
    }
  };
  std::uint32_t prefix = data[0];
  for (std::size_t i = 1; i < size; ++i) {
    const std::uint32_t c = data[i];
    const std::uint32_t found = table.find_or_add(prefix << 8 | c, next);
    if (found != EMPTY) {
      prefix = found;
      continue;
    }
    sink.put(prefix, width);
    ++next;
    after_entry(true);
    prefix = c;
  }
  sink.put(prefix, width);
  // A reader adds one more entry on this last code and may widen before reading the end code.
  ++next;
  after_entry(false);
  sink.put(CODE_EOI, width);
  sink.flush();
}

}  // namespace tlib::image
