// Named images of a document: the application registers bytes under a name; layout reads the
// intrinsic size, the painter decodes and caches by generation. Nothing is read from files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "atoms/atom.hpp"
#include "dom/document.hpp"
#include "svg/svg_image.hpp"
#include "text/measurer.hpp"

namespace tui {

// A renderer's decode of the entry's bytes, freed with the bytes it came from.
using ImageCacheFree = void (*)(void* cache);

struct ImageEntry {
  Atom name;  // case-sensitive
  unsigned char* bytes;  // null until registered
  std::uint64_t length;
  SvgImage* svg;  // parsed drawing, null for raster data
  std::int32_t width, height;
  std::int32_t generation;  // new value: renderers drop their decodes
  std::uint8_t requested;
  std::uint8_t queued;
  void* cache;
  ImageCacheFree cache_free;
  ImageEntry* next;
};

// 0, 1 (bad argument, unparsable or unsupported image) or 5 (out of memory).
std::int32_t image_set(Document* document, const char* name, std::size_t name_length, const unsigned char* bytes,
                       std::size_t length);
// Finds the entry or creates an empty one at the head; null when memory ran out.
ImageEntry* image_entry(Document* document, Atom name);
// The registered entry, or null; an unregistered name is queued for the request callback.
ImageEntry* image_lookup(Document* document, Atom name);
// Reports queued names to the document's request callback; true when any call was made.
bool request_missing_images(Document* document);
void image_registry_free(Document* document);
// The built-in probe: PNG, BMP, GIF and JPEG headers.
ImageDecoder builtin_image_decoder();
// Drops the renderer's decode, if any.
void image_entry_drop_cache(ImageEntry* entry);

}  // namespace tui
