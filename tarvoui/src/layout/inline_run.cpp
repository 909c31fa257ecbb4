// A plain line formatter for the inline-level runs of block flow: words broken at spaces,
// atomic inline boxes on the baseline, floats placed where line breaking reaches them, and
// start, end and centre alignment. Bidirectional reordering, hyphenation and ellipses are
// not done here.
#include <cmath>
#include <cstring>

#include "core/memory.hpp"
#include "layout/layout.hpp"

namespace tui {
namespace {

std::uint32_t g_inline_generation = 0;

// Growth leaves the old block in the arena, which frees nothing singly, and elements are moved
// with memcpy, so T must be trivially copyable. A failed push keeps the contents as they were.
template <class T>
struct scratch_array {
  Arena* arena;
  T* data = nullptr;
  std::uint32_t count = 0;
  std::uint32_t capacity = 0;
  bool push(const T& v) {
    if (count == capacity) {
      const std::uint32_t grown = capacity ? capacity * 2 : 64;
      T* bigger = static_cast<T*>(arena_alloc(arena, std::uint64_t{grown} * sizeof(T), alignof(T)));
      if (!bigger) return false;
      if (count) std::memcpy(static_cast<void*>(bigger), data, sizeof(T) * count);
      data = bigger;
      capacity = grown;
    }
    data[count++] = v;
    return true;
  }
};

enum item_kind : std::uint8_t { ITEM_WORD, ITEM_ATOM, ITEM_FLOAT };

// When the collector only measures, atoms and floats keep their max-content width in width and
// their min-content width in ascent; they have no baseline then.
struct item {
  Node* node;
  std::uint32_t start, length;  // words
  float width;        // margin box for atoms
  float space_width;  // of a collapsed space before the item, 0 when none
  float ascent, descent;  // above and below the baseline, leading included
  float x;            // on its line, set when placed
  std::uint8_t kind;
};

// Starts at the parent, so a style on the node itself is not looked at; null when no ancestor has
// one.
const computed_style* text_style(const Node* n) {
  for (const Node* p = n->parent; p; p = p->parent) {
    if (p->computed_style) return p->computed_style;
  }
  return nullptr;
}

// A no-break space is not in this set and stays inside its word, so no line breaks there.
bool is_space(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f'; }

// Flattens the inline tree into items in document order. pending_space outlives a text node: in
// "foo <b>bar</b>" the space is read in the first node and charged to the first word of the
// second. Spaces at the very end reach no item and vanish.
struct collector {
  layout_context* cx;
  scratch_array<item>* items;
  float width;  // line width offered to atoms
  float ch;
  bool measure_only;
  bool pending_space = false;

  // Splits the leading evenly: with metrics of 16 and 4 and a line height of 30, half is 5, ascent
  // 21 and descent 9. The two add up to the line height, and a line height below the font's makes
  // half negative.
  void strut(const computed_style* s, float* ascent, float* descent) {
    font_desc f{};
    style_font(s, &f);
    float a = 0.8f * f.size;
    float d = 0.2f * f.size;
    if (cx->measurer.metrics) cx->measurer.metrics(cx->measurer.user_data, &cx->document->atoms, &f, &a, &d);
    const float lh = used_line_height(s);
    const float half = (lh - (a + d)) / 2;
    *ascent = half + a;
    *descent = lh - *ascent;
  }

  float measure(const computed_style* s, const char* text, std::uint32_t length) {
    font_desc f{};
    style_font(s, &f);
    const float w = cx->measurer.measure(cx->measurer.user_data, &cx->document->atoms, &f, text, length);
    // One infinite or NaN width would spread through the sums to every later position on the line.
    return std::isfinite(w) ? w : 0.0f;
  }

  void text(Node* n) {
    const computed_style* s = text_style(n);
    if (!s) return;
    std::uint32_t length = 0;
    const char* t = layout_text(n, &length);
    float a = 0;
    float d = 0;
    strut(s, &a, &d);
    const float space = measure(s, " ", 1);
    std::uint32_t i = 0;
    while (i < length) {
      if (is_space(t[i])) {
        pending_space = true;
        ++i;
        continue;
      }
      std::uint32_t j = i;
      while (j < length && !is_space(t[j])) ++j;
      // A space_width of 0 also means that no line may break before the item, so "foo<b>bar</b>"
      // stays together although it makes two items.
      item it{n, i, j - i, measure(s, t + i, j - i), pending_space ? space : 0.0f, a, d, 0, ITEM_WORD};
      items->push(it);
      pending_space = false;
      i = j;
    }
  }

  void atom(Node* n) {
    layout_box* b = ensure_box(n);
    if (!b) return;
    item it{n, 0, 0, 0, 0, 0, 0, 0, ITEM_ATOM};
    if (measure_only) {
      float mn = 0;
      float mx = 0;
      intrinsic_widths(cx, n, &mn, &mx);
      const style_layout& l = n->computed_style->layout;
      const float margins = resolve_length(l.margin[1], -1, 0) + resolve_length(l.margin[3], -1, 0);
      it.width = mx + margins;
      it.ascent = mn + margins;  // min-content, for the intrinsic measurement
    } else {
      // Atoms are laid out here, before any line exists, because line breaking needs their final
      // width; they are offered the run's full width, not the band beside floats.
      layout_node(cx, n, width, ch, -1, -1);
      it.width = b->width + b->margin[1] + b->margin[3];
      // Without a baseline the bottom margin edge sits on the line's baseline. With height 40 and
      // margins of 5, a baseline of 30 gives ascent 35 and descent 15; none gives 50 and 0.
      const float above = b->baseline >= 0 ? b->margin[0] + b->baseline : b->margin[0] + b->height + b->margin[2];
      it.ascent = above;
      it.descent = b->margin[0] + b->height + b->margin[2] - above;
    }
    it.space_width = pending_space ? measure(n->computed_style, " ", 1) : 0.0f;
    pending_space = false;
    items->push(it);
  }

  void walk(Node* first, Node* end) {
    for (Node* c = first; c != end; c = c->next_sibling) {
      if (!takes_part(c)) continue;
      if (c->kind == NODE_TEXT) {
        text(c);
        continue;
      }
      const style_layout& l = c->computed_style->layout;
      // A float neither uses nor clears pending_space, so a space before it still counts for the
      // next word or atom.
      if (l.float_ == KW_LEFT || l.float_ == KW_RIGHT) {
        item it{c, 0, 0, 0, 0, 0, 0, 0, ITEM_FLOAT};
        if (measure_only) {
          float mn = 0;
          float mx = 0;
          intrinsic_widths(cx, c, &mn, &mx);
          it.width = mx;
          it.ascent = mn;
        }
        items->push(it);
      } else if (l.display == DISPLAY_INLINE) {
        if (layout_box* b = ensure_box(c)) {
          // cover() takes an all-zero box as one that holds nothing yet, so sizes from an earlier
          // layout must go before lines are placed.
          b->x = b->y = 0;
          b->width = b->height = 0;
          resolve_box_edges(cx, c, width);
        }
        // The inline element adds no item of its own; its children join the same list, and null as
        // the end takes in all of them.
        walk(c->first_child, nullptr);
      } else {
        atom(c);
      }
    }
  }
};

void add_run(layout_box* b, float x, float y, float width, float line_height, float baseline, std::uint32_t start,
             std::uint32_t length) {
  // The first run under a new number empties the list but keeps the array, so a later layout
  // reuses its capacity.
  if (b->inline_generation != g_inline_generation) {
    b->inline_generation = g_inline_generation;
    b->run_count = 0;
  }
  if (b->run_count == b->run_capacity) {
    const std::uint32_t grown = b->run_capacity ? b->run_capacity * 2 : 64;
    void* bigger = mem_realloc(b->runs, sizeof(layout_run) * grown);
    // The run is dropped, and the box keeps its array, count and capacity.
    if (!bigger) return;
    b->runs = static_cast<layout_run*>(bigger);
    b->run_capacity = grown;
  }
  b->runs[b->run_count++] = layout_run{x, y, width, line_height, baseline, start, length, 0, 0};
}

// Grows an inline element's box (in the block's coordinates) over an item it contains.
void cover(Node* block, Node* n, float x, float y, float w, float h) {
  // Text and atoms start at their parent, because only the boxes of inline elements grow here; the
  // block itself is left alone.
  for (Node* p = n->kind == NODE_TEXT || n->computed_style->layout.display != DISPLAY_INLINE ? n->parent : n;
       p && p != block; p = p->parent) {
    layout_box* b = p->layout_box;
    if (!b) continue;
    // A union with the zero box would reach back to the block's origin: an item at x 100, 50 wide,
    // would give a width of 150.
    if (b->width == 0 && b->height == 0 && b->x == 0 && b->y == 0) {
      b->x = x;
      b->y = y;
      b->width = w;
      b->height = h;
      continue;
    }
    // The far edges are taken before x and y move. For a box at 10, 30 wide, and an item at 5, 10
    // wide, right is 40 and the new width 35; with x moved first it would come out as 30.
    const float right = max_of(b->x + b->width, x + w);
    const float bottom = max_of(b->y + b->height, y + h);
    b->x = min_of(b->x, x);
    b->y = min_of(b->y, y);
    b->width = right - b->x;
    b->height = bottom - b->y;
  }
}

// Boxes of nested inline content were placed in the block's coordinates; make each relative
// to its parent, children before parents.
void to_parent_coordinates(Node* block, Node* n) {
  // A child subtracts its parent's position in the block, so the parent must not have been made
  // relative yet.
  for (Node* c = n->first_child; c; c = c->next_sibling) to_parent_coordinates(block, c);
  if (n == block || n->parent == block || !n->layout_box || !n->parent->layout_box) return;
  const layout_box* pb = n->parent->layout_box;
  layout_box* b = n->layout_box;
  // Text is positioned by its runs, so those move and not the box.
  if (n->kind == NODE_TEXT) {
    for (std::uint32_t i = 0; i < b->run_count; ++i) {
      b->runs[i].x -= pb->x;
      b->runs[i].y -= pb->y;
    }
  } else {
    b->x -= pb->x;
    b->y -= pb->y;
  }
}

}  // namespace

void inline_run_intrinsic(layout_context* cx, Node* parent, Node* first, Node* end, float* mn, float* mx) {
  // Everything the measurement takes from the arena is given back at the end; only the two widths
  // leave the function.
  ArenaMark mark;
  arena_mark(&mark, cx->arena);
  scratch_array<item> items{cx->arena};
  collector c{cx, &items, -1, -1, true};
  c.walk(first, end);
  float line = 0;
  float group = 0;
  float floats = 0;
  *mn = *mx = 0;
  for (std::uint32_t i = 0; i < items.count; ++i) {
    const item& it = items.data[i];
    if (it.kind == ITEM_FLOAT) {
      // For the widest case all floats stand in a row beside the text; for the narrowest each
      // needs only its own minimum.
      floats += it.width;
      *mn = max_of(*mn, it.ascent);
      continue;
    }
    // A group is a chain of items with no space between them. Widths 30 and 20 joined, then a
    // space of 4 and a word of 10, give a minimum of 50 and a maximum of 64.
    if (it.space_width > 0 || i == 0) group = 0;
    group += it.kind == ITEM_ATOM ? it.ascent : it.width;
    *mn = max_of(*mn, group);
    line += (line > 0 ? it.space_width : 0.0f) + it.width;
  }
  *mx = max_of(*mn, line + floats);
  (void)parent;
  arena_rewind(cx->arena, &mark);
}

// x and y count from the parent's border box, padding and border included. Returns the summed
// height of the lines, which is 0 when the run holds nothing or only floats.
float layout_inline_run(layout_context* cx, Node* parent, Node* first, Node* end, float x, float y, float width,
                        float ch) {
  ++g_inline_generation;
  float_context* fc = cx->floats;
  const layout_box* pb = parent->layout_box;
  const computed_style* ps = parent->computed_style;
  const float top = pb->padding[0] + pb->border[0];
  const float left = pb->padding[3] + pb->border[3];
  scratch_array<item> items{cx->arena};
  collector c{cx, &items, width, ch, false};
  c.walk(first, end);

  float strut_a = 0;
  float strut_d = 0;
  c.strut(ps, &strut_a, &strut_d);
  const float line_height = used_line_height(ps);
  const bool rtl = ps->layout.direction == KW_RTL;
  const std::uint8_t align = ps->layout.text_align;
  float line_y = 0;  // relative to y
  std::uint32_t i = 0;
  while (i < items.count) {
    // Floats where the line breaking reaches them, at the current line's top.
    if (items.data[i].kind == ITEM_FLOAT) {
      // The float context's origin is at the content edge, so the parent's top padding and border,
      // already within y, come off again.
      const float content_y = y - top + line_y;
      place_float(cx, items.data[i].node, width, ch, fc->origin_y + content_y);
      ++i;
      continue;
    }
    const float band_x = fc->origin_x + (x - left);
    float bl = band_x;
    float br = band_x + width;
    // Asked with the parent's line height, as the line's own height is known only after its items
    // are chosen.
    float_band(fc, fc->origin_y + (y - top) + line_y, line_height, band_x, band_x + width, &bl, &br);
    const float line_width = br - bl;
    // Take whole groups (items between break opportunities) while they fit.
    std::uint32_t j = i;
    float used = 0;
    while (j < items.count && items.data[j].kind != ITEM_FLOAT) {
      std::uint32_t k = j;
      // The space before the first group on a line is dropped; before later groups it counts
      // towards the fit.
      float group = (j == i) ? 0.0f : items.data[j].space_width;
      do {
        group += items.data[k].width + (k == j ? 0.0f : items.data[k].space_width);
        ++k;
      } while (k < items.count && items.data[k].kind != ITEM_FLOAT && items.data[k].space_width == 0);
      // The first group is taken even when too wide, so each line uses up at least one item and
      // the loop ends. In a width of 100 with 60 used, a space of 5 and a word of 36 make 101, and
      // the word moves down.
      if (j != i && used + group > line_width + 0.01f) break;
      used += group;
      j = k;
    }
    // Starting from the parent's strut keeps a line of small text at least as high as the parent's
    // line height.
    float ascent = strut_a;
    float descent = strut_d;
    float pos = 0;
    for (std::uint32_t k = i; k < j; ++k) {
      item& it = items.data[k];
      if (k != i) pos += it.space_width;
      it.x = pos;
      pos += it.width;
      ascent = max_of(ascent, it.ascent);
      descent = max_of(descent, it.descent);
    }
    // An align of 0 is treated as start.
    const bool to_end = align == KW_RIGHT || (align == KW_END && !rtl) || ((align == KW_START || align == 0) && rtl);
    // Begins with what floats take on the left. With 50 taken, 200 free and 120 used, centring
    // gives a shift of 90 and end alignment 130.
    float shift = bl - band_x;
    if (align == KW_CENTER) shift += (line_width - used) / 2;
    else if (to_end) shift += line_width - used;
    const float lx = x + shift;
    const float ly = y + line_y;
    const float h = ascent + descent;
    for (std::uint32_t k = i; k < j;) {
      item& it = items.data[k];
      if (it.kind == ITEM_ATOM) {
        layout_box* b = it.node->layout_box;
        b->x = lx + it.x + b->margin[3];
        // Baselines meet: in a line with ascent 30, an item with ascent 21 has its margin box 9
        // below the line top, and the border box lies a top margin further down.
        b->y = ly + ascent - it.ascent + b->margin[0];
        cover(parent, it.node, lx + it.x, ly + ascent - it.ascent, it.width, it.ascent + it.descent);
        ++k;
        continue;
      }
      // One run per text node and line.
      std::uint32_t e = k + 1;
      while (e < j && items.data[e].node == it.node) ++e;
      // The run spans the source bytes from its first word to its last, white space between them
      // included: words at 0 and 5, each 3 long, give a length of 8, while the width counts a
      // single collapsed space.
      const item& last = items.data[e - 1];
      layout_box* tb = ensure_box(it.node);
      if (tb) {
        const float run_w = last.x + last.width - it.x;
        const float run_y = ly + ascent - it.ascent;
        add_run(tb, lx + it.x, run_y, run_w, it.ascent + it.descent, it.ascent, it.start,
                last.start + last.length - it.start);
        cover(parent, it.node, lx + it.x, run_y, run_w, it.ascent + it.descent);
      }
      k = e;
    }
    if (parent->layout_box) {
      layout_box* b = parent->layout_box;
      b->content_width = max_of(b->content_width, shift + used);
      // A negative baseline means unset, so the first line placed decides it.
      if (b->baseline < 0) b->baseline = ly + ascent;
    }
    line_y += h;
    i = j;
  }
  // Only after the last line, since an inline element may span several and cover() compares them
  // all in the block's coordinates.
  for (Node* n = first; n != end; n = n->next_sibling) to_parent_coordinates(parent, n);
  return line_y;
}

}  // namespace tui
