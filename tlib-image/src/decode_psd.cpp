// PSD merged-image reader: the flattened composite of an 8- or 16-bit RGB or greyscale file,
// raw or PackBits, un-matted from the white the composite was blended with.
#include <algorithm>

#include "decode_psd_svg.hpp"

namespace tlib::image {

namespace {

// Reads only the flattened composite at the end of a PSD, not its layers. decode_psd checks the
// header, hops over three length-prefixed sections and has read_planes load every channel as a
// separate plane. Those planes are then interleaved into RGBA, with the white matte taken out
// where there is alpha. A PSD this reader does not handle gives an empty optional, while exceeded
// limits or a failed canvas give an error.
constexpr std::uint16_t MODE_GREY = 1, MODE_RGB = 3;
constexpr std::uint16_t RESOURCE_ICC = 1039;

// PackBits rows into out; false when the data runs short or overflows the row.
bool unpack_row(ByteView in, std::uint8_t* out, std::uint64_t len) {
  std::uint64_t i = 0, o = 0;
  while (o < len && i < in.size()) {
    // The signed control byte chooses: 2 copies the next 3 bytes, -4 repeats the next byte 5
    // times, and -128 does nothing.
    const std::int8_t n = static_cast<std::int8_t>(in[i++]);
    if (n >= 0) {
      const std::uint64_t count = std::uint64_t(n) + 1;
      if (count > len - o || count > in.size() - i) return false;
      std::copy_n(in.data() + i, count, out + o);
      i += count, o += count;
    } else if (n != -128) {
      const std::uint64_t count = 1 - std::int64_t(n);
      if (count > len - o || i >= in.size()) return false;
      std::fill_n(out + o, count, in[i++]);
      o += count;
    }
  }
  // Input left over once the row is full is ignored; a row that is not full fails.
  return o == len;
}

// The composite's planes (channels x height x row bytes), or nothing when they cannot be read.
std::optional<Bytes> read_planes(ByteView f, std::uint64_t at, std::uint64_t channels, std::uint64_t height,
                                 std::uint64_t row) {
  const auto compression = read_u16(f, at, true);
  if (!compression) return std::nullopt;
  at += 2;
  const std::uint64_t total = channels * height * row;  // bounded by the limits and 4 channels
  Bytes planes;
  if (*compression == 0) {
    if (at > f.size() || f.size() - at < total) return std::nullopt;
    planes.assign(f.begin() + at, f.begin() + at + total);
    return planes;
  }
  if (*compression != 1) return std::nullopt;
  const std::uint64_t rows = channels * height;
  if (at > f.size() || (f.size() - at) / 2 < rows) return std::nullopt;
  // Packed data follows a table of 2-byte row lengths covering all channels: 4 channels of 100
  // rows put it 800 bytes on.
  std::uint64_t data = at + rows * 2;
  planes.resize(total);
  for (std::uint64_t r = 0; r < rows; ++r) {
    // The table was checked to fit above, so this read has a value.
    const std::uint64_t n = *read_u16(f, at + r * 2, true);
    if (data > f.size() || f.size() - data < n) return std::nullopt;
    if (!unpack_row(f.subspan(data, n), planes.data() + r * row, row)) return std::nullopt;
    data += n;
  }
  return planes;
}

}  // namespace

// Inverts c = colour * a / 255 + (255 - a). With c = 200 and a = 128 this gives (73 * 255 + 64) /
// 128 = 145.
std::uint8_t unmatte_from_white(std::uint8_t c, std::uint8_t a) {
  // Alpha 0 would divide by zero and holds no colour to recover; alpha 255 has no white mixed in.
  if (a == 0 || a == 255) return c;
  const int v = ((int(c) - (255 - int(a))) * 255 + int(a) / 2) / int(a);
  // A value darker than the white share alone, such as c = 50 at a = 128, comes out negative and
  // becomes 0.
  return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

ImageResult<std::optional<DecodedImage>> decode_psd(ByteView f, const DecodeOptions& options) {
  // Too short a file reads as 0 here. The limits are tested before the format, so an oversized
  // image gives their error even if its mode is not handled.
  const std::uint64_t height = read_u32(f, 14, true).value_or(0), width = read_u32(f, 18, true).value_or(0);
  if (auto ok = check_limits(width, height, options); !ok) return std::unexpected(ok.error());
  const std::optional<DecodedImage> not_read;
  // With 26 bytes present, the header reads below always have a value.
  if (f.size() < 26 || *read_u16(f, 4, true) != 1) return not_read;
  const std::uint64_t channels = *read_u16(f, 12, true);
  const std::uint16_t depth = *read_u16(f, 22, true), mode = *read_u16(f, 24, true);
  if ((depth != 8 && depth != 16) || (mode != MODE_RGB && mode != MODE_GREY)) return not_read;
  const std::uint64_t colour = mode == MODE_RGB ? 3 : 1;
  if (channels < colour || channels > 56) return not_read;
  // The first channel after the colours is taken as alpha; further ones are not used.
  const bool alpha = channels > colour;
  const std::uint64_t used = colour + (alpha ? 1 : 0);

  // Colour-mode data, image resources and layers come before the composite.
  std::uint64_t at = 26;
  for (int section = 0; section < 3; ++section) {
    const auto len = read_u32(f, at, true);
    // The length was read at this offset, so at + 4 lies within the file and the subtraction
    // cannot wrap.
    if (!len || *len > f.size() - at - 4) return not_read;
    at += 4 + *len;
  }
  const std::uint64_t sample = depth / 8, row = width * sample;
  std::optional<Bytes> planes;
  try {
    // All channels are stored; only the first `used` planes are read into pixels.
    planes = read_planes(f, at, channels, height, row);
  } catch (const std::bad_alloc&) {
    // Running out of memory for the planes counts as not read, not as an error.
    return not_read;
  }
  if (!planes) return not_read;
  auto canvas = new_rgba_canvas(width, height, options.max_pixels, options.max_side);
  if (!canvas) return std::unexpected(canvas.error());
  Bytes& px = *canvas;
  const std::uint64_t plane = height * row;
  for (std::uint64_t i = 0; i < width * height; ++i) {
    std::uint8_t s[4];
    // Rows have no padding, so i * sample finds the pixel in its plane. In a 10 x 5 image at 16
    // bits, pixel 12 of channel 1 is at 100 + 24 = 124.
    for (std::uint64_t c = 0; c < used; ++c) s[c] = (*planes)[c * plane + i * sample];  // high byte of 16-bit
    std::uint8_t* out = px.data() + i * 4;
    if (colour == 3) {
      out[0] = s[0], out[1] = s[1], out[2] = s[2];
    } else {
      out[0] = out[1] = out[2] = s[0];
    }
    if (alpha) {
      // Alpha must be stored first, since the loop below reads it from out[3].
      out[3] = s[colour];
      for (int c = 0; c < 3; ++c) out[c] = unmatte_from_white(out[c], out[3]);
    }
  }
  DecodedImage img;
  std::optional<Bytes> icc;
  if (const auto profile = find_psd_resource(f, RESOURCE_ICC)) icc = Bytes(profile->begin(), profile->end());
  // Has to run before px is moved into the image.
  img.icc = apply_icc_profile(px, std::move(icc), options.keep_icc);
  img.pixels = std::move(px);
  img.width = static_cast<std::uint32_t>(width);
  img.height = static_cast<std::uint32_t>(height);
  img.compression = SourceCompression::Lossless;
  img.kind = static_cast<std::uint8_t>(ImageKind::Psd);
  return std::optional<DecodedImage>(std::move(img));
}

}  // namespace tlib::image
