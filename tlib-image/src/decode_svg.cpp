// SVG through librsvg and cairo: parsed from memory with no base location, so the renderer
// never loads another file; rendered straight at the size the caller asked for.
#include <cairo.h>
#include <librsvg/rsvg.h>
#include <zlib.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

#include "decode_psd_svg.hpp"

namespace tlib::image {

namespace {

// Renders an SVG document, plain or gzipped, to straight RGBA. decode_svg inflates the input if
// needed, checks encoding and element count on the text before librsvg parses it, then derives the
// output size from the document's own size and the requested fit. The limits are applied to that
// output size before cairo allocates a surface. Cairo draws premultiplied colour, which the last
// loop converts pixel by pixel.
constexpr std::uint64_t MAX_ELEMENTS = 1000000;
constexpr std::uint64_t MAX_INFLATED = std::uint64_t{256} << 20;

ImageError svg_error(std::string text) { return ImageError::decoding(std::move(text)); }

std::string float_text(float v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// A gzip stream (svgz) inflated, or nothing when it is malformed.
std::optional<Bytes> gunzip(ByteView in) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib expect a gzip wrapper instead of a zlib one.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
  Bytes out;
  z.next_in = const_cast<Bytef*>(in.data());
  // zlib counts input in a uInt, so the length is clamped instead of wrapping.
  z.avail_in = static_cast<uInt>(std::min<std::uint64_t>(in.size(), std::numeric_limits<uInt>::max()));
  int rc = Z_OK;
  std::uint8_t chunk[65536];
  while (rc == Z_OK) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    // Checked after each chunk, so memory use passes the cap by at most 64 KiB of data before the
    // loop stops. This overrides even a stream that has just ended.
    if (out.size() > MAX_INFLATED) rc = Z_MEM_ERROR;
    // With the input used up and room left in the chunk, nothing more can come, so the stream is
    // cut short. A completely filled chunk goes round again, since zlib may still hold output.
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) rc = Z_BUF_ERROR;
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

std::uint64_t count_elements(ByteView text) {
  std::uint64_t n = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    // Counts opening tags in the raw text without parsing: <g><path/></g> gives 2, because a
    // closing tag has a slash after the bracket. Tags inside comments count too.
    if (text[i] == '<' && (std::isalpha(text[i + 1]) || text[i + 1] == '_')) ++n;
  }
  return n;
}

std::uint32_t saturate_u32(double v) {
  // The negated test also catches NaN. Both guards are needed because casting a double outside the
  // 32-bit range is undefined; 5e9 gives 4294967295.
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(v);
}

struct GObjectDeleter {
  void operator()(void* p) const { g_object_unref(p); }
};
struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// The font set is the system's, loaded by fontconfig once for the process; touching it here
// makes concurrent first callers wait for one load instead of racing.
void load_fonts_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    static constexpr char probe[] =
        "<svg xmlns='http://www.w3.org/2000/svg' width='1' height='1'><text>a</text></svg>";
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(probe), sizeof probe - 1, nullptr);
    if (h && s) {
      cairo_t* cr = cairo_create(s);
      RsvgRectangle vp{0, 0, 1, 1};
      // Drawing the text element is what calls for a font; the result and any error are ignored,
      // as the surface is thrown away.
      rsvg_handle_render_document(h, cr, &vp, nullptr);
      cairo_destroy(cr);
    }
    if (h) g_object_unref(h);
    if (s) cairo_surface_destroy(s);
  });
}

}  // namespace

ImageResult<DecodedImage> decode_svg(ByteView bytes, const DecodeOptions& options) {
  Bytes inflated;
  ByteView text = bytes;
  if (bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B) {
    auto out = gunzip(bytes);
    if (!out) return std::unexpected(svg_error("provided data has a malformed GZip content"));
    inflated = std::move(*out);
    // text, and later the input stream, only point into this buffer, so inflated is declared at
    // function scope to outlive them.
    text = inflated;
  }
  // The explicit length matters because the bytes need not end in a NUL; UTF-16 documents are
  // refused here.
  if (!g_utf8_validate(reinterpret_cast<const gchar*>(text.data()), static_cast<gssize>(text.size()), nullptr)) {
    return std::unexpected(svg_error("provided data has not an UTF-8 encoding"));
  }
  if (count_elements(text) > MAX_ELEMENTS) {
    return std::unexpected(svg_error("the maximum number of SVG elements has been reached"));
  }
  load_fonts_once();

  GError* error = nullptr;
  std::unique_ptr<GInputStream, GObjectDeleter> stream(
      g_memory_input_stream_new_from_data(text.data(), static_cast<gssize>(text.size()), nullptr));
  // No base file: relative and absolute references to other files all fail to load.
  std::unique_ptr<RsvgHandle, GObjectDeleter> handle(
      rsvg_handle_new_from_stream_sync(stream.get(), nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error));
  if (!handle) {
    std::string detail = error && error->message ? error->message : "unknown error";
    if (error) g_error_free(error);
    return std::unexpected(svg_error("SVG data parsing failed cause " + detail));
  }
  // Set before the size is asked for, because physical units depend on it: at 96 dpi a width of
  // 1in is 96 pixels.
  rsvg_handle_set_dpi(handle.get(), 96.0);

  double dw = 0, dh = 0;
  // This fails when the width or height cannot be resolved to pixels, as with percentages. The
  // viewBox then stands in, so viewBox 0 0 24 24 gives a 24x24 image.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &dw, &dh)) {
    gboolean has_w = FALSE, has_h = FALSE, has_vb = FALSE;
    RsvgLength lw{}, lh{};
    RsvgRectangle vb{};
    rsvg_handle_get_intrinsic_dimensions(handle.get(), &has_w, &lw, &has_h, &lh, &has_vb, &vb);
    if (!has_vb) return std::unexpected(svg_error("SVG has an invalid size"));
    dw = vb.width, dh = vb.height;
  }
  const float w = static_cast<float>(dw), h = static_cast<float>(dh);
  // Tested after narrowing to float, since a tiny double such as 1e-60 becomes 0 there and the
  // scales below divide by these values.
  if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0) || !(h > 0)) {
    return std::unexpected(svg_error("SVG 크기 " + float_text(w) + "x" + float_text(h)));
  }
  float s = 1.0f;
  switch (options.svg_fit) {
    case SvgFit::Natural: break;
    case SvgFit::FitWidth: s = float(options.fit_size) / w; break;
    case SvgFit::FitHeight: s = float(options.fit_size) / h; break;
    case SvgFit::FitInside: {
      const float sx = float(options.fit_size) / w, sy = float(options.fit_box_height) / h;
      // The smaller scale keeps both sides inside the box: 200x100 in a 100x100 box gives 0.5 and
      // 1, so the result is 100x50.
      s = sy < sx ? sy : sx;
      break;
    }
  }
  // A side never drops to zero: 1000x1 fitted to width 100 has a height of 0.1, which rounds to 0
  // and is raised to 1.
  const std::uint32_t ow = std::max<std::uint32_t>(1, saturate_u32(std::round(double(w * s))));
  const std::uint32_t oh = std::max<std::uint32_t>(1, saturate_u32(std::round(double(h * s))));
  // The limits see the scaled size, so a document with huge natural dimensions passes when it is
  // fitted small enough.
  if (auto ok = check_limits(ow, oh, options); !ok) return std::unexpected(ok.error());

  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(std::min<std::uint32_t>(ow, 0x7FFFFFFF)),
                                 int(std::min<std::uint32_t>(oh, 0x7FFFFFFF))));
  // Cairo reports failure through the status of the surface it returns, not through a null
  // pointer; a side beyond cairo's own maximum ends up here too.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    return std::unexpected(ImageError::limits(ow, oh));
  }
  {
    // The inner scope ends the drawing context before the surface is flushed and read.
    std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));
    // The scale is taken from the rounded size, separately for each axis, so the drawing fills the
    // surface exactly: 10x3.3 becomes 10x3 with a vertical scale of 3 / 3.3.
    cairo_scale(cr.get(), double(ow) / double(w), double(oh) / double(h));
    RsvgRectangle viewport{0, 0, double(w), double(h)};
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error)) {
      std::string detail = error && error->message ? error->message : "rendering failed";
      if (error) g_error_free(error);
      return std::unexpected(svg_error("SVG data parsing failed cause " + detail));
    }
  }
  // Cairo requires a flush before its pixel memory is read directly.
  cairo_surface_flush(surface.get());
  DecodedImage img;
  if (auto ok = allocate_pixels(img.pixels, std::uint64_t{ow} * oh * 4); !ok) {
    return std::unexpected(ImageError::limits(ow, oh));
  }
  const std::uint8_t* data = cairo_image_surface_get_data(surface.get());
  // Rows are found by cairo's stride, which is its own choice and may include padding.
  const std::uint64_t stride = std::uint64_t(cairo_image_surface_get_stride(surface.get()));
  for (std::uint64_t y = 0; y < oh; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    std::uint8_t* out = img.pixels.data() + y * ow * 4;
    for (std::uint64_t x = 0; x < ow; ++x, out += 4) {
      const std::uint32_t p = row[x];  // native-endian premultiplied ARGB
      const std::uint8_t a = p >> 24;
      out[0] = unpremultiply(std::uint8_t(p >> 16), a);
      out[1] = unpremultiply(std::uint8_t(p >> 8), a);
      out[2] = unpremultiply(std::uint8_t(p), a);
      out[3] = a;
    }
  }
  img.width = ow;
  img.height = oh;
  img.pixel_format = "RGBA32";
  img.from_vector = true;
  img.compression = SourceCompression::Unknown;
  img.kind = static_cast<std::uint8_t>(ImageKind::Svg);
  return img;
}

}  // namespace tlib::image
