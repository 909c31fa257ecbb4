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
constexpr float MAX_INTRINSIC_SIDE = 1 << 24;

ImageEntry*& registry_head(Document* d) { return reinterpret_cast<ImageEntry*&>(d->image_registry); }

std::int32_t svg_side(float v) {
  if (!std::isfinite(v) || v < 1) return 1;
  return static_cast<std::int32_t>(std::lround(std::fmin(v, MAX_INTRINSIC_SIDE)));
}

std::int32_t raster_side(std::uint32_t v) {
  return v > static_cast<std::uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<std::int32_t>(v);
}

bool shows_image(const Document* d, const Node* n, Atom name, const char* text, std::size_t length) {
  if (n->tag_id == TAG_IMG) {
    const Atom src = atom_find(&d->atoms, "src", 3);
    const Attribute* a = src ? find_attribute(n, src) : nullptr;
    if (a && a->value_length == length && std::memcmp(a->value, text, length) == 0) return true;
  }
  const ComputedStyle* s = n->computed_style;
  if (!s) return false;
  for (int i = 0; i < s->paint.background_layer_count; ++i) {
    if (s->paint.background_layers[i].image == name) return true;
  }
  return false;
}

// Every element that shows the image is laid out and painted again.
void invalidate_users(Document* d, Atom name, const char* text, std::size_t length) {
  Node* n = d->root;
  while (n) {
    if (n->kind == NODE_ELEMENT && shows_image(d, n, name, text, length)) node_invalidate(n, INVALIDATE_LAYOUT_AND_PAINT);
    if (n->first_child) {
      n = n->first_child;
      continue;
    }
    while (n && !n->next_sibling) n = n->parent;
    if (n) n = n->next_sibling;
  }
}

}  // namespace

void image_entry_drop_cache(ImageEntry* e) {
  if (e->cache && e->cache_free) e->cache_free(e->cache);
  e->cache = nullptr;
  e->cache_free = nullptr;
}

ImageEntry* image_entry(Document* d, Atom name) {
  for (ImageEntry* e = registry_head(d); e; e = e->next) {
    if (e->name == name) return e;
  }
  auto* e = static_cast<ImageEntry*>(mem_calloc(1, sizeof(ImageEntry)));
  if (!e) return nullptr;
  e->name = name;
  e->next = registry_head(d);
  registry_head(d) = e;
  owned_part_releasers().document_images = image_registry_free;
  return e;
}

std::int32_t image_set(Document* d, const char* name, std::size_t name_length, const unsigned char* bytes,
                       std::size_t length) {
  if (!d || !name || name_length == 0 || !bytes || length == 0) {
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
    const ImageDecoder decoder = d->image_decoder.probe ? d->image_decoder : builtin_image_decoder();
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
  const Atom a = copy ? atom(&d->atoms, name, name_length) : 0;
  ImageEntry* e = a ? image_entry(d, a) : nullptr;
  if (!e) {
    mem_free(copy);
    svg_image_free(svg);
    set_error("out of memory");
    return 5;
  }
  std::memcpy(copy, bytes, length);
  image_entry_drop_cache(e);
  mem_free(e->bytes);
  svg_image_free(e->svg);
  e->bytes = copy;
  e->length = length;
  e->svg = svg;
  e->width = width;
  e->height = height;
  e->generation = static_cast<std::int32_t>(++d->image_generation);
  e->requested = 0;
  invalidate_users(d, a, name, name_length);
  return 0;
}

ImageEntry* image_lookup(Document* d, Atom name) {
  if (!d || !name) return nullptr;
  for (ImageEntry* e = registry_head(d); e; e = e->next) {
    if (e->name != name) continue;
    if (e->bytes) return e;
    break;
  }
  if (!d->image_request) return nullptr;
  ImageEntry* e = image_entry(d, name);
  if (e && !e->requested && !e->queued) {
    e->queued = 1;
    d->image_request_flags |= REQUEST_PENDING;
  }
  return nullptr;
}

bool request_missing_images(Document* d) {
  if (!d || (d->image_request_flags & REQUEST_RUNNING)) return false;
  d->image_request_flags |= REQUEST_RUNNING;
  bool called = false;
  while (d->image_request_flags & REQUEST_PENDING) {
    d->image_request_flags &= ~REQUEST_PENDING;
    // New names go to the head, so the walk restarts after each call to meet them too.
    for (ImageEntry* e = registry_head(d); e;) {
      if (!e->queued) {
        e->next ? e = e->next : e = nullptr;
        continue;
      }
      e->queued = 0;
      if (!d->image_request) break;
      e->requested = 1;
      called = true;
      d->image_request(d, atom_text(&d->atoms, e->name), atom_length(&d->atoms, e->name), d->image_request_data);
      if (d->destroyed) break;
      e = registry_head(d);
    }
  }
  d->image_request_flags &= ~REQUEST_RUNNING;
  return called;
}

void image_registry_free(Document* d) {
  ImageEntry* e = registry_head(d);
  while (e) {
    ImageEntry* next = e->next;
    image_entry_drop_cache(e);
    mem_free(e->bytes);
    svg_image_free(e->svg);
    mem_free(e);
    e = next;
  }
  registry_head(d) = nullptr;
}

ImageDecoder builtin_image_decoder() { return ImageDecoder{nullptr, builtin_size_probe}; }

}  // namespace tui
