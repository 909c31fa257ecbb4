// Item collection: text cut into segments and collapsible spaces by the white-space mode,
// inline element edges, atomic inlines laid out with their baselines, breaks and floats.
#include <cmath>

#include "layout/inline/inline_items.hpp"
#include "text/utf8.hpp"

namespace tui {

// Turns a range of sibling nodes into a flat array of inline items, with widths, ascents and
// descents for the pieces that take part in a line. collect_inline_items sets up a Collector,
// whose walk goes through the nodes in document order: text is cut into words, spaces and feeds,
// and other nodes become edge, atomic, break or float items. Whether a line may break before an
// item is settled as it is appended, by looking back at the latest real item, so last_real has to
// stay in step with the array. The functions ahead of the Collector answer its font, white-space
// and baseline questions.
const ComputedStyle* text_style(const Node* node) {
  for (const Node* p = node->parent; p; p = p->parent) {
    if (p->computed_style) return p->computed_style;
  }
  return nullptr;
}

// A width that is NaN or infinite counts as 0, since one such value would spoil every sum it is
// added to. Empty text returns before the style is read.
float measure_text(LayoutContext* layout, const ComputedStyle* style, const char* text, std::uint32_t length) {
  if (length == 0) return 0;
  FontDesc f{};
  style_font(style, &f);
  const float w = layout->measurer.measure(layout->measurer.user_data, &layout->document->atoms, &f, text, length);
  return std::isfinite(w) ? w : 0.0f;
}

// The estimate is written first because the metrics callback is optional: a font of size 10 gets
// ascent 8 and descent 2 without one.
void font_metrics(LayoutContext* layout, const ComputedStyle* style, float* ascent, float* descent) {
  FontDesc f{};
  style_font(style, &f);
  *ascent = 0.8f * f.size;
  *descent = 0.2f * f.size;
  if (layout->measurer.metrics) layout->measurer.metrics(layout->measurer.user_data, &layout->document->atoms, &f, ascent, descent);
}

void font_line_metrics(LayoutContext* layout, const ComputedStyle* style, float* ascent, float* descent) {
  font_metrics(layout, style, ascent, descent);
  // Spreads the line height evenly around the font: ascent 8, descent 2 and a line height of 20
  // give half 5, so 13 and 7. A line height below ascent plus descent makes half negative and
  // shrinks both.
  const float half = (used_line_height(style) - *ascent - *descent) / 2;
  *ascent += half;
  *descent += half;
}

bool white_space_wraps(std::uint8_t white_space) { return white_space != KW_NOWRAP && white_space != KW_PRE; }

// These code points attach to the one before them, such as combining marks from U+0300 or the zero
// width joiner U+200D, so a break in front of them would tear one visible character apart.
bool never_breaks_before(std::uint32_t code_point) {
  return (code_point >= 0x0300 && code_point <= 0x036F) || (code_point >= 0x1160 && code_point <= 0x11FF) ||
         code_point == 0x200D || (code_point >= 0xFE00 && code_point <= 0xFE0F) ||
         (code_point >= 0xE0100 && code_point <= 0xE01EF) || (code_point >= 0x1F3FB && code_point <= 0x1F3FF);
}

// The order of the tests matters: a zero width space allows a break even under keep-all. Without
// either word-break keyword, CJK breaks after each character while Hangul is held together in
// words.
bool breaks_after(std::uint32_t code_point, std::uint8_t word_break) {
  if (code_point == 0x200B) return true;
  if (word_break == KW_BREAK_ALL) return !is_space(code_point);
  if (word_break == KW_KEEP_ALL) return false;
  return is_cjk(code_point) && !is_hangul(code_point);
}

namespace {

const ComputedStyle* node_style(const Node* node) {
  return node->kind == NODE_TEXT ? text_style(node) : node->computed_style;
}

// White space of the nearest common ancestor of two nodes decides whether a line may wrap
// between them.
bool wraps_between(const Node* a, const Node* b) {
  // The first x that also lies on b's parent chain is the nearest common ancestor. The nodes
  // themselves count, so for a parent and its child the parent's own mode decides.
  for (const Node* x = a; x; x = x->parent) {
    for (const Node* y = b; y; y = y->parent) {
      if (x == y) {
        const ComputedStyle* s = node_style(x);
        return s && white_space_wraps(s->layout.white_space);
      }
    }
  }
  return true;
}

// Positive raises the text. Callers add the shift to the ascent and take it from the descent, so
// the total height stays the same: at font size 10, superscript moves 3.4 from one to the other.
float vertical_shift(const ComputedStyle* style) {
  if (style->layout.vertical_align == KW_SUPER) return 0.34f * style->layout.font_size;
  if (style->layout.vertical_align == KW_SUB) return -0.2f * style->layout.font_size;
  return 0;
}

// Baseline of the last line box inside a block container, from its border-box top; -1 when
// it holds no text.
float last_line_baseline(const Node* node) {
  // Goes backwards and stops at the first child that yields a baseline, so earlier lines are not
  // visited once a later one is found.
  for (const Node* c = node->last_child; c; c = c->prev_sibling) {
    const LayoutBox* b = c->layout_box;
    if (!b || !takes_part(c)) continue;
    if (c->kind == NODE_TEXT) {
      if (b->run_count) return b->y + b->runs[b->run_count - 1].y + b->runs[b->run_count - 1].baseline;
      continue;
    }
    const std::uint8_t d = c->computed_style->layout.display;
    // Floats and displays other than block and inline are passed over, and the search goes on with
    // the sibling before them.
    if (c->computed_style->layout.float_ == KW_LEFT || c->computed_style->layout.float_ == KW_RIGHT) continue;
    if (d != DISPLAY_BLOCK && d != DISPLAY_INLINE) continue;
    const float inner = last_line_baseline(c);
    // The inner result counts from the child's top, so the child's y brings it into this node's
    // frame: y 10 and inner 14 give 24. The -1 for "no text" must not be added up, hence the test.
    if (inner >= 0) return b->y + inner;
  }
  return -1;
}

// State of one collection. It appends to items, which may already hold content, and remembers
// which item the next one has to be compared with.
struct Collector {
  LayoutContext* layout;
  ItemArray* items;
  float width;
  float ch;

  // UINT32_MAX means that there is no real item yet.
  std::uint32_t last_real = UINT32_MAX;
  bool non_ascii = false;  // some text byte outside ASCII was seen
  bool rtl_isolate = false;  // an isolating right-to-left element starts here
  // font_line_metrics of the style asked last: neighbouring text nodes and edges share one.
  const ComputedStyle* metrics_style = nullptr;
  float metrics_ascent = 0, metrics_descent = 0;
  void line_metrics_of(const ComputedStyle* style, float* ascent, float* descent) {
    if (style != metrics_style) {
      font_line_metrics(layout, style, &metrics_ascent, &metrics_descent);
      metrics_style = style;
    }
    *ascent = metrics_ascent;
    *descent = metrics_descent;
  }  // index of the latest item previous_real answers with

  // Edges and floats are looked through when deciding on breaks and collapsing: in a word, an
  // inline end and another word, the second word still sees the first as its predecessor.
  static bool is_real(std::uint8_t k) { return k != ITEM_START && k != ITEM_END && k != ITEM_FLOAT; }
  // The previous item that is not an inline start or end or a float, or null.
  const InlineItem* previous_real() const { return last_real == UINT32_MAX ? nullptr : &items->data[last_real]; }
  // The argument must not be null; callers test it first.
  bool previous_allows_break(const InlineItem* p) const {
    return p->kind == ITEM_SPACE || p->kind == ITEM_BREAK || p->preserved || p->breaks_after;
  }
  // last_real moves only after a successful push, so it cannot point past the array.
  void push(InlineItem it) {
    if (items->push(it) && is_real(it.kind)) last_real = items->count - 1;
  }
  InlineItem make(Node* node, std::uint8_t kind) {
    InlineItem it{};
    it.node = node;
    it.kind = kind;
    return it;
  }

  // Words, spaces and feeds of one text node. The array's state lives in locals here: stores
  // of the items' byte fields could alias every member and would force reloads per word.
  void text(Node* node) {
    TextSource src;
    if (!open_text(layout, node, &src)) return;
    const ComputedStyle* s = src.style;
    const char* t = src.text;
    const bool keep_spaces = src.keep_spaces;
    const bool wraps = src.wraps;
    float ascent = 0;
    float descent = 0;
    line_metrics_of(s, &ascent, &descent);
    const float shift = vertical_shift(s);
    ascent += shift;
    descent -= shift;
    NodeMeasurer m(layout);
    style_font(s, &m.font);

    // From here until the write-back at the end, arr.count and last_real are out of date; only the
    // locals may be used.
    ItemArray& arr = *items;
    InlineItem* data = arr.data;
    std::uint32_t count = arr.count;
    std::uint32_t capacity = arr.capacity;
    std::uint32_t last = last_real;
    bool failed = arr.out_of_memory;
    // Every kind made here is a real item.
    auto append = [&](std::uint8_t kind, std::uint32_t start, std::uint32_t size, float w) -> InlineItem* {
      if (count == capacity) {
        // reserve needs the true count to know what the array holds. It may also move the storage,
        // so data is reloaded and item pointers taken earlier no longer hold.
        arr.count = count;
        if (!arr.reserve(count + 1)) {
          failed = true;
          return nullptr;
        }
        data = arr.data;
        capacity = arr.capacity;
      }
      InlineItem* it = data + count;
      last = count++;
      *it = InlineItem{
          .node = node, .kind = kind, .start = start, .length = size, .width = w, .ascent = ascent, .descent = descent};
      return it;
    };
    auto previous = [&]() -> const InlineItem* { return last == UINT32_MAX ? nullptr : data + last; };

    bool first = true;
    const bool saw_non_ascii =
        scan_text_pieces(src, [&](TextPiece kind, std::uint32_t i, std::uint32_t j, bool single) __attribute__((always_inline)) {
          if (kind == TextPiece::WordSpace) {  // right behind the word just taken
            append(ITEM_SPACE, i, 1, m.space_width());
            first = false;
            return !failed;
          }
          const InlineItem* prev = previous();
          if (kind == TextPiece::LineFeed) {
            // A feed gets zero ascent and descent, so it does not carry the text's height.
            if (InlineItem* it = append(ITEM_BREAK, i, 1, 0)) it->ascent = it->descent = 0;
          } else if (kind == TextPiece::Spaces) {
            if (keep_spaces) {
              // The first piece follows an item of another node, so their common ancestor decides
              // on wrapping; later pieces lie inside this node and use its own mode.
              const bool may_wrap = first ? (prev && wraps_between(prev->node, node)) : wraps;
              const bool break_before = may_wrap && prev && previous_allows_break(prev);
              if (InlineItem* it = append(ITEM_TEXT, i, j - i, m.measure(t + i, j - i))) {
                it->preserved = 1;
                it->break_before = break_before;
              }
            } else if (!prev || (prev->kind != ITEM_SPACE && prev->kind != ITEM_BREAK)) {
              // A collapsible space is dropped at the very start and after another space or a
              // break, also across nodes: "a " followed by an inline element with " b" keeps one
              // space.
              append(ITEM_SPACE, i, j - i, m.space_width());
            }
          } else {
            const float w = m.measure(t + i, j - i);
            const bool may_wrap = first ? (prev && wraps_between(prev->node, node)) : wraps;
            // Worked out before append, which may move the array and leave prev dangling. A single
            // piece may be broken before as well as after, whatever precedes it, as long as
            // wrapping is allowed.
            const bool break_before = prev && may_wrap && (previous_allows_break(prev) || single);
            if (InlineItem* it = append(ITEM_TEXT, i, j - i, w)) {
              it->breaks_after = single;
              it->break_before = break_before;
            }
          }
          first = false;
          return !failed;
        });
    non_ascii = non_ascii || saw_non_ascii;
    // Hands the locals back, so that push and the next text node continue from the right place.
    arr.count = count;
    last_real = last;
  }

  void atomic(Node* node) {
    LayoutBox* b = ensure_box(node);
    if (!b) return;
    // Layout has to run first: the size, margins and baseline read below are its results.
    layout_node(layout, node, width, ch, -1, -1);
    InlineItem it = make(node, ITEM_ATOMIC);
    // The item takes up the margin box; edge arrays run top, right, bottom, left.
    it.width = b->margin[3] + b->width + b->margin[1];
    const float h = b->margin[0] + b->height + b->margin[2];
    float baseline = b->baseline;
    // An inline-block sits on its last line, as browsers place it; one that clips its
    // overflow sits on its bottom margin edge.
    if (node->computed_style->layout.display == DISPLAY_INLINE_BLOCK) {
      baseline = node->computed_style->layout.overflow != KW_VISIBLE ? -1 : last_line_baseline(node);
    }
    // With margins 2 and 3, height 20 and baseline 15, h is 25, the ascent 17 and the descent 8.
    // Without a baseline the whole 25 stands above the line.
    if (baseline >= 0) {
      it.ascent = b->margin[0] + baseline;
      it.descent = h - it.ascent;
    } else {
      it.ascent = h;
      it.descent = 0;
    }
    const ComputedStyle* ps = node->parent ? node->parent->computed_style : nullptr;
    if (ps) {
      const float f = ps->layout.font_size;
      float pa = 0;
      float pd = 0;
      font_metrics(layout, ps, &pa, &pd);
      // Each case keeps ascent plus descent equal to h and only moves the split. For middle, a
      // parent font of 16 and h of 40 give ascent 4 + 20 = 24 and descent 16.
      switch (node->computed_style->layout.vertical_align) {
        case KW_MIDDLE: it.ascent = 0.25f * f + 0.5f * h; it.descent = h - it.ascent; break;
        case KW_SUB: it.ascent -= 0.2f * f; it.descent += 0.2f * f; break;
        case KW_SUPER: it.ascent += 0.34f * f; it.descent -= 0.34f * f; break;
        case KW_TEXT_TOP: case KW_TOP: it.ascent = pa; it.descent = h - pa; break;
        case KW_TEXT_BOTTOM: case KW_BOTTOM: it.descent = pd; it.ascent = h - pd; break;
        default: break;
      }
    }
    it.break_before = previous_real() != nullptr || items->count > 0;
    push(it);
  }

  void element_edges(Node* node, std::uint8_t kind) {
    LayoutBox* b = node->layout_box;
    InlineItem it = make(node, kind);
    // The start takes the left edges and the end the right ones whatever the direction;
    // resolve_inline_bidi trades the two widths for right-to-left elements.
    it.width = kind == ITEM_START ? b->margin[3] + b->border[3] + b->padding[3]
                                  : b->margin[1] + b->border[1] + b->padding[1];
    line_metrics_of(node->computed_style, &it.ascent, &it.descent);
    const float shift = vertical_shift(node->computed_style);
    it.ascent += shift;
    it.descent -= shift;
    if (kind == ITEM_START) {
      if (isolating(node) && node->computed_style->layout.direction == KW_RTL) rtl_isolate = true;
      const InlineItem* prev = previous_real();
      // In front of an element a line may break only behind a space or a break; the text inside
      // decides about its own pieces. If only edges or floats came before, the break is allowed.
      if (prev)
        it.break_before = wraps_between(prev->node, node) && (prev->kind == ITEM_SPACE || prev->kind == ITEM_BREAK);
      else it.break_before = items->count > 0;
    }
    push(it);
  }

  // Covers the siblings from first up to but not including end; a null end means all the rest, as
  // in the recursive call.
  void walk(Node* first, Node* end) {
    for (Node* c = first; c != end && !items->out_of_memory; c = c->next_sibling) {
      if (!takes_part(c)) continue;
      if (c->kind == NODE_TEXT) {
        text(c);
        continue;
      }
      const StyleLayout& l = c->computed_style->layout;
      // The order of the tests decides: a br is a break even if floated, and a float is not
      // treated as atomic. Form controls are atomic even with display inline.
      if (c->tag_id == TAG_BR) {
        if (ensure_box(c)) push(make(c, ITEM_BREAK));
      } else if (l.float_ == KW_LEFT || l.float_ == KW_RIGHT) {
        // Only marks the place of the float; it is not laid out here.
        push(make(c, ITEM_FLOAT));
      } else if (l.display != DISPLAY_INLINE || c->tag_id == TAG_INPUT || c->tag_id == TAG_BUTTON ||
                 c->tag_id == TAG_SELECT || c->tag_id == TAG_TEXTAREA) {
        atomic(c);
      } else {
        LayoutBox* b = ensure_box(c);
        if (!b) continue;
        b->x = b->y = b->width = b->height = 0;
        b->baseline = -1;
        // Edges are resolved before element_edges reads them. The two edge items then bracket the
        // items of the children, which keeps nesting intact in the flat array.
        resolve_box_edges(layout, c, width);
        element_edges(c, ITEM_START);
        walk(c->first_child, nullptr);
        element_edges(c, ITEM_END);
      }
    }
  }
};

}  // namespace

// True when this call met non-ASCII text or an isolating right-to-left element; items that were
// already in the array do not count.
bool collect_inline_items(LayoutContext* layout, Node*, Node* first, Node* end, float width, float content_height,
                          ItemArray* items) {
  Collector c{layout, items, width, content_height};
  // Finds the last real item of earlier content, so that spaces collapse and breaks are judged
  // across the seam too. An empty array leaves last_real unset.
  for (std::uint32_t i = items->count; i-- > 0;) {
    if (Collector::is_real(items->data[i].kind)) {
      c.last_real = i;
      break;
    }
  }
  c.walk(first, end);
  return c.non_ascii || c.rtl_isolate;
}

}  // namespace tui
