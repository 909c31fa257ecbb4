// WebP still-image writer over libwebp's simple encoding interface, with ICC embedding.
#include <webp/encode.h>

#include <cstring>

#include "encode_webp.hpp"
#include "writers.hpp"

namespace tlib::image {

namespace {

// A RIFF header is the tag, a 32-bit size and "WEBP"; a VP8X chunk is an 8-byte chunk header plus
// a 10-byte payload.
constexpr std::size_t RIFF_HEADER_BYTES = 12;
constexpr std::size_t VP8X_CHUNK_BYTES = 18;
constexpr std::uint8_t VP8X_ICC = 0x20;
constexpr std::uint8_t VP8X_ALPHA = 0x10;
constexpr std::size_t VP8X_FLAGS_AT = 20;  // in the output: after "RIFF", size, "WEBP", "VP8X", size
constexpr std::uint64_t RIFF_MAX = 0xFFFFFFFFull;

// Low byte first, as RIFF stores integers; bits 24 to 31 of v are dropped.
void put24(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 3; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// The array reference accepts a literal of exactly four characters, and the copy stops before its
// NUL.
void put4cc(Bytes& b, const char (&s)[5]) { b.insert(b.end(), s, s + 4); }

}  // namespace

// Rebuilds the container as RIFF header, VP8X, ICCP, then the remaining chunks unchanged. In the
// size test, 9 stands for the ICCP chunk header and a possible pad byte. Zero sides are refused
// because VP8X stores each side minus one.
Bytes embed_webp_icc(Bytes webp, ByteView icc, std::uint32_t width, std::uint32_t height, bool alpha) {
  const std::size_t len = webp.size();
  // A RIFF size cannot pass 32 bits; such a profile is left out rather than corrupt the stream.
  if (len < RIFF_HEADER_BYTES || width == 0 || height == 0 ||
      std::uint64_t{len} + icc.size() + VP8X_CHUNK_BYTES + 9 > RIFF_MAX) {
    return webp;
  }
  Bytes out;
  out.reserve(len + icc.size() + 40);
  put4cc(out, "RIFF");
  // Placeholder; the real size is patched in once everything has been appended.
  put_le32(out, 0);
  put4cc(out, "WEBP");
  std::size_t rest = RIFF_HEADER_BYTES;
  if (len >= RIFF_HEADER_BYTES + VP8X_CHUNK_BYTES && std::memcmp(webp.data() + 12, "VP8X", 4) == 0) {
    // An existing VP8X chunk keeps its canvas size and other flags, so width, height and alpha go
    // unused in this branch.
    out.insert(out.end(), webp.begin() + 12, webp.begin() + 30);
    out[VP8X_FLAGS_AT] |= VP8X_ICC;
    rest = RIFF_HEADER_BYTES + VP8X_CHUNK_BYTES;
  } else {
    put4cc(out, "VP8X");
    put_le32(out, 10);
    out.push_back(static_cast<std::uint8_t>(VP8X_ICC | (alpha ? VP8X_ALPHA : 0)));
    put24(out, 0);
    put24(out, width - 1);
    put24(out, height - 1);
  }
  put4cc(out, "ICCP");
  put_le32(out, static_cast<std::uint32_t>(icc.size()));
  out.insert(out.end(), icc.begin(), icc.end());
  // RIFF chunks start at even offsets; the pad byte is not counted in the chunk's own size.
  if (icc.size() % 2) out.push_back(0);
  out.insert(out.end(), webp.begin() + static_cast<std::ptrdiff_t>(rest), webp.end());
  // The RIFF size leaves out the tag and the size field itself, 8 bytes together.
  const auto riff_size = static_cast<std::uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(riff_size >> (8 * i));
  return out;
}

ImageResult<Bytes> encode_webp(const RgbaBuffer& buffer, bool lossless, std::uint8_t quality,
                               std::optional<ByteView> icc) {
  // Checked before the casts below, so both sides fit an int and w * 4 cannot overflow.
  if (buffer.width > WEBP_MAX_SIDE || buffer.height > WEBP_MAX_SIDE) {
    return std::unexpected(ImageError::limits(buffer.width, buffer.height));
  }
  if (auto ok = check_buffer_len(buffer); !ok) return std::unexpected(ok.error());
  const int w = static_cast<int>(buffer.width), h = static_cast<int>(buffer.height);
  std::uint8_t* output = nullptr;
  const std::size_t size =
      lossless ? WebPEncodeLosslessRGBA(buffer.pixels.data(), w, h, w * 4, &output)
               : WebPEncodeRGBA(buffer.pixels.data(), w, h, w * 4, static_cast<float>(quality), &output);
  if (size == 0 || output == nullptr) {
    WebPFree(output);
    return std::unexpected(ImageError::encoding("WebPEncode"));
  }
  Bytes out(output, output + size);
  WebPFree(output);
  // The stream holds RGB samples, so a profile that is not RGB is dropped and the image is still
  // returned.
  if (icc && icc_is_rgb(*icc)) {
    return embed_webp_icc(std::move(out), *icc, buffer.width, buffer.height, !all_opaque(buffer.pixels));
  }
  return out;
}

}  // namespace tlib::image
