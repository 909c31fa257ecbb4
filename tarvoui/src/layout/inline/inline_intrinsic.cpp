// Min-content and max-content widths of inline content, without laying it out.
#include <cmath>

#include "layout/inline/inline_items.hpp"
#include "text/utf8.hpp"

namespace tui {
namespace {

// Works out both widths in one pass over the inline children. The line summed without soft breaks
// gives the maximum, and the widest stretch that cannot be broken gives the minimum. walk()
// recurses into inline elements, sends text nodes through text() to word(), and takes atomics and
// floats from intrinsic_widths. The running sums carry across node borders, so a word split
// between two text nodes still counts as one stretch.
struct IntrinsicWalk {
  LayoutContext* layout;
  float line = 0;     // r: the current line
  float widest = 0;   // s
  float min = 0;      // q
  float pending = 0;  // p: a collapsed space, added when a further word follows
  float glue = 0;     // the unbreakable stretch ending here
  bool can_break = false;  // a break is allowed before what comes next

  // The pending space is dropped uncounted, so a collapsed space at the end of a line adds no
  // width.
  void end_line() {
    widest = std::fmax(widest, line);
    line = 0;
    pending = 0;
    glue = 0;
    can_break = false;
  }

  // Take words of 20 with a space of 4 between them. Without wrapping, glue becomes 20 + 4 + 20 =
  // 44 and so does min; with a break allowed, glue restarts at 20. The line grows to 44 either
  // way.
  void word(float width, float narrowest, bool break_before) {
    glue = break_before ? narrowest : glue + pending + narrowest;
    line += pending + width;
    pending = 0;
    min = std::fmax(min, glue);
  }

  void text(Node* node) {
    TextSource src;
    if (!open_text(layout, node, &src)) return;
    const char* t = src.text;
    const unsigned char* p = src.bytes;
    const bool keep_spaces = src.keep_spaces;
    const bool wraps = src.wraps;
    const bool anywhere = wraps && src.style->layout.overflow_wrap == KW_ANYWHERE;
    NodeMeasurer m(layout);
    style_font(src.style, &m.font);
    scan_text_pieces(src, [&](TextPiece kind, std::uint32_t i, std::uint32_t j, bool single) __attribute__((always_inline)) {
      if (kind == TextPiece::LineFeed) {
        end_line();
      } else if (kind == TextPiece::Spaces || kind == TextPiece::WordSpace) {
        if (keep_spaces) {
          const float w = m.measure(t + i, j - i);
          line += pending + w;
          glue = wraps ? 0 : glue + pending + w;
          pending = 0;
        } else if (line > 0 || pending > 0) {
          // Assigned, not added: white space running on from one node into the next still counts
          // as one space, and none is counted at a line's start.
          pending = m.space_width();
          if (wraps) glue = 0;
        }
        can_break = wraps;
      } else {
        const float w = m.measure(t + i, j - i);
        float narrowest = w;
        // A break may fall between any two code points here, so the widest single one bounds the
        // minimum.
        if (anywhere) {
          narrowest = 0;
          for (std::uint32_t k = i; k < j;) {
            std::size_t n3 = 1;
            utf8_decode(p + k, j - k, &n3);
            narrowest = std::fmax(narrowest, m.measure(t + k, static_cast<std::uint32_t>(n3)));
            k += static_cast<std::uint32_t>(n3);
          }
        }
        // can_break comes from the piece before, possibly in another node; a piece that breaks
        // after itself also allows a break in front.
        word(w, narrowest, anywhere || (wraps && (can_break || single)));
        can_break = wraps && single;
      }
      return true;
    });
  }

  static float edges(const StyleLayout& style_layout, int side) {
    return resolve_length(style_layout.margin[side], -1, 0) + style_layout.border_width[side] +
           resolve_length(style_layout.padding[side], -1, 0);
  }

  void walk(Node* first, Node* end) {
    for (Node* c = first; c != end; c = c->next_sibling) {
      if (!takes_part(c)) continue;
      if (c->kind == NODE_TEXT) {
        text(c);
        continue;
      }
      const StyleLayout& l = c->computed_style->layout;
      if (c->tag_id == TAG_BR) {
        end_line();
        continue;
      }
      const bool floated = l.float_ == KW_LEFT || l.float_ == KW_RIGHT;
      if (floated || l.display != DISPLAY_INLINE || c->tag_id == TAG_INPUT || c->tag_id == TAG_BUTTON ||
          c->tag_id == TAG_SELECT || c->tag_id == TAG_TEXTAREA) {
        float mn = 0;
        float mx = 0;
        intrinsic_widths(layout, c, &mn, &mx);
        const float margins = resolve_length(l.margin[1], -1, 0) + resolve_length(l.margin[3], -1, 0);
        line += pending + mx + margins;
        pending = 0;
        // A float stands alone, so its minimum never joins the stretch before it.
        glue = can_break || floated ? mn + margins : glue + mn + margins;
        min = std::fmax(min, floated ? mn + margins : glue);
        can_break = true;
        continue;
      }
      const float left = edges(l, 3);
      line += left + edges(l, 1);
      glue += left;
      walk(c->first_child, nullptr);
      glue += edges(l, 1);
      // The right edge arrives after the last word was compared: a word of 40 with an edge of 5
      // needs 45.
      min = std::fmax(min, glue);
    }
  }
};

}  // namespace

void inline_run_intrinsic(LayoutContext* layout, Node*, Node* first, Node* end, float* min, float* max) {
  // The last line has not passed through end_line, so its width is taken in below.
  IntrinsicWalk w{layout};
  w.walk(first, end);
  *min = w.min;
  *max = std::fmax(std::fmax(w.widest, w.line), w.min);
}

}  // namespace tui
