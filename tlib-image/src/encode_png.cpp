// PNG writer: the narrowest of palette, grey, grey+alpha, RGB and RGBA, 8 bits deep. libpng writes
// the chunks; the image data is filtered and deflated (libdeflate) in bands on several threads.
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "banded_deflate.hpp"
#include "png_filter.hpp"
#include "tlib_image/parallel.hpp"
#include "writers.hpp"

namespace tlib::image {

namespace {

constexpr int ZLIB_LEVEL = 6;
constexpr int ROW_FILTERS = PNG_FILTER_SUB | PNG_FILTER_UP | PNG_FILTER_AVG | PNG_FILTER_PAETH;
constexpr std::size_t MAX_PALETTE = 256;

struct Palette {
  std::vector<std::uint32_t> entries;  // RGBA packed as R | G<<8 | B<<16 | A<<24, in index order
  Bytes indices;
};

// Open addressing over 1024 slots: at most 257 keys are ever inserted.
class ColourIndex {
 public:
  // Index of the colour, adding it if new; -1 once a 257th colour would be needed.
  int find_or_add(std::uint32_t key, std::vector<std::uint32_t>& entries) {
    std::size_t slot = (key * 0x9E3779B1u) >> 22;
    for (;;) {
      if (index_[slot] < 0) {
        if (entries.size() == MAX_PALETTE) return -1;
        index_[slot] = static_cast<int>(entries.size());
        keys_[slot] = key;
        entries.push_back(key);
        return index_[slot];
      }
      if (keys_[slot] == key) return index_[slot];
      slot = (slot + 1) & 1023;
    }
  }

 private:
  std::uint32_t keys_[1024] = {};
  std::array<int, 1024> index_ = filled();
  static std::array<int, 1024> filled() {
    std::array<int, 1024> a;
    a.fill(-1);
    return a;
  }
};

std::optional<Palette> try_palette(ByteView rgba) {
  Palette p;
  const std::size_t n = rgba.size() / 4;
  p.indices.reserve(n);  // untouched pages cost nothing when a photograph gives up early
  auto index = std::make_unique<ColourIndex>();
  std::uint32_t last_key = 0;
  int last_index = -1;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t key;
    std::memcpy(&key, rgba.data() + i * 4, 4);
    if (key != last_key || last_index < 0) {
      last_index = index->find_or_add(key, p.entries);
      if (last_index < 0) return std::nullopt;
      last_key = key;
    }
    p.indices.push_back(static_cast<std::uint8_t>(last_index));
  }
  return p;
}

struct PngSink {
  ByteSink* out = nullptr;
  bool failed = false;  // set by the write callback, which must not jump out of the band pipeline
  char message[256] = {};
};

[[noreturn]] void on_write_error(png_structp png, png_const_charp msg) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", msg ? msg : "PNG error");
  std::longjmp(png_jmpbuf(png), 1);
}

void on_write_warning(png_structp, png_const_charp) {}

void on_write(png_structp png, png_bytep data, png_size_t len) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (sink->failed || sink->out->write(ByteView(data, len))) return;
  sink->failed = true;
  std::snprintf(sink->message, sizeof sink->message, "%s", sink->out->failure().c_str());
}

void on_flush(png_structp) {}

struct PngPlan {
  PngRows rows;
  int color_type = PNG_COLOR_TYPE_RGB;
  std::vector<png_color> plte;
  std::vector<png_byte> trns;
  std::optional<ByteView> icc;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> ppm;  // pixels per metre
  int zlib_level = ZLIB_LEVEL;
  int row_filters = ROW_FILTERS;
};

std::uint32_t to_pixels_per_metre(double dpi) {
  const double v = std::round(dpi / 0.0254);  // half away from zero
  if (!(v > 0)) return 0;
  return v >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(v);
}

// One band of rows on its way to IDAT: filtered and deflated on a worker thread.
struct DeflatedBand {
  std::optional<Bytes> deflated;
  std::uint32_t adler = 1;
  std::size_t filtered_len = 0;
};

// Bands small enough that the ones in flight stay a small part of the image, large enough that
// restarting the deflate history at each costs next to nothing.
constexpr std::size_t BAND_FILTERED_BYTES = std::size_t{1} << 17;

// IDAT: rows filtered and deflated in bands on several threads, one IDAT chunk a band, in order.
bool write_image_data(png_structp png, const PngPlan& plan, PngSink& sink) {
  const std::size_t filtered_row = png_row_bytes(plan.rows) + 1;
  const std::uint32_t height = plan.rows.height;
  const std::uint32_t rows_per_band =
      static_cast<std::uint32_t>(std::clamp<std::size_t>(BAND_FILTERED_BYTES / filtered_row, 1, height));
  const std::size_t bands = (std::size_t{height} + rows_per_band - 1) / rows_per_band;
  std::vector<DeflatedBand> slots(bands);
  std::uint32_t adler = 1;
  bool memory_ok = true;
  const auto produce = [&](std::size_t i) {
    const std::uint32_t first = static_cast<std::uint32_t>(i * rows_per_band);
    const std::uint32_t count = std::min(rows_per_band, height - first);
    Bytes filtered(std::size_t{count} * filtered_row);
    filter_png_rows(plan.rows, first, count, plan.row_filters, filtered.data());
    slots[i].adler = adler32_of(filtered);
    slots[i].filtered_len = filtered.size();
    slots[i].deflated = deflate_band(filtered, plan.zlib_level, i + 1 == bands);
  };
  const auto consume = [&](std::size_t i) {
    DeflatedBand band = std::move(slots[i]);
    if (!band.deflated) return memory_ok = false;
    adler = i == 0 ? band.adler : adler32_join(adler, band.adler, band.filtered_len);
    const auto header = zlib_header(plan.zlib_level);
    const bool first = i == 0, last = i + 1 == bands;
    const std::uint8_t trailer[4] = {std::uint8_t(adler >> 24), std::uint8_t(adler >> 16), std::uint8_t(adler >> 8),
                                     std::uint8_t(adler)};
    const std::size_t len = band.deflated->size() + (first ? header.size() : 0) + (last ? sizeof trailer : 0);
    png_write_chunk_start(png, reinterpret_cast<png_const_bytep>("IDAT"), static_cast<png_uint_32>(len));
    if (first) png_write_chunk_data(png, header.data(), header.size());
    png_write_chunk_data(png, band.deflated->data(), band.deflated->size());
    if (last) png_write_chunk_data(png, trailer, sizeof trailer);
    png_write_chunk_end(png);
    return !sink.failed;
  };
  try {
    run_bands_ordered(bands, thread_cap() + 2, produce, consume);
  } catch (const std::bad_alloc&) {
    memory_ok = false;
  }
  if (!memory_ok && !sink.failed) {
    sink.failed = true;
    std::snprintf(sink.message, sizeof sink.message, "out of memory");
  }
  return !sink.failed;
}

bool run_png_write(PngSink& sink, PngPlan& plan) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_write_error, on_write_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, on_write, on_flush);
  // A profile libpng finds fault with is left out rather than failing the whole image.
  png_set_benign_errors(png, 1);
  png_set_option(png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
  png_set_IHDR(png, info, plan.rows.width, plan.rows.height, 8, plan.color_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (!plan.plte.empty()) png_set_PLTE(png, info, plan.plte.data(), static_cast<int>(plan.plte.size()));
  if (!plan.trns.empty()) png_set_tRNS(png, info, plan.trns.data(), static_cast<int>(plan.trns.size()), nullptr);
  if (plan.icc) {
    png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, plan.icc->data(),
                 static_cast<png_uint_32>(plan.icc->size()));
  }
  if (plan.ppm) png_set_pHYs(png, info, plan.ppm->first, plan.ppm->second, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  const bool written = write_image_data(png, plan, sink);
  if (written) png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
  png_destroy_write_struct(&png, &info);
  return written && !sink.failed;
}

ImageResult<void> write_planned(PngPlan& plan, ByteSink& out) {
  PngSink sink;
  sink.out = &out;
  if (!run_png_write(sink, plan)) {
    return std::unexpected(ImageError::encoding(sink.message[0] ? sink.message : "PNG encoder failed"));
  }
  return {};
}

}  // namespace

ImageResult<Bytes> encode_rgba_png(const RgbaBuffer& buffer, int zlib_level, int row_filters) {
  if (auto ok = check_buffer_len(buffer); !ok) return std::unexpected(ok.error());
  PngPlan plan;
  plan.rows = PngRows{buffer.pixels.data(), buffer.width, buffer.height, PngRowForm::Rgba};
  plan.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
  plan.zlib_level = zlib_level;
  plan.row_filters = row_filters;
  BytesSink sink;
  if (auto done = write_planned(plan, sink); !done) return std::unexpected(done.error());
  return std::move(sink.bytes);
}

ImageResult<void> encode_png(const RgbaBuffer& buffer, std::optional<ByteView> icc, std::optional<Dpi> dpi,
                             ByteSink& sink) {
  if (auto ok = check_buffer_len(buffer); !ok) return std::unexpected(ok.error());
  const ByteView rgba = buffer.pixels;
  if (icc && !icc_is_rgb_or_gray(*icc)) icc.reset();
  const bool rgb_profile = icc && icc_is_rgb(*icc);
  const bool grey = !rgb_profile && all_grey(rgba);
  const bool opaque = all_opaque(rgba);
  if (icc && icc_is_gray(*icc) && !grey) icc.reset();
  if (icc && icc->size() > 0x7FFFFFFF) icc.reset();

  PngPlan plan;
  plan.rows = PngRows{rgba.data(), buffer.width, buffer.height, PngRowForm::Rgba};
  plan.icc = icc;
  if (dpi) plan.ppm = std::pair{to_pixels_per_metre(dpi->x), to_pixels_per_metre(dpi->y)};

  std::optional<Palette> palette;
  try {
    if (!grey) palette = try_palette(rgba);
  } catch (const std::bad_alloc&) {
    return std::unexpected(ImageError::encoding("out of memory"));
  }
  if (palette) {
    plan.color_type = PNG_COLOR_TYPE_PALETTE;
    plan.rows.data = palette->indices.data();
    plan.rows.form = PngRowForm::Indices;
    bool any_translucent = false;
    for (std::uint32_t e : palette->entries) {
      plan.plte.push_back(png_color{std::uint8_t(e), std::uint8_t(e >> 8), std::uint8_t(e >> 16)});
      plan.trns.push_back(std::uint8_t(e >> 24));
      any_translucent |= (e >> 24) != 255;
    }
    if (!any_translucent) plan.trns.clear();
  } else if (grey) {
    plan.color_type = opaque ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_GRAY_ALPHA;
    plan.rows.form = opaque ? PngRowForm::Grey : PngRowForm::GreyAlpha;
  } else {
    // The filter packs each row from the RGBA pixels as it goes; no packed copy of the image.
    plan.color_type = opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
    plan.rows.form = opaque ? PngRowForm::Rgb : PngRowForm::Rgba;
  }
  return write_planned(plan, sink);
}

}  // namespace tlib::image
