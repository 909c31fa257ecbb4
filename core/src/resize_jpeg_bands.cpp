// Resizing a JPEG as it decodes. Each band of output rows starts its own decompressor at the
// first source row its filter reaches, so the bands' decoding and filtering run side by side and
// no canvas of the source's size is made; the band's source rows are counted for colours too,
// as the filter choice looks at the whole image.
#include <algorithm>
#include <atomic>
#include <memory>

#include "core/resize.hpp"
#include "resize_rows.hpp"
#include "tlib_image/jpeg_rows.hpp"
#include "tlib_image/parallel.hpp"

namespace core {

namespace {

using tlib::image::ImageError;
using tlib::image::ImageResult;
using tlib::image::JpegRowReader;
using tlib::image::JpegRows;

// The decompressor opens at the first row asked for; rows passed over are read and dropped.
class JpegBand final : public BandSource {
 public:
  explicit JpegBand(const JpegRows& rows) : rows_(rows) {}

  ImageResult<const std::uint8_t*> row(std::uint32_t y) override {
    if (!reader_) {
      auto opened = rows_.reader(y);
      if (!opened) return std::unexpected(std::move(opened.error()));
      reader_ = std::move(*opened);
    }
    for (;;) {
      const std::uint32_t at = reader_->row();
      if (at > y) return std::unexpected(ImageError::decoding("JPEG rows out of step"));
      auto row = reader_->next_row();
      if (!row || at == y) return row;
    }
  }

 private:
  const JpegRows& rows_;
  std::unique_ptr<JpegRowReader> reader_;
};

// Passing over a row costs its entropy decoding, about in proportion to its compressed bytes;
// a row inside a band costs its reconstruction and filtering, about in proportion to its pixels.
// The ratio is measured on noisy photographs (4:4:4, half a byte a pixel: about 0.37) and
// taken a little low, as bands too even cost only some wasted passing-over while a first band
// too tall holds up the end.
constexpr double SKIP_SHARE_PER_BYTE_PER_PIXEL = 0.55;
constexpr double SKIP_SHARE_MAX = 0.6;

double skip_share(std::size_t file_bytes, const tlib::image::DecodedImage& header) {
  const double pixels = static_cast<double>(header.width) * header.height;
  return std::min(SKIP_SHARE_MAX, SKIP_SHARE_PER_BYTE_PER_PIXEL * static_cast<double>(file_bytes) / pixels);
}

struct BandResult {
  std::optional<ImageError> error;
  ColourCount colours;
};

}  // namespace

ImageResult<BandedResample> resample_from_bands(const OpenBand& open, std::uint32_t width, std::uint32_t height,
                                                ResizeTarget target, ResizeFilter filter, bool count_colours,
                                                std::span<const std::uint32_t> bounds) {
  const Weights wx = make_weights(width, target.width, filter);
  const Weights wy = make_weights(height, target.height, filter);
  BandedResample done;
  done.pixels.assign(std::size_t{target.width} * target.height * 4, 0);
  const std::size_t bands = bounds.size() - 1;
  std::vector<BandResult> results(bands);
  std::atomic<bool> stop{false};
  tlib::image::run_bands(bands, [&](std::size_t band) {
    const std::uint32_t first = bounds[band], last = bounds[band + 1];
    BandResult& result = results[band];
    const std::unique_ptr<BandSource> source = open();
    const SourceRow row = [&](std::uint32_t y) -> const std::uint8_t* {
      if (stop.load(std::memory_order_relaxed)) return nullptr;
      auto r = source->row(y);
      if (!r) {
        result.error = std::move(r.error());
        stop.store(true, std::memory_order_relaxed);
        return nullptr;
      }
      if (count_colours) result.colours.add({*r, std::size_t{width} * 4});
      return *r;
    };
    resample_rows(row, width, wx, wy, target.width, false, first, last, done.pixels.data());
  });
  // The first band's failure is the one a decode from the top would have met first.
  for (auto& r : results)
    if (r.error) return std::unexpected(std::move(*r.error));
  if (count_colours) {
    ColourCount all;
    for (const auto& r : results) all.merge(r.colours);
    done.many_colours = all.many();
  }
  return done;
}

std::optional<ImageResult<tlib::image::DecodedImage>> resize_jpeg_in_bands(tlib::image::ByteView bytes,
                                                                           const tlib::image::DecodeOptions& options,
                                                                           std::uint32_t mode, std::int32_t size,
                                                                           std::int32_t percent) {
  const auto rows = JpegRows::open(bytes, options);
  if (!rows) return std::nullopt;
  const auto& header = rows->header();
  const ResizeTarget full = header.full_width ? ResizeTarget{header.full_width, header.full_height}
                                              : ResizeTarget{header.width, header.height};
  const auto target = resize_target(full.width, full.height, mode, size, percent);
  if (!target || (target->width == header.width && target->height == header.height)) return std::nullopt;
  if (std::uint64_t{target->width} * target->height > RESIZE_MAX_PIXELS) return std::nullopt;

  // A JPEG is opaque; whether it has few colours is known only once every row is decoded, so
  // the filter for many is taken and the rare image of few is resized again.
  const bool enlarges = std::uint64_t{target->width} * target->height > std::uint64_t{header.width} * header.height;
  const OpenBand open = [&] { return std::make_unique<JpegBand>(*rows); };
  const std::vector<std::uint32_t> bounds = band_bounds(target->height, skip_share(bytes.size(), header));
  auto resized = resample_from_bands(open, header.width, header.height, *target,
                                     opaque_resize_filter(enlarges, true), !enlarges, bounds);
  if (resized && !resized->many_colours)
    resized = resample_from_bands(open, header.width, header.height, *target, opaque_resize_filter(enlarges, false),
                                  false, bounds);
  if (!resized) return std::unexpected(std::move(resized.error()));

  tlib::image::DecodedImage image = header;
  image.pixels = std::move(resized->pixels);
  image.width = target->width;
  image.height = target->height;
  image.full_width = image.full_height = 0;
  return image;
}

}  // namespace core
