/*
 * Feeds selector, an+b, media and whole-sheet text to the style sheet parser and checks the
 * structures it builds: rules, specificity, sheet flags, keyframes and font faces. The tests work
 * on the fixture's sheet_, and style_sheet_reset puts it back to empty wherever a later count or
 * flag must come only from what is parsed next. Larger sets of inputs sit in tables, and each
 * failure message prints the input that caused it. Many rows pin the limits of the supported
 * dialect, so a row that differs from the CSS standard is an expectation of the parser.
 */
#include <string>

#include "css_fixture.hpp"

namespace tui::test {
namespace {

using CssStyleSheet = CssSheet;

// Null stands for two outcomes: the text did not parse, or it parsed to a list of some other
// length. A valid "a, b" would therefore also give null. Callers read the result before they reset
// the sheet again.
const ComplexSelector* one_selector(StyleSheet& s, const char* text) {
  uint16_t count = 0;
  const ComplexSelector* list = parse_selector_list(s, text, std::strlen(text), count);
  return list && count == 1 ? list : nullptr;
}

// Rules are looked up by position, so adding, removing or moving a rule in the built-in sheet
// shifts the indices used here, and the count of 54 must change with them.
TEST_F(CssStyleSheet, UserAgentSheet) {
  ASSERT_EQ(load_user_agent_sheet(sheet_), CSS_OK);
  ASSERT_EQ(sheet_.rule_count, 54u);
  for (uint32_t i = 0; i < sheet_.rule_count; ++i) {
    // Order numbers start at 0 in an empty sheet and go up by one for each stored rule, so here
    // they equal the index.
    EXPECT_EQ(sheet_.rules[i].order, i);
    EXPECT_GT(sheet_.rules[i].declaration_count, 0) << "rule " << i;
  }
  EXPECT_EQ(sheet_.rules[0].selector_count, 20);
  const CssRule& h1 = sheet_.rules[5];
  ASSERT_EQ(h1.declaration_count, 6);  // font-size, font-weight, four margins
  EXPECT_EQ(h1.declarations[0].property, P_FONT_SIZE);
  EXPECT_FLOAT_EQ(h1.declarations[0].value.length.value, 2);
  EXPECT_EQ(h1.declarations[0].value.length.unit, UNIT_EM);
  EXPECT_FLOAT_EQ(h1.declarations[1].value.number, 700);
  // The margin shorthand is stored as its four longhands, so indices 2 and 3 are the first two
  // sides: 0.67em, then 0.
  EXPECT_FLOAT_EQ(h1.declarations[2].value.length.value, 0.67f);
  EXPECT_FLOAT_EQ(h1.declarations[3].value.length.value, 0);
  const CssRule& ulul = sheet_.rules[14];  // "ul ul ul"
  ASSERT_EQ(ulul.selector_count, 1);
  EXPECT_EQ(ulul.selectors[0].compound_count, 3);
  EXPECT_EQ(ulul.selectors[0].specificity, 3u);
  const CssRule& hr = sheet_.rules[16];  // border-top: 1px solid gray; margin
  // The first three entries come from border-top: two for the side itself, with the colour second,
  // and one P_BORDER_STYLE. The margin shorthand adds the last four.
  ASSERT_EQ(hr.declaration_count, 2 + 1 + 4);
  // Colours are packed as alpha, red, green, blue from the top byte down, so opaque gray is FF
  // followed by three times 80.
  EXPECT_EQ(hr.declarations[1].value.color, 0xFF808080u);
  EXPECT_EQ(hr.declarations[2].property, P_BORDER_STYLE);
  const CssRule& link = sheet_.rules[38];  // a[href]
  // One attribute test adds 0x100 and one tag name adds 1.
  EXPECT_EQ(link.selectors[0].specificity, 0x101u);
  EXPECT_EQ(link.declarations[0].value.color, 0xFF0000EEu);
  EXPECT_EQ(link.declarations[1].value.number, 1);
  EXPECT_EQ(link.declarations[2].value.keyword, KW_POINTER);
  const CssRule& table = sheet_.rules[30];
  ASSERT_EQ(table.declaration_count, 1 + 2 + 1 + 4);
  EXPECT_EQ(table.declarations[1].property, P_BORDER_SPACING_HORIZONTAL);
  const CssRule& popup = sheet_.rules[50];
  EXPECT_EQ(popup.declarations[1].value.number, 1000);
  EXPECT_EQ(popup.declarations[popup.declaration_count - 1].property, P_SCROLLBAR_GUTTER);
  const CssRule& hover = sheet_.rules[52];
  ASSERT_EQ(hover.selector_count, 2);
  EXPECT_EQ(hover.selectors[0].compounds[0].pseudo_classes, PC_HOVER);
  EXPECT_EQ(hover.selectors[1].compounds[0].class_count, 2);
  const CssRule& disabled = sheet_.rules[53];
  EXPECT_EQ(disabled.selector_count, 4);
  EXPECT_FLOAT_EQ(disabled.declarations[0].value.number, 0.5f);
  // A selector such as li:first-child sets this flag for the whole sheet (see SheetFlags), so
  // adding one to the built-in rules would fail here.
  EXPECT_EQ(sheet_.flags & SHEET_STRUCTURAL, 0u);
}

// Compounds are stored from right to left: index 0 is the element the selector finally matches.
// Each combinator tells how a compound relates to the next index, which is its neighbour on the
// left, and the leftmost compound has COMB_NONE.
TEST_F(CssStyleSheet, SelectorStructureAndSpecificity) {
  const ComplexSelector* c = one_selector(sheet_, "a > b");
  ASSERT_TRUE(c);
  ASSERT_EQ(c->compound_count, 2);
  EXPECT_EQ(text_of(c->compounds[0].tag), "b");
  EXPECT_EQ(c->compounds[0].combinator, COMB_CHILD);
  EXPECT_EQ(text_of(c->compounds[1].tag), "a");
  EXPECT_EQ(c->compounds[1].combinator, COMB_NONE);
  // Read from the right: d is a descendant of c, c directly follows b, and b comes somewhere after
  // a. The spaces around "~" do not add a descendant combinator, and the tag "A" is stored in
  // lower case.
  c = one_selector(sheet_, "A  ~ b+c d");
  ASSERT_TRUE(c);
  ASSERT_EQ(c->compound_count, 4);
  EXPECT_EQ(c->compounds[0].combinator, COMB_DESCENDANT);
  EXPECT_EQ(c->compounds[1].combinator, COMB_NEXT_SIBLING);
  EXPECT_EQ(c->compounds[2].combinator, COMB_SUBSEQUENT);
  EXPECT_EQ(text_of(c->compounds[3].tag), "a");

  struct Case {
    const char* selector;
    // Ids count 65536, classes, attributes and pseudo-classes 256, tags and pseudo-elements 1.
    // "#x.y:hover" is thus 65536 + 256 + 256.
    uint32_t specificity;  // 0xFFFFFFFF: invalid
  } cases[] = {
      {"#x.y:hover", 65536 + 2 * 256},
      {"p::before", 2},
      {"p:after", 2},
      {":where(#a)", 0},
      {":is(#a, .b)", 65536},
      {":is(.b, #a)", 65536},
      {":not(#a):not(.b.c)", 65536 + 2 * 256},
      {"li:only-child", 2 * 256 + 1},
      {"li:nth-child(2n+1)", 256 + 1},
      {"[a][b=c]", 2 * 256},
      {"*", 0},
      {"div:has(> .x, #y)", 65536 + 1},
      {"#a#b", 65536},
      {"p::before span", 0xFFFFFFFF},
      {".a.b.c.d.e.f.g.h.i", 0xFFFFFFFF},
      {".a.b.c.d.e.f.g.h", 8 * 256},
      {"a b c d e f g h i j k l m n o p", 16},
      {"a b c d e f g h i j k l m n o p q", 0xFFFFFFFF},
      {"[type ~ = a]", 0xFFFFFFFF},
      {"[type~=a]", 256},
      {"[lang|=\"en\" i]", 256},
      {":nth-child(foo)", 0xFFFFFFFF},
      {":hovering", 0xFFFFFFFF},
      {"::first-line", 0xFFFFFFFF},
      {"p::before::after", 0xFFFFFFFF},
      {"> a", 0xFFFFFFFF},
      {"a >", 0xFFFFFFFF},
      {"a > > b", 0xFFFFFFFF},
      {"a,", 0xFFFFFFFF},
      {"div span.x", 256 + 2},
      {"a:not(b, c)", 0xFFFFFFFF},
      {"a:not(b > c)", 0xFFFFFFFF},
      {":is(a > b)", 0xFFFFFFFF},
      {":is(:is(a))", 0xFFFFFFFF},
      {":not(:not(a))", 0xFFFFFFFF},
      {":is(:has(a))", 0xFFFFFFFF},
      {"a:foo(b)", 0xFFFFFFFF},
      {"div.", 0xFFFFFFFF},
      {"a$b", 0xFFFFFFFF},
      {":not(:is(a))", 0xFFFFFFFF},
  };
  // :is, :not and :has count their heaviest argument wherever it stands in the list, and :where
  // counts nothing. :only-child counts as two pseudo-classes. A compound holds at most eight
  // classes and a selector at most sixteen compounds, so the rows with nine and seventeen are
  // invalid. So are nested functional pseudo-classes, and lists or combinators inside :not.
  for (const Case& k : cases) {
    style_sheet_reset(sheet_);
    const ComplexSelector* s = one_selector(sheet_, k.selector);
    if (k.specificity == 0xFFFFFFFF) {
      EXPECT_FALSE(s) << k.selector;
    } else {
      // An ASSERT leaves the whole test, since s is dereferenced next; the rows after a failing
      // one are then not run.
      ASSERT_TRUE(s) << k.selector;
      EXPECT_EQ(s->specificity, k.specificity) << k.selector;
    }
  }
}

// Inside :not the space is skipped and not read as a descendant combinator, so "a .b" means the
// same as "a.b": tag and class land in one entry of not_list.
TEST_F(CssStyleSheet, DialectNotSkipsWhiteSpace) {
  const ComplexSelector* c = one_selector(sheet_, ":not(a .b)");
  ASSERT_TRUE(c);
  const Selector& n = c->compounds[0].not_list[0];
  EXPECT_EQ(text_of(n.tag), "a");
  ASSERT_EQ(n.class_count, 1);
  EXPECT_EQ(text_of(n.classes[0]), "b");
}

TEST_F(CssStyleSheet, NthForms) {
  struct Case {
    const char* text;
    bool ok;
    // Step and offset of an+b: "odd" is 2n+1, "EVEN" is 2n+0, and "+5" has step 0. Both must fit
    // in 16 signed bits, so 32767n and n-32768 pass while 32768n is refused instead of wrapping.
    int a, b;
  } cases[] = {
      {"2n+1", true, 2, 1}, {"-n+3", true, -1, 3}, {"n", true, 1, 0},     {"odd", true, 2, 1},
      {"EVEN", true, 2, 0}, {"+5", true, 0, 5},    {"- n", true, -1, 0},  {"3n - 2", true, 3, -2},
      {"foo", false, 0, 0}, {"n+", false, 0, 0},   {"2n+1x", false, 0, 0}, {"", false, 0, 0},
      {"32767n", true, 32767, 0}, {"32768n", false, 0, 0}, {"n-32768", true, 1, -32768},
      {"99999999999999999999999n", false, 0, 0}, {"0n+0", true, 0, 0},
  };
  for (const Case& c : cases) {
    // No row expects 99, so an output that an accepted parse forgot to write would show up.
    int16_t a = 99, b = 99;
    const bool ok = parse_nth(c.text, std::strlen(c.text), a, b);
    EXPECT_EQ(ok, c.ok) << c.text;
    // What a refused parse leaves in a and b is not checked.
    if (ok && c.ok) {
      EXPECT_EQ(a, c.a) << c.text;
      EXPECT_EQ(b, c.b) << c.text;
    }
  }
}

TEST_F(CssStyleSheet, SheetFlags) {
  ASSERT_EQ(parse("[data-x]{color:red} [data-y][data-x]{color:red}"), CSS_OK);
  // Names are collected once each, in the order they are first seen: three uses of two names give
  // a count of 2 with data-x in front.
  EXPECT_EQ(sheet_.data_attribute_count, 2);
  EXPECT_EQ(sheet_.data_attributes[0], find("data-x"));
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += "[data-" + std::to_string(i) + "]";
  // Nine further names are too many to list. The field then holds an overflow mark, so it cannot
  // be taken as a length without testing for that mark first.
  ASSERT_EQ(parse(nine + "{color:red}"), CSS_OK);
  EXPECT_EQ(sheet_.data_attribute_count, DATA_ATTRIBUTES_OVERFLOW);

  style_sheet_reset(sheet_);
  ASSERT_EQ(parse("li:first-child{color:red} p::selection{color:red} .a:has(> b) c{color:red}"), CSS_OK);
  EXPECT_TRUE(sheet_.flags & SHEET_STRUCTURAL);
  EXPECT_TRUE(sheet_.flags & SHEET_PSEUDO_ELEMENTS);
  EXPECT_TRUE(sheet_.flags & SHEET_SELECTION);
  EXPECT_TRUE(sheet_.flags & SHEET_HAS);
  // The child and descendant combinators around this :has do not need the full restyle. A sibling
  // combinator does, whether it stands inside the argument, as in ":has(+ b)", or after the
  // compound, as in ":has(b) + c".
  EXPECT_FALSE(sheet_.flags & SHEET_HAS_FULL_RESTYLE);
  ASSERT_EQ(sheet_.has_count, 1);
  // The recorded compound is the one that carries :has, here ".a" with its single class, and not
  // the argument or the subject "c".
  EXPECT_EQ(sheet_.has_compounds[0]->class_count, 1);
  ASSERT_EQ(parse(".a:has(+ b){color:red}"), CSS_OK);
  EXPECT_TRUE(sheet_.flags & SHEET_HAS_FULL_RESTYLE);
  // Without this reset the flag checked next could still be the one from the sheet before.
  style_sheet_reset(sheet_);
  ASSERT_EQ(parse(".a:has(b) + c{color:red}"), CSS_OK);
  EXPECT_TRUE(sheet_.flags & SHEET_HAS_FULL_RESTYLE);
  style_sheet_reset(sheet_);
  // A :has nested in :not must be recorded as well.
  ASSERT_EQ(parse(":not(:has(b)){color:red}"), CSS_OK);
  EXPECT_EQ(sheet_.has_count, 1);
  std::string many;
  // More compounds than the table holds: the count stays at MAX_HAS_COMPOUNDS and the full restyle
  // flag stands in for those that were not recorded.
  for (int i = 0; i < 9; ++i) many += ".x" + std::to_string(i) + ":has(b){color:red} ";
  ASSERT_EQ(parse(many), CSS_OK);
  EXPECT_EQ(sheet_.has_count, MAX_HAS_COMPOUNDS);
  EXPECT_TRUE(sheet_.flags & SHEET_HAS_FULL_RESTYLE);
}

TEST_F(CssStyleSheet, TopLevelScanner) {
  // Three rules survive. The @import, the block without a selector, the unknown at-rule with its
  // nested block and the broken "bad[" rule are each skipped as a whole, and parsing goes on
  // behind them. The brace inside the quoted string does not end the block of b, and d is kept
  // although it has no declarations.
  ASSERT_EQ(parse("@import url(a.css); a{color:red} {color:blue} b{color:\"}\"; width:1px} "
                  "@unknown x { c{color:red} } bad[{color:red} d{}"),
            CSS_OK);
  ASSERT_EQ(sheet_.rule_count, 3u);
  EXPECT_EQ(text_of(sheet_.rules[0].selectors[0].compounds[0].tag), "a");
  EXPECT_EQ(sheet_.rules[1].declaration_count, 1);  // the string value fails, width stays
  EXPECT_EQ(text_of(sheet_.rules[2].selectors[0].compounds[0].tag), "d");
  // Skipped rules use up no order number, so d gets 2.
  EXPECT_EQ(sheet_.rules[2].order, 2u);
  // block_end takes the position of an opening brace and returns that of its partner. Nested
  // braces are counted, and braces in strings and comments are ignored. With no partner it returns
  // the text length, as for "{{}", where only the inner block closes.
  EXPECT_EQ(block_end("{a{b}c}", 7, 0), 6u);
  EXPECT_EQ(block_end("{'}'}", 5, 0), 4u);
  EXPECT_EQ(block_end("{/*}*/}", 7, 0), 6u);
  EXPECT_EQ(block_end("{{}", 3, 0), 3u);
  style_sheet_reset(sheet_);
  ASSERT_EQ(parse("a{color:red"), CSS_OK);  // an unmatched block runs to the end
  EXPECT_EQ(sheet_.rule_count, 1u);
}

TEST_F(CssStyleSheet, MediaRules) {
  ASSERT_EQ(parse("a{color:red} @media (max-width: 600px) { a {color:blue} }"), CSS_OK);
  ASSERT_EQ(sheet_.rule_count, 2u);
  ASSERT_TRUE(sheet_.rules[1].media);
  EXPECT_FLOAT_EQ(sheet_.rules[1].media->max_width, 600);
  EXPECT_TRUE(sheet_.flags & SHEET_MEDIA);
  // The values are viewport width, height, dark colour scheme, and a coarse pointer that cannot
  // hover.
  MediaEnv env{800, 600, false, false};
  EXPECT_TRUE(media_matches(sheet_.rules[0].media, env));
  EXPECT_FALSE(media_matches(sheet_.rules[1].media, env));

  struct Case {
    const char* prelude;
    MediaEnv env;
    bool matches;
  } cases[] = {
      {"screen and (min-width: 100px)", {100, 10, false, false}, true},
      {"screen and (min-width: 100px)", {99, 10, false, false}, false},
      {"print", {100, 100, false, false}, false},
      {"only screen", {100, 100, false, false}, false},
      {"not print", {100, 100, false, false}, false},
      {"(min-width: 10em)", {1000, 100, false, false}, false},
      {"(min-width: 1in)", {96, 100, false, false}, true},
      {"(hover: none)", {100, 100, false, true}, true},
      {"(hover: none)", {100, 100, false, false}, false},
      {"(hover)", {100, 100, false, false}, true},
      {"(pointer: coarse)", {100, 100, false, true}, true},
      {"(pointer: fine)", {100, 100, false, true}, false},
      {"(pointer: bogus)", {100, 100, false, false}, false},
      {"screen, print", {100, 100, false, false}, false},
      {"(prefers-color-scheme: dark)", {100, 100, true, false}, true},
      {"(prefers-color-scheme: dark)", {100, 100, false, false}, false},
      {"(PREFERS-COLOR-SCHEME: LIGHT)", {100, 100, false, false}, true},
      {"(prefers-color-scheme: sepia)", {100, 100, true, false}, true},
      {"(orientation: portrait)", {100, 200, false, false}, true},
      {"(orientation: landscape)", {100, 200, false, false}, false},
      {"(prefers-reduced-motion: no-preference)", {1, 1, false, false}, true},
      {"(prefers-reduced-motion: reduce)", {1, 1, false, false}, false},
      {"(min-resolution: 2dppx)", {1, 1, false, false}, false},
      {"(max-height: 50px) and (min-height: 10px)", {1, 30, false, false}, true},
      {"", {1, 1, false, false}, true},
  };
  // Features that are not understood mostly fail to match: em widths, "only screen", "not print"
  // and "(pointer: bogus)". An unknown colour scheme and an empty prelude do match. One inch is
  // 96px, so a width of 96 just meets 1in.
  for (const Case& c : cases) {
    const MediaCondition* m = parse_media_condition(sheet_, c.prelude, std::strlen(c.prelude));
    // Conditions that can never match still give an object; the refusal is held in the condition
    // and not in a null pointer.
    ASSERT_TRUE(m);
    EXPECT_EQ(media_matches(m, c.env), c.matches) << c.prelude;
  }
  style_sheet_reset(sheet_);
  // At-rule names are matched in lower case only, so "@MEDIA" is skipped like an unknown rule and
  // d is lost, which leaves b and c.
  ASSERT_EQ(parse("@media (min-width: 1px) { @media print { a{color:red} } b{color:red} }"
                  "@supports (display: grid) { @media print { c{color:red} } }"
                  "@MEDIA print { d{color:red} }"),
            CSS_OK);
  ASSERT_EQ(sheet_.rule_count, 2u);  // the nested @media is skipped; @media inside @supports works
  EXPECT_EQ(text_of(sheet_.rules[0].selectors[0].compounds[0].tag), "b");
  EXPECT_EQ(text_of(sheet_.rules[1].selectors[0].compounds[0].tag), "c");
  // A rule under a print condition is still stored, but marked so that it cannot match.
  EXPECT_TRUE(sheet_.rules[1].media->never);
}

TEST_F(CssStyleSheet, Supports) {
  struct Case {
    const char* condition;
    bool holds;
  } cases[] = {
      {"(display: grid) and (not (color: nonsense))", true},
      {"(foo: bar)", false},
      {"not (foo: bar)", true},
      {"(foo: bar) or (color: red)", true},
      {"(color: red) and (foo: bar) or (width: 1px)", true},  // left to right
      {"((color: red))", true},
      {"selector(a > b)", false},
      {"(color red)", false},
      {"(margin: 1px 2px)", true},
      {"notable", false},
      {"(color: red) andx (width: 1px)", true},
      {"(color: red)or(width: 1px)", true},
  };
  // "and" and "or" have equal rank. In the marked row, true and false gives false, and false or
  // true gives true. Spaces around the operators are optional, but "notable" is not read as "not".
  for (const Case& c : cases) {
    size_t pos = 0;
    EXPECT_EQ(supports_condition(sheet_, c.condition, std::strlen(c.condition), pos), c.holds) << c.condition;
  }
  std::string deep;
  for (int i = 0; i < 6; ++i) deep += "@supports (color: red) { ";
  deep += "a{color:red}";
  for (int i = 0; i < 6; ++i) deep += " }";
  // Blocks nested too deeply are dropped without making the parse fail.
  ASSERT_EQ(parse(deep), CSS_OK);
  EXPECT_EQ(sheet_.rule_count, 0u);  // deeper than four levels is skipped
  ASSERT_EQ(parse("@supports (color: red) { @supports (width: 1px) { x{color:red} } }"), CSS_OK);
  EXPECT_EQ(sheet_.rule_count, 1u);
}

TEST_F(CssStyleSheet, KeyframesAndFontFaces) {
  ASSERT_EQ(parse("@keyframes x { to {opacity:1} from {opacity:0} }"
                  "@keyframes y { 50%, 10% {opacity:0.5} 10% {width: 1px} bogus{} }"
                  "@keyframes x { from {opacity:0.25} }"
                  "@keyframes 5 { from {opacity:0} }"
                  "@keyframes e {}"
                  "@keyframes \"q\" { from { margin: 1px } }"),
            CSS_OK);
  // The four sets are x, y, the second x and q. The name 5 is not an identifier, and a set without
  // frames, such as e, is not stored.
  ASSERT_EQ(sheet_.keyframes_count, 4u);
  const KeyframesSet& x = sheet_.keyframes[0];
  ASSERT_EQ(x.count, 2u);
  // Frames are sorted by offset, so "from" comes first although "to" was written before it.
  EXPECT_FLOAT_EQ(x.frames[0].offset, 0);
  EXPECT_FLOAT_EQ(x.frames[0].declarations[0].value.number, 0);
  EXPECT_FLOAT_EQ(x.frames[1].offset, 1);
  const KeyframesSet& y = sheet_.keyframes[1];
  // "50%, 10%" makes one frame per offset with the same declarations, the second 10% block adds a
  // third, and "bogus" adds none.
  ASSERT_EQ(y.count, 3u);
  EXPECT_FLOAT_EQ(y.frames[0].offset, 0.1f);
  EXPECT_EQ(y.frames[0].declarations[0].property, P_OPACITY);  // stable: the first 10% stays first
  EXPECT_FLOAT_EQ(y.frames[1].offset, 0.1f);
  EXPECT_EQ(y.frames[1].declarations[0].property, P_WIDTH);
  EXPECT_FLOAT_EQ(y.frames[2].offset, 0.5f);
  const KeyframesSet* found = find_keyframes(sheet_, find("x"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->count, 1u);  // the one defined last
  EXPECT_FLOAT_EQ(found->frames[0].declarations[0].value.number, 0.25f);
  const KeyframesSet* q = find_keyframes(sheet_, find("q"));
  ASSERT_TRUE(q);
  // Shorthands are expanded inside frames too, and a quoted name is stored without its quotes.
  EXPECT_EQ(q->frames[0].declaration_count, 4);
  EXPECT_FALSE(find_keyframes(sheet_, find("e")));

  ASSERT_EQ(parse("@font-face { font-family: 'My Font'; src: URL( \"fonts/my.ttf\" ) format('truetype'); }"
                  "@font-face { font-family: x }"
                  "@FONT-FACE { font-family: y; src: url(y) }"),
            CSS_OK);
  // A face needs both a family and a source, so the second is dropped. The third is complete, but
  // its at-keyword is in capitals, while the function name URL may be in either case.
  ASSERT_EQ(sheet_.face_count, 1u);
  EXPECT_EQ(text_of(sheet_.faces[0].family), "My Font");
  EXPECT_EQ(text_of(sheet_.faces[0].source), "fonts/my.ttf");
}

TEST_F(CssStyleSheet, ResetEmptiesTheSheet) {
  ASSERT_EQ(parse("a{color:red} @keyframes k{from{opacity:0}} @font-face{font-family:a;src:url(b)}"), CSS_OK);
  style_sheet_reset(sheet_);
  EXPECT_EQ(sheet_.rule_count, 0u);
  EXPECT_EQ(sheet_.keyframes_count, 0u);
  EXPECT_EQ(sheet_.face_count, 0u);
  // The arena is emptied with the counts, so pointers taken from the sheet must not be used after
  // a reset.
  EXPECT_EQ(sheet_.arena.total, 0u);
  ASSERT_EQ(parse("b{color:red}"), CSS_OK);
  EXPECT_EQ(sheet_.rules[0].order, 0u);
}

}  // namespace
}  // namespace tui::test
