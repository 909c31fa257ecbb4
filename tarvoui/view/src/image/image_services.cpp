/*
 * Tells documents the size of an image and gives the painter its decoded pixels. The size probe
 * tries the built-in header check first and asks the image layer only when that fails. Decoded
 * pixels hang on the registry entry together with the generation they came from, so a changed
 * generation leads to a new decode. Failures are cached in the same way.
 */
#include "image/image_services.hpp"

#include <span>

#include "images/size_probe.hpp"
#include "tlib_image/image.hpp"

namespace tui {
namespace {

namespace img = tlib::image;

struct DecodedEntry {
  std::int32_t generation;
  bool failed;
  QImage image;
};

int g_decodes = 0;

// The address of this function also marks a cache as holding a DecodedEntry.
void free_decoded(void* cache) { delete static_cast<DecodedEntry*>(cache); }

}  // namespace

int image_layer_probe(void*, const unsigned char* bytes, std::size_t length, std::uint32_t* width,
                      std::uint32_t* height) {
  if (builtin_size_probe(nullptr, bytes, length, width, height)) return 1;
  if (!bytes || length == 0) return 0;
  img::DecodeOptions options;
  // An image larger than one pixel exceeds the limit, and the error carries its size: a 200 x 100
  // image fails with 200 and 100. A 1 x 1 image decodes, so its size comes from the result.
  options.max_pixels = 1;
  options.max_side = 1;
  const auto result = img::decode_bytes(img::ByteView(bytes, length), options);
  std::uint32_t w = 0, h = 0;
  if (result) {
    w = result->width;
    h = result->height;
  } else if (result.error().tag == img::ImageError::Tag::Limits) {
    w = result.error().width;
    h = result.error().height;
  }
  if (w == 0 || h == 0) return 0;
  if (width) *width = w;
  if (height) *height = h;
  return 1;
}

ImageDecoder image_layer_decoder() { return ImageDecoder{nullptr, image_layer_probe}; }

const QImage* decoded_image(ImageEntry* source) {
  if (!source || !source->bytes || source->svg) return nullptr;
  // The cache pointer is untyped; the cast is made only when the free function shows that this
  // code stored it.
  auto* cached = static_cast<DecodedEntry*>(source->cache_free == free_decoded ? source->cache : nullptr);
  if (cached && cached->generation == source->generation) return cached->failed ? nullptr : &cached->image;
  // The old cache has to be dropped while its pointer and free function are still in place.
  image_entry_drop_cache(source);
  // Stored as failed before decoding starts, so the early return below leaves a record that
  // prevents another attempt for this generation.
  auto* entry = new DecodedEntry{source->generation, true, {}};
  source->cache = entry;
  source->cache_free = free_decoded;
  ++g_decodes;
  const auto result = img::decode_bytes(img::ByteView(source->bytes, source->length), img::DecodeOptions{});
  if (!result || result->width == 0 || result->height == 0) return nullptr;
  // This QImage only wraps the decoder's pixels. The conversion to another format makes a separate
  // copy, which can outlive result.
  const QImage straight(result->pixels.data(), static_cast<int>(result->width), static_cast<int>(result->height),
                        static_cast<qsizetype>(result->width) * 4, QImage::Format_RGBA8888);
  entry->image = straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  entry->failed = entry->image.isNull();
  return entry->failed ? nullptr : &entry->image;
}

int image_decode_count() { return g_decodes; }

}  // namespace tui
