// OpenEXR through the RGBA interface of the OpenEXR library, read from memory; the data window
// is the image, linear half floats go through the sRGB transfer.
#include <ImfIO.h>
#include <ImfRgbaFile.h>

#include <cstring>
#include <exception>

#include "decode_internal.hpp"

namespace tlib::image {

namespace {

// Decodes an OpenEXR image held in memory to 8-bit sRGB. MemoryStream lets the library read and
// seek in the caller's bytes, which it only views, so they must outlive it. decode_exr sizes the
// image from the data window, reads half floats, widens them to float and converts them. Failures
// inside the library arrive as exceptions and leave as ImageError values.
class MemoryStream final : public Imf::IStream {
 public:
  explicit MemoryStream(ByteView bytes) : Imf::IStream("memory"), bytes_(bytes) {}
  bool read(char c[], int n) override {
    // The position is tested first because seekg accepts any value, and the subtraction would wrap
    // if it lay past the end.
    if (n < 0 || pos_ > bytes_.size() || bytes_.size() - pos_ < std::uint64_t(n)) {
      throw std::runtime_error("unexpected end of file");
    }
    std::memcpy(c, bytes_.data() + pos_, std::size_t(n));
    pos_ += std::uint64_t(n);
    return pos_ < bytes_.size();
  }
  std::uint64_t tellg() override { return pos_; }
  void seekg(std::uint64_t pos) override { pos_ = pos; }

 private:
  ByteView bytes_;
  std::uint64_t pos_ = 0;
};

}  // namespace

ImageResult<NativeImage> decode_exr(ByteView bytes, const DecodeOptions& options) {
  try {
    MemoryStream stream(bytes);
    Imf::RgbaInputFile file(stream, 1);
    const Imath::Box2i dw = file.dataWindow();
    // Window bounds are inclusive, hence the 1: from -10 to 9 is 20 pixels. The 64-bit sums keep
    // extreme bounds from overflowing.
    const std::int64_t w64 = std::int64_t(dw.max.x) - dw.min.x + 1, h64 = std::int64_t(dw.max.y) - dw.min.y + 1;
    if (w64 <= 0 || h64 <= 0) return std::unexpected(ImageError::limits(0, 0));
    const std::uint64_t w = std::uint64_t(w64), h = std::uint64_t(h64);
    if (auto ok = check_limits(w, h, options); !ok) return std::unexpected(ok.error());
    // 24 bytes per pixel are 8 for the half-float pixel and 16 for its four floats, as both
    // buffers exist at once.
    if (w * h * 24 > DECODER_ALLOC_LIMIT) return std::unexpected(alloc_limit_error(w, h));
    std::vector<Imf::Rgba> px(w * h);
    // The frame buffer is addressed by data-window coordinates.
    file.setFrameBuffer(px.data() - std::int64_t(dw.min.x) - std::int64_t(dw.min.y) * std::int64_t(w), 1, w);
    file.readPixels(dw.min.y, dw.max.y);
    std::vector<float> linear(w * h * 4);
    for (std::uint64_t y = 0; y < h; ++y) {
      for (std::uint64_t x = 0; x < w; ++x) {
        const Imf::Rgba& p = px[y * w + x];
        float* out = linear.data() + (y * w + x) * 4;
        out[0] = p.r, out[1] = p.g, out[2] = p.b, out[3] = p.a;
      }
    }
    NativeImage img;
    img.width = static_cast<std::uint32_t>(w);
    img.height = static_cast<std::uint32_t>(h);
    img.pixel_format = (file.channels() & Imf::WRITE_A) ? "RGBA128F" : "RGB96F";
    img.rgba = float_to_srgb8(linear);
    return img;
  } catch (const std::bad_alloc&) {
    return std::unexpected(ImageError::decoding("out of memory"));
  } catch (const std::exception& e) {
    return std::unexpected(ImageError::decoding(std::string("OpenEXR: ") + e.what()));
  }
}

}  // namespace tlib::image
