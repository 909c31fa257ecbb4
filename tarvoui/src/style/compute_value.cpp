// How one declared value becomes computed fields.
#include <cmath>

#include "css/vocabulary.hpp"
#include "style/cascade.hpp"
#include "style/cascade_context.hpp"

namespace tui {
namespace {

constexpr float LINE_HEIGHT_NORMAL = 1.2f;

// The base for rem. The root element uses the style being built, since its computed_style does not
// hold the new size yet; other elements read the root's finished style, so the root must be
// computed before them. Without one the base is 16.
float root_font_size(const CascadeContext& cascade) {
  if (cascade.is_root_element) return cascade.style->layout.font_size;
  const Node* root = root_element(cascade.document);
  if (root && root->computed_style) return root->computed_style->layout.font_size;
  return 16;
}

void note_viewport_unit(CascadeContext& cascade) {
  if (CascadeState* c = cascade_of(cascade.document)) c->viewport_unit_seen = true;
}

// A sum reduced to two parts. Percentages stay apart because their base is not known while styles
// are computed.
struct SumResult {
  float px;
  float percent;
};

// Folds font- and viewport-relative terms into px: 10px + 2em + 50% at a font size of 16 gives px
// 42 and percent 50. em reads the style's current font size, so the font pass must have run, or
// the caller must have put the wanted base there.
SumResult linear_sum_of(CascadeContext& cascade, const float (&terms)[LIN_TERMS]) {
  double px = terms[LIN_PX] + static_cast<double>(terms[LIN_EM]) * cascade.style->layout.font_size +
              static_cast<double>(terms[LIN_REM]) * root_font_size(cascade);
  // The mark is set just for a real vw or vh term; otherwise any calc() would make each resize
  // restyle.
  if (terms[LIN_VW] != 0 || terms[LIN_VH] != 0) {
    px += static_cast<double>(terms[LIN_VW]) * cascade.document->viewport_width / 100.0 +
          static_cast<double>(terms[LIN_VH]) * cascade.document->viewport_height / 100.0;
    note_viewport_unit(cascade);
  }
  return {static_cast<float>(px), terms[LIN_PERCENT]};
}

// Packs a px part and a percentage into one CssLength. The percentage is a 16-bit count of 1/64ths
// in the top half of the unit word, with the operation above the low byte: 50% becomes 3200, or
// 0x0C80. Values outside about -512% to 511.98% are clamped.
CssLength mixed(float px, float percent, std::uint32_t operation) {
  double scaled = std::round(static_cast<double>(percent) * 64.0);
  if (scaled > 32767) scaled = 32767;
  if (scaled < -32768) scaled = -32768;
  // Going through int16_t keeps a negative percentage as two's complement: -1% is -64, stored as
  // 0xFFC0. The clamp above makes the value fit.
  const auto bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(scaled));
  return CssLength{px, UNIT_PX_PERCENT | (operation << 8) | (static_cast<std::uint32_t>(bits) << 16)};
}

// A sum of zero passes both this test and pure_percent, so callers decide by the order in which
// they ask.
bool pure_px(const SumResult& sum) { return sum.percent == 0; }
bool pure_percent(const SumResult& sum) { return sum.px == 0; }

// Returns null both for an empty list and for an exhausted arena; the callers here pass a count
// above zero, so to them null means no memory.
template <class T>
T* arena_copy(Arena* arena, const T* items, std::size_t count) {
  if (count == 0) return nullptr;
  auto* out = static_cast<T*>(arena_alloc(arena, sizeof(T) * count, alignof(T)));
  if (!out) return nullptr;
  std::memcpy(static_cast<void*>(out), items, sizeof(T) * count);
  return out;
}

// On the color property itself currentColor means the parent's colour, or the initial one without
// a parent, since the element's own is what is being set.
std::uint32_t resolve_color(CascadeContext& cascade, int property, std::uint32_t colour) {
  if (colour != COLOR_CURRENT) return colour;
  if (property == P_COLOR) return cascade.parent ? cascade.parent->paint.color : cascade.initial->paint.color;
  return cascade.style->paint.color;
}

// Length-valued field: the resolved length, or the zero form for anything else.
CssLength length_or_zero(CascadeContext& cascade, const CssValue& value) {
  if (value.kind != VK_LENGTH) return CssLength{};
  return resolve_relative_length(cascade, value.length);
}

// For fields that are plain floats in px. A percentage or a px and percent mix cannot be stored
// there and gives 0.
float px_or_zero(CascadeContext& cascade, const CssValue& value) {
  if (value.kind != VK_LENGTH) return 0;
  const CssLength l = resolve_relative_length(cascade, value.length);
  return length_unit(l) == UNIT_PX ? l.value : 0;
}

CssLength position_coordinate(CascadeContext& cascade, CssLength length) {
  return length_unit(length) == UNIT_PERCENT ? length : resolve_relative_length(cascade, length);
}

// Stores the declaration's pointer without copying; for elements with a style attribute
// own_attribute_arrays makes the copy later. A value of another kind, such as the keyword none,
// empties the field.
void store_list(const CssValue& value, std::uint8_t kind, const void*& pointer, std::uint16_t& count) {
  if (value.kind == kind && value.aux > 0) {
    pointer = value.pointer;
    count = static_cast<std::uint16_t>(value.aux);
  } else {
    pointer = nullptr;
    count = 0;
  }
}

template <class T, class C>
void store_typed_list(const CssValue& value, std::uint8_t kind, const T*& pointer, C& count) {
  const void* p = nullptr;
  std::uint16_t n = 0;
  store_list(value, kind, p, n);
  pointer = static_cast<const T*>(p);
  count = static_cast<C>(n);
}

BgLayer default_layer() { return BgLayer{}; }

// Updates one aspect of the background layers and keeps the rest. The image list sets the number
// of layers; the other properties keep the existing number, or bring their own when there is none
// yet. With three layers and the sizes A and B, the layers get A, B, A.
void merge_background(CascadeContext& cascade, int property, const CssValue& value) {
  if (value.kind != VK_BACKGROUND) return;
  StylePaint& p = cascade.style->paint;
  const auto* layers = static_cast<const BgLayer*>(value.pointer);
  const int value_count = value.aux > 0 && layers ? value.aux : 0;
  const int existing = p.background_layer_count;
  int count = property == P_BACKGROUND_IMAGE ? value_count : (existing ? existing : value_count);
  if (count > MAX_BG_LAYERS) count = MAX_BG_LAYERS;
  if (count == 0) {
    p.background_layers = nullptr;
    p.background_layer_count = 0;
    return;
  }
  auto* merged = static_cast<BgLayer*>(arena_alloc(style_arena(cascade), sizeof(BgLayer) * count, alignof(BgLayer)));
  if (!merged) return;  // arena exhausted: the field stays as it was
  for (int i = 0; i < count; ++i) {
    // Old layers repeat when the image list grows: from one layer to three, each new layer starts
    // with the size, position and repeat of layer 0.
    BgLayer layer = existing ? p.background_layers[i % existing] : default_layer();
    if (value_count) {
      const BgLayer& from = layers[i % value_count];
      // The shorthand also resets what it does not mention, so nothing of the earlier layer
      // survives.
      if (cascade.whole_layers) {
        layer = from;
      } else if (property == P_BACKGROUND_IMAGE) {
        layer.image = from.image;
        layer.grad = from.grad;
      } else if (property == P_BACKGROUND_SIZE) {
        layer.size_mode = from.size_mode;
        layer.width = from.width;
        layer.height = from.height;
      } else if (property == P_BACKGROUND_POSITION) {
        layer.position_x = from.position_x;
        layer.position_y = from.position_y;
      } else {
        layer.repeat_x = from.repeat_x;
        layer.repeat_y = from.repeat_y;
      }
    }
    auto size = [&](CssLength length) {
      // auto and percentages wait for the box size. Lengths already in px pass unchanged, so
      // resolving the same layers again on the next merge gives the same result.
      const std::uint32_t u = length_unit(length);
      return (u == UNIT_AUTO || u == UNIT_PERCENT) ? length : resolve_relative_length(cascade, length);
    };
    layer.width = size(layer.width);
    layer.height = size(layer.height);
    layer.position_x = position_coordinate(cascade, layer.position_x);
    layer.position_y = position_coordinate(cascade, layer.position_y);
    std::memcpy(static_cast<void*>(&merged[i]), &layer, sizeof layer);
  }
  p.background_layers = merged;
  p.background_layer_count = static_cast<std::uint8_t>(count);
}

void store_text_shadows(CascadeContext& cascade, const CssValue& value) {
  StylePaint& p = cascade.style->paint;
  if (value.kind != VK_SHADOWS || value.aux <= 0) {
    p.text_shadows = nullptr;
    p.text_shadow_count = 0;
    return;
  }
  const auto* list = static_cast<const Shadow*>(value.pointer);
  const int n = value.aux;
  // The list belongs to the declaration, and elements with another colour may share it, so
  // currentColor is replaced in an arena copy. Without a marker the list is used as it is.
  bool has_marker = false;
  for (int i = 0; i < n; ++i) has_marker |= list[i].color == COLOR_CURRENT;
  if (has_marker) {
    Shadow* copy = arena_copy(style_arena(cascade), list, static_cast<std::size_t>(n));
    if (!copy) return;
    for (int i = 0; i < n; ++i) {
      if (copy[i].color == COLOR_CURRENT) copy[i].color = p.color;
    }
    list = copy;
  }
  p.text_shadows = list;
  p.text_shadow_count = static_cast<std::uint8_t>(n);
}

void store_font_size(CascadeContext& cascade, const CssValue& value) {
  if (value.kind != VK_LENGTH) return;
  const CssLength l = value.length;
  float& size = cascade.style->layout.font_size;
  // Kept so that a unit not handled below leaves the font size unchanged.
  const float running = size;
  // em, percentages and (on the root) rem count from the parent's size, never from a font size
  // an earlier declaration of this element set.
  size = cascade.parent_font_size;
  float result = running;
  // With a parent size of 20px, 1.5em gives 30px even if an earlier declaration of this element
  // set 40px.
  switch (length_unit(l)) {
    case UNIT_EM: result = l.value * cascade.parent_font_size; break;
    case UNIT_PERCENT: result = l.value / 100.0f * cascade.parent_font_size; break;
    case UNIT_PX: result = l.value; break;
    case UNIT_PX_PERCENT: result = resolve_length(l, cascade.parent_font_size, running); break;
    // For rem on the root, resolve_relative_length reads style->layout.font_size, which at this
    // point holds the parent size, so 2rem there gives 32px without a parent.
    case UNIT_REM:
    case UNIT_VW:
    case UNIT_VH: result = resolve_relative_length(cascade, l).value; break;
    default: break;
  }
  size = result;
}

// Keyword fields are 8 bits wide, so a keyword stored this way has to be below 256. A value of
// another kind stores 0.
std::uint8_t keyword_or_zero(const CssValue& value) {
  return value.kind == VK_KEYWORD ? static_cast<std::uint8_t>(value.keyword) : 0;
}

bool is_keyword(const CssValue& value, std::uint16_t keyword) {
  return value.kind == VK_KEYWORD && value.keyword == keyword;
}

// The operation is copied by value, so the style keeps no pointer to the list and
// own_attribute_arrays has nothing to do for it. Any other value, such as none, clears the bit and
// leaves the old operation in place, so readers must test individual_transforms first.
void store_single_transform(CascadeContext& cascade, int property, const CssValue& value) {
  StyleOther& o = cascade.style->other;
  const std::uint8_t bit = property == P_TRANSLATE ? TRANSLATE_SET : property == P_ROTATE ? ROTATE_SET : SCALE_SET;
  if (value.kind == VK_TRANSFORMS && value.aux > 0 && value.pointer) {
    TransformOp& target = property == P_TRANSLATE ? o.translate : property == P_ROTATE ? o.rotate : o.scale;
    std::memcpy(static_cast<void*>(&target), value.pointer, sizeof target);
    o.individual_transforms |= bit;
  } else {
    o.individual_transforms = static_cast<std::uint8_t>(o.individual_transforms & ~bit);
  }
}

void store_position(CascadeContext& cascade, const CssValue& value, CssLength& x, CssLength& y) {
  if (value.kind != VK_BACKGROUND || value.aux <= 0 || !value.pointer) return;
  const auto* layer = static_cast<const BgLayer*>(value.pointer);
  x = position_coordinate(cascade, layer->position_x);
  y = position_coordinate(cascade, layer->position_y);
}

// Must handle the same properties as is_keyword_property: apply_property_value returns right after
// this call, so one missing here would be dropped silently.
void store_keyword_property(ComputedStyle* style, int property, std::uint8_t keyword) {
  StyleLayout& l = style->layout;
  StylePaint& p = style->paint;
  switch (property) {
    case P_POSITION: l.position = keyword; break;
    case P_BOX_SIZING: l.box_sizing = keyword; break;
    case P_OVERFLOW: l.overflow = keyword; break;
    case P_SCROLLBAR_GUTTER: l.scrollbar_gutter = keyword; break;
    case P_FLEX_DIRECTION: l.flex_direction = keyword; break;
    case P_FLEX_WRAP: l.flex_wrap = keyword; break;
    case P_ALIGN_ITEMS: l.align_items = keyword; break;
    case P_ALIGN_SELF: l.align_self = keyword; break;
    case P_JUSTIFY_CONTENT: l.justify_content = keyword; break;
    case P_ALIGN_CONTENT: l.align_content = keyword; break;
    case P_JUSTIFY_ITEMS: l.justify_items = keyword; break;
    case P_JUSTIFY_SELF: l.justify_self = keyword; break;
    case P_LIST_STYLE_TYPE: l.list_style_type = keyword; break;
    case P_OVERFLOW_WRAP: l.overflow_wrap = keyword; break;
    case P_BORDER_STYLE: p.border_style = keyword; break;
    case P_OBJECT_FIT: p.object_fit = keyword; break;
    case P_USER_SELECT: l.user_select = keyword; break;
    case P_CURSOR: p.cursor = keyword; break;
    case P_TEXT_ALIGN: l.text_align = keyword; break;
    case P_WHITE_SPACE: l.white_space = keyword; break;
    case P_WORD_BREAK: l.word_break = keyword; break;
    case P_FONT_STYLE: l.font_style = keyword; break;
    case P_TEXT_OVERFLOW: l.text_overflow = keyword; break;
    case P_TEXT_TRANSFORM: l.text_transform = keyword; break;
    case P_FLOAT: l.float_ = keyword; break;
    case P_CLEAR: l.clear = keyword; break;
    case P_VISIBILITY: p.visibility = keyword; break;
    case P_POINTER_EVENTS: p.pointer_events = keyword; break;
    case P_OUTLINE_STYLE: p.outline_style = keyword; break;
    case P_VERTICAL_ALIGN: l.vertical_align = keyword; break;
    case P_DIRECTION: l.direction = keyword; break;
    case P_UNICODE_BIDI: l.unicode_bidi = keyword; break;
    default: break;
  }
}

bool is_keyword_property(int property) {
  switch (property) {
    case P_POSITION: case P_BOX_SIZING: case P_OVERFLOW: case P_SCROLLBAR_GUTTER: case P_FLEX_DIRECTION:
    case P_FLEX_WRAP: case P_ALIGN_ITEMS: case P_ALIGN_SELF: case P_JUSTIFY_CONTENT: case P_ALIGN_CONTENT:
    case P_JUSTIFY_ITEMS: case P_JUSTIFY_SELF: case P_LIST_STYLE_TYPE: case P_OVERFLOW_WRAP: case P_BORDER_STYLE:
    case P_OBJECT_FIT: case P_USER_SELECT: case P_CURSOR: case P_TEXT_ALIGN: case P_WHITE_SPACE:
    case P_WORD_BREAK: case P_FONT_STYLE: case P_TEXT_OVERFLOW: case P_TEXT_TRANSFORM: case P_FLOAT:
    case P_CLEAR: case P_VISIBILITY: case P_POINTER_EVENTS: case P_OUTLINE_STYLE: case P_VERTICAL_ALIGN:
    case P_DIRECTION: case P_UNICODE_BIDI:
      return true;
    default:
      return false;
  }
}

// Gives the field for a property that holds one box length, or null, which tells
// apply_property_value to go on to its next group.
CssLength* box_length(ComputedStyle* style, int property) {
  StyleLayout& l = style->layout;
  switch (property) {
    case P_WIDTH: return &l.width;
    case P_HEIGHT: return &l.height;
    case P_MIN_WIDTH: return &l.min_width;
    case P_MIN_HEIGHT: return &l.min_height;
    case P_MAX_WIDTH: return &l.max_width;
    case P_MAX_HEIGHT: return &l.max_height;
    case P_FLEX_BASIS: return &l.flex_basis;
    case P_ROW_GAP: return &l.row_gap;
    case P_COLUMN_GAP: return &l.column_gap;
    default: break;
  }
  // The ids of the four sides must be consecutive and in the order of the array: P_MARGIN_TOP + 2
  // is margin[2].
  if (property >= P_MARGIN_TOP && property <= P_MARGIN_LEFT) return &l.margin[property - P_MARGIN_TOP];
  if (property >= P_PADDING_TOP && property <= P_PADDING_LEFT) return &l.padding[property - P_PADDING_TOP];
  if (property >= P_TOP && property <= P_LEFT) return &l.inset[property - P_TOP];
  return nullptr;
}

std::int16_t grid_line_of(const CssValue& value) {
  if (value.kind != VK_GRID_LINE) return 0;
  // Clamped so that the value and its negative fit 16 bits: 40000 becomes 32767, or -32767 when
  // aux is set.
  std::int32_t n = value.line;
  if (n > 32767) n = 32767;
  return static_cast<std::int16_t>(value.aux ? -n : n);
}

bool is_relative_unit(const CssLength& length) {
  // Has to name the units that resolve_relative_length converts; one left out would stay
  // unresolved in a track list.
  const std::uint32_t u = length_unit(length);
  return u == UNIT_EM || u == UNIT_REM || u == UNIT_VW || u == UNIT_VH;
}

void store_auto_track(CascadeContext& cascade, const CssValue& value, GridTrack& field) {
  // Just a list of exactly one track is taken; with more, or another kind of value, the field
  // stays as it was.
  if (value.kind != VK_TRACKS || value.aux != 1 || !value.pointer) return;
  const auto* t = static_cast<const GridTrack*>(value.pointer);
  field.min = resolve_relative_length(cascade, t->min);
  field.max = resolve_relative_length(cascade, t->max);
  field.repeat_mode = t->repeat_mode;
}

// Track lists point into the sheet; one with font- or viewport-relative sizes gets its own copy
// in px, since the same declaration gives other sizes on other elements.
void store_track_list(CascadeContext& cascade, const CssValue& value, const GridTrack*& pointer, std::uint16_t& count) {
  store_typed_list(value, VK_TRACKS, pointer, count);
  bool relative = false;
  // Stops at the first relative size. A list without any stays shared and costs no memory.
  for (std::uint16_t i = 0; i < count && !relative; ++i) {
    relative = is_relative_unit(pointer[i].min) || is_relative_unit(pointer[i].max);
  }
  if (!relative) return;
  GridTrack* copy = arena_copy(style_arena(cascade), pointer, count);
  if (!copy) return;  // out of memory: the sheet's list, relative sizes unresolved
  for (std::uint16_t i = 0; i < count; ++i) {
    copy[i].min = resolve_relative_length(cascade, copy[i].min);
    copy[i].max = resolve_relative_length(cascade, copy[i].max);
  }
  pointer = copy;
}

}  // namespace

Arena* style_arena(CascadeContext& cascade) { return &cascade.document->style_arena; }

// em depends on the element's font size and rem on the root's: 2em at 16px is 32px, and 5vw in an
// 800px wide viewport is 40px. Percentages, auto and mixed lengths come back unchanged, so callers
// that need px must check the unit.
CssLength resolve_relative_length(CascadeContext& cascade, CssLength length) {
  switch (length_unit(length)) {
    case UNIT_EM: return CssLength{length.value * cascade.style->layout.font_size, UNIT_PX};
    case UNIT_REM: return CssLength{length.value * root_font_size(cascade), UNIT_PX};
    case UNIT_VW:
      note_viewport_unit(cascade);
      return CssLength{length.value * cascade.document->viewport_width / 100.0f, UNIT_PX};
    case UNIT_VH:
      note_viewport_unit(cascade);
      return CssLength{length.value * cascade.document->viewport_height / 100.0f, UNIT_PX};
    default: return length;
  }
}

// Modes are 0 for a sum, 1 for min, 2 for max and 3 for clamp. Operands of one kind fold into a
// single length. A px and a percentage cannot be compared before layout, so min(300px, 50%) is
// kept as mixed(300, 50, 1).
bool resolve_length_expr(CascadeContext& cascade, const LengthExpr& expr, CssLength& out) {
  const SumResult a = linear_sum_of(cascade, expr.a);
  if (expr.mode == 0) {
    // calc(100% - 20px) becomes mixed(-20, 100, 0); a percentage alone takes this form too, with 0
    // px.
    out = pure_px(a) ? CssLength{a.px, UNIT_PX} : mixed(a.px, a.percent, 0);
    return true;
  }
  const SumResult b = linear_sum_of(cascade, expr.b);
  if (expr.mode == 1 || expr.mode == 2) {
    const bool is_min = expr.mode == 1;
    if (pure_px(a) && pure_px(b)) {
      out = CssLength{is_min ? std::fmin(a.px, b.px) : std::fmax(a.px, b.px), UNIT_PX};
      return true;
    }
    if (pure_percent(a) && pure_percent(b)) {
      out = CssLength{is_min ? std::fmin(a.percent, b.percent) : std::fmax(a.percent, b.percent), UNIT_PERCENT};
      return true;
    }
    // A zero sum fits either role, so the checks against px_side keep one operand from filling
    // both: min(0px, 10px + 5%) finds no percentage side and fails.
    const SumResult* px_side = pure_px(a) ? &a : pure_px(b) ? &b : nullptr;
    const SumResult* pct_side = pure_percent(a) && px_side != &a ? &a : pure_percent(b) && px_side != &b ? &b : nullptr;
    if (!px_side || !pct_side) return false;
    out = mixed(px_side->px, pct_side->percent, expr.mode);
    return true;
  }
  if (expr.mode == 3) {
    const SumResult c = linear_sum_of(cascade, expr.c);
    auto pick = [](float lo, float hi, float preferred) { return lo > preferred ? lo : std::fmin(hi, preferred); };
    if (pure_px(a) && pure_px(b) && pure_px(c)) {
      out = CssLength{pick(a.px, b.px, c.px), UNIT_PX};
      return true;
    }
    if (pure_percent(a) && pure_percent(b) && pure_percent(c)) {
      out = CssLength{pick(a.percent, b.percent, c.percent), UNIT_PERCENT};
      return true;
    }
  }
  // A clamp that mixes px and percentages has no stored form; apply_property_value then leaves the
  // field as it was.
  return false;
}

// Turns a declared value into fields in steps: logical property to physical side, the keywords
// inherit, initial and unset, then currentColor and length expressions, and at last the field by
// property group. The return after each group keeps a handled value from reaching the next.
void apply_property_value(CascadeContext& cascade, int property, const CssValue& declared) {
  ComputedStyle* s = cascade.style;
  // Needs the final direction, which is why direction is applied in the font pass. In
  // right-to-left text an inline start margin is the right one.
  const int q = property >= P_MARGIN_INLINE_START && property <= P_BORDER_INLINE_END_COLOR
                    ? logical_to_physical(property, s->layout.direction == KW_RTL)
                    : property;
  CssValue v = declared;

  if (v.kind == VK_KEYWORD && (v.keyword == KW_INHERIT || v.keyword == KW_INITIAL || v.keyword == KW_UNSET)) {
    const bool inherit = v.keyword == KW_INHERIT || (v.keyword == KW_UNSET && property_inherited(q));
    // Without a parent, inherit also falls back to the initial style.
    const ComputedStyle* from = inherit && cascade.parent ? cascade.parent : cascade.initial;
    copy_property(s, from, q);
    // Counts as a declared colour, so fix_up does not replace it with the text colour.
    if (q >= P_BORDER_TOP_COLOR && q <= P_BORDER_LEFT_COLOR) cascade.border_color_set[q - P_BORDER_TOP_COLOR] = true;
    return;
  }
  if (q == P_TEXT_SHADOW) {
    store_text_shadows(cascade, v);
    return;
  }
  if (v.kind == VK_COLOR) v.color = resolve_color(cascade, q, v.color);
  if (v.kind == VK_LENGTH_EXPR) {
    CssLength l;
    // Inside a font size, em and the root's rem are the parent's size too.
    const float running = s->layout.font_size;
    // With a 20px parent, calc(1em + 2px) gives 22px, whatever size an earlier declaration set.
    if (q == P_FONT_SIZE) s->layout.font_size = cascade.parent_font_size;
    const bool resolved = v.pointer && resolve_length_expr(cascade, *static_cast<const LengthExpr*>(v.pointer), l);
    // Restored before the check, so a failed expression does not leave the parent's size behind.
    s->layout.font_size = running;
    if (!resolved) return;
    v = make_length(l);
  }

  StyleLayout& l = s->layout;
  StylePaint& p = s->paint;
  StyleOther& o = s->other;
  if (q == P_DISPLAY) {
    const std::uint16_t k = v.kind == VK_KEYWORD ? v.keyword : static_cast<std::uint16_t>(KW_INLINE);
    l.display = display_kind_of(k);
    l.flow_root = k == KW_FLOW_ROOT ? 1 : 0;
    return;
  }
  if (is_keyword_property(q)) {
    store_keyword_property(s, q, keyword_or_zero(v));
    return;
  }
  if (CssLength* field = box_length(s, q)) {
    if ((q == P_MAX_WIDTH || q == P_MAX_HEIGHT) && is_keyword(v, KW_NONE)) {
      *field = CssLength{};
    } else {
      *field = length_or_zero(cascade, v);
    }
    return;
  }
  if (q >= P_BORDER_TOP_WIDTH && q <= P_BORDER_LEFT_WIDTH) {
    l.border_width[q - P_BORDER_TOP_WIDTH] = px_or_zero(cascade, v);
    return;
  }
  if (q >= P_BORDER_TOP_COLOR && q <= P_BORDER_LEFT_COLOR) {
    p.border_color[q - P_BORDER_TOP_COLOR] = v.kind == VK_COLOR ? v.color : 0;
    cascade.border_color_set[q - P_BORDER_TOP_COLOR] = true;
    return;
  }
  if (q >= P_BORDER_TOP_LEFT_RADIUS && q <= P_BORDER_BOTTOM_LEFT_RADIUS) {
    // Starts as 0px, so a keyword, auto or a px and percent mix gives a square corner; a negative
    // radius is raised to 0 as well.
    CssLength r{0, UNIT_PX};
    if (v.kind == VK_LENGTH) {
      if (length_unit(v.length) == UNIT_PERCENT) {
        r = v.length;
      } else {
        const CssLength resolved = resolve_relative_length(cascade, v.length);
        if (length_unit(resolved) == UNIT_PX) r = resolved;
      }
      if (r.value < 0) r.value = 0;
    }
    p.radius[q - P_BORDER_TOP_LEFT_RADIUS] = r;
    return;
  }
  // A value that is not a number reads as 0 here; font-weight, z-index and line-height check the
  // kind themselves.
  const float number = v.kind == VK_NUMBER ? v.number : 0;
  switch (q) {
    case P_LIST_STYLE_POSITION: l.list_inside = is_keyword(v, KW_INSIDE) ? 1 : 0; return;
    case P_BORDER_COLLAPSE: l.border_collapse = is_keyword(v, KW_COLLAPSE) ? 1 : 0; return;
    case P_TABLE_LAYOUT: l.table_layout_fixed = is_keyword(v, KW_FIXED) ? 1 : 0; return;
    case P_SCROLLBAR_WIDTH: p.scrollbars_hidden = is_keyword(v, KW_NONE) ? 1 : 0; return;
    case P_SCROLL_SNAP_TYPE: p.scroll_snap = number != 0 ? 1 : 0; return;
    case P_OVERFLOW_CLIP_MARGIN: p.overflow_clip = number != 0 ? 1 : 0; return;
    case P_Z_INDEX:
      if (v.kind == VK_NUMBER) {
        // 2147483520 is the largest float below 2^31; a greater one would overflow the cast to
        // int32_t. The fraction is cut off, so -1.7 gives -1.
        p.z_index = static_cast<std::int32_t>(std::trunc(std::fmax(-2147483648.0f, std::fmin(2147483520.0f, number))));
        p.z_index_auto = 0;
      } else {
        p.z_index = 0;
        p.z_index_auto = 1;
      }
      return;
    case P_TEXT_INDENT: l.text_indent = v.kind == VK_LENGTH ? resolve_relative_length(cascade, v.length) : CssLength{0, UNIT_PX}; return;
    case P_LETTER_SPACING: l.letter_spacing = px_or_zero(cascade, v); return;
    case P_OUTLINE_WIDTH: p.outline_width = px_or_zero(cascade, v); return;
    case P_OUTLINE_OFFSET: p.outline_offset = px_or_zero(cascade, v); return;
    case P_BORDER_SPACING_HORIZONTAL: l.border_spacing_h = v.kind == VK_LENGTH ? resolve_relative_length(cascade, v.length).value : 0; return;
    case P_BORDER_SPACING_VERTICAL: l.border_spacing_v = v.kind == VK_LENGTH ? resolve_relative_length(cascade, v.length).value : 0; return;
    case P_FLEX_GROW: l.flex_grow = number; return;
    case P_FLEX_SHRINK: l.flex_shrink = number; return;
    case P_OPACITY: p.opacity = number; return;
    case P_FONT_WEIGHT: if (v.kind == VK_NUMBER) l.font_weight = number; return;
    case P_ORDER: l.order = static_cast<std::int16_t>(static_cast<std::int32_t>(std::fmax(-32768.0f, std::fmin(32767.0f, number)))); return;
    case P_ASPECT_RATIO: l.aspect_ratio = number; return;
    case P_LINE_CLAMP: l.line_clamp = static_cast<std::uint8_t>(std::fmax(0.0f, std::fmin(255.0f, number))); return;
    case P_TEXT_DECORATION: p.text_decoration = static_cast<std::uint8_t>(static_cast<int>(number) & 3); return;
    case P_GRID_COLUMN_START: l.column_start = grid_line_of(v); return;
    case P_GRID_COLUMN_END: l.column_end = grid_line_of(v); return;
    case P_GRID_ROW_START: l.row_start = grid_line_of(v); return;
    case P_GRID_ROW_END: l.row_end = grid_line_of(v); return;
    case P_GRID_AUTO_COLUMNS: store_auto_track(cascade, v, l.auto_columns); return;
    case P_GRID_AUTO_ROWS: store_auto_track(cascade, v, l.auto_rows); return;
    case P_GRID_TEMPLATE_COLUMNS: store_track_list(cascade, v, l.template_columns, l.template_columns_count); return;
    case P_GRID_TEMPLATE_ROWS: store_track_list(cascade, v, l.template_rows, l.template_rows_count); return;
    case P_GRID_TEMPLATE_AREAS:
      if (v.kind == VK_GRID_AREAS && v.aux > 0 && v.pointer) {
        const auto* areas = static_cast<const GridAreas*>(v.pointer);
        l.template_areas = areas->cells;
        l.template_area_rows = static_cast<std::uint8_t>(v.aux);
        l.template_area_columns = static_cast<std::uint8_t>(areas->columns);
      } else {
        l.template_areas = nullptr;
        l.template_area_rows = l.template_area_columns = 0;
      }
      return;
    case P_BOX_SHADOW: store_typed_list(v, VK_SHADOWS, p.box_shadows, p.box_shadow_count); return;
    // currentColor inside the list is left as it is here and replaced in fix_up, when color is
    // final.
    case P_FILTER: store_typed_list(v, VK_FILTERS, p.filters, p.filter_count); return;
    case P_BACKDROP_FILTER: store_typed_list(v, VK_FILTERS, p.backdrop_filters, p.backdrop_filter_count); return;
    case P_TRANSFORM: store_typed_list(v, VK_TRANSFORMS, o.transforms, o.transform_count); return;
    case P_TRANSITION: store_typed_list(v, VK_TRANSITIONS, o.transitions, o.transition_count); return;
    case P_ANIMATION: store_typed_list(v, VK_ANIMATIONS, o.animations, o.animation_count); return;
    case P_TRANSLATE: case P_ROTATE: case P_SCALE: store_single_transform(cascade, q, v); return;
    case P_TRANSFORM_ORIGIN: store_position(cascade, v, o.transform_origin_x, o.transform_origin_y); return;
    case P_OBJECT_POSITION: store_position(cascade, v, p.object_position_x, p.object_position_y); return;
    case P_COLOR: p.color = v.kind == VK_COLOR ? v.color : 0; return;
    case P_BACKGROUND_COLOR: p.background_color = v.kind == VK_COLOR ? v.color : 0; return;
    case P_OUTLINE_COLOR: p.outline_color = v.kind == VK_COLOR ? v.color : 0; return;
    case P_ACCENT_COLOR: p.accent_color = v.kind == VK_COLOR ? v.color : 0; return;
    case P_CARET_COLOR:
      p.caret_color = v.kind == VK_COLOR ? v.color : 0;
      // Tells a declared colour of 0 from no colour at all.
      p.caret_color_set = v.kind == VK_COLOR ? 1 : 0;
      return;
    case P_FONT_FAMILY: if (v.kind == VK_NAME) l.font_family = v.name; return;
    case P_GRID_AREA_NAME: l.area_name = v.kind == VK_NAME ? v.name : 0; return;
    case P_CONTENT:
      o.content = v.kind == VK_NAME ? v.name : 0;
      o.content_is_string = v.kind == VK_NAME ? 1 : 0;
      return;
    case P_FONT_SIZE: store_font_size(cascade, v); return;
    case P_LINE_HEIGHT:
      // A plain number stays a factor of the font size, so a child that inherits it scales with
      // its own size; em lengths become px here and are inherited as px.
      if (v.kind == VK_NUMBER) l.line_height = CssLength{number, UNIT_NONE};
      else if (v.kind == VK_KEYWORD) l.line_height = CssLength{LINE_HEIGHT_NORMAL, UNIT_NONE};
      else if (v.kind == VK_LENGTH) l.line_height = resolve_relative_length(cascade, v.length);
      return;
    case P_BACKGROUND_IMAGE: case P_BACKGROUND_SIZE: case P_BACKGROUND_POSITION: case P_BACKGROUND_REPEAT:
      merge_background(cascade, q, v);
      return;
    default:
      return;
  }
}

}  // namespace tui
