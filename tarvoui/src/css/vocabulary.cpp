/*
 * Turns CSS names into small integer ids and answers questions about those ids. Keyword and
 * property names sit in tables that are sorted during compilation, and both lookups use the same
 * binary search. token_keyword gives a value token its keyword id, property_lookup gives a
 * declaration's name its property id, and keyword_allowed takes one of each and says whether they
 * fit together. The ids are bare numbers shared by the name tables, the inherited list and the P_
 * and KW_ constants, so a change to one has to be carried through the others.
 */
#include "css/vocabulary.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "css/ascii.hpp"

namespace tui {

namespace {

// A name's position here is its keyword id: "none" is 0 and "auto" is 4, and BgLayer::size_mode
// stores the same numbers (4 auto, 18 contain, 20 cover). Inserting or moving a name shifts the
// ids after it, and the KW_ constants have to follow. A surplus name does not compile, but a
// missing one only leaves an empty entry at the end.
constexpr std::array<std::string_view, KEYWORD_COUNT> kKeywordNames = {
    "none", "absolute", "alternate", "anywhere", "auto", "baseline", "block", "bold", "bolder",
    "border-box", "both", "break-all", "break-word", "capitalize", "center", "clip", "col-resize",
    "column", "contain", "content-box", "cover", "dashed", "decimal", "default", "disc", "dotted",
    "double", "circle", "square", "stable", "inside", "outside", "lower-alpha", "upper-alpha",
    "lower-roman", "upper-roman", "ease", "ease-in", "ease-in-out", "ease-out", "ellipsis", "end",
    "fill", "fixed", "flex", "flex-end", "flex-start", "flow-root", "forwards", "grid", "hidden",
    "infinite", "inherit", "initial", "inline", "inline-block", "inline-flex", "inline-grid",
    "italic", "keep-all", "move", "grab", "grabbing", "wait", "progress", "help", "crosshair",
    "ns-resize", "ew-resize", "nesw-resize", "nwse-resize", "row-resize", "zoom-in", "zoom-out",
    "copy", "alias", "cell", "context-menu", "all-scroll", "no-drop", "vertical-text", "n-resize",
    "s-resize", "e-resize", "w-resize", "left", "lighter", "list-item", "middle", "sub", "super",
    "text-top", "text-bottom", "line-through", "linear", "lowercase", "no-repeat", "normal",
    "not-allowed", "nowrap", "pointer", "pre", "pre-wrap", "pre-line", "relative", "repeat",
    "repeat-x", "repeat-y", "right", "row", "row-reverse", "column-reverse", "wrap-reverse",
    "scroll", "self-end", "self-start", "solid", "space-around", "space-between", "space-evenly",
    "start", "static", "sticky", "stretch", "text", "top", "bottom", "transparent", "underline",
    "unset", "uppercase", "table", "inline-table", "table-row", "table-cell", "table-row-group",
    "table-header-group", "table-footer-group", "table-caption", "table-column",
    "table-column-group", "collapse", "separate", "-webkit-box", "all", "visible", "wrap", "ltr",
    "rtl", "isolate", "plaintext", "thin",
};

// The view refers to a string literal, so an entry owns nothing and can be copied freely while
// sorting.
struct NameId {
  std::string_view name;
  int16_t id;
};

// The id is taken from the position before sorting, because sorting loses it. The lambda runs in a
// constant expression, so the table costs nothing at startup and is ready before any dynamic
// initialization.
constexpr auto kKeywordsSorted = [] {
  std::array<NameId, KEYWORD_COUNT> a{};
  for (size_t i = 0; i < KEYWORD_COUNT; ++i) a[i] = {kKeywordNames[i], static_cast<int16_t>(i)};
  std::sort(a.begin(), a.end(), [](const NameId& x, const NameId& y) { return x.name < y.name; });
  return a;
}();

// Names may share an id: "margin-block-start" gives 11 like "margin-top", and "word-wrap" gives 74
// like "overflow-wrap". The inline-axis names have ids of their own (119 to 128), because their
// side depends on the text direction and is settled in logical_to_physical. The order of entries
// is free and ids may have gaps: 80, 86, 87 and 113 have no entry. A name entered twice with
// different ids would be found under only one of them.
constexpr NameId kPropertyNamesUnsorted[] = {
    {"display", 0}, {"position", 1}, {"box-sizing", 2}, {"overflow", 3}, {"z-index", 4},
    {"width", 5}, {"height", 6}, {"min-width", 7}, {"min-height", 8}, {"max-width", 9},
    {"max-height", 10}, {"margin-top", 11}, {"margin-block-start", 11}, {"margin-right", 12},
    {"margin-bottom", 13}, {"margin-block-end", 13}, {"margin-left", 14}, {"padding-top", 15},
    {"padding-block-start", 15}, {"padding-right", 16}, {"padding-bottom", 17},
    {"padding-block-end", 17}, {"padding-left", 18}, {"top", 19}, {"inset-block-start", 19},
    {"right", 20}, {"bottom", 21}, {"inset-block-end", 21}, {"left", 22}, {"flex-direction", 23},
    {"flex-wrap", 24}, {"flex-grow", 25}, {"flex-shrink", 26}, {"flex-basis", 27},
    {"align-items", 28}, {"align-self", 29}, {"align-content", 30}, {"justify-content", 31},
    {"row-gap", 32}, {"column-gap", 33}, {"grid-template-columns", 34},
    {"grid-template-rows", 35}, {"grid-auto-columns", 36}, {"grid-auto-rows", 37},
    {"grid-column-start", 38}, {"grid-column-end", 39}, {"grid-row-start", 40},
    {"grid-row-end", 41}, {"justify-items", 42}, {"justify-self", 43}, {"color", 44},
    {"accent-color", 45}, {"caret-color", 46}, {"background-color", 47},
    {"background-image", 48}, {"background-size", 49}, {"background-position", 50},
    {"background-repeat", 51}, {"box-shadow", 52}, {"object-fit", 53}, {"border-top-width", 54},
    {"border-right-width", 55}, {"border-bottom-width", 56}, {"border-left-width", 57},
    {"border-top-color", 58}, {"border-right-color", 59}, {"border-bottom-color", 60},
    {"border-left-color", 61}, {"border-style", 62}, {"border-top-left-radius", 63},
    {"border-top-right-radius", 64}, {"border-bottom-right-radius", 65},
    {"border-bottom-left-radius", 66}, {"opacity", 67}, {"transform", 68},
    {"transform-origin", 69}, {"order", 70}, {"aspect-ratio", 71}, {"list-style-type", 72},
    {"list-style-position", 73}, {"overflow-wrap", 74}, {"word-wrap", 74},
    {"scrollbar-gutter", 75}, {"scrollbar-width", 76}, {"overflow-clip-margin", 77},
    {"scroll-snap-type", 78}, {"grid-template-areas", 79}, {"translate", 81}, {"rotate", 82},
    {"scale", 83}, {"cursor", 84}, {"border-collapse", 85}, {"table-layout", 88},
    {"user-select", 89}, {"-webkit-user-select", 89}, {"object-position", 90},
    {"text-indent", 91}, {"line-clamp", 92}, {"-webkit-line-clamp", 92}, {"filter", 93},
    {"backdrop-filter", 94}, {"font-family", 95}, {"font-size", 96}, {"font-weight", 97},
    {"line-height", 98}, {"font-style", 99}, {"text-align", 100}, {"white-space", 101},
    {"word-break", 102}, {"text-overflow", 103}, {"text-decoration", 104}, {"float", 105},
    {"clear", 106}, {"text-transform", 107}, {"visibility", 108}, {"pointer-events", 109},
    {"outline-width", 110}, {"outline-color", 111}, {"outline-offset", 112},
    {"text-shadow", 114}, {"letter-spacing", 115}, {"vertical-align", 116}, {"direction", 117},
    {"unicode-bidi", 118}, {"margin-inline-start", 119}, {"margin-inline-end", 120},
    {"padding-inline-start", 121}, {"padding-inline-end", 122}, {"inset-inline-start", 123},
    {"inset-inline-end", 124}, {"border-inline-start-width", 125},
    {"border-inline-end-width", 126}, {"border-inline-start-color", 127},
    {"border-inline-end-color", 128}, {"transition", 129}, {"animation", 130}, {"content", 131},
};
// 128 distinct ids plus 9 aliases make 137. The number must be raised with each added name, and it
// catches an entry lost in an edit.
static_assert(std::size(kPropertyNamesUnsorted) == 137);

constexpr auto kPropertiesSorted = [] {
  std::array<NameId, std::size(kPropertyNamesUnsorted)> a{};
  std::copy(std::begin(kPropertyNamesUnsorted), std::end(kPropertyNamesUnsorted), a.begin());
  // This order must agree with the comparison in find_name, or the binary search misses entries.
  // It goes by bytes, so a hyphen sorts before letters and "-webkit-line-clamp" comes first.
  std::sort(a.begin(), a.end(), [](const NameId& x, const NameId& y) { return x.name < y.name; });
  return a;
}();

template <size_t N>
int find_name(const std::array<NameId, N>& table, std::string_view name) {
  auto it = std::lower_bound(table.begin(), table.end(), name,
                             [](const NameId& entry, std::string_view key) { return entry.name < key; });
  // lower_bound gives the first entry not below the name, which can be a different one: "colour"
  // lands on "column-gap", and the equality test turns that into -1. The end check must come
  // first, because a name sorting after the last entry, such as "zoom", has no entry to read.
  return (it != table.end() && it->name == name) ? it->id : -1;
}

// These are property ids written as figures: 44 is "color", and 95 to 102 run from "font-family"
// to "word-break". Renumbering the name table without this list would make the wrong properties
// inherit. 86, 87 and 132 have no entry in that table, so no name there leads to them.
constexpr int kInherited[] = {44, 45, 46, 72, 73, 74, 84, 85, 86, 87, 89, 91, 95, 96,
                              97, 98, 99, 100, 101, 102, 104, 107, 108, 109, 114, 115, 117, 132};

}  // namespace

// The views cover whole literals, so data() is a terminated C string. An id past the table gives
// an empty string rather than a read out of bounds.
const char* keyword_name(uint16_t keyword) { return keyword < KEYWORD_COUNT ? kKeywordNames[keyword].data() : ""; }

// Compares byte for byte with lower-case names, so "Auto" gives KW_UNKNOWN here; token_keyword
// lowers the text first.
uint16_t keyword_lookup(const char* name, size_t length) {
  int id = find_name(kKeywordsSorted, std::string_view(name, length));
  return id < 0 ? KW_UNKNOWN : static_cast<uint16_t>(id);
}

uint16_t token_keyword(const CssToken& token) {
  // The limit matches the buffer below. The longest keywords, such as "table-column-group", have
  // 18 bytes, so no real keyword is turned away. Checking the kind keeps a quoted "auto" or a
  // function of that name from passing as the keyword.
  if (token.kind != TOK_IDENT || token.text_length >= 24) return KW_UNKNOWN;
  char buf[24];
  // Lowered into a copy because the token points into the style text, which must stay as it is.
  // The copy has no terminator; its length is passed along instead.
  for (uint32_t i = 0; i < token.text_length; ++i) buf[i] = css_ascii::lower(token.text[i]);
  return keyword_lookup(buf, token.text_length);
}

// Tests for one given word without an id, so it also works for words that are not in the keyword
// table.
bool token_is(const CssToken& token, const char* keyword) {
  return token.kind == TOK_IDENT && css_ascii::ieq(token.text, token.text_length, keyword);
}

// Two leading hyphens are enough for a custom property, so "--gap" yields P_CUSTOM and the caller
// has to keep the name itself. Other names must already be in lower case; an unknown one gives -1.
int property_lookup(const char* name, size_t length) {
  if (length >= 2 && name[0] == '-' && name[1] == '-') return P_CUSTOM;
  return find_name(kPropertiesSorted, std::string_view(name, length));
}

// An id that is not listed gives false, and so does the -1 of a failed property_lookup.
bool property_inherited(int property) {
  return std::find(std::begin(kInherited), std::end(kInherited), property) != std::end(kInherited);
}

// The start of the inline axis is left in left-to-right text and right in right-to-left text, so
// margin-inline-start becomes the left or the right margin. The element's direction must therefore
// be known before the call. Other ids come back unchanged, which lets a caller pass any property.
// Block-axis names need no case, since the name table already gives them the top and bottom ids.
int logical_to_physical(int property, bool rtl) {
  switch (property) {
    case P_MARGIN_INLINE_START: return rtl ? P_MARGIN_RIGHT : P_MARGIN_LEFT;
    case P_MARGIN_INLINE_END: return rtl ? P_MARGIN_LEFT : P_MARGIN_RIGHT;
    case P_PADDING_INLINE_START: return rtl ? P_PADDING_RIGHT : P_PADDING_LEFT;
    case P_PADDING_INLINE_END: return rtl ? P_PADDING_LEFT : P_PADDING_RIGHT;
    case P_INSET_INLINE_START: return rtl ? P_RIGHT : P_LEFT;
    case P_INSET_INLINE_END: return rtl ? P_LEFT : P_RIGHT;
    case P_BORDER_INLINE_START_WIDTH: return rtl ? P_BORDER_RIGHT_WIDTH : P_BORDER_LEFT_WIDTH;
    case P_BORDER_INLINE_END_WIDTH: return rtl ? P_BORDER_LEFT_WIDTH : P_BORDER_RIGHT_WIDTH;
    case P_BORDER_INLINE_START_COLOR: return rtl ? P_BORDER_RIGHT_COLOR : P_BORDER_LEFT_COLOR;
    case P_BORDER_INLINE_END_COLOR: return rtl ? P_BORDER_LEFT_COLOR : P_BORDER_RIGHT_COLOR;
    default: return property;
  }
}

namespace {

// Taking the array by reference lets N follow from the set, so no length has to be kept in step by
// hand. A linear scan is enough: the largest set, cursor, has 32 entries.
template <size_t N>
bool in(uint16_t keyword, const uint16_t (&set)[N]) {
  return std::find(std::begin(set), std::end(set), keyword) != std::end(set);
}

}  // namespace

// Judges a single keyword, not lengths, numbers or lists. KW_UNKNOWN and the words inherit,
// initial and unset are in none of the sets, so they give false, and a caller that accepts them
// must test for them separately. To admit a new keyword for a property, add it to the set that the
// property's case names, and check first which other properties share that set.
bool keyword_allowed(int property, uint16_t keyword) {
  static constexpr uint16_t display[] = {
      KW_NONE, KW_BLOCK, KW_FLEX, KW_FLOW_ROOT, KW_GRID, KW_INLINE, KW_INLINE_BLOCK, KW_INLINE_FLEX,
      KW_INLINE_GRID, KW_LIST_ITEM, KW_TABLE, KW_INLINE_TABLE, KW_TABLE_ROW, KW_TABLE_CELL,
      KW_TABLE_ROW_GROUP, KW_TABLE_HEADER_GROUP, KW_TABLE_FOOTER_GROUP, KW_TABLE_CAPTION,
      KW_TABLE_COLUMN, KW_TABLE_COLUMN_GROUP, KW_WEBKIT_BOX};
  static constexpr uint16_t position[] = {KW_ABSOLUTE, KW_FIXED, KW_RELATIVE, KW_STATIC, KW_STICKY};
  static constexpr uint16_t box_sizing[] = {KW_BORDER_BOX, KW_CONTENT_BOX};
  static constexpr uint16_t overflow[] = {KW_AUTO, KW_HIDDEN, KW_SCROLL, KW_VISIBLE};
  // Shared by the sizes, margins, offsets and flex-basis through the range test below, and by
  // pointer-events through its own case.
  static constexpr uint16_t none_auto[] = {KW_NONE, KW_AUTO};
  static constexpr uint16_t flex_direction[] = {KW_ROW, KW_ROW_REVERSE, KW_COLUMN, KW_COLUMN_REVERSE};
  static constexpr uint16_t flex_wrap[] = {KW_NOWRAP, KW_WRAP, KW_WRAP_REVERSE};
  static constexpr uint16_t align_items[] = {KW_BASELINE, KW_CENTER, KW_END, KW_FLEX_END,
                                             KW_FLEX_START, KW_START, KW_STRETCH};
  // The align_items words plus auto, self-start and self-end, which make sense only for a single
  // item.
  static constexpr uint16_t align_self[] = {KW_AUTO, KW_BASELINE, KW_CENTER, KW_END, KW_FLEX_END,
                                            KW_FLEX_START, KW_SELF_END, KW_SELF_START, KW_START,
                                            KW_STRETCH};
  // Distributes whole lines or tracks, hence the space- words; baseline is not accepted here.
  static constexpr uint16_t align_content[] = {KW_CENTER, KW_END, KW_FLEX_END, KW_FLEX_START,
                                               KW_NORMAL, KW_SPACE_AROUND, KW_SPACE_BETWEEN,
                                               KW_SPACE_EVENLY, KW_START, KW_STRETCH};
  static constexpr uint16_t only_auto[] = {KW_AUTO};
  static constexpr uint16_t table_layout[] = {KW_AUTO, KW_FIXED};
  static constexpr uint16_t object_fit[] = {KW_NONE, KW_CONTAIN, KW_COVER, KW_FILL};
  static constexpr uint16_t border_style[] = {KW_NONE, KW_DASHED, KW_DOTTED, KW_DOUBLE, KW_SOLID};
  static constexpr uint16_t only_none[] = {KW_NONE};
  static constexpr uint16_t list_style_type[] = {KW_NONE, KW_DECIMAL, KW_DISC, KW_CIRCLE, KW_SQUARE,
                                                 KW_LOWER_ALPHA, KW_UPPER_ALPHA, KW_LOWER_ROMAN,
                                                 KW_UPPER_ROMAN};
  static constexpr uint16_t list_style_position[] = {KW_INSIDE, KW_OUTSIDE};
  static constexpr uint16_t overflow_wrap[] = {KW_ANYWHERE, KW_BREAK_WORD, KW_NORMAL};
  static constexpr uint16_t scrollbar_gutter[] = {KW_AUTO, KW_STABLE};
  static constexpr uint16_t scrollbar_width[] = {KW_NONE, KW_AUTO, KW_THIN};
  static constexpr uint16_t cursor[] = {
      KW_NONE, KW_AUTO, KW_DEFAULT, KW_POINTER, KW_TEXT, KW_MOVE, KW_GRAB, KW_GRABBING, KW_WAIT,
      KW_PROGRESS, KW_HELP, KW_CROSSHAIR, KW_COL_RESIZE, KW_ROW_RESIZE, KW_NS_RESIZE, KW_EW_RESIZE,
      KW_NESW_RESIZE, KW_NWSE_RESIZE, KW_N_RESIZE, KW_S_RESIZE, KW_E_RESIZE, KW_W_RESIZE,
      KW_ZOOM_IN, KW_ZOOM_OUT, KW_COPY, KW_ALIAS, KW_CELL, KW_CONTEXT_MENU, KW_ALL_SCROLL,
      KW_NO_DROP, KW_VERTICAL_TEXT, KW_NOT_ALLOWED};
  static constexpr uint16_t border_collapse[] = {KW_COLLAPSE, KW_SEPARATE};
  static constexpr uint16_t user_select[] = {KW_NONE, KW_AUTO, KW_TEXT, KW_ALL};
  // Numeric weights such as 700 do not come this way, because a number token has no keyword id.
  static constexpr uint16_t font_weight[] = {KW_BOLD, KW_BOLDER, KW_LIGHTER, KW_NORMAL};
  static constexpr uint16_t only_normal[] = {KW_NORMAL};
  static constexpr uint16_t font_style[] = {KW_ITALIC, KW_NORMAL};
  static constexpr uint16_t text_align[] = {KW_LEFT, KW_RIGHT, KW_CENTER, KW_START, KW_END};
  static constexpr uint16_t white_space[] = {KW_NORMAL, KW_NOWRAP, KW_PRE, KW_PRE_WRAP, KW_PRE_LINE};
  static constexpr uint16_t word_break[] = {KW_NORMAL, KW_BREAK_ALL, KW_KEEP_ALL};
  static constexpr uint16_t text_overflow[] = {KW_CLIP, KW_ELLIPSIS};
  // The trailing underscore is needed because float is a reserved word in C++.
  static constexpr uint16_t float_[] = {KW_NONE, KW_LEFT, KW_RIGHT};
  static constexpr uint16_t clear[] = {KW_NONE, KW_BOTH, KW_LEFT, KW_RIGHT};
  static constexpr uint16_t text_transform[] = {KW_NONE, KW_CAPITALIZE, KW_LOWERCASE, KW_UPPERCASE};
  static constexpr uint16_t visibility[] = {KW_HIDDEN, KW_VISIBLE};
  static constexpr uint16_t vertical_align[] = {KW_BASELINE, KW_MIDDLE, KW_SUB, KW_SUPER,
                                                KW_TEXT_TOP, KW_TEXT_BOTTOM, KW_TOP, KW_BOTTOM};
  static constexpr uint16_t direction[] = {KW_LTR, KW_RTL};
  static constexpr uint16_t unicode_bidi[] = {KW_NORMAL, KW_ISOLATE, KW_PLAINTEXT};

  // Relies on the order of the ids: z-index to margin-left are 4 to 14, and top to left are 19 to
  // 22. The padding ids, 15 to 18, lie between the two ranges and must stay outside them. A new id
  // placed inside a range would accept none and auto without any case being written for it.
  if ((property >= P_Z_INDEX && property <= P_MARGIN_LEFT) || (property >= P_TOP && property <= P_LEFT) ||
      property == P_FLEX_BASIS)
    return in(keyword, none_auto);
  switch (property) {
    case P_DISPLAY: return in(keyword, display);
    case P_POSITION: return in(keyword, position);
    case P_BOX_SIZING: return in(keyword, box_sizing);
    case P_OVERFLOW: return in(keyword, overflow);
    case P_FLEX_DIRECTION: return in(keyword, flex_direction);
    case P_FLEX_WRAP: return in(keyword, flex_wrap);
    // Each align property shares its set with its justify counterpart, so an edit to the set
    // changes both.
    case P_ALIGN_ITEMS:
    case P_JUSTIFY_ITEMS: return in(keyword, align_items);
    case P_ALIGN_SELF:
    case P_JUSTIFY_SELF: return in(keyword, align_self);
    case P_ALIGN_CONTENT:
    case P_JUSTIFY_CONTENT: return in(keyword, align_content);
    case P_ACCENT_COLOR:
    case P_CARET_COLOR:
    case P_ASPECT_RATIO: return in(keyword, only_auto);
    case P_TABLE_LAYOUT: return in(keyword, table_layout);
    case P_OBJECT_FIT: return in(keyword, object_fit);
    case P_BORDER_STYLE: return in(keyword, border_style);
    // The word none is the only keyword these take by this test: "transform: none" passes,
    // "transform: auto" does not. Function values such as rotate() are a different token kind and
    // get no keyword id from token_keyword.
    case P_TRANSFORM: case P_TRANSLATE: case P_ROTATE: case P_SCALE: case P_LINE_CLAMP:
    case P_OUTLINE_WIDTH: case P_TEXT_SHADOW: case P_TRANSITION: case P_ANIMATION:
      return in(keyword, only_none);
    case P_LIST_STYLE_TYPE: return in(keyword, list_style_type);
    case P_LIST_STYLE_POSITION: return in(keyword, list_style_position);
    case P_OVERFLOW_WRAP: return in(keyword, overflow_wrap);
    case P_SCROLLBAR_GUTTER: return in(keyword, scrollbar_gutter);
    case P_SCROLLBAR_WIDTH: return in(keyword, scrollbar_width);
    case P_CURSOR: return in(keyword, cursor);
    case P_BORDER_COLLAPSE: return in(keyword, border_collapse);
    case P_USER_SELECT: return in(keyword, user_select);
    case P_FONT_WEIGHT: return in(keyword, font_weight);
    case P_LINE_HEIGHT:
    case P_LETTER_SPACING: return in(keyword, only_normal);
    case P_FONT_STYLE: return in(keyword, font_style);
    case P_TEXT_ALIGN: return in(keyword, text_align);
    case P_WHITE_SPACE: return in(keyword, white_space);
    case P_WORD_BREAK: return in(keyword, word_break);
    case P_TEXT_OVERFLOW: return in(keyword, text_overflow);
    case P_FLOAT: return in(keyword, float_);
    case P_CLEAR: return in(keyword, clear);
    case P_TEXT_TRANSFORM: return in(keyword, text_transform);
    case P_VISIBILITY: return in(keyword, visibility);
    case P_POINTER_EVENTS: return in(keyword, none_auto);
    case P_VERTICAL_ALIGN: return in(keyword, vertical_align);
    case P_DIRECTION: return in(keyword, direction);
    case P_UNICODE_BIDI: return in(keyword, unicode_bidi);
    // Properties without a case, such as opacity and the paddings, accept no keyword here. A newly
    // added property also ends up here until it is given a case or falls in a range above.
    default: return false;
  }
}

}  // namespace tui
