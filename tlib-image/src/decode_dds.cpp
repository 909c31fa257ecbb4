// DDS reader: the top mip level of a 2-D texture, uncompressed RGB(A)/luminance with masks, or
// DXT1/3/5 blocks through libsquish. Cube maps, volumes and DX10 formats are unsupported.
#include <squish.h>

#include <bit>

#include "decode_internal.hpp"

namespace tlib::image {

namespace {

// Decodes the first surface after the DDS header into RGBA. decode_dds reads the header fields,
// refuses cubes and volumes, and checks the size before allocating. Block-compressed data then
// goes to squish in one call, while other data is read pixel by pixel, with channel extracting
// each component through the header's masks. Bytes after the first surface are ignored.
constexpr std::uint64_t DDS_HEADER = 128;  // magic + 124-byte header
constexpr std::uint32_t DDPF_ALPHAPIXELS = 0x1, DDPF_ALPHA = 0x2, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40,
                        DDPF_LUMINANCE = 0x20000;
constexpr std::uint32_t DDSCAPS2_CUBEMAP = 0x200, DDSCAPS2_VOLUME = 0x200000;

ImageError bad(const char* why) { return ImageError::decoding(std::string("DDS: ") + why); }

// Packs the first character into the lowest byte, matching a little-endian read of the file: "DDS
// " becomes 0x20534444.
constexpr std::uint32_t fourcc(const char (&s)[5]) {
  return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
         std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}

std::uint8_t channel(std::uint32_t px, std::uint32_t mask, std::uint8_t absent) {
  if (!mask) return absent;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask >> shift);
  // The arithmetic is 64-bit because a mask may cover all 32 bits, where both the maximum's shift
  // and the product with 255 would overflow. Rounding is to nearest: a 6-bit 32 becomes (32 * 255
  // + 31) / 63 = 130.
  const std::uint64_t v = (px & mask) >> shift;
  const std::uint64_t max = (std::uint64_t{1} << bits) - 1;
  return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
}

}  // namespace

ImageResult<NativeImage> decode_dds(ByteView bytes, const DecodeOptions& options) {
  // Requiring the full 128 bytes up front is what lets the header fields below be read without a
  // check of their own.
  if (bytes.size() < DDS_HEADER || *read_u32(bytes, 0, false) != fourcc("DDS ") || *read_u32(bytes, 4, false) != 124) {
    return std::unexpected(bad("header"));
  }
  const std::uint64_t height = *read_u32(bytes, 12, false), width = *read_u32(bytes, 16, false);
  const std::uint32_t caps2 = *read_u32(bytes, 112, false);
  const std::uint32_t pf_flags = *read_u32(bytes, 80, false), code = *read_u32(bytes, 84, false);
  const std::uint32_t bit_count = *read_u32(bytes, 88, false);
  const std::uint32_t rmask = *read_u32(bytes, 92, false), gmask = *read_u32(bytes, 96, false),
                      bmask = *read_u32(bytes, 100, false), amask = *read_u32(bytes, 104, false);
  if (caps2 & (DDSCAPS2_CUBEMAP | DDSCAPS2_VOLUME)) return std::unexpected(ImageError::unsupported("DDS cube or volume"));
  if (auto ok = check_limits(width, height, options); !ok) return std::unexpected(ok.error());
  if (width * height * 4 > DECODER_ALLOC_LIMIT) return std::unexpected(alloc_limit_error(width, height));

  NativeImage img;
  img.width = static_cast<std::uint32_t>(width);
  img.height = static_cast<std::uint32_t>(height);
  auto canvas = new_rgba_canvas(width, height, options.max_pixels, options.max_side);
  if (!canvas) return std::unexpected(canvas.error());
  img.rgba = std::move(*canvas);
  const ByteView data = bytes.subspan(DDS_HEADER);

  // A four-character code takes precedence: when this flag is set, the masks and the bit count are
  // not used.
  if (pf_flags & DDPF_FOURCC) {
    int flags = 0;
    if (code == fourcc("DXT1")) flags = squish::kDxt1;
    else if (code == fourcc("DXT3")) flags = squish::kDxt3;
    else if (code == fourcc("DXT5")) flags = squish::kDxt5;
    else return std::unexpected(ImageError::unsupported("DDS " + std::string(reinterpret_cast<const char*>(bytes.data() + 84), 4)));
    // Blocks cover 4x4 pixels and partial ones at the edges count in full, so 5x5 pixels need 4
    // blocks: 32 bytes for DXT1, 64 for the others. squish is not told the data length, so this
    // test has to come before the call.
    const std::uint64_t blocks = ((width + 3) / 4) * ((height + 3) / 4);
    if (blocks * (flags == squish::kDxt1 ? 8 : 16) > data.size()) return std::unexpected(bad("truncated data"));
    squish::DecompressImage(img.rgba.data(), static_cast<int>(width), static_cast<int>(height), data.data(), flags);
    img.pixel_format = "RGBA32";
    return img;
  }

  const bool rgb = pf_flags & DDPF_RGB, lum = pf_flags & DDPF_LUMINANCE, alpha_only = pf_flags & DDPF_ALPHA;
  if ((!rgb && !lum && !alpha_only) || (bit_count != 8 && bit_count != 16 && bit_count != 24 && bit_count != 32)) {
    return std::unexpected(ImageError::unsupported("DDS pixel format"));
  }
  // Alpha counts only if a flag announces it and its mask is not zero; otherwise pixels are
  // written opaque.
  const bool has_alpha = (pf_flags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) && amask;
  img.pixel_format = lum ? (has_alpha ? "GrayA16" : "Gray8") : (has_alpha ? "RGBA32" : "RGB24");
  const std::uint64_t bpp = bit_count / 8;
  // Rows are taken as tightly packed; the header's own pitch field is not consulted.
  const std::uint64_t pitch = width * bpp;
  if (data.size() / pitch < height) return std::unexpected(bad("truncated data"));
  for (std::uint64_t i = 0; i < width * height; ++i) {
    std::uint32_t px = 0;
    // Builds the pixel from 1 to 4 little-endian bytes, so 0x34 0x12 becomes 0x1234.
    for (std::uint64_t k = 0; k < bpp; ++k) px |= std::uint32_t(data[i * bpp + k]) << (8 * k);
    std::uint8_t* out = img.rgba.data() + i * 4;
    // An alpha-only texture has no colour, so it is shown as white with the stored alpha.
    if (alpha_only && !rgb && !lum) {
      out[0] = out[1] = out[2] = 255;
    } else if (lum) {
      // Luminance is stored under the red mask and repeated in all three channels. It wins if the
      // RGB flag is set too.
      out[0] = out[1] = out[2] = channel(px, rmask, 0);
    } else {
      out[0] = channel(px, rmask, 0), out[1] = channel(px, gmask, 0), out[2] = channel(px, bmask, 0);
    }
    out[3] = has_alpha ? channel(px, amask, 255) : 255;
  }
  return img;
}

}  // namespace tlib::image
