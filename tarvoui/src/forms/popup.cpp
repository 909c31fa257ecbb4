// The select pop-up: a list of ordinary elements appended to the body, placed below the
// select or above it, with whole rows when it has to shrink.
#include <cmath>
#include <cstring>

#include "dom/dom.hpp"
#include "dom/tags.hpp"
#include "edit_state/edit_state.hpp"
#include "forms/css_text.hpp"
#include "forms/forms.hpp"
#include "layout/layout.hpp"
#include "scroll/scroll.hpp"

namespace tui {
namespace {

constexpr std::size_t STYLE_CAPACITY = 128;
constexpr float WHEEL_ROWS_PX = 100;

const char POPUP_CLASS[] = "ui-select-popup";
const char OPTION_CLASS[] = "ui-select-option";
const char ACTIVE_OPTION_CLASS[] = "ui-select-option active";

void lay_out(Document* document) { document_layout(document, document->viewport_width, document->viewport_height, &document->measurer); }

bool set_attribute(Node* e, const char* name, const char* value, std::size_t length) {
  // The change hook runs only after the value has been stored, so a failed store triggers no
  // follow-up work.
  if (set_attribute_internal(e, name, std::strlen(name), value, length) != TUI_OK) return false;
  after_attribute_change(e, atom_find_lower(&e->document->atoms, name, std::strlen(name)));
  return true;
}

// One row per option; a failed allocation keeps the rows made so far.
void build_rows(Node* popup, Node* select) {
  Document* document = popup->document;
  const Node* selected = selected_option(select);
  for (Node* c = select->first_child; c; c = c->next_sibling) {
    if (c->kind != NODE_ELEMENT || c->tag_id != TAG_OPTION) continue;
    Node* row = create_element_node(document, "div", 3);
    if (!row) return;
    const char* cls = c == selected ? ACTIVE_OPTION_CLASS : OPTION_CLASS;
    // The row is not in the pop-up yet, so on failure it has to be freed here. Rows inserted
    // earlier stay.
    if (!set_attribute(row, "class", cls, std::strlen(cls)) ||
        (!is_enabled(c) && !set_attribute(row, "disabled", "", 0))) {
      node_free(row);
      return;
    }
    std::size_t length = 0;
    const char* text = get_text_content(c, &length);
    // An option without text still gets its row, so rows and options stay in step.
    if (text && length) {
      Node* t = create_text_node(document, text, length);
      if (!t) {
        node_free(row);
        return;
      }
      insert_node(row, t, nullptr);
    }
    insert_node(popup, row, nullptr);
  }
}

Node* active_row(Node* popup) {
  const Atom active = atom_find(&popup->document->atoms, "active", 6);
  for (Node* r = popup->first_child; r; r = r->next_sibling) {
    // The class is matched as an atom; if "active" was never interned, no row can carry it and the
    // result is null.
    if (r->kind == NODE_ELEMENT && active && has_class(r, active)) return r;
  }
  return nullptr;
}

// The tallest height up to space that shows whole rows (when two fit at all).
float fitted_height(Node* popup, float space) {
  // The first row's height stands for all rows. With space 100, row 30 and edges 4, floor(96 / 30)
  // = 3 rows fit, giving 3 * 30 + 4 = 94.
  const Node* first = popup->first_child;
  if (!popup->layout_box || !first || !first->layout_box) return space;
  const float row = first->layout_box->height;
  // Written as a negation so that a NaN height also takes this exit before the division.
  if (!(row > 0)) return space;
  const float edges = box_v(popup->layout_box);
  if (2 * row + edges > space) return space;
  return std::floor((space - edges) / row) * row + edges;
}

void write_style(Node* popup, float left, float top, float min_width, float max_height, bool rtl) {
  char buffer[STYLE_CAPACITY];
  CssText css(buffer, sizeof buffer);
  css.px("left", left).px("top", top).px("min-width", min_width);
  // A negative max_height means no limit, and the property is left out.
  if (max_height >= 0) css.px("max-height", max_height);
  css.text("direction:").text(rtl ? "rtl" : "ltr");
  set_attribute(popup, "style", css.data(), css.length());
}

}  // namespace

void close_select_popup(Document* document) {
  Node* popup = document->popup;
  // Both fields are cleared before the removal, so code that runs during it already finds no open
  // pop-up.
  document->popup = nullptr;
  document->popup_select = nullptr;
  if (popup) remove_node(popup);
}

void open_select_popup(Document* document, Node* select) {
  // Any open pop-up goes first, even if the checks below then refuse to open a new one.
  close_select_popup(document);
  if (!document->body || !is_enabled(select)) return;
  Node* popup = create_element_node(document, "div", 3);
  if (!popup) return;
  if (!set_attribute(popup, "class", POPUP_CLASS, std::strlen(POPUP_CLASS))) {
    node_free(popup);
    return;
  }
  build_rows(popup, select);
  insert_node(document->body, popup, nullptr);
  document->popup = popup;
  document->popup_select = select;

  // The first layout supplies current rectangles for the select and the body. The style written
  // from them is provisional: it has no height limit, so the second layout yields the natural size
  // that the placement below works from.
  lay_out(document);
  const tui_rect s = node_viewport_rect(select);
  const tui_rect b = node_viewport_rect(document->body);
  const bool rtl = select->computed_style && select->computed_style->layout.direction == KW_RTL;
  // Rectangles are in view coordinates, while the style offsets count from the body's corner,
  // hence the subtraction.
  float left = s.x - b.x;
  const float below_top = s.y - b.y + s.height;
  write_style(popup, left, below_top, s.width, -1, rtl);

  lay_out(document);
  // If the pop-up was closed or replaced during layout, the local pointer must not be used any
  // further.
  if (document->popup != popup) return;
  const tui_rect p = node_viewport_rect(popup);
  const float below = document->viewport_height - (s.y + s.height);
  // Right to left, the right edges line up: with left 50, select width 100 and pop-up width 160,
  // left becomes 50 + 100 - 160 = -10.
  if (rtl) left += s.width - p.width;
  if (p.height > below) {
    // s.y is the space above the select. The full list goes there if it fits; otherwise the
    // roomier side is used with a reduced height. With viewport height 600, a select at y 200 of
    // height 30 and a list of 400, above has 200 and below 370, so it stays below, limited by
    // fitted_height.
    if (s.y >= p.height) {
      write_style(popup, left, s.y - b.y - p.height, s.width, -1, rtl);
    } else {
      const bool above = s.y > below;
      const float height = fitted_height(popup, above ? s.y : below);
      write_style(popup, left, above ? s.y - b.y - height : below_top, s.width, height, rtl);
    }
  } else if (rtl && p.width > s.width) {
    // The provisional style used the select's left edge, so a wider list needs the shifted value.
    // At equal widths the shift is zero.
    write_style(popup, left, below_top, s.width, -1, rtl);
  }
  if (Node* row = active_row(popup)) scroll_into_view(row);
}

void popup_wheel(Document* document, float notches) {
  Node* popup = document->popup;
  if (!popup) return;
  // Row heights and the scroll range are read below, so layout has to be current.
  lay_out(document);
  const Node* first = popup->first_child;
  const float row = first && first->layout_box ? first->layout_box->height : 0;
  float step = WHEEL_ROWS_PX;
  if (row > 0) {
    // Whole rows per notch: a row of 30 gives floor(100 / 30) = 3 rows, or 90. A row of 120 gives
    // 0, which is raised to one row so the wheel still moves the list.
    step = row * std::floor(WHEEL_ROWS_PX / row);
    if (step < row) step = row;
  }
  ScrollGeometry g;
  if (!scrollbar_geometry(popup, &g)) return;
  // Positive notches scroll towards the top.
  float target = popup->scroll_y - step * notches;
  target = target < 0 ? 0 : (target > g.range_y ? g.range_y : target);
  // Snap to the nearest row top, or the end of the range when that is nearer.
  float snapped = target;
  if (row > 0) {
    bool any = false;
    // Tops are measured from the first row, which cancels the current scroll offset.
    const float first_top = node_viewport_rect(first).y;
    for (const Node* r = popup->first_child; r; r = r->next_sibling) {
      if (!r->layout_box) continue;
      const float top = node_viewport_rect(r).y - first_top;
      // The first laid-out row is taken unconditionally; after that only a strictly nearer one
      // wins, so a tie keeps the earlier row.
      if (!any || std::fabs(top - target) < std::fabs(snapped - target)) snapped = top;
      any = true;
    }
    // The end of the range need not be a row top. With rows of 30, range 100 and target 98, row
    // top 90 is 8 away and the end only 2, so the list reaches its end.
    if (std::fabs(g.range_y - target) < std::fabs(snapped - target)) snapped = g.range_y;
  }
  scroll_to(popup, popup->scroll_x, snapped);
}

}  // namespace tui
