/*
 * Keeps a linked list of named images per document and connects the code that supplies bytes with
 * the code that shows them. image_set validates and stores bytes, then invalidates the elements
 * that use the name. image_lookup returns a registered entry or queues the missing name, and
 * request_missing_images later passes queued names to the application's callback. The list head,
 * the request flags and the generation counter live in the document.
 */
#include "images/image_registry.hpp"

#include <cmath>
#include <cstring>

#include "status/error.hpp"
#include "memory/memory.hpp"
#include "dom/tags.hpp"
#include "dom/dom.hpp"
#include "dom/owned_parts.hpp"
#include "images/size_probe.hpp"
#include "style/computed_style.hpp"

namespace tui {
namespace {

constexpr std::uint32_t REQUEST_PENDING = 1;
constexpr std::uint32_t REQUEST_RUNNING = 2;
constexpr std::uint8_t INVALIDATE_LAYOUT_AND_PAINT = 6;
// 16777216, which a float holds exactly and which fits an int32.
constexpr float MAX_INTRINSIC_SIDE = 1 << 24;

// Returns a reference to the document's field, so callers can also replace the head through it.
ImageEntry*& registry_head(Document* document) { return reinterpret_cast<ImageEntry*&>(document->image_registry); }

// NaN, infinities and sizes below 1 become 1, and large ones are capped before rounding: 0.4 gives
// 1, 99.5 gives 100.
std::int32_t svg_side(float value) {
  if (!std::isfinite(value) || value < 1) return 1;
  return static_cast<std::int32_t>(std::lround(std::fmin(value, MAX_INTRINSIC_SIDE)));
}

std::int32_t raster_side(std::uint32_t value) {
  return value > static_cast<std::uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<std::int32_t>(value);
}

// An image is shown either by an img whose src equals the name byte for byte, or by a background
// layer of the computed style, where comparing atoms is enough.
bool shows_image(const Document* document, const Node* node, Atom name, const char* text, std::size_t length) {
  if (node->tag_id == TAG_IMG) {
    const Atom src = atom_find(&document->atoms, "src", 3);
    const Attribute* a = src ? find_attribute(node, src) : nullptr;
    if (a && a->value_length == length && std::memcmp(a->value, text, length) == 0) return true;
  }
  const ComputedStyle* s = node->computed_style;
  if (!s) return false;
  for (int i = 0; i < s->paint.background_layer_count; ++i) {
    if (s->paint.background_layers[i].image == name) return true;
  }
  return false;
}

// Every element that shows the image is laid out and painted again.
void invalidate_users(Document* document, Atom name, const char* text, std::size_t length) {
  Node* n = document->root;
  while (n) {
    if (n->kind == NODE_ELEMENT && shows_image(document, n, name, text, length))
      node_invalidate(n, INVALIDATE_LAYOUT_AND_PAINT);
    // Walks the tree in document order without recursion: children first, then the next sibling of
    // the nearest ancestor that has one. Climbing past the root ends the loop.
    if (n->first_child) {
      n = n->first_child;
      continue;
    }
    while (n && !n->next_sibling) n = n->parent;
    if (n) n = n->next_sibling;
  }
}

}  // namespace

// Clears both fields, so a repeated call does nothing.
void image_entry_drop_cache(ImageEntry* entry) {
  if (entry->cache && entry->cache_free) entry->cache_free(entry->cache);
  entry->cache = nullptr;
  entry->cache_free = nullptr;
}

ImageEntry* image_entry(Document* document, Atom name) {
  for (ImageEntry* e = registry_head(document); e; e = e->next) {
    if (e->name == name) return e;
  }
  // Zeroed memory means no bytes, no cache and neither requested nor queued, which is the state of
  // a known but unregistered name.
  auto* e = static_cast<ImageEntry*>(mem_calloc(1, sizeof(ImageEntry)));
  if (!e) return nullptr;
  e->name = name;
  e->next = registry_head(document);
  registry_head(document) = e;
  owned_part_releasers().document_images = image_registry_free;
  return e;
}

// Everything that can fail happens before the entry is changed, so an error leaves an earlier
// image under this name intact.
std::int32_t image_set(Document* document, const char* name, std::size_t name_length, const unsigned char* bytes,
                       std::size_t length) {
  if (!document || !name || name_length == 0 || !bytes || length == 0) {
    set_error("image_set: bad argument");
    return 1;
  }
  SvgImage* svg = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  if (svg_sniff(bytes, length)) {
    svg = svg_parse(bytes, length);
    if (!svg) {
      set_error("image_set: cannot parse SVG '%.*s'", quoted_length(name_length), name);
      return 1;
    }
    width = svg_side(svg->width);
    height = svg_side(svg->height);
  } else {
    // A decoder set on the document replaces the built-in one entirely.
    const ImageDecoder decoder = document->image_decoder.probe ? document->image_decoder : builtin_image_decoder();
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    if (!decoder.probe(decoder.user_data, bytes, length, &w, &h) || w == 0 || h == 0) {
      set_error("image_set: unsupported or corrupt image '%.*s'", quoted_length(name_length), name);
      return 1;
    }
    width = raster_side(w);
    height = raster_side(h);
  }
  auto* copy = static_cast<unsigned char*>(mem_alloc(length));
  // Each step runs only if the one before succeeded, so a null entry covers all three failures and
  // one cleanup is enough.
  const Atom a = copy ? atom(&document->atoms, name, name_length) : 0;
  ImageEntry* e = a ? image_entry(document, a) : nullptr;
  if (!e) {
    mem_free(copy);
    svg_image_free(svg);
    set_error("out of memory");
    return 5;
  }
  std::memcpy(copy, bytes, length);
  // The old decode goes before the bytes it was made from. From here the entry owns both the copy
  // and the parsed drawing.
  image_entry_drop_cache(e);
  mem_free(e->bytes);
  svg_image_free(e->svg);
  e->bytes = copy;
  e->length = length;
  e->svg = svg;
  e->width = width;
  e->height = height;
  // The counter is shared by the whole document, so replacing an image gives it a different number
  // from the one before.
  e->generation = static_cast<std::int32_t>(++document->image_generation);
  e->requested = 0;
  invalidate_users(document, a, name, name_length);
  return 0;
}

// Only queues a missing name and never runs the callback itself, so no application code runs
// inside a lookup.
ImageEntry* image_lookup(Document* document, Atom name) {
  if (!document || !name) return nullptr;
  for (ImageEntry* e = registry_head(document); e; e = e->next) {
    if (e->name != name) continue;
    if (e->bytes) return e;
    break;
  }
  if (!document->image_request) return nullptr;
  ImageEntry* e = image_entry(document, name);
  // A name already reported or waiting is not queued again, however often it is looked up.
  if (e && !e->requested && !e->queued) {
    e->queued = 1;
    document->image_request_flags |= REQUEST_PENDING;
  }
  return nullptr;
}

bool request_missing_images(Document* document) {
  // A callback that calls back into this function gets false; the outer call picks up names queued
  // meanwhile.
  if (!document || (document->image_request_flags & REQUEST_RUNNING)) return false;
  document->image_request_flags |= REQUEST_RUNNING;
  bool called = false;
  while (document->image_request_flags & REQUEST_PENDING) {
    // Cleared before the walk, so a name queued during a callback sets it again and causes another
    // pass.
    document->image_request_flags &= ~REQUEST_PENDING;
    // New names go to the head, so the walk restarts after each call to meet them too.
    for (ImageEntry* e = registry_head(document); e;) {
      if (!e->queued) {
        e->next ? e = e->next : e = nullptr;
        continue;
      }
      // Both marks change before the call, so a lookup of the same name inside the callback does
      // not queue it again.
      e->queued = 0;
      if (!document->image_request) break;
      e->requested = 1;
      called = true;
      document->image_request(document, atom_text(&document->atoms, e->name), atom_length(&document->atoms, e->name),
                              document->image_request_data);
      // The callback may have destroyed the document, so the list must not be walked any further.
      if (document->destroyed) break;
      e = registry_head(document);
    }
  }
  document->image_request_flags &= ~REQUEST_RUNNING;
  return called;
}

void image_registry_free(Document* document) {
  ImageEntry* e = registry_head(document);
  while (e) {
    // Read before the entry is freed.
    ImageEntry* next = e->next;
    image_entry_drop_cache(e);
    mem_free(e->bytes);
    svg_image_free(e->svg);
    mem_free(e);
    e = next;
  }
  registry_head(document) = nullptr;
}

ImageDecoder builtin_image_decoder() { return ImageDecoder{nullptr, builtin_size_probe}; }

}  // namespace tui
