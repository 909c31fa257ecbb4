// Inline formatting: the items an inline run is cut into, the lines they are broken into, and
// the steps between (collection, bidi, breaking, placement).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "memory/arena.hpp"
#include "dom/tags.hpp"
#include "layout/layout.hpp"
#include "text/utf8.hpp"

namespace tui {

enum InlineItemKind : std::uint8_t {
  ITEM_TEXT, ITEM_SPACE, ITEM_START, ITEM_END, ITEM_ATOMIC, ITEM_BREAK, ITEM_FLOAT,
};

struct InlineItem {
  Node* node = nullptr;  // the text node, or the element for the other kinds
  std::uint8_t kind = 0;
  bool break_before = false;
  bool preserved = false;     // preserved white space
  bool breaks_after = false;  // a segment a line may break after
  std::uint32_t start = 0, length = 0;  // bytes into the node's laid-out text
  float width = 0, ascent = 0, descent = 0;
  float x = 0;
  std::uint8_t level = 0;
  bool word_piece = false;  // a later piece of a word split by bidi level: fitted with the ones before
  bool swapped = false;
};

struct InlineLine {
  std::uint32_t first, end;
  float top, height, baseline, content_width;
  float x_offset, available;
  bool ellipsis_done;
  bool holds_float;  // a float item lies in [first, end)
};

// A growable array in the layout arena; push fails (and sets the flag) when memory runs out.
template <class T>
struct ArenaArray {
  Arena* arena = nullptr;
  T* data = nullptr;
  std::uint32_t count = 0;
  std::uint32_t capacity = 0;
  bool out_of_memory = false;
  bool reserve(std::uint32_t wanted) {
    if (wanted <= capacity) return true;
    std::uint32_t grown = capacity ? capacity : 256;
    while (grown < wanted) grown *= 2;
    T* bigger = static_cast<T*>(arena_alloc(arena, std::uint64_t{grown} * sizeof(T), alignof(T)));
    if (!bigger) {
      out_of_memory = true;
      return false;
    }
    if (count) std::memcpy(static_cast<void*>(bigger), data, sizeof(T) * count);
    data = bigger;
    capacity = grown;
    return true;
  }
  bool push(const T& v) {
    if (out_of_memory || !reserve(count + 1)) return false;
    data[count++] = v;
    return true;
  }
  bool insert(std::uint32_t at, const T& v) {
    if (out_of_memory || !reserve(count + 1)) return false;
    std::memmove(static_cast<void*>(data + at + 1), data + at, sizeof(T) * (count - at));
    data[at] = v;
    ++count;
    return true;
  }
};

using ItemArray = ArenaArray<InlineItem>;

// std::fmax and std::fmin to the bit (signed zeros included: the second argument wins a tie),
// inlined instead of a library call in the per-item loops.
inline float fmax_inline(float a, float b) { return a != a ? b : b != b ? a : (a > b ? a : b); }
inline float fmin_inline(float a, float b) { return a != a ? b : b != b ? a : (a < b ? a : b); }

// The style a text node lays out with: its parent's.
const ComputedStyle* text_style(const Node* text);
float measure_text(LayoutContext* layout, const ComputedStyle* style, const char* text, std::uint32_t length);
// Font ascent and descent with half of the leading each.
void font_line_metrics(LayoutContext* layout, const ComputedStyle* style, float* ascent, float* descent);
// Font ascent and descent alone.
void font_metrics(LayoutContext* layout, const ComputedStyle* style, float* ascent, float* descent);

// Whether a line may break after the code point by itself.
bool breaks_after(std::uint32_t code_point, std::uint8_t word_break);
bool white_space_wraps(std::uint8_t white_space);
// Combining marks, Hangul medial and final jamo, joiners, variation selectors and emoji
// modifiers: a line never breaks in front of them.
bool never_breaks_before(std::uint32_t code_point);

// Measures one text node's pieces with its font, worked out once. The callback is copied in:
// read through the context it would be loaded again after every item written.
struct NodeMeasurer {
  explicit NodeMeasurer(LayoutContext* layout)
      : fn(layout->measurer.measure), user_data(layout->measurer.user_data), atoms(&layout->document->atoms) {}
  decltype(TextMeasurer::measure) fn;
  void* user_data;
  const AtomTable* atoms;
  FontDesc font{};
  float space = -1;  // width of one collapsed space, measured on first need
  float measure(const char* text, std::uint32_t length) {
    if (length == 0) return 0;
    const float w = fn(user_data, atoms, &font, text, length);
    return std::isfinite(w) ? w : 0.0f;
  }
  float space_width() {
    if (space < 0) space = measure(" ", 1);
    return space;
  }
};

// The same answers as is_space and breaks_after, without the calls for ASCII.
inline bool space_at(std::uint32_t code_point) {
  return code_point < 0x80 ? (code_point == ' ' || (code_point >= '\t' && code_point <= '\r' && code_point != 0x0B))
                           : is_space(code_point);
}
inline bool breaks_after_at(std::uint32_t code_point, std::uint8_t word_break) {
  if (code_point < 0x80) return word_break == KW_BREAK_ALL && !space_at(code_point);
  return breaks_after(code_point, word_break);
}

// Stores the transformed copy of the text node's data in its box (or drops it for none).
void apply_text_transform(LayoutContext* layout, Node* text, std::uint8_t keyword);
// The transform on a copy: same byte length.
void transform_text_bytes(char* text, std::uint32_t length, std::uint8_t keyword);

// A text node's laid-out text (text-transform applied) and the white-space modes it is cut by.
struct TextSource {
  const ComputedStyle* style;
  const char* text;
  const unsigned char* bytes;  // the same text
  std::uint32_t length;
  bool keep_spaces;  // pre, pre-wrap
  bool keep_feeds;   // and pre-line
  bool wraps;
  std::uint8_t word_break;
};
// False when the node has no styled ancestor. Inline: the per-word loops after it keep the
// modes in registers.
inline bool open_text(LayoutContext* layout, Node* node, TextSource* out) {
  const ComputedStyle* s = text_style(node);
  if (!s) return false;
  const StyleLayout& l = s->layout;
  apply_text_transform(layout, node, l.text_transform);
  std::uint32_t length = 0;
  const char* text = layout_text(node, &length);
  out->style = s;
  out->text = text;
  out->bytes = reinterpret_cast<const unsigned char*>(text);
  out->length = length;
  out->keep_spaces = l.white_space == KW_PRE || l.white_space == KW_PRE_WRAP;
  out->keep_feeds = out->keep_spaces || l.white_space == KW_PRE_LINE;
  out->wraps = white_space_wraps(l.white_space);
  out->word_break = l.word_break;
  return true;
}

// What a text is cut into, the same for line breaking and for intrinsic widths.
enum class TextPiece : std::uint8_t {
  LineFeed,  // a preserved line feed, one byte
  Spaces,    // a run of white space, ending before a preserved line feed
  Word,      // a code point that breaks after itself, or the longest run up to white space or one
  WordSpace, // the one collapsible space between a word and more text: Spaces, told apart for speed
};

// Cuts a text node's laid-out text into pieces and hands each to on_piece(kind, start, end,
// breaks_after) in text order, until it returns false. Returns whether a byte outside ASCII was
// seen. Inline: the callers' per-piece work stays in registers around it.
template <class OnPiece>
[[gnu::always_inline]] inline bool scan_text_pieces(const TextSource& src, OnPiece&& on_piece) {
  const unsigned char* p = src.bytes;
  const std::uint32_t length = src.length;
  const bool keep_spaces = src.keep_spaces;
  const bool keep_feeds = src.keep_feeds;
  const std::uint8_t word_break = src.word_break;
  const bool ascii_words = word_break != KW_BREAK_ALL;
  bool non_ascii = false;
  for (std::uint32_t i = 0; i < length;) {
    std::size_t n1 = 1;
    std::uint32_t c = p[i];
    if (c >= 0x80) {
      non_ascii = true;
      c = utf8_decode(p + i, length - i, &n1);
    }
    if (c == '\n' && keep_feeds) {
      if (!on_piece(TextPiece::LineFeed, i, i + 1, false)) return non_ascii;
      i += 1;
      continue;
    }
    if (space_at(c)) {
      std::uint32_t j = i + 1;  // c is ASCII here: no other byte is white space
      while (j < length && space_at(p[j]) && !(p[j] == '\n' && keep_feeds)) ++j;
      if (!on_piece(TextPiece::Spaces, i, j, false)) return non_ascii;
      i = j;
      continue;
    }
    std::uint32_t j = i + static_cast<std::uint32_t>(n1);
    const bool single = breaks_after_at(c, word_break);
    if (!single) {
      while (j < length) {
        const unsigned char b = p[j];
        // Printable ASCII neither ends a word nor allows a break after it (but for break-all).
        if (b > ' ' && b < 0x80 && ascii_words) {
          ++j;
          continue;
        }
        std::size_t n2 = 1;
        std::uint32_t d = b;
        if (b >= 0x80) {
          non_ascii = true;
          d = utf8_decode(p + j, length - j, &n2);
        }
        if (space_at(d) || breaks_after_at(d, word_break)) break;
        j += static_cast<std::uint32_t>(n2);
      }
    }
    if (!on_piece(TextPiece::Word, i, j, single)) return non_ascii;
    i = j;
    // The usual word end, one collapsible space before more text, handed on at once.
    if (!keep_spaces && i + 1 < length && p[i] == ' ' && !space_at(p[i + 1])) {
      if (!on_piece(TextPiece::WordSpace, i, i + 1, false)) return non_ascii;
      i += 1;
    }
  }
  return non_ascii;
}

// Items of the children [first, end); floats and atomics are laid out on the way. Returns
// whether anything in them may ask for reordering: text outside ASCII (ASCII holds nothing
// right-to-left) or a right-to-left isolating element.
bool collect_inline_items(LayoutContext* layout, Node* container, Node* first, Node* end, float width,
                          float content_height, ItemArray* items);
// Splits items by bidi level and sets levels; returns whether bidi reordering applies.
// left_to_right: collection found nothing that may ask for reordering, so only the container can.
bool resolve_inline_bidi(LayoutContext* layout, Node* container, ItemArray* items, bool left_to_right = false);
// unicode-bidi isolate or plaintext.
bool isolating(const Node* element);

}  // namespace tui
