// JPEG 2000 through openjpeg from memory (JP2 files and bare codestreams). openjpeg hands back
// integer components at their own precision and sampling: we up-sample, scale to 8 bits and
// turn sYCC into RGB ourselves.
#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "decode_jxl_j2k.hpp"

namespace tlib::image {

namespace {

// Decodes a JPEG 2000 image held in memory to 8-bit RGBA. The callbacks let openjpeg read a Source
// as if it were a file, and on_error collects the text that j2k_error later reports. decode_j2k
// reads the header, checks the size, decodes the components and then builds each output pixel with
// sample8, which hides differences in precision, sign and sampling. The result passes to
// finish_platform_image together with the embedded profile.
constexpr std::uint8_t JP2_SIGNATURE[8] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20};
constexpr std::uint8_t J2K_SIGNATURE[4] = {0xFF, 0x4F, 0xFF, 0x51};

struct Source {
  ByteView bytes;
  std::uint64_t pos = 0;
};

// A short read is normal near the end; once nothing is left, openjpeg expects -1 cast to its
// unsigned size type, not 0.
OPJ_SIZE_T on_read(void* buffer, OPJ_SIZE_T n, void* user) {
  auto* s = static_cast<Source*>(user);
  if (s->pos >= s->bytes.size()) return static_cast<OPJ_SIZE_T>(-1);
  const std::uint64_t take = std::min<std::uint64_t>(n, s->bytes.size() - s->pos);
  std::memcpy(buffer, s->bytes.data() + s->pos, take);
  s->pos += take;
  return take;
}
// Moves are cut at both ends of the buffer and the signed distance really moved is returned: at
// position 10, a skip of -25 returns -10.
OPJ_OFF_T on_skip(OPJ_OFF_T n, void* user) {
  auto* s = static_cast<Source*>(user);
  if (n < 0) {
    const std::uint64_t back = std::min<std::uint64_t>(std::uint64_t(-n), s->pos);
    s->pos -= back;
    return -OPJ_OFF_T(back);
  }
  const std::uint64_t fwd = std::min<std::uint64_t>(std::uint64_t(n), s->bytes.size() - std::min(s->pos, s->bytes.size()));
  s->pos += fwd;
  return OPJ_OFF_T(fwd);
}
// The position is absolute, and one just past the last byte is accepted. A refused seek leaves pos
// as it was.
OPJ_BOOL on_seek(OPJ_OFF_T n, void* user) {
  auto* s = static_cast<Source*>(user);
  if (n < 0 || std::uint64_t(n) > s->bytes.size()) return OPJ_FALSE;
  s->pos = std::uint64_t(n);
  return OPJ_TRUE;
}

void on_error(const char* msg, void* user) {
  auto* text = static_cast<std::string*>(user);
  // Keeps the first message only, since later ones tend to be consequences of it.
  if (text->empty() && msg) {
    *text = msg;
    while (!text->empty() && (text->back() == '\n' || text->back() == ' ')) text->pop_back();
  }
}
void on_quiet(const char*, void*) {}

struct CodecDeleter {
  void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamDeleter {
  void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageDeleter {
  void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

ImageError j2k_error(const std::string& detail, const char* fallback) {
  return ImageError::decoding("JPEG 2000: " + (detail.empty() ? std::string(fallback) : detail));
}

// Sample of component c at image-grid position (X, Y), scaled to 8 bits.
std::uint8_t sample8(const opj_image_comp_t& c, std::uint64_t X, std::uint64_t Y) {
  const std::uint64_t dx = std::max<OPJ_UINT32>(c.dx, 1), dy = std::max<OPJ_UINT32>(c.dy, 1);
  // Maps the image grid to the component's own grid and repeats samples without interpolation:
  // with dx = 2 and x0 = 0, X = 4 and X = 5 both read column 2.
  std::int64_t cx = std::int64_t(X / dx) - std::int64_t(c.x0), cy = std::int64_t(Y / dy) - std::int64_t(c.y0);
  // The division can land one before the first sample (X = 3, dx = 2, x0 = 2 gives -1), and a
  // component can end before the image does; both take the edge sample. The caller must ensure w
  // and h are not 0.
  cx = std::clamp<std::int64_t>(cx, 0, std::int64_t(c.w) - 1);
  cy = std::clamp<std::int64_t>(cy, 0, std::int64_t(c.h) - 1);
  std::int64_t v = c.data[cy * std::int64_t(c.w) + cx];
  const std::uint32_t prec = std::clamp<OPJ_UINT32>(c.prec, 1, 31);
  // Signed samples are shifted to start at 0: at 8 bits, -128 becomes 0 and 127 becomes 255.
  if (c.sgnd) v += std::int64_t{1} << (prec - 1);
  const std::int64_t max = (std::int64_t{1} << prec) - 1;
  v = std::clamp<std::int64_t>(v, 0, max);
  // Adding half of max rounds to nearest: a 12-bit 2048 gives (522240 + 2047) / 4095 = 128.
  return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
}

std::uint8_t clamp8(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

ImageResult<DecodedImage> decode_j2k(ByteView bytes, const DecodeOptions& options) {
  const bool jp2 = bytes.size() >= 8 && std::memcmp(bytes.data(), JP2_SIGNATURE, 8) == 0;
  const bool j2k = bytes.size() >= 4 && std::memcmp(bytes.data(), J2K_SIGNATURE, 4) == 0;
  if (!jp2 && !j2k) return std::unexpected(ImageError::decoding("JPEG 2000: not a JP2 file or codestream"));

  // error and src are declared before the codec and stream that hold pointers to them, so they are
  // destroyed after both.
  std::string error;
  Source src{bytes};
  std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
  std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_default_create(OPJ_TRUE));
  if (!codec || !stream) return std::unexpected(j2k_error({}, "cannot create the decoder"));
  opj_set_error_handler(codec.get(), on_error, &error);
  opj_set_warning_handler(codec.get(), on_quiet, nullptr);
  opj_set_info_handler(codec.get(), on_quiet, nullptr);
  opj_stream_set_user_data(stream.get(), &src, nullptr);
  // openjpeg works out how many bytes are left from this length; without it the count would be 0.
  opj_stream_set_user_data_length(stream.get(), bytes.size());
  opj_stream_set_read_function(stream.get(), on_read);
  opj_stream_set_skip_function(stream.get(), on_skip);
  opj_stream_set_seek_function(stream.get(), on_seek);
  opj_dparameters_t params;
  opj_set_default_decoder_parameters(&params);
  if (!opj_setup_decoder(codec.get(), &params)) return std::unexpected(j2k_error(error, "setup"));

  opj_image_t* raw = nullptr;
  if (!opj_read_header(stream.get(), codec.get(), &raw)) {
    // The unique_ptr takes over only after success, so a header left half built must be freed
    // here.
    opj_image_destroy(raw);
    return std::unexpected(j2k_error(error, "header"));
  }
  std::unique_ptr<opj_image_t, ImageDeleter> image(raw);
  // Bounds are unsigned, so an end at or before its start is turned into 0 instead of wrapping;
  // check_limits then refuses it.
  const auto size_of = [&]() {
    return std::pair<std::uint64_t, std::uint64_t>{image->x1 > image->x0 ? image->x1 - image->x0 : 0,
                                                   image->y1 > image->y0 ? image->y1 - image->y0 : 0};
  };
  auto [w, h] = size_of();
  // Checked before opj_decode, so an oversized image is refused before its samples are decoded.
  if (auto ok = check_limits(w, h, options); !ok) return std::unexpected(ok.error());
  std::optional<Bytes> icc;
  if (image->icc_profile_buf && image->icc_profile_len > 0) {
    // Copied because the buffer belongs to image and is freed with it.
    icc = Bytes(image->icc_profile_buf, image->icc_profile_buf + image->icc_profile_len);
  }
  const std::uint32_t n = image->numcomps;
  if (n == 0) return std::unexpected(j2k_error({}, "no components"));
  // One component is grey, two are grey with alpha, three are colour, and from four on the fourth
  // is alpha and the rest are ignored.
  const bool grey = n < 3;
  const bool alpha = n == 2 || n >= 4;
  const char* layout = grey ? (alpha ? "GrayA16" : "Gray8") : (alpha ? "RGBA32" : "RGB24");

  if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get())) {
    return std::unexpected(j2k_error(error, "invalid data"));
  }
  // The size is read again because decoding works on the same image object, and the loops below
  // rely on its bounds as they are now.
  std::tie(w, h) = size_of();
  if (auto ok = check_limits(w, h, options); !ok) return std::unexpected(ok.error());
  // Covers the components that sample8 may read; a side of 0 would give its clamp an upper bound
  // of -1.
  for (std::uint32_t i = 0; i < std::min<std::uint32_t>(n, 4); ++i) {
    if (!image->comps[i].data || image->comps[i].w == 0 || image->comps[i].h == 0) {
      return std::unexpected(j2k_error({}, "missing component data"));
    }
  }
  // sYCC as declared, or the usual 4:2:x chroma layout of a file that declares nothing.
  const bool sycc = n >= 3 && (image->color_space == OPJ_CLRSPC_SYCC ||
                               (image->color_space == OPJ_CLRSPC_UNSPECIFIED && image->comps[0].dx == 1 &&
                                (image->comps[1].dx > 1 || image->comps[1].dy > 1)));
  // The canvas starts opaque, so images without alpha need no write to the fourth byte.
  auto canvas = new_rgba_canvas(w, h, options.max_pixels, options.max_side);
  if (!canvas) return std::unexpected(canvas.error());
  Bytes& px = *canvas;
  for (std::uint64_t y = 0; y < h; ++y) {
    for (std::uint64_t x = 0; x < w; ++x) {
      // Components are placed on the image grid, whose origin need not be 0, so the offset is
      // added before sampling.
      const std::uint64_t X = image->x0 + x, Y = image->y0 + y;
      std::uint8_t* out = px.data() + (y * w + x) * 4;
      if (grey) {
        out[0] = out[1] = out[2] = sample8(image->comps[0], X, Y);
        if (alpha) out[3] = sample8(image->comps[1], X, Y);
        continue;
      }
      const std::uint8_t a = sample8(image->comps[0], X, Y), b = sample8(image->comps[1], X, Y),
                         c = sample8(image->comps[2], X, Y);
      if (sycc) {
        // Chroma is centred on 128. With a = 100, b = 128 and c = 178, cr is 50 and the pixel
        // becomes 170, 64, 100.
        const double cb = b - 128.0, cr = c - 128.0;
        out[0] = clamp8(a + 1.402 * cr);
        out[1] = clamp8(a - 0.344136 * cb - 0.714136 * cr);
        out[2] = clamp8(a + 1.772 * cb);
      } else {
        out[0] = a, out[1] = b, out[2] = c;
      }
      if (alpha) out[3] = sample8(image->comps[3], X, Y);
    }
  }
  return finish_platform_image(std::move(px), std::uint32_t(w), std::uint32_t(h), layout, std::move(icc),
                               ImageKind::Jpeg2000, options);
}

}  // namespace tlib::image
