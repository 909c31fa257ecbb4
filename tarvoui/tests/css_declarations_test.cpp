/*
 * Feeds declaration text through the block parser and checks which longhand declarations come out,
 * in which order and with which values. Most tests call the fixture's block() and compare the
 * returned vector, whose raw pointers and atoms still refer to the fixture's sheet and atom table.
 * The large shorthand table goes through expect_block, which compares each entry according to the
 * kind of value that was parsed. Later tests follow values with var() from their pending form to
 * expansion, then cover inline styles and the size limit of a declaration list.
 */
#include <string>

#include "css/compound_values.hpp"
#include "css_fixture.hpp"

namespace tui::test {
namespace {

using CssDeclarations = CssSheet;

// A declaration without a colon, name, value or known property is dropped silently. The
// "!important" suffix is matched without regard to case and may have a space after the "!", but a
// misspelt suffix drops the whole declaration.
TEST_F(CssDeclarations, ImportantAndNames) {
  struct Case {
    const char* text;
    int property;  // -1: dropped
    bool important;
  } cases[] = {
      {"color: red !important", P_COLOR, true},
      {"color:red!IMPORTANT", P_COLOR, true},
      {"a:b!important", -1, true},  // important, but "a" is no property: nothing stored
      {"color: red !imp", -1, false},
      {"color: red ! important", P_COLOR, true},
      {"COLOR: red", P_COLOR, false},
      {"color red", -1, false},
      {": red", -1, false},
      {"color:", -1, false},
      {"/* c */ color: red", P_COLOR, false},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa: red", -1, false},
  };
  for (const Case& c : cases) {
    const auto d = block(c.text);
    if (c.property < 0) {
      // The important column is not looked at for dropped cases, as there is no stored declaration
      // to compare it with.
      EXPECT_TRUE(d.empty()) << c.text;
      continue;
    }
    ASSERT_EQ(d.size(), 1u) << c.text;
    EXPECT_EQ(d[0].property, c.property) << c.text;
    EXPECT_EQ(d[0].important, c.important) << c.text;
  }
  // ‘a:b!important’ still has its "!important" cut off: the value is "b".
  auto d = block("--a:b!important");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].important, 1);
  EXPECT_STREQ(static_cast<const char*>(d[0].value.pointer), "b");
  d = block("--Main-Color: 1px");
  ASSERT_EQ(d.size(), 1u);
  // All custom properties share one property id; the name atom tells them apart. It is stored
  // folded to lower case.
  EXPECT_EQ(d[0].property, P_CUSTOM);
  EXPECT_EQ(text_of(d[0].name), "--main-color");
}

TEST_F(CssDeclarations, BlocksKeepGoodDeclarations) {
  // Bad declarations vanish without taking their neighbours along: width and height are dropped,
  // while background contributes two longhands, which makes four in all.
  const auto d = block("color: red; width: nonsense; background: url('a;b.png'); height: calc(1px; 2px); top: 1px;");
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0].property, P_COLOR);
  EXPECT_EQ(d[1].property, P_BACKGROUND_COLOR);  // the ";" inside quotes did not split
  EXPECT_EQ(d[2].property, P_BACKGROUND_IMAGE);
  // The image is stored as the bare URL text, without url() and the quotes.
  EXPECT_EQ(text_of(static_cast<const BgLayer*>(d[2].value.pointer)->image), "a;b.png");
  EXPECT_EQ(d[3].property, P_TOP);
  const auto imp = block("margin: 1px !important; padding: 2px");
  // Each shorthand expands to four longhands. The flag has to reach all four of margin's and must
  // not carry over to padding's.
  ASSERT_EQ(imp.size(), 8u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(imp[i].important, 1);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(imp[i].important, 0);
}

// One expected longhand. A double holds any 32-bit colour exactly, so a single field serves for
// lengths, numbers, colours and keywords.
struct Expected {
  int property;
  double number;  // length value / number / colour / keyword
  uint32_t unit;  // for lengths
};

// Compares in order, so the sequence in which a shorthand emits its longhands is part of what is
// tested.
void expect_block(const std::vector<Declaration>& d, std::initializer_list<Expected> want, const char* text) {
  // A fatal assertion only leaves this helper, so the caller goes on with its next case. It also
  // keeps the loop below from indexing past the end of d.
  ASSERT_EQ(d.size(), want.size()) << text;
  size_t i = 0;
  for (const Expected& e : want) {
    // The index advances before it is printed, so messages count from #1.
    const Declaration& got = d[i++];
    EXPECT_EQ(got.property, e.property) << text << " #" << i;
    // The switch follows the kind the parser produced. Units are compared just for lengths and
    // grid lines, and a kind not listed is checked by its property id alone.
    switch (got.value.kind) {
      case VK_LENGTH:
        EXPECT_FLOAT_EQ(got.value.length.value, e.number) << text << " #" << i;
        EXPECT_EQ(got.value.length.unit, e.unit) << text << " #" << i;
        break;
      case VK_NUMBER: EXPECT_FLOAT_EQ(got.value.number, e.number) << text << " #" << i; break;
      case VK_COLOR: EXPECT_EQ(got.value.color, static_cast<uint32_t>(e.number)) << text << " #" << i; break;
      case VK_KEYWORD: EXPECT_EQ(got.value.keyword, e.number) << text << " #" << i; break;
      case VK_GRID_LINE:
        EXPECT_EQ(got.value.line, e.number) << text << " #" << i;
        EXPECT_EQ(static_cast<uint32_t>(got.value.aux), e.unit) << text << " #" << i;
        break;
      default: break;
    }
  }
}

// The bare numbers are property ids, so renumbering the properties breaks this table. The
// four-sided shorthands show the mapping: "margin: 1px 2px 3px" gives 11 = 1px, 12 = 2px, 13 = 3px
// and 14 = 2px, as the missing left value copies the right one. An empty list means that the
// entire declaration is dropped; one bad component is usually enough, as in "border-color: red
// 1px".
TEST_F(CssDeclarations, ShorthandExpansion) {
  const uint32_t PX = UNIT_PX, AUTO = UNIT_AUTO, EM = UNIT_EM;
  // Colours are ARGB with alpha in the top byte, so both of these are opaque.
  const double red = 0xFFFF0000u, blue = 0xFF0000FFu;
  // An outline without a colour is expected to carry this marker value, not a fixed colour.
  const double cur = COLOR_CURRENT;
  // The border cases pin down local rules. A width without a style becomes 0, so "border-top: 2px
  // red" yields 0px, and a style without a width also gives 0px. All sides share the single style
  // property 62, which is emitted last. Styles such as double fall back to solid, while hidden
  // becomes none with zero widths.
  struct Case {
    // A text may hold several declarations. The two overflow axes merge into property 3, where
    // auto beats hidden and hidden beats visible, whichever axis is written first: "overflow-x:
    // auto; overflow-y: hidden" still ends as a single auto.
    const char* text;
    // The lists live as long as the cases array they initialise. Copying a Case elsewhere would
    // not copy its elements.
    std::initializer_list<Expected> want;
  } cases[] = {
      {"margin: 1px 2px", {{11, 1, PX}, {12, 2, PX}, {13, 1, PX}, {14, 2, PX}}},
      {"margin: 1px 2px 3px", {{11, 1, PX}, {12, 2, PX}, {13, 3, PX}, {14, 2, PX}}},
      {"margin: 1px 2px 3px 4px", {{11, 1, PX}, {12, 2, PX}, {13, 3, PX}, {14, 4, PX}}},
      {"margin: auto", {{11, 0, AUTO}, {12, 0, AUTO}, {13, 0, AUTO}, {14, 0, AUTO}}},
      {"margin: 1px 2px 3px 4px 5px", {}},
      {"padding: auto", {}},
      {"margin: calc(1px + 2px)", {}},
      {"border-width: thin", {}},
      {"border-radius: 1px 2px / 9px", {{63, 1, PX}, {64, 2, PX}, {65, 1, PX}, {66, 2, PX}}},
      {"inset: 0", {{19, 0, PX}, {20, 0, PX}, {21, 0, PX}, {22, 0, PX}}},
      {"margin-inline: auto 2px", {{119, 0, AUTO}, {120, 2, PX}}},
      {"padding-block: 3px", {{15, 3, PX}, {17, 3, PX}}},
      {"padding-inline: auto", {}},
      {"gap: 1px 2em", {{32, 1, PX}, {33, 2, EM}}},
      {"border-spacing: 2px", {{86, 2, PX}, {87, 2, PX}}},
      {"grid-gap: 3px", {{32, 3, PX}, {33, 3, PX}}},
      {"inset-block: 1px auto", {{19, 1, PX}, {21, 0, AUTO}}},
      {"inset-inline: 4px", {{123, 4, PX}, {124, 4, PX}}},
      {"margin-block: 1px 2px 3px", {}},
      {"gap: auto", {}},
      {"border-inline-end: 2px solid", {{126, 2, PX}, {62, KW_SOLID, 0}}},
      {"border-inline-start: red", {{125, 0, PX}, {127, red, 0}}},
      {"border: 1px solid red",
       {{54, 1, PX}, {58, red, 0}, {55, 1, PX}, {59, red, 0}, {56, 1, PX}, {60, red, 0}, {57, 1, PX},
        {61, red, 0}, {62, KW_SOLID, 0}}},
      {"border: solid", {{54, 0, PX}, {55, 0, PX}, {56, 0, PX}, {57, 0, PX}, {62, KW_SOLID, 0}}},
      {"border-top: 2px red", {{54, 0, PX}, {58, red, 0}}},
      {"border: 2px double", {{54, 2, PX}, {55, 2, PX}, {56, 2, PX}, {57, 2, PX}, {62, KW_SOLID, 0}}},
      {"border: 2px hidden", {{54, 0, PX}, {55, 0, PX}, {56, 0, PX}, {57, 0, PX}, {62, KW_NONE, 0}}},
      {"border-left: 3px dashed", {{57, 3, PX}, {62, KW_DASHED, 0}}},
      {"border: 1px 2px solid", {}},
      {"border-inline: 1px solid blue", {{125, 1, PX}, {127, blue, 0}, {126, 1, PX}, {128, blue, 0}, {62, KW_SOLID, 0}}},
      {"border-color: red blue", {{58, red, 0}, {59, blue, 0}, {60, red, 0}, {61, blue, 0}}},
      {"border-color: red 1px", {}},
      {"outline: none", {{110, 0, PX}, {111, cur, 0}, {113, KW_SOLID, 0}}},
      {"outline: 2px dashed blue", {{110, 2, PX}, {111, blue, 0}, {113, KW_DASHED, 0}}},
      {"outline: 2px wavy", {{110, 2, PX}, {111, cur, 0}, {113, KW_SOLID, 0}}},
      {"outline: 50%", {{110, 50, UNIT_PERCENT}, {111, cur, 0}, {113, KW_SOLID, 0}}},
      {"outline: 2px #", {}},
      {"outline-style: none", {{110, 0, PX}}},
      {"outline-style: dotted", {{113, KW_DOTTED, 0}}},
      {"outline-style: groove", {}},
      {"flex: 1", {{25, 1, 0}, {26, 1, 0}, {27, 0, PX}}},
      {"flex: 2 3", {{25, 2, 0}, {26, 3, 0}, {27, 0, PX}}},
      {"flex: 10px", {{25, 1, 0}, {26, 1, 0}, {27, 10, PX}}},
      {"flex: 10px 1", {}},
      {"flex: none", {{25, 0, 0}, {26, 0, 0}, {27, 0, AUTO}}},
      {"flex: auto", {{25, 1, 0}, {26, 1, 0}, {27, 0, AUTO}}},
      {"flex: 1 1 auto", {{25, 1, 0}, {26, 1, 0}, {27, 0, AUTO}}},
      {"flex: 1 2 3 4", {}},
      {"flex-flow: column wrap", {{23, KW_COLUMN, 0}, {24, KW_WRAP, 0}}},
      {"flex-flow: wrap", {{23, KW_ROW, 0}, {24, KW_WRAP, 0}}},
      {"flex-flow: row column", {}},
      {"font: 12px", {}},
      {"font: 12px serif", {{99, KW_NORMAL, 0}, {97, 400, 0}, {96, 12, PX}, {98, KW_NORMAL, 0}, {95, 0, 0}}},
      {"font: italic 600 1em/20px x", {{99, KW_ITALIC, 0}, {97, 600, 0}, {96, 1, EM}, {98, 20, PX}, {95, 0, 0}}},
      {"font: oblique 12px x", {}},
      {"list-style: square inside", {{72, KW_SQUARE, 0}, {73, KW_INSIDE, 0}}},
      {"list-style: url(x.png)", {{72, KW_DISC, 0}, {73, KW_OUTSIDE, 0}}},
      {"list-style: bogus", {}},
      {"place-items: center", {{28, KW_CENTER, 0}, {42, KW_CENTER, 0}}},
      {"place-content: start end", {{30, KW_START, 0}, {31, KW_END, 0}}},
      {"place-self: auto stretch", {{29, KW_AUTO, 0}, {43, KW_STRETCH, 0}}},
      {"place-items: center nonsense", {}},
      {"grid-row: 1 / span 2", {{40, 1, 0}, {41, 2, 1}}},
      {"grid-column: 3", {{38, 3, 0}, {39, 0, 0}}},
      {"grid-area: 1 / 2 / 3 / 4", {{40, 1, 0}, {38, 2, 0}, {41, 3, 0}, {39, 4, 0}}},
      {"grid-area: 1 / 2", {{40, 1, 0}, {38, 2, 0}, {41, 0, 0}, {39, 0, 0}}},
      {"grid-area: 1 / x / 3", {{40, 1, 0}}},
      {"overflow-x: hidden; overflow-y: auto", {{3, KW_AUTO, 0}}},
      {"overflow-y: visible; overflow-x: hidden", {{3, KW_HIDDEN, 0}}},
      {"overflow-x: auto; overflow-y: hidden", {{3, KW_AUTO, 0}}},
      {"overflow-x: clip", {}},
      {"margin: inherit", {{11, KW_INHERIT, 0}, {12, KW_INHERIT, 0}, {13, KW_INHERIT, 0}, {14, KW_INHERIT, 0}}},
      {"flex-flow: initial", {{23, KW_INITIAL, 0}, {24, KW_INITIAL, 0}}},
      {"margin: unset", {}},
      {"resize: both", {}},
      {"no-such-shorthand: 1px", {}},
  };
  for (const Case& c : cases) {
    // Resetting gives each case an empty sheet. The declarations returned by block() may point
    // into the sheet, so they have to be compared before the next reset.
    style_sheet_reset(sheet_);
    expect_block(block(c.text), c.want, c.text);
  }
}

TEST_F(CssDeclarations, FontFamilyAndBackgroundShorthands) {
  // The longhands come out as style, weight, size, line height and family, whatever was written;
  // bold is stored as 700.
  auto d = block("font: bold 12px/1.5 'Segoe UI', sans-serif");
  ASSERT_EQ(d.size(), 5u);
  EXPECT_FLOAT_EQ(d[1].value.number, 700);
  EXPECT_FLOAT_EQ(d[2].value.length.value, 12);
  // A line height without a unit stays a number and is not turned into a length, unlike the "20px"
  // case in the table above.
  EXPECT_EQ(d[3].value.kind, VK_NUMBER);
  EXPECT_FLOAT_EQ(d[3].value.number, 1.5f);
  // The family list is kept as source text, with its quotes and commas.
  EXPECT_EQ(text_of(d[4].value.name), "'Segoe UI', sans-serif");
  d = block("background: url(a.png) red");
  ASSERT_EQ(d.size(), 2u);
  // The colour is emitted before the image even though it is written after it.
  EXPECT_EQ(d[0].property, P_BACKGROUND_COLOR);
  EXPECT_EQ(d[0].value.color, 0xFFFF0000u);
  EXPECT_EQ(d[1].property, P_BACKGROUND_IMAGE);
  // For background images aux is the number of layers: 1 here, and 0 for "none" below.
  EXPECT_EQ(d[1].value.aux, 1);
  d = block("background: none");
  ASSERT_EQ(d.size(), 2u);
  // With no colour given, the shorthand resets the background colour to 0, which has zero alpha.
  EXPECT_EQ(d[0].value.color, 0u);
  EXPECT_EQ(d[1].value.aux, 0);
}

// A shorthand containing var() cannot be split into longhands until the variable is known. It is
// kept as one pending declaration holding the shorthand's name and raw text, to be expanded after
// substitution.
TEST_F(CssDeclarations, VarFormsAndPendingShorthands) {
  auto d = block("margin: var(--m)");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].property, P_PENDING_SHORTHAND);
  EXPECT_EQ(text_of(d[0].name), "margin");
  EXPECT_EQ(d[0].value.kind, VK_RAW);
  EXPECT_STREQ(static_cast<const char*>(d[0].value.pointer), "var(--m)");
  d = block("MARGIN: 1px var(--m) !important");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].important, 1);
  // The suffix is cut off the raw text and survives only as the flag, so a later expansion never
  // sees it.
  EXPECT_STREQ(static_cast<const char*>(d[0].value.pointer), "1px var(--m)");
  d = block("color: var(--c, red)");
  ASSERT_EQ(d.size(), 1u);
  // A longhand keeps its own property id and needs no pending form; just its value stays raw.
  EXPECT_EQ(d[0].property, P_COLOR);
  EXPECT_EQ(d[0].value.kind, VK_RAW);
  d = block("overflow-x: var(--o)");  // not in the shorthand table: expanded as written and dropped
  EXPECT_TRUE(d.empty());

  const Declaration* out = nullptr;
  uint16_t count = 0;
  const char* sub = "1px 2px";
  // This stands for the text after substitution. It goes through the normal expansion, so entry 1,
  // the right margin, becomes 2px.
  ASSERT_TRUE(expand_pending_shorthand(sheet_, "margin", 6, sub, std::strlen(sub), out, count));
  ASSERT_EQ(count, 4);
  EXPECT_FLOAT_EQ(out[1].value.length.value, 2);
  // Text that still contains var() is refused here and not stored as pending again, which would
  // never resolve.
  EXPECT_FALSE(expand_pending_shorthand(sheet_, "margin", 6, "var(--x)", 8, out, count));
  EXPECT_FALSE(expand_pending_shorthand(sheet_, "margin", 6, "bogus", 5, out, count));

  CssValue v;
  ASSERT_TRUE(reparse_property_value(sheet_, P_WIDTH, "calc(2px * 3)", 13, v));
  // calc() stays an expression even where its operands would allow folding it to 6px.
  EXPECT_EQ(v.kind, VK_LENGTH_EXPR);
}

TEST_F(CssDeclarations, InlineStyle) {
  const Declaration* out = nullptr;
  uint16_t count = 0;
  const char* style = "color: blue; margin: 0 auto; bogus";
  ASSERT_EQ(parse_inline_style(sheet_, style, std::strlen(style), out, count), CSS_OK);
  // One colour plus four margins. The trailing "bogus" is dropped without changing the status.
  ASSERT_EQ(count, 5);
  EXPECT_EQ(out[0].property, P_COLOR);
  // Entry 0 is the colour, so entry 2 is the right margin, which takes the second value, "auto".
  EXPECT_EQ(out[2].value.length.unit, UNIT_AUTO);
}

TEST_F(CssDeclarations, ListGrowsUpToItsLimit) {
  DeclarationList list;
  // The loop tries more pushes than the list accepts. The first refused one ends it, leaving the
  // list marked as failed with its count exactly at the limit.
  for (int i = 0; i < 40000; ++i)
    if (!declaration_push(list, P_COLOR, 0, make_color(0))) break;
  EXPECT_TRUE(list.failed);
  EXPECT_EQ(list.count, MAX_DECLARATIONS);
}

}  // namespace
}  // namespace tui::test
