/*
 * Checks how property values are parsed, from single keywords and lengths to colours, backgrounds,
 * gradients, transforms, transitions and grids. Most tests pass a property name and a text to the
 * fixture's value() and look at the kind of the CssValue: kind 0 means that the declaration is
 * dropped, and other kinds say which field holds the result. List values keep their entry count in
 * aux and their entries behind pointer, so the kind must be checked before the pointer is cast.
 */
#include <cmath>

#include "css/compound_values.hpp"
#include "css/values.hpp"
#include "css_fixture.hpp"

namespace tui::test {
namespace {

using CssValues = CssSheet;

TEST_F(CssValues, KeywordAndPropertyTables) {
  EXPECT_EQ(keyword_lookup("none", 4), KW_NONE);
  EXPECT_EQ(keyword_lookup("thin", 4), KW_THIN);
  EXPECT_EQ(keyword_lookup("-webkit-box", 11), KW_WEBKIT_BOX);
  EXPECT_EQ(keyword_lookup("None", 4), KW_UNKNOWN);  // exact
  // The round trip through each id catches a name that is listed twice or that the lookup cannot
  // reach.
  for (uint16_t id = 0; id < KEYWORD_COUNT; ++id)
    EXPECT_EQ(keyword_lookup(keyword_name(id), std::strlen(keyword_name(id))), id) << keyword_name(id);
  // Aliases map to the id of the property they stand for, so later code sees one name only.
  EXPECT_EQ(property_lookup("word-wrap", 9), P_OVERFLOW_WRAP);
  EXPECT_EQ(property_lookup("-webkit-line-clamp", 18), P_LINE_CLAMP);
  EXPECT_EQ(property_lookup("--x", 3), P_CUSTOM);
  EXPECT_EQ(property_lookup("outline-style", 13), -1);
  EXPECT_EQ(property_lookup("Color", 5), -1);
  EXPECT_TRUE(property_inherited(P_COLOR));
  EXPECT_FALSE(property_inherited(P_WIDTH));
  // The second argument is true for right-to-left text, which swaps the start and end sides.
  // Properties that are not logical come back unchanged.
  EXPECT_EQ(logical_to_physical(P_MARGIN_INLINE_START, false), P_MARGIN_LEFT);
  EXPECT_EQ(logical_to_physical(P_MARGIN_INLINE_START, true), P_MARGIN_RIGHT);
  EXPECT_EQ(logical_to_physical(P_BORDER_INLINE_END_COLOR, true), P_BORDER_LEFT_COLOR);
  EXPECT_EQ(logical_to_physical(P_WIDTH, true), P_WIDTH);
}

TEST_F(CssValues, SimpleValues) {
  // Absolute units are turned into px while parsing: 1in is 96 and 12pt is 16. One ch counts as
  // half an em, so 2ch is stored as 1em. A bare number is accepted as a length only when it is 0.
  struct Case {
    const char* property;
    const char* text;
    uint8_t kind;  // 0: dropped
    float number;  // length value, number, or keyword id
    uint32_t unit;
  } cases[] = {
      {"margin-top", "0", VK_LENGTH, 0, UNIT_PX},
      {"margin-top", "5", 0, 0, 0},
      {"margin-top", "1in", VK_LENGTH, 96, UNIT_PX},
      {"margin-top", "2ch", VK_LENGTH, 1, UNIT_EM},
      {"margin-top", "12pt", VK_LENGTH, 16, UNIT_PX},
      {"margin-top", "-3PX", VK_LENGTH, -3, UNIT_PX},
      {"margin-top", "1q", 0, 0, 0},
      {"width", "50%", VK_LENGTH, 50, UNIT_PERCENT},
      {"width", "auto", VK_LENGTH, 0, UNIT_AUTO},
      {"width", "AUTO", VK_LENGTH, 0, UNIT_AUTO},
      {"padding-top", "auto", 0, 0, 0},
      {"opacity", "50%", 0, 0, 0},
      {"opacity", "2", VK_NUMBER, 1, 0},
      {"opacity", "-1", 0, 0, 0},
      {"z-index", "1.7", VK_NUMBER, 1, 0},
      {"z-index", "-1.7", VK_NUMBER, -1, 0},
      {"z-index", "1e30", VK_NUMBER, 2147483647.0f, 0},
      {"z-index", "-1e30", VK_NUMBER, -2147483648.0f, 0},
      {"order", "1e99999999", 0, 0, 0},
      {"line-clamp", "0", 0, 0, 0},
      {"line-clamp", "3", VK_NUMBER, 3, 0},
      {"line-height", "1.5", VK_NUMBER, 1.5f, 0},
      {"line-height", "20px", VK_LENGTH, 20, UNIT_PX},
      {"line-height", "normal", VK_KEYWORD, KW_NORMAL, 0},
      {"font-weight", "bold", VK_NUMBER, 700, 0},
      {"font-weight", "lighter", VK_NUMBER, 300, 0},
      {"font-weight", "550", VK_NUMBER, 550, 0},
      {"display", "inherit", VK_KEYWORD, KW_INHERIT, 0},
      {"display", "FLEX", VK_KEYWORD, KW_FLEX, 0},
      {"display", "flex block", 0, 0, 0},
      {"display", "bogus", 0, 0, 0},
      {"position", "sticky", VK_KEYWORD, KW_STICKY, 0},
      {"transform", "inherit", 0, 0, 0},
      {"transform", "none", VK_KEYWORD, KW_NONE, 0},
      {"margin-inline-start", "auto", VK_LENGTH, 0, UNIT_AUTO},
      {"accent-color", "auto", VK_KEYWORD, KW_AUTO, 0},
      {"color", "auto", 0, 0, 0},
      {"text-decoration", "underline line-through", VK_NUMBER, 3, 0},
      {"text-decoration", "underline underline", 0, 0, 0},
      {"text-decoration", "none", VK_NUMBER, 0, 0},
      {"text-decoration", "none underline", 0, 0, 0},
      {"scroll-snap-type", "y mandatory", VK_NUMBER, 1, 0},
      {"scroll-snap-type", "x", VK_NUMBER, 0, 0},
      {"scroll-snap-type", "y sometimes", 0, 0, 0},
      {"overflow-clip-margin", "content-box", VK_NUMBER, 1, 0},
      {"overflow-clip-margin", "4px", 0, 0, 0},
      {"aspect-ratio", "16 / 9", VK_NUMBER, 16.0f / 9.0f, 0},
      {"aspect-ratio", "2", VK_NUMBER, 2, 0},
      {"aspect-ratio", "0 / 1", 0, 0, 0},
      {"aspect-ratio", "auto", VK_LENGTH, 0, UNIT_AUTO},
      {"flex-grow", "2", VK_NUMBER, 2, 0},
      {"flex-grow", "-2", 0, 0, 0},
      {"cursor", "pointer", VK_KEYWORD, KW_POINTER, 0},
      {"border-style", "double", VK_KEYWORD, KW_DOUBLE, 0},
      {"width", "", 0, 0, 0},
  };
  // Integer properties cut towards zero and stop at the 32-bit limits, so 1.7 gives 1 and 1e30
  // gives 2147483647. Opacity is capped at 1, but a negative one is dropped. "lighter" is a fixed
  // 300 and does not depend on the parent. text-decoration is a set of bits: underline with
  // line-through gives 3, none gives 0. "16 / 9" is stored as the quotient.
  for (const Case& c : cases) {
    const CssValue v = value(c.property, c.text);
    EXPECT_EQ(v.kind, c.kind) << c.property << ": " << c.text;
    // The mismatch is already reported, and the fields of another kind would say nothing useful.
    if (v.kind != c.kind) continue;
    if (v.kind == VK_LENGTH) {
      EXPECT_FLOAT_EQ(v.length.value, c.number) << c.property << ": " << c.text;
      EXPECT_EQ(v.length.unit, c.unit) << c.property << ": " << c.text;
    } else if (v.kind == VK_NUMBER) {
      EXPECT_FLOAT_EQ(v.number, c.number) << c.property << ": " << c.text;
    } else if (v.kind == VK_KEYWORD) {
      // The id was stored in a float, which holds each 16-bit id exactly.
      EXPECT_EQ(v.keyword, c.number) << c.property << ": " << c.text;
    }
  }
}

TEST_F(CssValues, FontFamilyAndRawValues) {
  // For font-family even "inherit" is an ordinary name, with the white space around it removed.
  CssValue v = value("font-family", "  inherit ");
  ASSERT_EQ(v.kind, VK_NAME);
  EXPECT_EQ(text_of(v.name), "inherit");
  v = value("--main", "  a  b ");
  ASSERT_EQ(v.kind, VK_RAW);
  // aux is the length of the raw text: the outer spaces are trimmed and the two inner ones kept,
  // which makes 4.
  EXPECT_EQ(v.aux, 4);
  EXPECT_STREQ(static_cast<const char*>(v.pointer), "a  b");
  // A value with var() is kept as text for any property, since it cannot be parsed before the
  // variable is known.
  v = value("width", "var(--w)");
  ASSERT_EQ(v.kind, VK_RAW);
  EXPECT_STREQ(static_cast<const char*>(v.pointer), "var(--w)");
}

TEST_F(CssValues, LengthFunctions) {
  struct Case {
    const char* text;
    bool ok;
    // Tells how the sums are combined: 0 is a alone, 1 the minimum of a and b, 3 a clamp.
    uint32_t mode;
    // Each operand is a sum with one slot per unit, so 100% - 20px is kept as px -20 and percent
    // 100. For a clamp, a is the lower bound and b the upper one.
    float a_px, a_percent, b_px, b_percent;
  } cases[] = {
      {"calc(100% - 20px)", true, 0, -20, 100, 0, 0},
      {"calc(1 + 2)", false, 0, 0, 0, 0, 0},
      {"calc(10px * 2)", true, 0, 20, 0, 0, 0},
      {"calc(2 * 10px)", true, 0, 20, 0, 0, 0},
      {"calc(10px * 2px)", false, 0, 0, 0, 0, 0},
      {"calc(10px / 0)", false, 0, 0, 0, 0, 0},
      {"calc(10px / 4)", true, 0, 2.5f, 0, 0, 0},
      {"calc(10px -5px)", true, 0, 5, 0, 0, 0},
      {"calc(1px + 2)", false, 0, 0, 0, 0, 0},
      {"calc((10px + 5%) * 2)", true, 0, 20, 10, 0, 0},
      {"calc(calc(1px + 1px) + 1in)", true, 0, 98, 0, 0, 0},
      {"min(10px, 50%)", true, 1, 10, 0, 0, 50},
      {"min(10px)", false, 0, 0, 0, 0, 0},
      {"min(10px, 2)", false, 0, 0, 0, 0, 0},
      {"max(1px, 2px, 3px)", false, 0, 0, 0, 0, 0},
      {"clamp(1px, 50%, 9px)", true, 3, 1, 0, 9, 0},
      {"clamp(1px, 9px)", false, 0, 0, 0, 0, 0},
      {"calc(1px", false, 0, 0, 0, 0, 0},
      {"calc(1px) 2px", false, 0, 0, 0, 0, 0},
      {"foo(1px)", false, 0, 0, 0, 0, 0},
      {"calc(1e38px * 1e10)", false, 0, 0, 0, 0, 0},
  };
  // Lengths add only to lengths, and a product needs a plain number on one side. "10px -5px" gives
  // 5, because the signed token is added. A nested calc acts like parentheses: 1 + 1 + 96 is 98.
  // min and max take exactly two arguments. Division by zero and a product too large for a float
  // drop the value.
  for (const Case& c : cases) {
    const CssValue v = value("width", c.text);
    EXPECT_EQ(v.kind == VK_LENGTH_EXPR, c.ok) << c.text;
    if (v.kind != VK_LENGTH_EXPR || !c.ok) continue;
    const auto* e = static_cast<const LengthExpr*>(v.pointer);
    EXPECT_EQ(e->mode, c.mode) << c.text;
    EXPECT_FLOAT_EQ(e->a[LIN_PX], c.a_px) << c.text;
    EXPECT_FLOAT_EQ(e->a[LIN_PERCENT], c.a_percent) << c.text;
    EXPECT_FLOAT_EQ(e->b[LIN_PX], c.b_px) << c.text;
    EXPECT_FLOAT_EQ(e->b[LIN_PERCENT], c.b_percent) << c.text;
  }
  // Eight levels of parentheses inside calc() are accepted and the ninth is refused, which bounds
  // the nesting.
  for (int depth : {8, 9}) {
    const std::string nested = "calc(" + std::string(depth, '(') + "1px" + std::string(depth, ')') + ")";
    EXPECT_EQ(value("width", nested).kind == VK_LENGTH_EXPR, depth <= 8) << nested;
  }
  const CssValue clamp = value("width", "clamp(1px, 2em + 3vw, 4rem)");
  ASSERT_EQ(clamp.kind, VK_LENGTH_EXPR);
  const auto* e = static_cast<const LengthExpr*>(clamp.pointer);
  // c holds the middle argument of the clamp, the preferred value.
  EXPECT_FLOAT_EQ(e->c[LIN_EM], 2);
  EXPECT_FLOAT_EQ(e->c[LIN_VW], 3);
  EXPECT_FLOAT_EQ(e->b[LIN_REM], 4);
  EXPECT_EQ(value("z-index", "calc(1px)").kind, 0);  // not a length property
}

TEST_F(CssValues, Colors) {
  struct Case {
    const char* text;
    bool ok;
    // Alpha is in the top byte although CSS writes it last, so #AbCdEf80 becomes 0x80ABCDEF.
    uint32_t color;
  } cases[] = {
      {"#abc", true, 0xFFAABBCC},
      {"#abcd", true, 0xDDAABBCC},
      {"#abcde", false, 0},
      {"#AbCdEf80", true, 0x80ABCDEF},
      {"#ggg", false, 0},
      {"rgb(255 0 0 / 50%)", true, 0x80FF0000},
      {"rgba(0,0,0,.5)", true, 0x80000000},
      {"rgb(100%, 0%, 50%)", true, 0xFFFF0080},
      {"rgb(300, -5, 0)", true, 0xFFFF0000},
      {"rgb()", false, 0},
      {"rgb(1, 2)", false, 0},
      {"rgb(1, 2, 3, 4, 5)", false, 0},
      {"rgb(1, 2, 3", false, 0},
      {"rgb(1, 2, red)", false, 0},
      {"hsl(0, 100%, 50%)", true, 0xFFFF0000},
      {"hsl(120, 50, 50)", true, 0xFF40BF40},
      {"hsl(120, 50%, 50%)", true, 0xFF40BF40},
      {"hsl(480deg, 100%, 25%)", true, 0xFF008000},
      {"hsl(0.5turn, 100%, 50%)", false, 0},
      {"hsla(240, 100%, 50%, 0.5)", true, 0x800000FF},
      {"RED", true, 0xFFFF0000},
      {"currentcolor", true, COLOR_CURRENT},
      {"CurrentColor", true, COLOR_CURRENT},
      {"transparent", true, 0},
      {"rebeccapurple", true, 0xFF663399},
      {"grey", true, 0xFF808080},
      {"notacolour", false, 0},
      {"red blue", false, 0},
      {"color-mix(in srgb, red, blue)", true, 0xFF800080},
      {"color-mix(in srgb, red 25%, blue)", true, 0xFF4000BF},
      {"color-mix(in srgb, red 30%, blue 30%)", true, 0xFF800080},
      {"color-mix(in srgb, transparent, blue)", true, 0x800000FF},
      {"color-mix(in oklab, red, blue)", false, 0},
      {"color-mix(in srgb, red 0%, blue 0%)", false, 0},
  };
  // Channels are clamped, so 300 gives FF and -5 gives 00, and an alpha of 0.5 rounds up to 80.
  // Hue wraps, so 480deg equals 120. color-mix fills in the missing share: red 25% leaves blue
  // 75%, which is 63.75 and 191.25, or 40 and BF. Shares of 30% and 30% are scaled to halves,
  // while 0% and 0% cannot be. Mixing with transparent lowers only the alpha and leaves blue at
  // full strength.
  for (const Case& c : cases) {
    const CssValue v = value("color", c.text);
    EXPECT_EQ(v.kind == VK_COLOR, c.ok) << c.text;
    if (v.kind == VK_COLOR && c.ok) {
      EXPECT_EQ(v.color, c.color) << c.text << std::hex << " got " << v.color;
    }
  }
}

TEST_F(CssValues, Backgrounds) {
  uint32_t color = 1;
  CssValue layers;
  TokenList list;
  // Calls the parser directly, because the shorthand has two results: the layers and one colour
  // for the whole value.
  auto bg = [&](const char* text) {
    tokenize_value(text, std::strlen(text), list);
    return parse_background(sheet_, list, layers, color);
  };
  ASSERT_TRUE(bg("red"));
  EXPECT_EQ(layers.aux, 1);
  EXPECT_EQ(color, 0xFFFF0000u);
  // Reads through layers on each call, since bg() replaces it.
  auto layer0 = [&] { return static_cast<const BgLayer*>(layers.pointer)[0]; };
  // A colour alone still makes one layer, but one without an image.
  EXPECT_EQ(layer0().image, 0u);
  ASSERT_TRUE(bg("none"));
  EXPECT_EQ(layers.aux, 0);
  // The colour is written even when the text names none, so the red from the call before does not
  // stay.
  EXPECT_EQ(color, 0u);
  ASSERT_TRUE(bg("url(a.png) url('b.png') no-repeat center / cover"));
  // Two images in one layer are accepted, and the later one wins.
  EXPECT_EQ(text_of(layer0().image), "b.png");
  EXPECT_EQ(layer0().repeat_x, 0);
  EXPECT_EQ(layer0().size_mode, KW_COVER);
  EXPECT_FLOAT_EQ(layer0().position_x.value, 50);
  EXPECT_FALSE(bg("a.png, b, c, d, e, f, g, h, i"));
  // Nine layers are too many; the next line shows that eight still fit.
  EXPECT_FALSE(bg("url(a),url(b),url(c),url(d),url(e),url(f),url(g),url(h),url(i)"));
  EXPECT_TRUE(bg("url(a),url(b),url(c),url(d),url(e),url(f),url(g),url(h)"));
  EXPECT_FALSE(bg("red, blue"));  // one colour in the whole value
  EXPECT_FALSE(bg("url(a),"));
  EXPECT_FALSE(bg("url(a) /"));

  auto position = [&](const char* text, CssLength& x, CssLength& y) {
    const CssValue v = value("background-position", text);
    if (v.kind != VK_BACKGROUND) return false;
    x = static_cast<const BgLayer*>(v.pointer)->position_x;
    y = static_cast<const BgLayer*>(v.pointer)->position_y;
    return true;
  };
  CssLength x, y;
  // "left" can only be horizontal, so the two words are put in their places whatever their order,
  // and "center" gives 50% for the other axis.
  ASSERT_TRUE(position("center left", x, y));
  EXPECT_EQ(x.unit, UNIT_PERCENT);
  EXPECT_FLOAT_EQ(x.value, 0);
  EXPECT_FLOAT_EQ(y.value, 50);
  EXPECT_FALSE(position("top 10px", x, y));
  // An offset from the far edge is 100% minus the length. Both parts are packed into one
  // CssLength: the value holds px -10, and px_percent_percent() reads the 100. Code that reads
  // only the value would lose the percentage.
  ASSERT_TRUE(position("right 10px bottom 5px", x, y));
  EXPECT_EQ(length_unit(x), UNIT_PX_PERCENT);
  EXPECT_FLOAT_EQ(x.value, -10);
  EXPECT_FLOAT_EQ(px_percent_percent(x), 100);
  EXPECT_FLOAT_EQ(y.value, -5);
  ASSERT_TRUE(position("left 20% top", x, y));
  EXPECT_FLOAT_EQ(px_percent_percent(x), 20);
  EXPECT_EQ(y.unit, UNIT_PERCENT);
  EXPECT_FALSE(position("left 1px right", x, y));
  // With a single keyword the other axis is centred.
  ASSERT_TRUE(position("bottom", x, y));
  EXPECT_FLOAT_EQ(x.value, 50);
  EXPECT_FLOAT_EQ(y.value, 100);
  ASSERT_TRUE(position("10px 2em", x, y));
  EXPECT_EQ(y.unit, UNIT_EM);
  EXPECT_FALSE(position("10vw", x, y));

  CssValue r = value("background-repeat", "repeat no-repeat, repeat-y");
  ASSERT_EQ(r.kind, VK_BACKGROUND);
  ASSERT_EQ(r.aux, 2);
  const auto* rl = static_cast<const BgLayer*>(r.pointer);
  EXPECT_EQ(rl[0].repeat_x, 1);
  EXPECT_EQ(rl[0].repeat_y, 0);
  EXPECT_EQ(rl[1].repeat_x, 0);
  EXPECT_EQ(rl[1].repeat_y, 1);
  CssValue s = value("background-size", "10px auto, contain");
  ASSERT_EQ(s.aux, 2);
  EXPECT_FLOAT_EQ(static_cast<const BgLayer*>(s.pointer)[0].width.value, 10);
  EXPECT_EQ(static_cast<const BgLayer*>(s.pointer)[1].size_mode, KW_CONTAIN);
  EXPECT_EQ(value("background-image", "inherit").kind, 0);
  EXPECT_EQ(value("background-image", "url()").kind, 0);
  // transform-origin shares the position parser and stores its result as a background layer. A
  // third value is accepted, a fourth is not.
  EXPECT_EQ(value("transform-origin", "left top").kind, VK_BACKGROUND);
  EXPECT_EQ(value("transform-origin", "left top 2px").kind, VK_BACKGROUND);
  EXPECT_EQ(value("transform-origin", "left top 2px 3px").kind, 0);
}

TEST_F(CssValues, Gradients) {
  // Null means that the whole declaration was dropped, not only the gradient.
  auto grad = [&](const char* text) -> const Gradient* {
    const CssValue v = value("background-image", text);
    if (v.kind != VK_BACKGROUND) return nullptr;
    return static_cast<const BgLayer*>(v.pointer)->grad;
  };
  const Gradient* g = grad("linear-gradient(red, blue)");
  ASSERT_TRUE(g);
  // Without a direction the gradient runs to the bottom, which is 180 degrees.
  EXPECT_FLOAT_EQ(g->angle, 180);
  ASSERT_EQ(g->stop_count, 2);
  EXPECT_FLOAT_EQ(g->stops[0].offset, 0);
  EXPECT_FLOAT_EQ(g->stops[1].offset, 1);
  g = grad("linear-gradient(to top right, red, blue)");
  ASSERT_TRUE(g);
  // Corners map to a fixed angle and do not depend on the shape of the box.
  EXPECT_FLOAT_EQ(g->angle, 45);
  g = grad("linear-gradient(to left, red, blue)");
  ASSERT_TRUE(g);
  EXPECT_FLOAT_EQ(g->angle, 270);
  EXPECT_FALSE(grad("linear-gradient(to, red, blue)"));
  EXPECT_FALSE(grad("linear-gradient(0.5turn, red, blue)"));
  g = grad("linear-gradient(red 10% 20%, blue)");
  ASSERT_TRUE(g);
  // A stop with two positions is stored as two stops of the same colour. A position without a
  // colour, as in the "50%" case below, is refused.
  ASSERT_EQ(g->stop_count, 3);
  EXPECT_FLOAT_EQ(g->stops[0].offset, 0.1f);
  EXPECT_FLOAT_EQ(g->stops[1].offset, 0.2f);
  EXPECT_FLOAT_EQ(g->stops[2].offset, 1);
  EXPECT_FALSE(grad("linear-gradient(red, 50%, blue)"));
  // Missing offsets are filled in first, from the neighbours that have one: lime lies halfway
  // between 0 and 0.5. After that, offsets smaller than an earlier one are raised, so black goes
  // from 0.4 to 0.5.
  g = grad("linear-gradient(red, lime, blue 50%, white, black 40%)");
  ASSERT_TRUE(g);
  EXPECT_FLOAT_EQ(g->stops[1].offset, 0.25f);
  EXPECT_FLOAT_EQ(g->stops[3].offset, 0.5f);  // 0.45 between its neighbours, raised to 0.5
  EXPECT_FLOAT_EQ(g->stops[4].offset, 0.5f);
  std::string seventeen = "linear-gradient(red";
  // Together with the red this makes seventeen stops, which is over the limit.
  for (int i = 0; i < 16; ++i) seventeen += ", blue";
  EXPECT_FALSE(grad((seventeen + ")").c_str()));
  g = grad("radial-gradient(circle at 10px 20px, red, blue)");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->radial, 1);
  EXPECT_EQ(g->circle, 1);
  EXPECT_FLOAT_EQ(g->center_x.value, 10);
  EXPECT_FLOAT_EQ(g->center_y.value, 20);
  g = grad("conic-gradient(from 90deg, red, blue 0.5turn)");
  ASSERT_TRUE(g);
  EXPECT_FLOAT_EQ(g->angle, 90);
  // In a conic gradient, angles are turned into a share of the full circle.
  EXPECT_FLOAT_EQ(g->stops[1].offset, 0.5f);
  g = grad("linear-gradient(red calc(20%), blue)");
  ASSERT_TRUE(g);
  // A calc() that contains only a percentage can be reduced to an offset. With px added it would
  // depend on the size of the box, so it is refused.
  EXPECT_FLOAT_EQ(g->stops[0].offset, 0.2f);
  EXPECT_FALSE(grad("linear-gradient(red calc(20% + 1px), blue)"));
  EXPECT_FALSE(grad("linear-gradient(red)"));
  EXPECT_FALSE(grad("linear-gradient(red, blue"));
}

TEST_F(CssValues, ShadowsTransformsFilters) {
  CssValue v = value("box-shadow", "2px 3px");
  ASSERT_EQ(v.kind, VK_SHADOWS);
  const auto* sh = static_cast<const Shadow*>(v.pointer);
  // Left-out parts get defaults: no blur, and the current text colour.
  EXPECT_FLOAT_EQ(sh->blur, 0);
  EXPECT_EQ(sh->color, COLOR_CURRENT);
  EXPECT_EQ(value("box-shadow", "1em 1em").kind, 0);
  v = value("box-shadow", "1px 1px -4px red, inset 0 0 1px 2px #000");
  ASSERT_EQ(v.aux, 2);
  sh = static_cast<const Shadow*>(v.pointer);
  // A negative blur is raised to 0 instead of dropping the shadow.
  EXPECT_FLOAT_EQ(sh[0].blur, 0);
  EXPECT_EQ(sh[0].color, 0xFFFF0000u);
  EXPECT_EQ(sh[1].inset, 1);
  EXPECT_FLOAT_EQ(sh[1].spread, 2);
  // A shadow needs at least two lengths and takes at most four.
  EXPECT_EQ(value("box-shadow", "1px").kind, 0);
  EXPECT_EQ(value("box-shadow", "1px 1px 1px 1px 1px").kind, 0);
  EXPECT_EQ(value("text-shadow", "none").aux, 0);

  v = value("transform", "rotate(0.25turn)");
  ASSERT_EQ(v.kind, VK_TRANSFORMS);
  // Angles are stored in degrees, so 0.25turn is 0.25 * 360.
  EXPECT_FLOAT_EQ(static_cast<const TransformOp*>(v.pointer)->first.value, 90);
  EXPECT_EQ(value("transform", "rotateX(10deg)").kind, 0);
  v = value("transform", "matrix(1,0,0,1)");
  ASSERT_EQ(v.kind, VK_TRANSFORMS);
  const auto* m = static_cast<const TransformOp*>(v.pointer);
  EXPECT_EQ(m->op, TF_MATRIX);
  // A matrix with only four arguments is accepted, and its translation is 0.
  EXPECT_FLOAT_EQ(m->matrix[4], 0);
  v = value("transform", "translateY(5px) scale(2) skewY(10deg)");
  ASSERT_EQ(v.aux, 3);
  m = static_cast<const TransformOp*>(v.pointer);
  // Operations for one axis fill both operands: translateY leaves x at 0, while a single scale
  // factor is used for both axes.
  EXPECT_FLOAT_EQ(m[0].first.value, 0);
  EXPECT_FLOAT_EQ(m[0].second.value, 5);
  EXPECT_FLOAT_EQ(m[1].second.value, 2);
  EXPECT_FLOAT_EQ(m[2].second.value, 10);
  std::string seventeen;
  for (int i = 0; i < 17; ++i) seventeen += "scale(1) ";
  EXPECT_EQ(value("transform", seventeen).kind, 0);
  EXPECT_EQ(value("transform", "scale(1) 5px").kind, 0);
  v = value("scale", "2");
  ASSERT_EQ(v.kind, VK_TRANSFORMS);
  EXPECT_FLOAT_EQ(static_cast<const TransformOp*>(v.pointer)->second.value, 2);
  EXPECT_EQ(value("rotate", "none").kind, VK_KEYWORD);

  v = value("filter", "blur()");
  ASSERT_EQ(v.kind, VK_FILTERS);
  EXPECT_FLOAT_EQ(static_cast<const FilterOp*>(v.pointer)->amount, 0);
  v = value("filter", "brightness(150%) drop-shadow(red 1px 2px 3px)");
  ASSERT_EQ(v.aux, 2);
  const auto* f = static_cast<const FilterOp*>(v.pointer);
  EXPECT_FLOAT_EQ(f[0].amount, 1.5f);
  EXPECT_EQ(f[1].kind, 10);
  EXPECT_EQ(f[1].color, 0xFFFF0000u);
  // For a drop shadow, amount is the blur radius. The colour may stand before the lengths.
  EXPECT_FLOAT_EQ(f[1].amount, 3);
  EXPECT_EQ(value("filter", "brightness(1 2)").kind, 0);
  EXPECT_EQ(value("filter", "wobble(1)").kind, 0);
  EXPECT_EQ(value("filter", "drop-shadow(1px)").kind, 0);
}

TEST_F(CssValues, TransitionsAndAnimations) {
  // An entry needs both a property and a duration. Property names are matched exactly, and custom
  // properties cannot be listed.
  EXPECT_EQ(value("transition", "opacity").kind, 0);
  EXPECT_EQ(value("transition", "1s").kind, 0);
  EXPECT_EQ(value("transition", "Opacity 1s").kind, 0);
  EXPECT_EQ(value("transition", "--x 1s").kind, 0);
  CssValue v = value("transition", "margin 1s");
  ASSERT_EQ(v.kind, VK_TRANSITIONS);
  ASSERT_EQ(v.aux, 4);
  const auto* t = static_cast<const TransitionEntry*>(v.pointer);
  for (int i = 0; i < 4; ++i) {
    // margin is split into its four longhands, whose ids must stay consecutive from 11; reordering
    // the property list breaks this.
    EXPECT_EQ(t[i].property, 11 + i);
    EXPECT_FLOAT_EQ(t[i].duration, 1000);
  }
  v = value("transition", "all 200ms ease-in 1s, color 2s steps(4, jump-start)");
  ASSERT_EQ(v.aux, 2);
  t = static_cast<const TransitionEntry*>(v.pointer);
  // -1 stands for "all". The first time is the duration and the second the delay, both in
  // milliseconds.
  EXPECT_EQ(t[0].property, -1);
  EXPECT_EQ(t[0].timing.kind, 2);
  EXPECT_FLOAT_EQ(t[0].delay, 1000);
  EXPECT_EQ(t[1].timing.kind, 6);
  EXPECT_FLOAT_EQ(t[1].timing.p[0], 4);
  EXPECT_FLOAT_EQ(t[1].timing.p[1], 1);
  // With jump-none a single step would leave no interval between start and end.
  EXPECT_EQ(value("transition", "color 1s steps(1, jump-none)").kind, 0);
  v = value("transition", "color 1s cubic-bezier(0.1, 2, 0.3, -1)");
  ASSERT_EQ(v.kind, VK_TRANSITIONS);
  EXPECT_FLOAT_EQ(static_cast<const TransitionEntry*>(v.pointer)->timing.p[1], 2);
  EXPECT_EQ(value("transition", "color 1s cubic-bezier(0.1, 2, 0.3)").kind, 0);
  v = value("transition", "color 1s steps(1e30)");
  ASSERT_EQ(v.kind, VK_TRANSITIONS);
  EXPECT_FLOAT_EQ(static_cast<const TransitionEntry*>(v.pointer)->timing.p[0], 2147483647.0f);
  // One border makes nine entries: four widths, four colours and one style.
  std::string many = "border 1s, border 1s";  // 18 entries after expansion
  EXPECT_EQ(value("transition", many).kind, 0);

  v = value("animation", "spin 2s infinite linear");
  ASSERT_EQ(v.kind, VK_ANIMATIONS);
  const auto* a = static_cast<const AnimationEntry*>(v.pointer);
  EXPECT_EQ(text_of(a->name), "spin");
  EXPECT_FLOAT_EQ(a->duration, 2000);
  // -1 stands for "infinite".
  EXPECT_FLOAT_EQ(a->iterations, -1);
  EXPECT_EQ(a->timing.kind, 0);
  EXPECT_EQ(value("animation", "2s").kind, 0);
  // An animation must have exactly one name.
  EXPECT_EQ(value("animation", "a b 2s").kind, 0);
  v = value("animation", "'fade' 1s 2s 3 alternate both");
  ASSERT_EQ(v.kind, VK_ANIMATIONS);
  a = static_cast<const AnimationEntry*>(v.pointer);
  EXPECT_EQ(text_of(a->name), "fade");
  EXPECT_FLOAT_EQ(a->delay, 2000);
  EXPECT_FLOAT_EQ(a->iterations, 3);
  EXPECT_EQ(a->alternate, 1);
  // "both" includes filling forwards.
  EXPECT_EQ(a->forwards, 1);
  EXPECT_EQ(value("animation", "none").kind, VK_KEYWORD);
}

TEST_F(CssValues, GridValues) {
  CssValue v = value("grid-template-columns", "repeat(3, 1fr)");
  ASSERT_EQ(v.kind, VK_TRACKS);
  ASSERT_EQ(v.aux, 3);
  const auto* tr = static_cast<const GridTrack*>(v.pointer);
  // A plain 1fr means minmax(auto, 1fr).
  EXPECT_EQ(tr[0].min.unit, UNIT_AUTO);
  EXPECT_EQ(tr[0].max.unit, UNIT_FR);
  // The limit counts tracks after the repeat is expanded. Below, 32 times two tracks is 64, and
  // the extra 3px makes it 65.
  EXPECT_EQ(value("grid-template-columns", "repeat(65, 10px)").kind, 0);
  EXPECT_EQ(value("grid-template-columns", "repeat(1e30, 10px)").kind, 0);
  // An automatic repeat needs a definite size to work out how many tracks fit. minmax(100px, 1fr)
  // supplies one, 1fr alone does not.
  EXPECT_EQ(value("grid-template-columns", "repeat(auto-fill, 1fr)").kind, 0);
  EXPECT_EQ(value("grid-template-columns", "[a] 10px").kind, 0);
  v = value("grid-template-columns", "repeat(auto-fit, minmax(100px, 1fr)) fit-content(50%)");
  ASSERT_EQ(v.aux, 2);
  tr = static_cast<const GridTrack*>(v.pointer);
  EXPECT_EQ(tr[0].repeat_mode, 2);
  EXPECT_FLOAT_EQ(tr[0].min.value, 100);
  EXPECT_EQ(tr[1].max.unit, UNIT_FIT_CONTENT_PERCENT);
  // Only one automatic repeat is allowed in a list, because two could not share the space in a
  // defined way.
  EXPECT_EQ(value("grid-template-columns", "repeat(auto-fit, 10px) repeat(auto-fill, 10px)").kind, 0);
  EXPECT_EQ(value("grid-template-columns", "repeat(32, 1px 2px) 3px").kind, 0);
  EXPECT_EQ(value("grid-template-rows", "none").aux, 0);
  EXPECT_EQ(value("grid-auto-rows", "10px").aux, 1);
  EXPECT_EQ(value("grid-auto-rows", "10px 20px").kind, 0);
  EXPECT_EQ(value("grid-template-columns", "minmax(1fr, 2fr)").kind, 0);

  v = value("grid-row-start", "span 2");
  ASSERT_EQ(v.kind, VK_GRID_LINE);
  // aux 1 marks a span, so line is then a number of tracks and not a line number.
  EXPECT_EQ(v.aux, 1);
  EXPECT_EQ(v.line, 2);
  EXPECT_EQ(value("grid-row-start", "-1").kind, 0);
  EXPECT_EQ(value("grid-row-start", "main").kind, 0);
  EXPECT_EQ(value("grid-row-start", "3e30").line, 2147483647);

  v = value("grid-template-areas", "'a a .' \"b c c\"");
  ASSERT_EQ(v.kind, VK_GRID_AREAS);
  EXPECT_EQ(v.aux, 2);
  const auto* cells = static_cast<const uint32_t*>(v.pointer);
  // The first entry is the number of columns, and the cells follow row by row. Row r, column c is
  // at 1 + r * 3 + c, so the last cell of the second row is at 1 + 3 + 2 = 6. A dot is stored as
  // 0.
  EXPECT_EQ(cells[0], 3u);
  EXPECT_EQ(text_of(cells[1]), "a");
  EXPECT_EQ(cells[3], 0u);
  EXPECT_EQ(text_of(cells[6]), "c");
  // Each row must have the same number of cells, and at least one.
  EXPECT_EQ(value("grid-template-areas", "'a b' 'c'").kind, 0);
  EXPECT_EQ(value("grid-template-areas", "'' 'a'").kind, 0);
}

TEST_F(CssValues, ContentAndUnescape) {
  CssValue v = value("content", "\"a\\41 b\"");
  ASSERT_EQ(v.kind, VK_NAME);
  // The space after \41 ends the escape and is swallowed with it, so the result is "aAb".
  EXPECT_EQ(text_of(v.name), "aAb");
  v = value("content", "'x' '\\\"' '\\1F600' '\\0'");
  ASSERT_EQ(v.kind, VK_NAME);
  // Neighbouring strings are joined into one, and \0 gives the replacement character U+FFFD.
  EXPECT_EQ(text_of(v.name), "x\"\xF0\x9F\x98\x80\xEF\xBF\xBD");
  EXPECT_EQ(value("content", "none").keyword, KW_NONE);
  EXPECT_EQ(value("content", "normal").keyword, KW_NORMAL);
  EXPECT_EQ(value("content", "hello").kind, 0);
  v = value("content", "''");
  ASSERT_EQ(v.kind, VK_NAME);
  // An empty string is still a name, which keeps it apart from "none" and "normal".
  EXPECT_EQ(v.name, 0u);
  // The limit is for the joined text: 511 bytes fit, and one more in a second string drops the
  // value.
  std::string big = "'" + std::string(511, 'a') + "'";
  EXPECT_EQ(value("content", big).kind, VK_NAME);
  EXPECT_EQ(value("content", big + " 'b'").kind, 0);

  char out[4];
  // A backslash at the very end escapes nothing and is kept. The results here are read by the
  // returned length, not by a terminator.
  EXPECT_EQ(css_unescape("ab\\", 3, out, 4), 3u);
  EXPECT_EQ(std::string(out, 3), "ab\\");
  EXPECT_EQ(css_unescape("\\e9 xyz", 7, out, 4), 4u);  // é is 2 bytes, then "xy" fills the buffer
  EXPECT_EQ(std::string(out, 4), "\xC3\xA9xy");
  // An escaped line feed continues the string and leaves nothing behind, so only "ab" remains.
  EXPECT_EQ(css_unescape("a\\\nb", 4, out, 4), 2u);
  EXPECT_EQ(css_unescape("abc\\1F600", 9, out, 4), 3u);  // the emoji does not fit and is dropped
}

}  // namespace
}  // namespace tui::test
