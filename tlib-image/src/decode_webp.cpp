// WebP through libwebp: stills decoded straight into RGBA; an animation gives its first frame.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>

#include "decode_internal.hpp"

namespace tlib::image {

namespace {

// Reads the bitstream features first, checks the size limits, collects the colour profile and
// orientation, and then takes either the animation or the still path. Both paths fill one
// NativeImage, whose pixels are four bytes each even when the source has no alpha. Failures of
// libwebp become decoding errors with a short text.
ImageError webp_error(VP8StatusCode status) {
  static constexpr const char* texts[] = {"ok", "out of memory", "invalid parameter", "bitstream error",
                                          "unsupported feature", "suspended", "user abort", "not enough data"};
  const int i = static_cast<int>(status);
  return ImageError::decoding(std::string("WebP: ") + (i >= 0 && i < 8 ? texts[i] : "error"));
}

// Metadata is optional: if the demuxer cannot be made or a chunk is missing, the matching fields
// keep their defaults and decoding goes on. The profile is copied, so img does not depend on the
// input bytes.
void take_chunks(ByteView bytes, NativeImage& img) {
  WebPData data{bytes.data(), bytes.size()};
  WebPDemuxer* demux = WebPDemux(&data);
  if (!demux) return;
  WebPChunkIterator it;
  if (WebPDemuxGetChunk(demux, "ICCP", 1, &it)) {
    if (it.chunk.size > 0) img.icc = Bytes(it.chunk.bytes, it.chunk.bytes + it.chunk.size);
    WebPDemuxReleaseChunkIterator(&it);
  }
  if (WebPDemuxGetChunk(demux, "EXIF", 1, &it)) {
    ByteView exif(it.chunk.bytes, it.chunk.size);
    // Some writers keep the JPEG-style prefix.
    if (exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0) exif = exif.subspan(6);
    img.orientation = exif_orientation(exif);
    WebPDemuxReleaseChunkIterator(&it);
  }
  WebPDemuxDelete(demux);
}

ImageResult<void> decode_animation(ByteView bytes, const DecodeOptions& options, NativeImage& img) {
  WebPAnimDecoderOptions opts;
  if (!WebPAnimDecoderOptionsInit(&opts)) return std::unexpected(ImageError::decoding("WebP: decoder version"));
  opts.color_mode = MODE_RGBA;
  opts.use_threads = 0;
  WebPData data{bytes.data(), bytes.size()};
  // Deletes the decoder on every return below. It also owns the frame buffer, so the pixels have
  // to be copied out before this function ends.
  struct Closer {
    WebPAnimDecoder* d;
    ~Closer() { WebPAnimDecoderDelete(d); }
  } dec{WebPAnimDecoderNew(&data, &opts)};
  if (!dec.d) return std::unexpected(webp_error(VP8_STATUS_BITSTREAM_ERROR));
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(dec.d, &info)) return std::unexpected(webp_error(VP8_STATUS_BITSTREAM_ERROR));
  // The animation canvas is checked on its own, before a frame is decoded or the output is
  // allocated.
  if (auto ok = check_limits(info.canvas_width, info.canvas_height, options); !ok) return ok;
  std::uint8_t* frame = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(dec.d, &frame, &timestamp) || !frame) {
    return std::unexpected(webp_error(VP8_STATUS_BITSTREAM_ERROR));
  }
  const std::uint64_t size = std::uint64_t{info.canvas_width} * info.canvas_height * 4;
  if (auto ok = allocate_pixels(img.rgba, size); !ok) return ok;
  // This copy has to come before the next WebPAnimDecoderGetNext call, which reuses the decoder's
  // frame buffer.
  std::memcpy(img.rgba.data(), frame, size);
  img.width = info.canvas_width;
  img.height = info.canvas_height;
  // True only when a second frame really decodes. A one-frame animation, or one whose second frame
  // is broken, still returns its first frame but counts as not animated.
  img.animated = WebPAnimDecoderHasMoreFrames(dec.d) && WebPAnimDecoderGetNext(dec.d, &frame, &timestamp);
  return {};
}

}  // namespace

ImageResult<NativeImage> decode_webp(ByteView bytes, const DecodeOptions& options) {
  WebPBitstreamFeatures features;
  const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
  if (status != VP8_STATUS_OK) return std::unexpected(webp_error(status));
  if (auto ok = check_limits(features.width, features.height, options); !ok) return std::unexpected(ok.error());

  NativeImage img;
  // Describes the source, not the buffer: an opaque file says RGB24 although img.rgba holds RGBA.
  img.pixel_format = features.has_alpha ? "RGBA32" : "RGB24";
  take_chunks(bytes, img);
  if (features.has_animation) {
    if (auto ok = decode_animation(bytes, options, img); !ok) return std::unexpected(ok.error());
    return img;
  }
  const std::uint64_t w = features.width, h = features.height;
  if (auto ok = allocate_pixels(img.rgba, w * h * 4); !ok) return std::unexpected(ok.error());
  // The row stride is w * 4 with no padding, which matches the w * h * 4 bytes allocated above.
  if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), img.rgba.data(), img.rgba.size(), static_cast<int>(w * 4))) {
    return std::unexpected(webp_error(VP8_STATUS_BITSTREAM_ERROR));
  }
  img.width = static_cast<std::uint32_t>(w);
  img.height = static_cast<std::uint32_t>(h);
  return img;
}

}  // namespace tlib::image
