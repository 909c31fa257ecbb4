// JPEG XL through libjxl with its thread runner: the first frame, oriented by the decoder,
// as 8-bit samples, with the profile of the decoded pixels.
#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>

#include <memory>

#include "decode_jxl_j2k.hpp"

namespace tlib::image {

namespace {

// Decodes the first frame of a JPEG XL image to 8-bit RGBA. decode_jxl subscribes to events and
// then lets libjxl drive a loop: the basic info fixes the size and channel count, the colour event
// settles the profile, the buffer request hands over samples, and the full-image event ends it.
// Each step relies on the values left by the one before. Afterwards grey samples are widened to
// RGBA, and the pixels go to finish_platform_image with their profile.
struct DecoderDeleter {
  void operator()(JxlDecoder* d) const { JxlDecoderDestroy(d); }
};
struct RunnerDeleter {
  void operator()(void* r) const { JxlThreadParallelRunnerDestroy(r); }
};

ImageError jxl_error(const char* what) { return ImageError::decoding(std::string("JPEG XL: ") + what); }

// Used both to ask for sRGB output and, field by field, as the pattern that decode_jxl tests the
// resulting encoding against, apart from the rendering intent.
JxlColorEncoding srgb_encoding(bool grey) {
  JxlColorEncoding e{};
  e.color_space = grey ? JXL_COLOR_SPACE_GRAY : JXL_COLOR_SPACE_RGB;
  e.white_point = JXL_WHITE_POINT_D65;
  e.primaries = JXL_PRIMARIES_SRGB;
  e.transfer_function = JXL_TRANSFER_FUNCTION_SRGB;
  e.rendering_intent = JXL_RENDERING_INTENT_PERCEPTUAL;
  return e;
}

// Describes the file's samples, not the 8-bit ones decoded here. The number is bits per pixel over
// all channels: 10-bit colour counts as 16 a channel and gives "RGB48". Floating point is tested
// first, so a grey float file is also reported as "RGB96F".
std::string layout_of(const JxlBasicInfo& info) {
  const bool alpha = info.alpha_bits > 0;
  const bool grey = info.num_color_channels == 1;
  if (info.exponent_bits_per_sample > 0) return alpha ? "RGBA128F" : "RGB96F";
  if (info.bits_per_sample > 8) return grey ? (alpha ? "GrayA32" : "Gray16") : (alpha ? "RGBA64" : "RGB48");
  return grey ? (alpha ? "GrayA16" : "Gray8") : (alpha ? "RGBA32" : "RGB24");
}

}  // namespace

ImageResult<DecodedImage> decode_jxl(ByteView bytes, const DecodeOptions& options) {
  std::unique_ptr<JxlDecoder, DecoderDeleter> dec(JxlDecoderCreate(nullptr));
  std::unique_ptr<void, RunnerDeleter> runner(
      JxlThreadParallelRunnerCreate(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads()));
  if (!dec || !runner) return std::unexpected(jxl_error("cannot create the decoder"));
  // The runner and the subscriptions must be in place before the first JxlDecoderProcessInput. The
  // input is not copied, so bytes has to stay valid until the loop ends.
  if (JxlDecoderSetParallelRunner(dec.get(), JxlThreadParallelRunner, runner.get()) != JXL_DEC_SUCCESS ||
      JxlDecoderSubscribeEvents(dec.get(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE) !=
          JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(dec.get(), bytes.data(), bytes.size()) != JXL_DEC_SUCCESS) {
    return std::unexpected(jxl_error("cannot set up the decoder"));
  }
  // Declares that no more data will follow, which is why a later request for more input can be
  // reported as truncation.
  JxlDecoderCloseInput(dec.get());

  JxlBasicInfo info{};
  // The last 0 asks for no row alignment, so rows are packed tightly; the size check after the
  // loop and the grey widening depend on that.
  JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  std::optional<Bytes> icc;
  Bytes samples;
  std::string layout = "?";
  bool is_srgb = false;
  try {
    for (;;) {
      const JxlDecoderStatus status = JxlDecoderProcessInput(dec.get());
      if (status == JXL_DEC_ERROR) return std::unexpected(jxl_error("invalid data"));
      if (status == JXL_DEC_NEED_MORE_INPUT) return std::unexpected(jxl_error("truncated data"));
      // Success means the whole stream was processed, and arriving here before a full-image event
      // means that no frame came out.
      if (status == JXL_DEC_SUCCESS) return std::unexpected(jxl_error("no image"));
      if (status == JXL_DEC_BASIC_INFO) {
        if (JxlDecoderGetBasicInfo(dec.get(), &info) != JXL_DEC_SUCCESS) return std::unexpected(jxl_error("header"));
        // Refuses an oversized image before its sample buffer is requested.
        if (auto ok = check_limits(info.xsize, info.ysize, options); !ok) return std::unexpected(ok.error());
        layout = layout_of(info);
        // Grey comes out as grey (and alpha) and is widened below.
        format.num_channels = info.num_color_channels == 1 ? 2 : 4;
      } else if (status == JXL_DEC_COLOR_ENCODING) {
        // Lossy (XYB) pixels can come in any encoding; left alone the decoder picks linear
        // light, which 8 bits a channel cannot hold without crushing the shadows.
        if (!info.uses_original_profile) {
          const JxlColorEncoding srgb = srgb_encoding(info.num_color_channels == 1);
          // Has to come before the profile queries below, since it changes the profile they
          // describe. Its result is not checked because those queries report the encoding that
          // really applies.
          JxlDecoderSetPreferredColorProfile(dec.get(), &srgb);
        }
        JxlColorEncoding enc{};
        // A profile that cannot be expressed as an encoding makes the first test fail, so enc is
        // not examined and is_srgb stays false.
        is_srgb = JxlDecoderGetColorAsEncodedProfile(dec.get(), nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &enc) ==
                      JXL_DEC_SUCCESS &&
                  (enc.color_space == JXL_COLOR_SPACE_RGB || enc.color_space == JXL_COLOR_SPACE_GRAY) && enc.white_point == JXL_WHITE_POINT_D65 &&
                  enc.primaries == JXL_PRIMARIES_SRGB && enc.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
        std::size_t size = 0;
        // A profile that is absent, unreadable or 64 MiB and larger just leaves icc empty; the
        // image is still decoded.
        if (JxlDecoderGetICCProfileSize(dec.get(), nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) ==
                JXL_DEC_SUCCESS &&
            size > 0 && size < (64u << 20)) {
          Bytes profile(size);
          if (JxlDecoderGetColorAsICCProfile(dec.get(), nullptr, JXL_COLOR_PROFILE_TARGET_DATA, profile.data(),
                                             size) == JXL_DEC_SUCCESS) {
            icc = std::move(profile);
          }
        }
      } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
        std::size_t size = 0;
        // The size follows from format, whose channel count was set at the basic-info event.
        if (JxlDecoderImageOutBufferSize(dec.get(), &format, &size) != JXL_DEC_SUCCESS) {
          return std::unexpected(jxl_error("output size"));
        }
        if (size > DECODER_ALLOC_LIMIT) return std::unexpected(jxl_error("memory limit exceeded"));
        samples.resize(size);
        // The decoder keeps this pointer and writes through it during later calls, so samples must
        // not be resized or moved before the loop ends.
        if (JxlDecoderSetImageOutBuffer(dec.get(), &format, samples.data(), samples.size()) != JXL_DEC_SUCCESS) {
          return std::unexpected(jxl_error("output buffer"));
        }
      } else if (status == JXL_DEC_FULL_IMAGE) {
        // This sits in an if chain, not a switch, so it leaves the for loop. Later frames are
        // never decoded.
        break;  // the first frame is the image
      }
    }
  } catch (const std::bad_alloc&) {
    return std::unexpected(ImageError::decoding("out of memory"));
  }
  const std::uint64_t w = info.xsize, h = info.ysize;
  if (auto ok = check_limits(w, h, options); !ok) return std::unexpected(ok.error());
  // Guards the indexing below: a 100x50 grey image must have exactly 100 * 50 * 2 = 10000 bytes.
  if (samples.size() != w * h * format.num_channels) return std::unexpected(jxl_error("unexpected output size"));
  Bytes rgba;
  if (format.num_channels == 4) {
    rgba = std::move(samples);
  } else {
    auto canvas = new_rgba_canvas(w, h, options.max_pixels, options.max_side);
    if (!canvas) return std::unexpected(canvas.error());
    rgba = std::move(*canvas);
    // Two bytes in, four out: grey 90 with alpha 255 becomes 90, 90, 90, 255.
    for (std::uint64_t i = 0; i < w * h; ++i) {
      rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = samples[i * 2];
      rgba[i * 4 + 3] = samples[i * 2 + 1];
    }
  }
  // Pixels already in sRGB need no conversion; a round trip through the synthesised profile
  // would only add rounding.
  if (is_srgb && !options.keep_icc) icc.reset();
  return finish_platform_image(std::move(rgba), std::uint32_t(w), std::uint32_t(h), layout, std::move(icc),
                               ImageKind::JpegXl, options);
}

}  // namespace tlib::image
