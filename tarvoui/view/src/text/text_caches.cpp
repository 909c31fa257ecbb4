/*
 * Answers width, metrics and layout requests from fixed-size tables and goes to the backend on a
 * miss. A font description is first turned into a format, whose identity is part of the key of
 * width and layout entries. Both caches are split into small sets ordered by last use, so the last
 * way of a set is the one given up. A changed font generation is noticed when a format is looked
 * up and empties everything. That lookup can also move or release formats, so a TextFormat pointer
 * should not be kept across another one.
 */
#include "text/text_caches.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "atoms/hash.hpp"

namespace tui {
namespace {

constexpr float ESTIMATE_ADVANCE = 0.5f;  // per byte, when no format can be made
constexpr float ESTIMATE_ASCENT = 0.8f;
constexpr float ESTIMATE_DESCENT = 0.2f;
constexpr std::size_t FAMILY_MAX_BYTES = 127;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

// Only the hash mixing uses this; entries compare the spacing itself.
std::uint32_t spacing_bits(float spacing) {
  // Steps of 1/64 px stay distinct in the hash.
  const float scaled = spacing * 64;
  // The fmod keeps the value within what a 64-bit integer holds, and the cast to unsigned then
  // wraps: a spacing of -0.5 becomes -32 and then 4294967264.
  return std::isfinite(scaled) ? static_cast<std::uint32_t>(static_cast<std::int64_t>(std::fmod(scaled, 1e9f))) : 0;
}

// Moves entry i of a set to the front, keeping the others in order.
template <typename Entry>
Entry& to_front(Entry* set, int i) {
  // For ways A B C D and i = 2 the result is C A B D, with D untouched.
  std::rotate(set, set + i, set + i + 1);
  return set[0];
}

// Frees the least recently used way and returns the new front entry.
template <typename Entry>
Entry& insert_front(Entry* set) {
  // A B C D becomes D A B C, and D is then blanked. The caller has to fill the entry and set used,
  // or lookups pass over it.
  std::rotate(set, set + CACHE_WAYS - 1, set + CACHE_WAYS);
  set[0] = Entry{};
  return set[0];
}

}  // namespace

// Looks at the first name alone; later families in the list are ignored.
std::string first_font_family(std::string_view list) {
  std::size_t p = 0;
  while (p < list.size() && is_blank(list[p])) ++p;
  std::string_view name;
  if (p < list.size() && (list[p] == '"' || list[p] == '\'')) {
    const char quote = list[p];
    // Commas inside quotes belong to the name. In 'A B', serif the closing quote is at 4, so 3
    // characters from 1 are taken. With no closing quote the name runs to the end of the list.
    const std::size_t end = list.find(quote, p + 1);
    name = list.substr(p + 1, end == std::string_view::npos ? std::string_view::npos : end - p - 1);
  } else {
    const std::size_t comma = list.find(',', p);
    name = list.substr(p, comma == std::string_view::npos ? std::string_view::npos : comma - p);
    while (!name.empty() && is_blank(name.back())) name.remove_suffix(1);
  }
  if (name.size() > FAMILY_MAX_BYTES) name = name.substr(0, FAMILY_MAX_BYTES);
  // Lower case serves the comparison only; other names are returned in their own spelling. Quoted
  // generic names are mapped as well.
  const std::string lower = lower_ascii(name);
  if (name.empty() || lower == "sans-serif" || lower == "system-ui") return "sans-serif";
  if (lower == "serif") return "serif";
  if (lower == "monospace") return "monospace";
  return std::string(name);
}

// The arrays hold 2048 * 4 = 8192 widths and 1024 * 4 = 4096 layouts, allocated once and initially
// unused.
TextServices::TextServices(std::unique_ptr<TextBackend> backend)
    : backend_(std::move(backend)),
      widths_(new WidthEntry[WIDTH_CACHE_SETS * CACHE_WAYS]),
      layouts_(new LayoutEntry[LAYOUT_CACHE_SETS * CACHE_WAYS]) {}

// Runs while backend_ still exists, as members are destroyed after this body; cached layouts go
// before the formats they were made from.
TextServices::~TextServices() {
  clear_caches();
  release_formats();
}

// Drops just the cache's share of a layout; a caller still holding the shared pointer keeps it
// alive.
void TextServices::clear_caches() {
  for (int i = 0; i < WIDTH_CACHE_SETS * CACHE_WAYS; ++i) widths_[i] = WidthEntry{};
  for (int i = 0; i < LAYOUT_CACHE_SETS * CACHE_WAYS; ++i) layouts_[i] = LayoutEntry{};
}

// Leaves next_identity_ counting on, which is what keeps identities unique after the table is
// emptied.
void TextServices::release_formats() {
  for (int i = 0; i < format_count_; ++i) backend_->release_format(formats_[i].handle);
  format_count_ = 0;
}

// The first call merely records the generation, with a flag rather than a special value marking
// that state. format_get is the one caller, so layout_get does not notice a change by itself.
void TextServices::check_generation() {
  const std::int32_t g = backend_->font_generation();
  if (generation_known_ && g == generation_) return;
  if (generation_known_) {
    clear_caches();
    release_formats();
  }
  generation_ = g;
  generation_known_ = true;
}

// Decoration and letter spacing are not compared, since they belong to the cache keys and not to
// the format.
const TextFormat* TextServices::format_get(const AtomTable* atoms, const FontDesc* font) {
  check_generation();
  for (int i = 0; i < format_count_; ++i) {
    const TextFormat& f = formats_[i];
    if (f.family == font->family && f.language == font->language && f.size == font->size &&
        f.weight == font->weight && f.italic == font->italic)
      return &f;
  }
  TextFormatRequest request;
  request.family = first_font_family(font->family ? std::string_view(atom_text(atoms, font->family),
                                                                     atom_length(atoms, font->family))
                                                  : std::string_view{});
  if (font->language) request.language = atom_text(atoms, font->language);
  request.size = font->size;
  // Replaces NaN and infinity before the clamp. The format stores the raw weight, so 950 and 1000
  // become two formats that send the backend the same weight.
  const float w = std::isfinite(font->weight) ? font->weight : 400;
  request.weight = static_cast<int>(std::clamp(w, WEIGHT_MIN, WEIGHT_MAX));
  request.italic = font->italic != 0;
  // The negated test catches NaN too. On null, measure and metrics fall back to estimates.
  if (!(font->size > 0) || !std::isfinite(font->size)) return nullptr;
  // Made before room is cleared, so a failure here costs no existing format.
  void* handle = backend_->create_format(request);
  if (!handle) return nullptr;
  if (format_count_ == TEXT_FORMAT_CAPACITY) {
    // The caches are keyed by format, so they go with the oldest one.
    clear_caches();
    backend_->release_format(formats_[0].handle);
    // Index 0 is the oldest by creation, not by use. Moving the rest down changes which format an
    // earlier returned pointer refers to.
    std::move(formats_ + 1, formats_ + format_count_, formats_);
    --format_count_;
  }
  TextFormat& f = formats_[format_count_++];
  f = TextFormat{font->family, font->language, font->size, font->weight, font->italic, handle, next_identity_++,
                 0, 0, false};
  return &f;
}

float TextServices::measure(const AtomTable* atoms, const FontDesc* font, const char* text, std::size_t length) {
  if (length == 0 || !font || !text) return 0;
  const TextFormat* f = format_get(atoms, font);
  // Counts bytes, not characters: 10 bytes at 16 px give 80, and multi-byte text is estimated
  // wider.
  const float estimate = static_cast<float>(length) * font->size * ESTIMATE_ADVANCE;
  if (!f) return estimate;
  const std::string_view view(text, length);
  WidthEntry* slot = nullptr;
  // Longer text is measured afresh on every call, which bounds the memory an entry can hold.
  if (length <= TEXT_CACHE_MAX_BYTES) {
    const std::uint32_t hash = hash_bytes(text, length) ^ spacing_bits(font->letter_spacing) ^
                               static_cast<std::uint32_t>(f->identity);
    WidthEntry* set = &widths_[(hash % WIDTH_CACHE_SETS) * CACHE_WAYS];
    for (int i = 0; i < CACHE_WAYS; ++i) {
      const WidthEntry& e = set[i];
      // The hash is compared first as a cheap filter; the full comparison is still needed because
      // different texts can share a hash.
      if (e.used && e.format == f->identity && e.hash == hash && e.letter_spacing == font->letter_spacing &&
          e.text == view)
        return to_front(set, i).width;
    }
    // Claimed before the width is known, but used stays false until it is stored below.
    slot = &insert_front(set);
    slot->format = f->identity;
    slot->hash = hash;
    slot->letter_spacing = font->letter_spacing;
    slot->text.assign(view);
  }
  float width = backend_->measure(f->handle, view, font->letter_spacing);
  // The estimate is cached like a measured width, so a failing text does not go back to the
  // backend while its entry lasts.
  if (width < 0) width = estimate;
  if (slot) {
    slot->width = width;
    slot->used = true;
  }
  return width;
}

void TextServices::metrics(const AtomTable* atoms, const FontDesc* font, float* ascent, float* descent) {
  // A null font gives size 0, and so zero ascent and descent.
  const float size = font ? font->size : 0;
  float a = ESTIMATE_ASCENT * size;
  float d = ESTIMATE_DESCENT * size;
  if (const TextFormat* cf = font ? format_get(atoms, font) : nullptr) {
    // The format lives in the non-const formats_ array, so writing through the cast is allowed.
    auto* f = const_cast<TextFormat*>(cf);
    if (!f->metrics_known) {
      // On failure the estimates are stored as this format's metrics, 16 and 4 at 20 px, so the
      // backend is asked once per format.
      if (!backend_->font_metrics(f->handle, &f->ascent, &f->descent)) {
        f->ascent = a;
        f->descent = d;
      }
      f->metrics_known = true;
    }
    a = f->ascent;
    d = f->descent;
  }
  if (ascent) *ascent = a;
  if (descent) *descent = d;
}

// The format must come from format_get for this same font; the two are not checked against each
// other.
std::shared_ptr<TextLayout> TextServices::layout_get(const TextFormat* format, const FontDesc* font, const char* text,
                                                     std::size_t length, bool rtl, float* baseline,
                                                     float* left_edge) {
  if (!format || !font || !text || length == 0) return nullptr;
  const std::string_view view(text, length);
  float b = 0, l = 0;
  if (length > TEXT_CACHE_MAX_BYTES) {
    auto made = backend_->layout(format->handle, view, rtl, font->decoration, font->letter_spacing, &b, &l);
    if (baseline) *baseline = b;
    if (left_edge) *left_edge = l;
    return made;
  }
  // Direction, spacing and decoration are folded in so that variants of one text tend to land in
  // different sets. Right-to-left with no spacing and decoration 1 adds (16 << 3) ^ 1 = 129.
  const std::uint32_t hash = hash_bytes(text, length) ^
                             ((((rtl ? 1u : 0u) << 4 ^ spacing_bits(font->letter_spacing)) << 3) ^ font->decoration) ^
                             static_cast<std::uint32_t>(format->identity);
  LayoutEntry* set = &layouts_[(hash % LAYOUT_CACHE_SETS) * CACHE_WAYS];
  for (int i = 0; i < CACHE_WAYS; ++i) {
    const LayoutEntry& e = set[i];
    if (e.used && e.format == format->identity && e.hash == hash && e.decoration == font->decoration && e.rtl == rtl &&
        e.letter_spacing == font->letter_spacing && e.text == view) {
      LayoutEntry& hit = to_front(set, i);
      // Baseline and left edge are stored with the layout, so a hit gives the same values as the
      // call that made it.
      if (baseline) *baseline = hit.baseline;
      if (left_edge) *left_edge = hit.left_edge;
      return hit.layout;
    }
  }
  auto made = backend_->layout(format->handle, view, rtl, font->decoration, font->letter_spacing, &b, &l);
  // The entry is claimed after success, unlike in measure, so a failed layout pushes nothing out
  // and is tried again next time.
  if (!made) return nullptr;
  LayoutEntry& e = insert_front(set);
  // The cache and the caller share this one layout object, so a change made through either would
  // show in later hits.
  e = LayoutEntry{
      format->identity, hash, font->decoration, rtl, font->letter_spacing, std::string(view), made, b, l, true};
  if (baseline) *baseline = b;
  if (left_edge) *left_edge = l;
  return made;
}

}  // namespace tui
