// Layout: the geometry of a styled document. Every node that takes part owns one layout_box,
// created on first layout and kept between passes with its results cached.
#pragma once

#include <cmath>
#include <cstdint>

#include "memory/arena.hpp"
#include "css/values.hpp"
#include "dom/document.hpp"
#include "style/computed_style.hpp"
#include "text/measurer.hpp"

namespace tui {

using FontDesc = FontDesc;

enum RunEllipsis : std::uint8_t { ELLIPSIS_NONE, ELLIPSIS_AFTER, ELLIPSIS_BEFORE };

struct LayoutRun {
  float x, y;  // relative to the box that owns the runs
  float width;
  float line_height;
  float baseline;  // offset within the line
  std::uint32_t start, length;  // bytes into the box's text
  std::uint8_t ellipsis;  // a RunEllipsis
  bool rtl;
};

inline constexpr int EDGE_COUNT = 12;  // margins, borders, paddings: top, right, bottom, left each

struct LayoutInputs {
  float available_width, available_height, definite_width, definite_height;
};

struct LayoutResults {
  float width, height, content_width, content_height, baseline;
  float edges[EDGE_COUNT];
};

struct LayoutCacheEntry {
  LayoutInputs inputs;
  LayoutResults results;
  std::uint32_t pass;
};

struct LayoutBox {
  float x, y;           // border box, relative to the parent box's border box
  float width, height;  // border box
  // What inline layout of a text node touches stays within the first cache line.
  std::uint32_t run_count;
  std::uint32_t inline_generation;
  LayoutRun* runs;
  std::uint32_t run_capacity;
  char* transformed_text;
  float margin[4], border[4], padding[4];  // top, right, bottom, left
  float gutter;
  float content_width, content_height;  // scroll extent, grow-only within a layout
  float baseline;  // from the border-box top; -1 when none
  const char* text;
  std::uint32_t text_length;
  bool placeholder;  // the text is the control's placeholder
  std::uint32_t collapsed_border_color[4];
  bool collapsed_borders;
  char* text_buffer;
  std::uint32_t text_buffer_capacity;
  float intrinsic_min, intrinsic_max;
  std::uint32_t intrinsic_pass;
  bool intrinsic_valid;
  LayoutCacheEntry current;
  bool current_valid;
  LayoutCacheEntry recent[3];  // oldest first
  std::uint8_t recent_count;
  // The last layout placed floats into an enclosing float context; replaying it from the
  // cache would leave them out of that context.
  std::uint8_t joined_floats;  // how many (at most 255)
  // Some element below this one is absolutely or fixed positioned: the positioned passes
  // need to look inside.
  bool positioned_inside;
  // How far a form control's text is scrolled inside its content box to keep the caret in
  // view (x at most 0 in right-to-left controls). Its runs are laid out with the shift.
  float edit_scroll_x, edit_scroll_y;
};

inline constexpr int MAX_FLOATS = 64;
inline constexpr float NO_LIMIT = 1e30f;
inline constexpr float AUTO_INSET = -1e30f;
inline constexpr float AUTO_INSET_THRESHOLD = -1e29f;

enum FloatSide : std::uint8_t { FLOAT_LEFT, FLOAT_RIGHT };

struct FloatEntry {
  float x, y, width, height;
  std::uint8_t side;  // a FloatSide
};

struct FloatContext {
  FloatEntry floats[MAX_FLOATS];
  std::uint32_t count;
  float origin_x, origin_y;
};

struct LayoutContext {
  Document* document;
  TextMeasurer measurer;
  Arena* arena;
  std::uint32_t pass;
  FloatContext* floats;
  float left_limit, right_limit;
  const Node* border_override_node;
  float border_override[4];
};

// std::fmax and std::fmin semantics (a NaN operand yields the other), but inlined.
inline float max_of(float a, float b) { return (b > a || a != a) ? b : a; }
inline float min_of(float a, float b) { return (b < a || a != a) ? b : a; }

bool is_percent_length(const CssLength& value);
// Float to integer without undefined behaviour: non-finite values become 0, others saturate.
std::int32_t to_int_checked(float value);

void document_layout(Document* document, float width, float height, const TextMeasurer* measurer);
void layout_node(LayoutContext* layout, Node* node, float available_width, float available_height, float definite_width,
                 float definite_height);
void layout_node_cached(LayoutContext* layout, Node* node, float available_width, float available_height,
                        float definite_width, float definite_height);
void intrinsic_widths(LayoutContext* layout, Node* node, float* min, float* max);
void resolve_box_edges(LayoutContext* layout, Node* node, float base);
float clamp_width(const ComputedStyle* style, const LayoutBox* box, float width, float base);
float clamp_height(const ComputedStyle* style, const LayoutBox* box, float height, float base);
// A relatively positioned box moved by its insets (percentages of the containing content box).
void apply_relative_offset(const StyleLayout& style_layout, LayoutBox* box, float content_width, float content_height);
void image_box_size(const Node* node, float width, float height, float* out_width, float* out_height);
float used_line_height(const ComputedStyle* style);
void style_font(const ComputedStyle* style, FontDesc* out);
const char* layout_text(const Node* node, std::uint32_t* length);
void layout_box_free(Node* node);
// Box of a node, created zero-filled on first need; null when memory runs out.
LayoutBox* ensure_box(Node* node);
// Horizontal (left + right) borders and paddings of a laid-out box.
inline float box_h(const LayoutBox* box) { return box->border[1] + box->border[3] + box->padding[1] + box->padding[3]; }
inline float box_v(const LayoutBox* box) { return box->border[0] + box->border[2] + box->padding[0] + box->padding[2]; }
bool is_root_element(const Node* node);
// Inline, as both are asked of every child on every pass.
inline bool is_out_of_flow(const ComputedStyle* style) {
  return style->layout.position == KW_ABSOLUTE || style->layout.position == KW_FIXED;
}
// Whether a child takes part in its parent's normal flow (boxes of hidden nodes are freed).
inline bool takes_part(const Node* child) {
  if (child->kind == NODE_TEXT) {
    const Node* p = child->parent;
    return p && p->computed_style && p->computed_style->layout.display != DISPLAY_NONE;
  }
  if (child->kind != NODE_ELEMENT || !child->computed_style) return false;
  const StyleLayout& l = child->computed_style->layout;
  return l.display != DISPLAY_NONE && l.display != DISPLAY_TABLE_COLUMN && !is_out_of_flow(child->computed_style);
}

// Form controls (input, select, textarea).
bool is_form_control(const Node* node);
struct ShownTextResult {
  const char* text;
  std::uint32_t length;
  bool placeholder;  // the text is the control's placeholder
};
// A select's selected option text, else the edited or initial value, else the placeholder.
ShownTextResult control_display_text(const Node* node);
// Content-box widths of the shown text, raised to the minimum of the control kind.
void control_intrinsic_widths(LayoutContext* layout, Node* node, float* min, float* max);

// Block flow and floats.
float layout_block_flow(LayoutContext* layout, Node* element, float content_width, float content_height);
bool starts_float_context(const Node* node);
float place_float(LayoutContext* layout, Node* element, float available_width, float available_height, float y);
void float_band(const FloatContext* floats, float y, float height, float left, float right, float* out_left,
                float* out_right);
float float_clear_bottom(const FloatContext* floats, std::uint8_t side_keyword);
bool is_inline_level(const Node* child);
// Whether a box that shares the current float context may be replayed from its cache: no float
// of the context overlaps the box as last laid out at the current origin.
bool floats_allow_replay(const LayoutContext* layout, const LayoutBox* box);
// Records again the floats a replayed box placed into the shared context when it was laid out.
void replay_floats(LayoutContext* layout, Node* node);
// The inline-level children [first, end) of parent laid out as one anonymous inline formatting
// at (x, y) relative to parent's border box; returns its height.
float layout_inline_run(LayoutContext* layout, Node* parent, Node* first, Node* end, float x, float y, float width,
                        float content_height);
// The min-content and max-content widths of the same run, without laying it out.
void inline_run_intrinsic(LayoutContext* layout, Node* parent, Node* first, Node* end, float* min, float* max);

// Positioned layout.
void layout_positioned_children(LayoutContext* layout, Node* node);
void layout_positioned(LayoutContext* layout, Node* containing, Node* element, float offset_x, float offset_y);
void sticky_offset(const Node* node, float* dx, float* dy);
void fixed_scroll_offset(const Node* node, float* x, float* y);
// Where a box sits in its parent's content (before the parent's own scrolling): its layout
// position, the root's scroll, sticky shifts and the scroll that a fixed box ignores. Painting,
// hit testing and node_viewport_rect all place boxes through this.
void box_offset(const Node* node, float* x, float* y);

// The node's laid-out rectangle in view coordinates; zero while it has no layout box.
tui_rect node_viewport_rect(const Node* node);

}  // namespace tui
