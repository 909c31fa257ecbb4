// ::marker, ::before and ::after nodes: made, styled, refreshed and removed by the restyle.
#include "style/generated_nodes.hpp"

#include <charconv>
#include <cstring>

#include "dom/tags.hpp"
#include "css/selector.hpp"
#include "css/vocabulary.hpp"
#include "dom/dom.hpp"
#include "style/animations.hpp"
#include "style/cascade.hpp"

namespace tui {
namespace {

// Creates, refreshes and removes the ::marker, ::before and ::after children of an element.
// update_generated_nodes handles the marker first, then ::before, then ::after, and each step
// finds the existing child, computes a style with the element's own as parent, and sets the text
// from it. Position among the children is shared state: a marker comes first, ::before directly
// after it and ::after last, and the lookups rely on that. The nodes and their text are left
// without DIRTY_STYLE, since they are styled here together with their element.
constexpr std::size_t MARKER_TEXT_MAX = 31;

bool is_real_element(const Node* node) { return node && node->kind == NODE_ELEMENT && node->generated_kind == 0; }

// Base 26 without a zero digit: decrementing before each division maps 1..26 to a..z. For 28 the
// digits come out as "b" then "a", and reversing them gives "ab". Returns 0 when six letters are
// not enough.
std::size_t bijective_letters(long number, bool upper, char* out) {
  char rev[8];
  std::size_t k = 0;
  while (number > 0 && k < 6) {
    --number;
    rev[k++] = static_cast<char>((upper ? 'A' : 'a') + number % 26);
    number /= 26;
  }
  if (number > 0) return 0;  // more than six letters
  for (std::size_t i = 0; i < k; ++i) out[i] = rev[k - 1 - i];
  return k;
}

// Greedy from the largest value down; the subtractive pairs are table entries, so 1994 becomes m,
// cm, xc, iv. There is no bound check on out: the caller keeps number within 1..3999, where the
// longest result is 15 letters (3888).
std::size_t roman(long number, bool upper, char* out) {
  static const struct {
    int value;
    const char* text;
  } table[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
               {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  std::size_t k = 0;
  for (const auto& t : table) {
    while (number >= t.value) {
      for (const char* c = t.text; *c; ++c) out[k++] = upper ? static_cast<char>(*c - 'a' + 'A') : *c;
      number -= t.value;
    }
  }
  return k;
}

// Counts the li elements before the item, then shifts by the parent's "start": the third item
// under start="5" gets 3 + 4 = 7.
long ordinal_of(const Node* item) {
  long n = 1;
  for (const Node* s = item->prev_sibling; s; s = s->prev_sibling) {
    if (is_real_element(s) && s->tag_id == TAG_LI) ++n;
  }
  const Node* parent = item->parent;
  if (is_real_element(parent)) {
    const Atom start = atom_find(&item->document->atoms, "start", 5);
    const Attribute* a = start ? find_attribute(parent, start) : nullptr;
    if (a && a->value && a->value_length) {
      long value = 0;
      // Leading digits are enough, so "5x" counts as 5; a leading space or plus sign, or a value
      // too big for long, is an error and leaves the plain count.
      const auto r = std::from_chars(a->value, a->value + a->value_length, value);
      if (r.ec == std::errc{}) n += value - 1;
    }
  }
  return n;
}

Node* find_generated(Node* element, std::uint8_t kind) {
  if (kind == PE_AFTER) {
    Node* last = element->last_child;
    return last && last->kind == NODE_ELEMENT && last->generated_kind == PE_AFTER ? last : nullptr;
  }
  Node* c = element->first_child;
  if (kind == PE_BEFORE && c && c->generated_kind == PE_MARKER) c = c->next_sibling;
  return c && c->kind == NODE_ELEMENT && c->generated_kind == kind ? c : nullptr;
}

// Inserting a generated child must not restyle its element again.
void insert_quietly(Node* element, Node* child, Node* before) {
  const std::uint8_t style_bit = element->dirty & DIRTY_STYLE;
  insert_node(element, child, before);
  // Only the style bit returns to its earlier value; other bits set by the insertion stay.
  element->dirty = static_cast<std::uint8_t>((element->dirty & ~DIRTY_STYLE) | style_bit);
  child->dirty = static_cast<std::uint8_t>(child->dirty & ~DIRTY_STYLE);
}

// Leaves the node with one text child. An existing one is reused, and equal bytes cause no new
// layout. The node's computed_style must be set before the call, because the text child takes over
// that pointer even when its text is unchanged.
void set_single_text(Node* node, const char* text, std::size_t length) {
  Node* child = node->first_child;
  if (child && child->kind == NODE_TEXT && !child->next_sibling) {
    if (child->text_length != length || (length && std::memcmp(child->text, text, length) != 0)) {
      node_set_text(child, text, length);
      node_invalidate(child, DIRTY_LAYOUT | DIRTY_PAINT);
    }
  } else {
    while (node->first_child) remove_node(node->first_child);
    if (Node* t = create_text_node(node->document, text, length)) insert_quietly(node, t, nullptr);
  }
  for (Node* c = node->first_child; c; c = c->next_sibling) {
    c->computed_style = node->computed_style;
    c->dirty = static_cast<std::uint8_t>(c->dirty & ~DIRTY_STYLE);
  }
}

// With a 16px font an outside marker is 32px wide with a -38.4px margin on its starting side, so
// it ends 6.4px before the content. An inside marker gets the same 6.4px as a margin after it.
void override_marker_style(ComputedStyle* style, bool rtl) {
  StyleLayout& l = style->layout;
  const float f = l.font_size;
  if (l.list_inside) {
    l.display = DISPLAY_INLINE;
    l.margin[rtl ? 3 : 1] = CssLength{0.4f * f, UNIT_PX};
  } else {
    l.display = DISPLAY_BLOCK;
    l.float_ = rtl ? KW_RIGHT : KW_LEFT;
    l.width = CssLength{2 * f, UNIT_PX};
    l.margin[rtl ? 1 : 3] = CssLength{-2.4f * f, UNIT_PX};
    l.text_align = KW_END;
    l.white_space = KW_NOWRAP;
  }
}

bool update_marker(Document* document, Node* item, bool no_transitions, bool sheets_blind) {
  const ComputedStyle* ls = item->computed_style;
  Node* marker = find_generated(item, PE_MARKER);
  if (item->tag_id != TAG_LI || !ls || ls->layout.list_style_type == KW_NONE || ls->layout.display == DISPLAY_NONE) {
    if (marker) remove_node(marker);
    return true;
  }
  char text[MARKER_TEXT_MAX + 1];
  std::size_t n = marker_text(ls->layout.list_style_type, ordinal_of(item), text);
  if (!marker) {
    marker = create_element_node(document, "::marker", 8);
    // A node that cannot be created is not reported as a style failure; the item just has no
    // marker.
    if (!marker) return true;
    marker->generated_kind = PE_MARKER;
    insert_quietly(item, marker, item->first_child);
  }
  const ComputedStyle* old_style = no_transitions ? nullptr : marker->computed_style;
  // A twin list item's marker has the style this one would compute.
  const Node* twin = nullptr;
  int looked = 0;
  // Looks at no more than two preceding elements, and only when the sheets cannot tell siblings
  // apart. Both items must already share one style record.
  for (const Node* p = item->prev_sibling; p && sheets_blind && looked < 2 && !twin; p = p->prev_sibling) {
    if (!is_real_element(p)) continue;
    ++looked;
    const Node* m = p->first_child;
    if (p->computed_style == ls && same_inputs(document, item, p) && m && m->generated_kind == PE_MARKER &&
        m->computed_style && !m->animation && !marker->animation && !m->computed_style->other.transition_count &&
        !m->computed_style->other.animation_count) {
      twin = m;
    }
  }
  ComputedStyle* s = twin ? twin->computed_style : compute_style(document, marker, ls);
  if (!s) return false;
  if (!twin) {
    // The old style carries these overrides already, so the new one needs them before the two are
    // compared for transitions.
    override_marker_style(s, ls->layout.direction == KW_RTL);
    start_transitions(document, marker, old_style, s);
  }
  marker->computed_style = s;
  marker->dirty |= DIRTY_LAYOUT | DIRTY_PAINT;
  marker->dirty = static_cast<std::uint8_t>(marker->dirty & ~DIRTY_STYLE);
  set_single_text(marker, text, n);
  return true;
}

bool update_pseudo(Document* document, Node* element, std::uint8_t kind, bool no_transitions) {
  Node* node = find_generated(element, kind);
  const char* content_text = nullptr;
  std::size_t content_n = 0;
  if (node) {
    // After a full restyle emptied the arena the old style is gone.
    const ComputedStyle* old_style = no_transitions ? nullptr : node->computed_style;
    ComputedStyle* s = element->computed_style ? compute_style(document, node, element->computed_style) : nullptr;
    if (!s || !s->other.content_is_string) {
      remove_node(node);
      // Failure is reported only if the element has a style and the computation still gave none.
      return s != nullptr || !element->computed_style;
    }
    start_transitions(document, node, old_style, s);
    node->computed_style = s;
    content_text = atom_text(&document->atoms, s->other.content);
    content_n = atom_length(&document->atoms, s->other.content);
    set_single_text(node, content_text, content_n);
    node->dirty = static_cast<std::uint8_t>(node->dirty & ~DIRTY_STYLE);
    if (!old_style || !same_layout(*old_style, *s) || !same_paint(*old_style, *s)) {
      node->dirty |= DIRTY_LAYOUT | DIRTY_PAINT;
      node_invalidate(element, DIRTY_LAYOUT | DIRTY_PAINT);
    }
    return true;
  }
  // Without pseudo-element rules in the author sheet no trial node is built.
  if (!document->author_sheet || !(document->author_sheet->flags & SHEET_PSEUDO_ELEMENTS) || !element->computed_style)
    return true;
  // "::before" has 8 characters, "::after" 7.
  node = create_element_node(document, kind == PE_BEFORE ? "::before" : "::after", 8 - (kind == PE_AFTER ? 1 : 0));
  if (!node) return true;
  node->generated_kind = kind;
  node->parent = element;  // matched as belonging to the element before it is inserted
  ComputedStyle* s = compute_style(document, node, element->computed_style);
  node->parent = nullptr;
  if (!s || !s->other.content_is_string) {
    node_free(node);
    return s != nullptr;
  }
  start_transitions(document, node, nullptr, s);
  node->computed_style = s;
  Node* before = nullptr;
  if (kind == PE_BEFORE) {
    // ::before goes behind a marker, where find_generated looks for it; ::after keeps a null
    // position and goes last.
    before = element->first_child;
    if (before && before->generated_kind == PE_MARKER) before = before->next_sibling;
  }
  insert_quietly(element, node, before);
  node->computed_style = s;
  set_single_text(node, atom_text(&document->atoms, s->other.content), atom_length(&document->atoms, s->other.content));
  node->dirty |= DIRTY_LAYOUT | DIRTY_PAINT;
  return true;
}

}  // namespace

std::size_t marker_text(std::uint8_t type, long ordinal, char* out) {
  std::size_t n = 0;
  auto put = [&](const char* piece) {
    // Stops at 31 bytes, which leaves out[31] for the terminator.
    for (; *piece && n < MARKER_TEXT_MAX; ++piece) out[n++] = *piece;
  };
  switch (type) {
    case KW_DISC: put("\xE2\x80\xA2"); break;
    case KW_CIRCLE: put("\xE2\x97\xA6"); break;
    case KW_SQUARE: put("\xE2\x96\xAA"); break;
    case KW_DECIMAL: {
      // The end is one byte short of the limit so that the "." still fits.
      const auto r = std::to_chars(out, out + MARKER_TEXT_MAX - 1, ordinal);
      n = static_cast<std::size_t>(r.ptr - out);
      put(".");
      break;
    }
    case KW_LOWER_ALPHA:
    case KW_UPPER_ALPHA:
      // Zero, negative and too large ordinals all end up with n = 0 and show "?.".
      n = ordinal >= 1 ? bijective_letters(ordinal, type == KW_UPPER_ALPHA, out) : 0;
      put(n ? "." : "?.");
      break;
    case KW_LOWER_ROMAN:
    case KW_UPPER_ROMAN:
      if (ordinal >= 1 && ordinal <= 3999) {
        n = roman(ordinal, type == KW_UPPER_ROMAN, out);
        put(".");
      } else {
        put("?.");
      }
      break;
    default: break;
  }
  out[n] = '\0';
  return n;
}

bool update_generated_nodes(Document* document, Node* element, bool no_transitions, bool sheets_blind) {
  // Generated nodes get no generated children of their own.
  if (element->generated_kind) return true;
  bool ok = update_marker(document, element, no_transitions, sheets_blind);
  // The call stands before "&& ok" so that it runs even after an earlier step failed.
  ok = update_pseudo(document, element, PE_BEFORE, no_transitions) && ok;
  ok = update_pseudo(document, element, PE_AFTER, no_transitions) && ok;
  return ok;
}

}  // namespace tui
