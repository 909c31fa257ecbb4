// Row readers over one in-memory JPEG. jpeg_skip_scanlines entropy-decodes the skipped iMCU rows
// only (and keeps the context rows fancy upsampling needs), so a reader started at row r gives the
// same bytes for r and after as one decompressor reading from the top.
#include "tlib_image/jpeg_rows.hpp"

#include <cstring>
#include <utility>

#include "decode_internal.hpp"
#include "jpeg_decode.hpp"

namespace tlib::image {

struct JpegRowReader::State {
  jpeg_decompress_struct cinfo;
  JpegErrors errors;
  jpeg_progress_mgr progress{};
  bool failed = false;
  bool cmyk = false;
  Bytes rgba_row;
  Bytes cmyk_row;
  std::unique_ptr<CmykToSrgb> cmyk_profile;

  State() { std::memset(&cinfo, 0, sizeof cinfo); }
  ~State() { jpeg_destroy_decompress(&cinfo); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  ImageError error() const { return ImageError::decoding(errors.message[0] ? errors.message : "JPEG error"); }
};

namespace {

using State = JpegRowReader::State;

// What the header says, read in one frame that libjpeg may longjmp out of.
struct Header {
  bool sequential_huffman = false;
  J_COLOR_SPACE colour = JCS_UNKNOWN;
  std::uint32_t image_width = 0, image_height = 0;
  std::uint32_t width = 0, height = 0;
  int components = 0;
  std::uint8_t orientation = 1;
  unsigned denominator = 1;
  std::optional<Bytes> icc;
};

bool read_header(State& s, ByteView bytes, const DecodeOptions& options, Header& h) {
  if (setjmp(s.errors.abandon)) return false;
  start_jpeg_decompress(s.cinfo, s.errors, s.progress, bytes);
  jpeg_read_header(&s.cinfo, TRUE);
  // A sequential file in several scans (one a component) is absorbed whole before the first row.
  h.sequential_huffman = !jpeg_has_multiple_scans(&s.cinfo) && !s.cinfo.arith_code;
  h.colour = s.cinfo.jpeg_color_space;
  h.image_width = s.cinfo.image_width;
  h.image_height = s.cinfo.image_height;
  h.components = s.cinfo.num_components;
  h.orientation = jpeg_marker_orientation(s.cinfo);
  JOCTET* icc = nullptr;
  unsigned int icc_len = 0;
  if (jpeg_read_icc_profile(&s.cinfo, &icc, &icc_len) && icc && icc_len > 0) h.icc = Bytes(icc, icc + icc_len);
  std::free(icc);
  h.denominator = jpeg_reduce_denominator(s.cinfo, options, h.orientation);
  s.cinfo.scale_num = 1;
  s.cinfo.scale_denom = h.denominator;
  jpeg_calc_output_dimensions(&s.cinfo);
  h.width = s.cinfo.output_width;
  h.height = s.cinfo.output_height;
  return true;
}

bool start_reader(State& s, ByteView bytes, unsigned denominator, std::uint32_t first) {
  if (setjmp(s.errors.abandon)) return false;
  start_jpeg_decompress(s.cinfo, s.errors, s.progress, bytes);
  // The layout holds the markers; each reader needs none of them.
  jpeg_save_markers(&s.cinfo, JPEG_APP0 + 1, 0);
  jpeg_save_markers(&s.cinfo, JPEG_APP0 + 2, 0);
  jpeg_read_header(&s.cinfo, TRUE);
  s.cinfo.out_color_space = s.cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  s.cinfo.scale_num = 1;
  s.cinfo.scale_denom = denominator;
  jpeg_start_decompress(&s.cinfo);
  if (first > 0) jpeg_skip_scanlines(&s.cinfo, first);
  return true;
}

bool read_row(State& s, JSAMPROW target) {
  if (setjmp(s.errors.abandon)) return false;
  return jpeg_read_scanlines(&s.cinfo, &target, 1) == 1;
}

}  // namespace

std::optional<JpegRows> JpegRows::open(ByteView bytes, const DecodeOptions& options) {
  if (bytes.size() > 0xFFFFFFFFu) return std::nullopt;
  Header h;
  {
    State s;
    if (!read_header(s, bytes, options, h)) return std::nullopt;
  }
  // Progressive, multi-scan and arithmetic-coded files cannot skip rows without decoding them;
  // a turned image is turned whole.
  if (!h.sequential_huffman || h.orientation != 1) return std::nullopt;
  // The refusals of the whole decode, so that it gives them.
  if (!check_limits(h.image_width, h.image_height, options)) return std::nullopt;
  const auto native = checked_mul(h.width, h.height, static_cast<std::uint64_t>(h.components));
  if (!native || *native > DECODER_ALLOC_LIMIT) return std::nullopt;
  if (!check_limits(h.width, h.height, options)) return std::nullopt;

  JpegRows rows;
  rows.bytes_ = bytes;
  rows.denominator_ = h.denominator;
  rows.cmyk_ = h.colour == JCS_CMYK || h.colour == JCS_YCCK;
  if (h.icc) {
    if (rows.cmyk_) {
      // Converted through in every reader; without a usable one the whole decode decides.
      if (!CmykToSrgb::open(*h.icc, true)) return std::nullopt;
      rows.cmyk_profile_ = std::exchange(h.icc, std::nullopt);
    } else if (!options.keep_icc || !icc_is_rgb_or_gray(*h.icc)) {
      return std::nullopt;  // the pixels would be converted as a whole
    }
  }
  DecodedImage& d = rows.header_;
  d.width = h.width;
  d.height = h.height;
  d.pixel_format = h.colour == JCS_GRAYSCALE ? "Gray8" : "RGB24";
  d.icc = std::move(h.icc);
  d.kind = static_cast<std::uint8_t>(ImageKind::Jpeg);
  d.compression = source_compression(d.kind, bytes);
  d.dpi = read_resolution(d.kind, bytes);
  if (h.denominator > 1) {
    d.full_width = h.image_width;
    d.full_height = h.image_height;
  }
  return rows;
}

ImageResult<std::unique_ptr<JpegRowReader>> JpegRows::reader(std::uint32_t first) const {
  if (first >= height()) return std::unexpected(ImageError::decoding("row past the image"));
  auto s = std::make_unique<State>();
  s->cmyk = cmyk_;
  if (auto ok = allocate_pixels(s->rgba_row, std::uint64_t{width()} * 4); !ok) return std::unexpected(ok.error());
  if (cmyk_) {
    if (auto ok = allocate_pixels(s->cmyk_row, std::uint64_t{width()} * 4); !ok) return std::unexpected(ok.error());
    if (cmyk_profile_) {
      s->cmyk_profile = CmykToSrgb::open(*cmyk_profile_, true);
      if (!s->cmyk_profile) return std::unexpected(ImageError::decoding("CMYK profile not usable"));
    }
  }
  if (!start_reader(*s, bytes_, denominator_, first)) return std::unexpected(s->error());
  if (s->cinfo.output_width != width() || s->cinfo.output_scanline != first)
    return std::unexpected(ImageError::decoding("JPEG rows out of step"));
  return std::unique_ptr<JpegRowReader>(new JpegRowReader(std::move(s)));
}

JpegRowReader::JpegRowReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
JpegRowReader::~JpegRowReader() = default;

std::uint32_t JpegRowReader::row() const { return state_->cinfo.output_scanline; }

ImageResult<const std::uint8_t*> JpegRowReader::next_row() {
  State& s = *state_;
  if (s.failed) return std::unexpected(s.error());
  if (s.cinfo.output_scanline >= s.cinfo.output_height)
    return std::unexpected(ImageError::decoding("row past the image"));
  if (!read_row(s, s.cmyk ? s.cmyk_row.data() : s.rgba_row.data())) {
    s.failed = true;
    return std::unexpected(s.error());
  }
  const std::uint32_t width = s.cinfo.output_width;
  if (s.cmyk_profile) s.cmyk_profile->convert(s.cmyk_row.data(), s.rgba_row.data(), width);
  else if (s.cmyk) jpeg_cmyk_to_rgba(s.cmyk_row.data(), s.rgba_row.data(), width);
  return s.rgba_row.data();
}

}  // namespace tlib::image
