// Limits, checked sizes, canvases and byte readers shared by every decoder.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include <sys/mman.h>

#include "decode_internal.hpp"

namespace tlib::image {

// Supplies the checks and buffers that decoders use around their pixel work. check_limits vets a
// size, allocate_pixels turns allocation exceptions into error values, and new_rgba_canvas runs
// the two in that order. The integer readers return nullopt when the bytes are not there, and
// float_to_srgb8 brings linear float pixels down to 8 bits.
std::string ImageError::to_string() const {
  switch (tag) {
    case Tag::Io: return "I/O: " + message;
    case Tag::Unsupported: return "unsupported: " + message;
    case Tag::Decoding: return "decoding: " + message;
    case Tag::Limits: return "limits: " + std::to_string(width) + "x" + std::to_string(height);
    case Tag::Encoding: return "encoding: " + message;
  }
  return message;
}

std::optional<std::uint64_t> checked_mul(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
  return r;
}

std::optional<std::uint64_t> checked_mul(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  const auto ab = checked_mul(a, b);
  return ab ? checked_mul(*ab, c) : std::nullopt;
}

ImageResult<void> check_limits(std::uint64_t w, std::uint64_t h, const DecodeOptions& options) {
  // The error carries 32-bit sides, so a larger one is reported as 4294967295; a plain cast would
  // turn 4294967297 into 1.
  const auto clamp32 = [](std::uint64_t v) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, std::numeric_limits<std::uint32_t>::max()));
  };
  // An overflowing product leaves this empty, which counts as over the limit; the test for it must
  // stay ahead of *pixels.
  const auto pixels = checked_mul(w, h);
  if (w == 0 || h == 0 || w > options.max_side || h > options.max_side || !pixels ||
      *pixels > options.max_pixels) {
    return std::unexpected(ImageError::limits(clamp32(w), clamp32(h)));
  }
  return {};
}

namespace {

constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;

// Fresh pixel buffers are tens of megabytes; faulting them in 4 KiB pages costs as much as
// decoding a JPEG, so ask for huge pages before the first touch.
void advise_huge_pages(const Bytes& buffer) {
  const auto start = reinterpret_cast<std::uintptr_t>(buffer.data());
  // The start is rounded up and the end down, so only whole 2 MiB pages inside the buffer are
  // advised: 3 to 13 MiB becomes 4 to 12 MiB.
  const std::uintptr_t first = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  // Capacity is used because the buffer is only reserved at this point and its size is still 0.
  const std::uintptr_t end = (start + buffer.capacity()) & ~(HUGE_PAGE - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace

ImageResult<void> allocate_pixels(Bytes& out, std::uint64_t bytes) {
  if (bytes > std::numeric_limits<std::size_t>::max() / 2) {
    return std::unexpected(ImageError::decoding("memory limit exceeded"));
  }
  try {
    // From 8 MiB up, a buffer that must grow is replaced by a fresh one, so earlier contents of
    // out are lost. Reserving first gives the advice an address range before resize creates the
    // elements.
    if (bytes >= 4 * HUGE_PAGE && out.capacity() < bytes) {
      Bytes fresh;
      fresh.reserve(static_cast<std::size_t>(bytes));
      advise_huge_pages(fresh);
      out = std::move(fresh);
    }
    out.resize(static_cast<std::size_t>(bytes));
  } catch (const std::bad_alloc&) {
    return std::unexpected(ImageError::decoding("out of memory"));
  } catch (const std::length_error&) {
    return std::unexpected(ImageError::decoding("out of memory"));
  }
  return {};
}

ImageResult<Bytes> new_rgba_canvas(std::uint64_t w, std::uint64_t h, std::uint64_t max_pixels,
                                   std::uint32_t max_side) {
  constexpr std::uint64_t max32 = std::numeric_limits<std::uint32_t>::max();
  w = std::min(w, max32);
  h = std::min(h, max32);
  DecodeOptions limits;
  limits.max_pixels = max_pixels;
  limits.max_side = max_side;
  if (auto ok = check_limits(w, h, limits); !ok) return std::unexpected(ok.error());
  Bytes canvas;
  if (auto ok = allocate_pixels(canvas, w * h * 4); !ok) return std::unexpected(ok.error());
  // Opaque by default, so a reader without alpha need not write the fourth byte.
  for (std::size_t i = 3; i < canvas.size(); i += 4) canvas[i] = 255;
  return canvas;
}

Bytes float_to_srgb8(std::span<const float> rgba) {
  // A trailing partial pixel is dropped: 10 floats give 8 bytes.
  Bytes out(rgba.size() / 4 * 4);
  const auto encode = [](float v) -> std::uint8_t {
    double x = std::isnan(v) ? 0.0 : std::max(0.0, static_cast<double>(v));
    if (x > 1) x = 1;
    // The sRGB curve, linear near black: 0.5 becomes about 0.735 and is stored as 188.
    x = x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
    return static_cast<std::uint8_t>(std::clamp(std::round(x * 255), 0.0, 255.0));
  };
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    for (int c = 0; c < 3; ++c) out[i + c] = encode(rgba[i + c]);
    // Alpha is scaled without the curve, so 0.5 is stored as 128; NaN counts as transparent.
    const float a = rgba[i + 3];
    const double clamped = std::isnan(a) ? 0.0 : std::clamp(static_cast<double>(a), 0.0, 1.0);
    out[i + 3] = static_cast<std::uint8_t>(std::round(clamped * 255));
  }
  return out;
}

std::optional<std::uint16_t> read_u16(ByteView b, std::uint64_t off, bool big_endian) {
  // The offset is compared first because the unsigned subtraction would wrap for an offset past
  // the end and let the read through.
  if (off > b.size() || b.size() - off < 2) return std::nullopt;
  const std::uint16_t b0 = b[off], b1 = b[off + 1];
  return static_cast<std::uint16_t>(big_endian ? (b0 << 8) | b1 : (b1 << 8) | b0);
}

std::optional<std::uint32_t> read_u32(ByteView b, std::uint64_t off, bool big_endian) {
  if (off > b.size() || b.size() - off < 4) return std::nullopt;
  // Held as 32-bit unsigned values so that a top byte of 0x80 or more can be shifted by 24 without
  // reaching a sign bit.
  const std::uint32_t b0 = b[off], b1 = b[off + 1], b2 = b[off + 2], b3 = b[off + 3];
  return big_endian ? (b0 << 24) | (b1 << 16) | (b2 << 8) | b3 : (b3 << 24) | (b2 << 16) | (b1 << 8) | b0;
}

}  // namespace tlib::image
