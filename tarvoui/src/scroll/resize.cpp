// Column resize handles: the right edges of the children of a "data-resize"="col" element.
#include <charconv>
#include <cmath>
#include <cstring>

#include "dom/dom.hpp"
#include "events/event.hpp"
#include "layout/layout.hpp"
#include "layout/layout.hpp"
#include "scroll/scroll.hpp"

namespace tui {
namespace {

// Leaves 40 of the 511 bytes for the new declarations. Their fixed characters take 18, which
// leaves 22 for the number.
constexpr std::size_t KEPT_STYLE_LIMIT = 471;
constexpr std::size_t STYLE_LIMIT = 511;

bool is_resize_container(const Node* node) {
  if (node->kind != NODE_ELEMENT) return false;
  const Atom a = atom_find(&node->document->atoms, "data-resize", 11);
  const Attribute* at = a ? find_attribute(node, a) : nullptr;
  // The length is checked first, so memcmp reads no further than the value; the match is exact and
  // case-sensitive.
  return at && at->value_length == 3 && std::memcmp(at->value, "col", 3) == 0;
}

// Children with display none take up no column index. resize_handle_at and nth_child both number
// by this rule, and must agree, or a drag would resize another column.
bool counted(const Node* node) {
  return node->kind == NODE_ELEMENT && (!node->computed_style || node->computed_style->layout.display != DISPLAY_NONE);
}

Node* nth_child(Node* container, std::int32_t index) {
  std::int32_t i = 0;
  for (Node* c = container->first_child; c; c = c->next_sibling) {
    if (!counted(c)) continue;
    if (i++ == index) return c;
  }
  return nullptr;
}

// The name ends at a colon, space or tab and must match in full, so "min-width" and "flex-grow"
// survive. Setting bit 0x20 folds upper case in the declaration, which means name has to be given
// in lower case.
bool is_declaration_named(const char* declaration, std::size_t length, const char* name) {
  const std::size_t k = std::strlen(name);
  std::size_t i = 0;
  while (i < length && declaration[i] != ':' && declaration[i] != ' ' && declaration[i] != '\t') ++i;
  if (i != k) return false;
  for (std::size_t j = 0; j < k; ++j) {
    if ((declaration[j] | 0x20) != name[j]) return false;
  }
  return true;
}

// The style attribute without its width and flex declarations, then the new width.
void write_width(Node* child, float width) {
  // With width 120, "color:red;WIDTH:5px" becomes "color:red;width:120px;flex:none".
  char out[STYLE_LIMIT + 1];
  std::size_t used = 0;
  const Atom style = child->document->names.style;
  const Attribute* at = style ? find_attribute(child, style) : nullptr;
  if (at && at->value) {
    const char* p = at->value;
    const char* end = p + at->value_length;
    while (p < end) {
      while (p < end && (*p == ' ' || *p == '\t' || *p == '\n')) ++p;
      const char* semi = static_cast<const char*>(std::memchr(p, ';', static_cast<std::size_t>(end - p)));
      const char* stop = semi ? semi : end;
      const std::size_t n = static_cast<std::size_t>(stop - p);
      // A declaration that doesn't fit with its semicolon is dropped whole, never cut; a shorter
      // one after it may still be kept.
      if (n > 0 && !is_declaration_named(p, n, "width") && !is_declaration_named(p, n, "flex") &&
          used + n + 1 <= KEPT_STYLE_LIMIT) {
        std::memcpy(out + used, p, n);
        used += n;
        out[used++] = ';';
      }
      p = semi ? semi + 1 : end;
    }
  }
  char number[32];
  // to_chars ignores the locale, so the decimal separator is a point as CSS needs. It writes no
  // terminator, hence the length from r.ptr.
  const auto r = std::to_chars(number, number + sizeof number, width, std::chars_format::general, 6);
  const std::size_t nlen = static_cast<std::size_t>(r.ptr - number);
  // flex:none keeps a flex row from growing or shrinking the column away from the dragged width.
  const char* tail = "px;flex:none";
  if (used + 6 + nlen + std::strlen(tail) > STYLE_LIMIT) return;
  std::memcpy(out + used, "width:", 6);
  used += 6;
  std::memcpy(out + used, number, nlen);
  used += nlen;
  std::memcpy(out + used, tail, std::strlen(tail));
  used += std::strlen(tail);
  set_attribute_internal(child, "style", 5, out, used);
}

void apply_width(Node* row, std::int32_t index, float width) {
  Node* c = nth_child(row, index);
  if (!c) return;
  float w = width;
  // Outside border-box sizing the CSS width excludes what box_h measures, so that is taken off:
  // 120 with 20 of it writes 100.
  if (c->computed_style && c->computed_style->layout.box_sizing != KW_BORDER_BOX && c->layout_box) {
    w = std::fmax(0.0f, width - box_h(c->layout_box));
  }
  write_width(c, w);
}

}  // namespace

Node* resize_handle_at(Document* document, float x, float y, std::int32_t* index) {
  *index = -1;
  Node* container = document->hovered;
  while (container && !is_resize_container(container)) container = container->parent;
  if (!container) return nullptr;
  const tui_rect cr = node_viewport_rect(container);
  if (y < cr.y || y >= cr.y + cr.height) return nullptr;
  std::int32_t i = 0;
  for (Node* c = container->first_child; c; c = c->next_sibling) {
    if (!counted(c)) continue;
    const tui_rect r = node_viewport_rect(c);
    // A right edge at 200 answers from 196 to 204. If two edges are in reach, the earlier child
    // wins.
    if (c->layout_box && std::fabs(r.x + r.width - x) <= RESIZE_HANDLE_HALF) {
      *index = i;
      return container;
    }
    ++i;
  }
  return nullptr;
}

bool resize_begin(Document* document, float x, float y) {
  std::int32_t index = -1;
  Node* container = resize_handle_at(document, x, y, &index);
  if (!container) return false;
  Node* child = nth_child(container, index);
  if (!child || !child->layout_box) return false;
  document->resize_drag = container;
  document->resize_index = index;
  // The starting point and width are kept so that each move works from the total distance. Past
  // the minimum, the column thus picks up again exactly where the pointer returns to its edge.
  document->resize_start_x = x;
  document->resize_start_width = child->layout_box->width;
  return true;
}

void resize_move(Document* document, float x) {
  Node* container = document->resize_drag;
  if (!container) return;
  Node* child = nth_child(container, document->resize_index);
  // The column may have been removed or hidden during the drag, which ends it without an event.
  if (!child) {
    document->resize_drag = nullptr;
    return;
  }
  float minimum = MIN_COLUMN_WIDTH;
  if (child->computed_style) {
    const CssLength& mw = child->computed_style->layout.min_width;
    // Only a min-width in px can raise the floor; other units leave it at MIN_COLUMN_WIDTH.
    if (length_unit(mw) == UNIT_PX && mw.value > MIN_COLUMN_WIDTH) minimum = mw.value;
  }
  // From x 200 and width 120, moving to 150 gives 70; moving to 50 gives -30, which is raised to
  // the minimum.
  const float width = std::fmax(minimum, x - document->resize_start_x + document->resize_start_width);
  Node* parent = container->parent;
  if (!parent || parent->kind != NODE_ELEMENT) {
    apply_width(container, document->resize_index, width);
    return;
  }
  // The container's siblings are treated as rows of one table, so the same column gets the same
  // width in all of them, the container included.
  for (Node* row = parent->first_child; row; row = row->next_sibling) {
    if (row->kind == NODE_ELEMENT) apply_width(row, document->resize_index, width);
  }
}

void resize_end(Document* document) {
  Node* container = document->resize_drag;
  const std::int32_t index = document->resize_index;
  // The drag state is cleared before the event goes out, so a handler already sees the drag as
  // finished.
  document->resize_drag = nullptr;
  document->resize_index = 0;
  if (!container) return;
  if (Node* child = nth_child(container, index)) fire_simple_event(EVENT_RESIZE, child);
}

}  // namespace tui
