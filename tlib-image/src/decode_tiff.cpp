// TIFF through libtiff, first directory only. Plain 8/16-bit and float grey and RGB strips are read
// sample by sample; everything else goes through libtiff's RGBA reader. Orientation is left
// to the general path, so libtiff is asked for the rows exactly as stored.
#include <tiffio.h>

#include <bit>
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "decode_internal.hpp"

namespace tlib::image {

namespace {

// Feeds a TIFF held in memory to libtiff through callbacks and turns it into 8-bit RGBA. One
// TiffSource, shared by the callbacks and the error handler, carries the bytes, the read position
// and the first error text, so it must outlive the open file. decode_tiff gathers the tags into a
// Layout, checks sizes, allocates the output and then picks one reader: read_cmyk when a usable
// CMYK profile is present, read_simple for layouts that simple_layout accepts, and read_via_rgba
// otherwise.
struct TiffSource {
  ByteView bytes;
  std::uint64_t pos = 0;
  char message[256] = {};
};

tmsize_t on_read(thandle_t h, void* out, tmsize_t len) {
  auto* s = static_cast<TiffSource*>(h);
  // A position past the end is legal after a seek and reads as end of file; the test also keeps
  // the subtraction below from wrapping.
  if (len <= 0 || s->pos >= s->bytes.size()) return 0;
  const std::uint64_t n = std::min<std::uint64_t>(std::uint64_t(len), s->bytes.size() - s->pos);
  std::memcpy(out, s->bytes.data() + s->pos, n);
  s->pos += n;
  return static_cast<tmsize_t>(n);
}
tmsize_t on_write(thandle_t, void*, tmsize_t) { return 0; }
toff_t on_seek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<TiffSource*>(h);
  std::uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : s->bytes.size();
  // Only a sum that would wrap 64 bits is refused; a position beyond the data is accepted and left
  // to on_read.
  if (off > UINT64_MAX - base) return static_cast<toff_t>(-1);
  s->pos = base + off;
  return s->pos;
}
int on_close(thandle_t) { return 0; }
toff_t on_size(thandle_t h) { return static_cast<TiffSource*>(h)->bytes.size(); }
// Returning 1 tells libtiff the file is mapped, so it may read the caller's bytes directly without
// on_read. Nothing is allocated here, which is why on_unmap is empty.
int on_map(thandle_t h, void** base, toff_t* size) {
  auto* s = static_cast<TiffSource*>(h);
  *base = const_cast<std::uint8_t*>(s->bytes.data());
  *size = s->bytes.size();
  return 1;
}
void on_unmap(thandle_t, void*, toff_t) {}

int on_error(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* s = static_cast<TiffSource*>(user);
  // Only the first message is kept, so follow-on errors do not hide the cause.
  if (!s->message[0]) {
    char text[200];
    std::vsnprintf(text, sizeof text, fmt, ap);
    std::snprintf(s->message, sizeof s->message, "%s: %s", module ? module : "TIFF", text);
  }
  // A nonzero result marks the error as handled, which keeps libtiff's global handler from running
  // as well.
  return 1;
}
int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Closes the file on every return. In decode_tiff it is declared after the source and the options,
// so it is destroyed first, while the callbacks' data still exists.
struct TiffHandle {
  TIFF* tif = nullptr;
  ~TiffHandle() {
    if (tif) TIFFClose(tif);
  }
};

// The defaults stand in for missing tags; a missing width or height stays 0 and is then refused by
// check_limits. alpha says that the first extra sample is used as alpha, associated that the
// colours are premultiplied by it.
struct Layout {
  std::uint32_t w = 0, h = 0;
  std::uint16_t bits = 1, spp = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
  std::uint16_t sample_format = SAMPLEFORMAT_UINT;
  bool alpha = false, associated = false;
};

// Names the layout stored in the file, not the RGBA output. Grey below 8 bits is reported as
// Gray8, a palette as RGB24 and YCbCr as RGB; combinations without a name give a question mark.
std::string layout_name(const Layout& l) {
  const bool grey = l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE;
  const bool rgb = l.photometric == PHOTOMETRIC_RGB || l.photometric == PHOTOMETRIC_YCBCR ||
                   l.photometric == PHOTOMETRIC_PALETTE;
  if (l.photometric == PHOTOMETRIC_PALETTE) return "RGB24";
  if (l.sample_format == SAMPLEFORMAT_IEEEFP && l.bits == 32 && rgb) return l.alpha ? "RGBA128F" : "RGB96F";
  if (l.sample_format != SAMPLEFORMAT_UINT) return "?";
  const bool wide = l.bits == 16;
  if (l.bits != 8 && !wide && !(grey && l.bits < 8)) return "?";
  if (grey) return l.alpha ? (wide ? "GrayA32" : "GrayA16") : (wide ? "Gray16" : "Gray8");
  if (rgb) return l.alpha ? (wide ? "RGBA64" : "RGBA32") : (wide ? "RGB48" : "RGB24");
  return "?";
}

void unpremultiply(Bytes& rgba) {
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const unsigned a = rgba[i + 3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) {
      // Rounded division with a cap: colour 64 at alpha 128 gives (16320 + 64) / 128 = 128, while
      // colour 200 at alpha 100 would give 510 and is cut to 255. Alpha 0 has no colour to recover
      // and becomes black.
      rgba[i + c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (rgba[i + c] * 255u + a / 2) / a));
    }
  }
}

// The gate for read_simple, which handles just these sample types and counts; a layout added here
// needs a matching branch there. White-is-zero grey is left out because read_simple does not
// invert, and an extra sample must be alpha because it is written to the alpha byte.
bool simple_layout(TIFF* tif, const Layout& l) {
  if (TIFFIsTiled(tif)) return false;
  const bool integer = l.sample_format == SAMPLEFORMAT_UINT && (l.bits == 8 || l.bits == 16);
  const bool real = l.sample_format == SAMPLEFORMAT_IEEEFP && l.bits == 32;
  if (!integer && !real) return false;
  if (l.photometric == PHOTOMETRIC_MINISBLACK) return l.spp == 1 || (l.spp == 2 && l.alpha);
  if (l.photometric == PHOTOMETRIC_RGB) return l.spp == 3 || (l.spp == 4 && l.alpha);
  return false;
}

// Separate planes are read one plane at a time, so compressed strips are never restarted.
ImageResult<void> read_simple(TIFF* tif, const Layout& l, NativeImage& img, const TiffSource& src) {
  const bool separate = l.planar == PLANARCONFIG_SEPARATE;
  // With separate planes a scanline holds one sample per pixel, otherwise all of them.
  const int per_read = separate ? 1 : l.spp;
  const tmsize_t line = TIFFScanlineSize(tif);
  const std::uint64_t need = std::uint64_t{l.w} * per_read * (l.bits / 8);
  // The loop trusts this check for its row reads: 100 pixels of contiguous 16-bit RGB need 600
  // bytes.
  if (line <= 0 || std::uint64_t(line) < need) return std::unexpected(ImageError::decoding("TIFF: scanline size"));
  Bytes row;
  if (auto ok = allocate_pixels(row, std::uint64_t(line)); !ok) return ok;
  const bool grey = l.photometric == PHOTOMETRIC_MINISBLACK;
  const int colour_samples = grey ? 1 : 3;
  // Without an alpha sample the loop never writes the fourth byte, so it is made opaque up front.
  if (l.spp == colour_samples) {
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  }
  for (int plane = 0; plane < (separate ? l.spp : 1); ++plane) {
    for (std::uint32_t y = 0; y < l.h; ++y) {
      if (TIFFReadScanline(tif, row.data(), y, static_cast<std::uint16_t>(plane)) < 0) {
        return std::unexpected(ImageError::decoding(src.message[0] ? src.message : "TIFF: read error"));
      }
      std::uint8_t* dst = img.rgba.data() + std::size_t{y} * l.w * 4;
      for (std::uint32_t x = 0; x < l.w; ++x, dst += 4) {
        for (int k = 0; k < per_read; ++k) {
          const std::size_t i = std::size_t{x} * per_read + k;
          std::uint8_t v;
          if (l.bits == 8) {
            v = row[i];
          } else if (l.bits == 16) {
            std::uint16_t wide;
            std::memcpy(&wide, row.data() + i * 2, 2);
            // Rounds to the nearest 8-bit value: 65535 gives 255 and 32768 gives 128. The largest
            // sum, 65535 * 255 + 32767, still fits in 32 bits.
            v = static_cast<std::uint8_t>((wide * 255u + 32767u) / 65535u);
          } else {
            // Float samples are taken as 0..1 and clipped, with no transfer curve.
            float f;
            std::memcpy(&f, row.data() + i * 4, 4);
            // NaN is caught first because clamp would pass it on to lround, which has no valid
            // result for it.
            v = std::isnan(f) ? 0 : static_cast<std::uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f));
          }
          const int sample = separate ? plane : k;
          // Samples after the colours are alpha: number 1 for grey, number 3 for RGB.
          if (sample >= colour_samples) {
            dst[3] = v;
          } else if (grey) {
            dst[0] = dst[1] = dst[2] = v;
          } else {
            dst[sample] = v;
          }
        }
      }
    }
  }
  // Done after the loops because with separate planes the alpha plane is read last, when the
  // colours are already stored.
  if (l.associated) unpremultiply(img.rgba);
  return {};
}

// 8- or 16-bit CMYK strips with a CMYK profile; other CMYK files keep libtiff's own conversion.
std::unique_ptr<CmykToSrgb> cmyk_profile(TIFF* tif, const Layout& l, const std::optional<Bytes>& icc) {
  std::uint16_t inkset = INKSET_CMYK;
  TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkset);
  // read_cmyk passes whole rows to the profile, so the four samples must lie side by side in
  // strips. A null result, from here or from opening the profile, sends decode_tiff on to the
  // other readers.
  if (!icc || l.photometric != PHOTOMETRIC_SEPARATED || inkset != INKSET_CMYK || (l.bits != 8 && l.bits != 16) || l.spp != 4 ||
      l.planar != PLANARCONFIG_CONTIG || l.sample_format != SAMPLEFORMAT_UINT || TIFFIsTiled(tif))
    return nullptr;
  return CmykToSrgb::open(*icc, false, l.bits == 16);
}

ImageResult<void> read_cmyk(TIFF* tif, const Layout& l, NativeImage& img, const TiffSource& src,
                            const CmykToSrgb& profile) {
  const tmsize_t line = TIFFScanlineSize(tif);
  // Each row must cover four samples per pixel, so 100 pixels need 400 bytes at 8 bits and 800 at
  // 16.
  if (line <= 0 || std::uint64_t(line) < std::uint64_t{l.w} * 4 * (l.bits / 8)) {
    return std::unexpected(ImageError::decoding("TIFF: scanline size"));
  }
  Bytes row;
  if (auto ok = allocate_pixels(row, std::uint64_t(line)); !ok) return ok;
  for (std::uint32_t y = 0; y < l.h; ++y) {
    if (TIFFReadScanline(tif, row.data(), y, 0) < 0) {
      return std::unexpected(ImageError::decoding(src.message[0] ? src.message : "TIFF: read error"));
    }
    profile.convert(row.data(), img.rgba.data() + std::size_t{y} * l.w * 4, l.w);
  }
  // Replaces the question mark that layout_name gives for separated colour.
  img.pixel_format = l.bits == 16 ? "CMYK64" : "CMYK32";
  return {};
}

ImageResult<void> read_via_rgba(TIFF* tif, NativeImage& img, const TiffSource& src, std::uint16_t orientation) {
  char emsg[1024] = {};
  TIFFRGBAImage rgba;
  // The 0 asks libtiff not to stop at the first read error, so a damaged strip need not lose the
  // whole image.
  if (!TIFFRGBAImageOK(tif, emsg) || !TIFFRGBAImageBegin(&rgba, tif, 0, emsg)) {
    return std::unexpected(ImageError::decoding(std::string("TIFF: ") + (emsg[0] ? emsg : src.message)));
  }
  // libtiff flips only, and only toward the requested corner: asking for the file's own
  // corner yields the stored rows untouched.
  rgba.req_orientation = orientation >= 5 && orientation <= 8 ? orientation - 4 : orientation;
  // The subtraction above maps the transposed orientations to the same corner, so 6 becomes 2; a
  // value outside 1 to 8 ends here as top-left.
  if (rgba.req_orientation < 1 || rgba.req_orientation > 4) rgba.req_orientation = ORIENTATION_TOPLEFT;
  const int ok = TIFFRGBAImageGet(&rgba, reinterpret_cast<std::uint32_t*>(img.rgba.data()), img.width, img.height);
  const bool alpha = rgba.alpha != 0;
  TIFFRGBAImageEnd(&rgba);
  if (!ok) return std::unexpected(ImageError::decoding(src.message[0] ? src.message : "TIFF: read error"));
  // The packed ABGR words are R, G, B, A bytes on little-endian machines.
  static_assert(std::endian::native == std::endian::little);
  if (alpha) unpremultiply(img.rgba);  // libtiff hands back premultiplied colour
  return {};
}

}  // namespace

ImageResult<NativeImage> decode_tiff(ByteView bytes, const DecodeOptions& options) {
  TiffSource src{bytes};
  struct Options {
    TIFFOpenOptions* o = TIFFOpenOptionsAlloc();
    ~Options() { TIFFOpenOptionsFree(o); }
  } opts;
  if (!opts.o) return std::unexpected(ImageError::decoding("TIFF: out of memory"));
  TIFFOpenOptionsSetErrorHandlerExtR(opts.o, on_error, &src);
  TIFFOpenOptionsSetWarningHandlerExtR(opts.o, on_warning, &src);
  // Caps any single allocation libtiff makes, since sizes in the file's tags can ask for far more
  // than the pixels need.
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts.o, static_cast<tmsize_t>(DECODER_ALLOC_LIMIT));
  TiffHandle t{TIFFClientOpenExt("memory", "r", &src, on_read, on_write, on_seek, on_close, on_size, on_map,
                                 on_unmap, opts.o)};
  if (!t.tif) return std::unexpected(ImageError::decoding(src.message[0] ? src.message : "TIFF: cannot open"));

  Layout l;
  TIFFGetField(t.tif, TIFFTAG_IMAGEWIDTH, &l.w);
  TIFFGetField(t.tif, TIFFTAG_IMAGELENGTH, &l.h);
  TIFFGetFieldDefaulted(t.tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
  TIFFGetFieldDefaulted(t.tif, TIFFTAG_SAMPLESPERPIXEL, &l.spp);
  TIFFGetFieldDefaulted(t.tif, TIFFTAG_PLANARCONFIG, &l.planar);
  TIFFGetFieldDefaulted(t.tif, TIFFTAG_SAMPLEFORMAT, &l.sample_format);
  // With no photometric tag, three or more samples are taken as RGB and fewer as grey.
  if (!TIFFGetField(t.tif, TIFFTAG_PHOTOMETRIC, &l.photometric)) {
    l.photometric = l.spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  }
  std::uint16_t extra_count = 0;
  std::uint16_t* extra = nullptr;
  if (TIFFGetField(t.tif, TIFFTAG_EXTRASAMPLES, &extra_count, &extra) && extra_count > 0 && extra) {
    // An extra sample of unspecified meaning is used as alpha too, but only the associated kind is
    // later divided out of the colours.
    l.alpha = extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA ||
              extra[0] == EXTRASAMPLE_UNSPECIFIED;
    l.associated = extra[0] == EXTRASAMPLE_ASSOCALPHA;
  }
  if (auto ok = check_limits(l.w, l.h, options); !ok) return std::unexpected(ok.error());
  // The decoded size in the file's own format, with samples below 8 bits counted as 8: 1000x1000
  // in 16-bit RGB comes to 6000000 bytes. An overflowing product is empty and refused like one
  // over the cap.
  const auto native = checked_mul(l.w, l.h, std::uint64_t{l.spp} * std::max<std::uint16_t>(l.bits, 8) / 8);
  if (!native || *native > DECODER_ALLOC_LIMIT) return std::unexpected(ImageError::decoding("TIFF: memory limit"));

  NativeImage img;
  img.pixel_format = layout_name(l);
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(t.tif, TIFFTAG_ORIENTATION, &orientation);
  img.orientation = orientation >= 1 && orientation <= 8 ? static_cast<std::uint8_t>(orientation) : 1;
  std::uint32_t icc_len = 0;
  void* icc = nullptr;
  if (TIFFGetField(t.tif, TIFFTAG_ICCPROFILE, &icc_len, &icc) && icc && icc_len > 0) {
    // libtiff owns the profile memory and frees it on close, so the bytes are copied.
    const auto* p = static_cast<const std::uint8_t*>(icc);
    img.icc = Bytes(p, p + icc_len);
  }
  if (auto ok = allocate_pixels(img.rgba, std::uint64_t{l.w} * l.h * 4); !ok) return std::unexpected(ok.error());
  // read_via_rgba takes the raster size from img, so the sides are set before a reader runs.
  img.width = l.w;
  img.height = l.h;
  ImageResult<void> read;
  if (auto cmyk = cmyk_profile(t.tif, l, img.icc)) {
    read = read_cmyk(t.tif, l, img, src, *cmyk);
    // The pixels have been converted out of CMYK, so the embedded profile no longer describes them
    // and must not travel with the image.
    img.icc.reset();
  } else {
    read = simple_layout(t.tif, l) ? read_simple(t.tif, l, img, src) : read_via_rgba(t.tif, img, src, orientation);
  }
  if (!read) return std::unexpected(read.error());
  return img;
}

}  // namespace tlib::image
