// Opening frame sources by kind, the profile of the single-image decoder, and the animated GIF
// file with its infinite-repetition block.
#include <webp/demux.h>
#include <zlib.h>

#include <cstring>

#include "encode_gif.hpp"
#include "frames_internal.hpp"

namespace tlib::image {

namespace {

// iCCP: name, NUL, method, zlib data.
std::optional<Bytes> png_icc(ByteView b) {
  // Starts after the 8-byte PNG signature.
  std::uint64_t off = 8;
  while (off + 12 <= b.size()) {
    const std::uint64_t len = *read_u32(b, off, true);
    // The loop condition guarantees 12 bytes for length, type and CRC, so this subtraction cannot
    // wrap, while off + 12 + len might run past the end.
    if (len > b.size() - off - 12) return std::nullopt;
    const std::string_view type(reinterpret_cast<const char*>(b.data() + off + 4), 4);
    const ByteView data = b.subspan(off + 8, len);
    // A profile has to precede the image data, so the search ends here.
    if (type == "IDAT" || type == "IEND") return std::nullopt;
    if (type == "iCCP") {
      const auto nul = std::find(data.begin(), data.end(), std::uint8_t{0});
      // At least the NUL and the method byte must be present for the offset of 2 below to stay
      // inside the chunk.
      if (nul == data.end() || data.end() - nul < 2) return std::nullopt;
      const ByteView z = data.subspan(std::size_t(nul - data.begin()) + 2);
      // The unpacked size is not stored in the chunk, so the buffer starts at 64 KiB and grows
      // fourfold on Z_BUF_ERROR: 256 KiB, 1, 4, 16, then 64 MiB, after which the profile is given
      // up.
      Bytes out(1u << 16);
      for (;;) {
        // uncompress overwrites size with the bytes produced, so it is reset on each attempt.
        uLongf size = uLongf(out.size());
        const int rc = uncompress(out.data(), &size, z.data(), uLong(z.size()));
        if (rc == Z_OK) {
          out.resize(size);
          return out;
        }
        if (rc != Z_BUF_ERROR || out.size() >= (64u << 20)) return std::nullopt;
        out.resize(out.size() * 4);
      }
    }
    off += 12 + len;
  }
  return std::nullopt;
}

std::optional<Bytes> webp_icc(ByteView b) {
  const WebPData data{b.data(), b.size()};
  WebPDemuxer* demux = WebPDemux(&data);
  if (!demux) return std::nullopt;
  std::optional<Bytes> icc;
  WebPChunkIterator it;
  if ((WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG) && WebPDemuxGetChunk(demux, "ICCP", 1, &it)) {
    // Copied out, because the chunk bytes are not owned by the iterator and the result must stand
    // on its own.
    icc = Bytes(it.chunk.bytes, it.chunk.bytes + it.chunk.size);
    WebPDemuxReleaseChunkIterator(&it);
  }
  WebPDemuxDelete(demux);
  return icc;
}

// NETSCAPE2.0 application block with a loop count of 0 (forever).
constexpr std::uint8_t LOOP_FOREVER[19] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                           'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};

}  // namespace

// Null covers an unsupported kind, an unreadable file and lack of memory alike;
// decoder_or_frame_error turns it into an error.
std::unique_ptr<FrameIterator> open_animation(ImageKind kind, ByteView source) {
  try {
    switch (kind) {
      case ImageKind::Png: return open_apng_frames(source);
      case ImageKind::Gif: return open_gif_frames(source);
      case ImageKind::WebP: return open_webp_frames(source);
      default: return nullptr;
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

ImageResult<std::unique_ptr<FrameIterator>> decoder_or_frame_error(std::unique_ptr<FrameIterator> frames) {
  if (!frames) return std::unexpected(ImageError::decoding("프레임"));
  return frames;
}

// Running out of memory reads as having no profile, so it does not fail the caller.
std::optional<Bytes> decoder_icc_profile(ImageKind kind, ByteView source) {
  try {
    if (kind == ImageKind::Png) return png_icc(source);
    if (kind == ImageKind::WebP) return webp_icc(source);
  } catch (const std::bad_alloc&) {
  }
  return std::nullopt;  // GIF carries none that the decoders report
}

ImageResult<Bytes> encode_gif_animation(const std::function<std::optional<ImageResult<GifFrame>>()>& next) {
  auto file = encode_gif(next);
  if (!file) return file;
  // The block goes right after the logical screen descriptor and its global colour table.
  Bytes& b = *file;
  // The signature takes 6 bytes and the logical screen descriptor 7.
  if (b.size() < 13) return std::unexpected(ImageError::encoding("GIF"));
  std::uint64_t at = 13;
  // Bit 7 of the packed byte marks a global colour table, and its low three bits n give 2^(n+1)
  // entries of 3 bytes. For n = 7 that is 3 << 8 = 768 bytes, putting the block at offset 781.
  if (b[10] & 0x80) at += 3ull << ((b[10] & 0x07) + 1);
  if (at > b.size()) return std::unexpected(ImageError::encoding("GIF"));
  b.insert(b.begin() + std::ptrdiff_t(at), LOOP_FOREVER, LOOP_FOREVER + sizeof LOOP_FOREVER);
  return file;
}

}  // namespace tlib::image
