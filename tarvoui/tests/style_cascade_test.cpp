// Cascade order, generated nodes and the restyle's dirtiness and arenas.
#include "services/headless.hpp"
#include "style/generated_nodes.hpp"
#include "style_fixture.hpp"

using namespace tui;
using namespace tui_test;

namespace {

class StyleCascade : public StyleFixture {
 protected:
  std::string marker_of(std::string_view id) {
    tui_node* li = by_id(id);
    // In generated_kind 0 is an ordinary node, 1 is ::before, 2 is ::after and 4 is a list marker.
    if (!li || !li->first_child || li->first_child->generated_kind != 4) return "<none>";
    tui_node* t = li->first_child->first_child;
    return t && t->text ? std::string(t->text, t->text_length) : "";
  }
};

TEST_F(StyleCascade, OriginSpecificityStyleAttributeAndImportance) {
  // Normal declarations rank by specificity, then by order, and a style attribute beats both.
  // !important lifts a declaration above the normal ones, so div{width:1px !important} beats #t;
  // between two important ones the style attribute wins again.
  struct Case {
    const char* css;
    const char* attrs;
    float width;
  } cases[] = {
      {"div{width:1px} #t{width:2px} .c{width:3px}", "id=t class=c", 2},
      {"#t{width:2px} div{width:1px}", "id=t", 2},
      {"div.c{width:4px} .c{width:3px}", "id=t class=c", 4},
      {".c{width:3px} .c{width:5px}", "id=t class=c", 5},  // later wins a tie
      {"#t{width:2px}", "id=t style='width:9px'", 9},
      {"#t{width:2px !important}", "id=t style='width:9px'", 2},
      {"#t{width:2px !important}", "id=t style='width:9px !important'", 9},
      {"div{width:1px !important} #t{width:2px}", "id=t", 1},
      {".a, #t{width:6px} div{width:1px}", "id=t class=a", 6},  // best selector of the rule counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.css);
    // A new host for each case keeps the sheet and nodes of the last one from taking part.
    TearDown();
    SetUp();
    page(c.css, std::string("<div ") + c.attrs + ">x</div>");
    EXPECT_FLOAT_EQ(style("t").layout.width.value, c.width);
  }
  // The user-agent sheet comes first whatever its specificity: an author type rule beats it.
  TearDown();
  SetUp();
  page("li{display:inline}", "<ul><li id=t>x</li></ul>");
  EXPECT_EQ(style("t").layout.display, DISPLAY_INLINE);
}

TEST_F(StyleCascade, UserAgentDefaults) {
  page("", "<div id=d>x</div><h1 id=h>y</h1><span id=s>z</span>");
  EXPECT_EQ(style("d").layout.display, DISPLAY_BLOCK);
  EXPECT_EQ(style("s").layout.display, DISPLAY_INLINE);
  EXPECT_FLOAT_EQ(style("h").layout.font_size, 32);
  EXPECT_FLOAT_EQ(style("h").layout.font_weight, 700);
  // The margin is resolved against the heading's own 32px font, not the parent's: 0.67 x 32 =
  // 21.44.
  EXPECT_FLOAT_EQ(style("h").layout.margin[0].value, 0.67f * 32);
}

TEST_F(StyleCascade, MarkerTexts) {
  // Letters count without a zero: 26 is z, 27 is aa, and 702 = 26 x 26 + 26 is ZZ. Roman numerals
  // cover 1 to 3999, and anything outside gives "?.". The bullet types ignore the ordinal.
  struct Case {
    std::uint8_t type;
    long ordinal;
    const char* text;
  } cases[] = {
      {KW_DISC, 1, "\xE2\x80\xA2"}, {KW_CIRCLE, 3, "\xE2\x97\xA6"}, {KW_SQUARE, 1, "\xE2\x96\xAA"},
      {KW_DECIMAL, 7, "7."},        {KW_DECIMAL, -2, "-2."},        {KW_LOWER_ALPHA, 1, "a."},
      {KW_LOWER_ALPHA, 26, "z."},   {KW_LOWER_ALPHA, 27, "aa."},    {KW_UPPER_ALPHA, 702, "ZZ."},
      {KW_UPPER_ROMAN, 4, "IV."},   {KW_LOWER_ROMAN, 1994, "mcmxciv."}, {KW_UPPER_ROMAN, 3999, "MMMCMXCIX."},
      {KW_UPPER_ROMAN, 4000, "?."}, {KW_LOWER_ROMAN, 0, "?."},      {KW_NONE, 3, ""},
  };
  for (const Case& c : cases) {
    char out[32];
    // The string is built from the returned length, so the test does not rely on a terminator in
    // the buffer.
    const std::size_t n = marker_text(c.type, c.ordinal, out);
    EXPECT_EQ(std::string(out, n), c.text) << int(c.type) << " " << c.ordinal;
  }
}

TEST_F(StyleCascade, ListMarkersAreGeneratedAndNumbered) {
  page("", "<ul><li id=a>x</li></ul><ol start=5><li>a</li><li>b</li><li id=c>c</li></ol>"
           "<ul><li id=n style='list-style-type:none'>n</li></ul>");
  EXPECT_EQ(marker_of("a"), "\xE2\x80\xA2");
  // The list starts at 5, so its third item is 7.
  EXPECT_EQ(marker_of("c"), "7.");
  EXPECT_EQ(marker_of("n"), "<none>");
  tui_node* marker = by_id("a")->first_child;
  ASSERT_NE(marker->computed_style, nullptr);
  EXPECT_EQ(marker->computed_style->layout.display, DISPLAY_BLOCK);
  // An outside marker is a left float with a margin of -38.4 px. That is more than its 32 px
  // width, so it hangs outside the item and takes no room from the text.
  EXPECT_EQ(marker->computed_style->layout.float_, KW_LEFT);
  EXPECT_FLOAT_EQ(marker->computed_style->layout.width.value, 32);
  EXPECT_FLOAT_EQ(marker->computed_style->layout.margin[3].value, -2.4f * 16);
  // Turning the type off removes the marker at the next restyle; a second restyle keeps it stable.
  set_attr("a", "style", "list-style-type:none");
  restyle();
  EXPECT_EQ(marker_of("a"), "<none>");
  set_attr("a", "style", "list-style-position:inside");
  restyle();
  // The second restyle must reuse the marker. The last check allows just two children, the marker
  // and the text, so a duplicate would be caught.
  restyle();
  EXPECT_EQ(marker_of("a"), "\xE2\x80\xA2");
  EXPECT_EQ(by_id("a")->first_child->computed_style->layout.display, DISPLAY_INLINE);
  EXPECT_EQ(by_id("a")->first_child->next_sibling->next_sibling, nullptr);
}

TEST_F(StyleCascade, BeforeAndAfterNeedStringContent) {
  page("#t::before{color:red} #t::after{content:'!'}", "<div id=t>x</div>");
  tui_node* t = by_id("t");
  EXPECT_EQ(t->first_child->generated_kind, 0);  // no content, no node
  ASSERT_EQ(t->last_child->generated_kind, 2);
  EXPECT_EQ(text_of(t->last_child), "!");
  const std::string css = "#t::before{content:'>'} #t.k::before{content:none}";
  // Loading again replaces the earlier sheet, so the ::after rule goes with it and its node is
  // removed at the restyle.
  ASSERT_EQ(tui_load_css(host, css.data(), css.size()), TUI_OK);
  restyle();
  ASSERT_EQ(t->first_child->generated_kind, 1);
  EXPECT_EQ(text_of(t->first_child), ">");
  EXPECT_NE(t->last_child->generated_kind, 2);
  add_class("t", "k");
  // The rule with the extra class is more specific, and its content:none removes the node that
  // already exists.
  restyle();
  EXPECT_EQ(t->first_child->generated_kind, 0);
}

// Each case adds a class that changes one property and checks how much work the restyle asks for.
// A layout property marks both layout and paint; the last two rows change the style but ask for
// neither.
TEST_F(StyleCascade, PaintOnlyVersusLayoutDirtiness) {
  struct Case {
    const char* css;
    std::uint8_t bits;
    bool relayout;
  } cases[] = {
      {".k{color:red}", DIRTY_PAINT, false},
      {".k{background-color:blue}", DIRTY_PAINT, false},
      {".k{transform:rotate(10deg)}", DIRTY_PAINT, false},
      {".k{width:5px}", DIRTY_LAYOUT | DIRTY_PAINT, true},
      {".k{font-size:30px}", DIRTY_LAYOUT | DIRTY_PAINT, true},
      {".k{transform-origin:0 0}", 0, false},
      {".k{--x:1}", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.css);
    TearDown();
    SetUp();
    page(c.css, "<div><p id=t>x</p></div>");
    // Building the page leaves its own flags behind. They are cleared so that the bits read later
    // come from the class change.
    consume_dirt();
    add_class("t", "k");
    EXPECT_TRUE(by_id("t")->dirty & DIRTY_STYLE);
    // Cleared between the mutation and the restyle, so the check below sees only what the restyle
    // itself requests.
    doc->needs_restyle_or_relayout = 0;
    restyle();
    EXPECT_EQ(by_id("t")->dirty & (DIRTY_LAYOUT | DIRTY_PAINT), c.bits);
    EXPECT_EQ(doc->needs_restyle_or_relayout != 0, c.relayout);
    EXPECT_EQ(by_id("t")->dirty & DIRTY_STYLE, 0);
    if (c.relayout) {
      // The parent is marked too, so that a walk from the root can find the dirty node.
      EXPECT_TRUE(by_id("t")->parent->dirty & DIRTY_DESCENDANT);
    }
  }
}

TEST_F(StyleCascade, DataAttributesOnlyRestyleWhenASelectorNamesThem) {
  page("[data-on]{color:red}", "<div id=t>x</div>");
  consume_dirt();
  set_attr("t", "data-other", "1");
  // No selector names data-other, so the change cannot affect a match and the restyle is skipped.
  EXPECT_FALSE(by_id("t")->dirty & DIRTY_STYLE);
  set_attr("t", "data-on", "1");
  EXPECT_TRUE(by_id("t")->dirty & DIRTY_STYLE);
  restyle();
  EXPECT_EQ(style("t").paint.color, 0xFFFF0000u);
  consume_dirt();
  set_attr("t", "title", "x");
  // The shortcut is limited to data attributes: title is in no selector either, yet it still marks
  // the node.
  EXPECT_TRUE(by_id("t")->dirty & DIRTY_STYLE);
}

TEST_F(StyleCascade, IncrementalRestyleOnlyTouchesTheDirtyPart) {
  page(".k{color:red}", "<div id=a><p id=b>x</p></div><div id=c><p id=d>y</p></div>");
  // The addresses are kept because an untouched node must hold the very same style object, not
  // just equal values.
  const ComputedStyle* c_before = by_id("c")->computed_style;
  const ComputedStyle* d_before = by_id("d")->computed_style;
  add_class("a", "k");
  restyle();
  EXPECT_EQ(style("b").paint.color, 0xFFFF0000u);  // inherited through the forced child
  EXPECT_EQ(by_id("c")->computed_style, c_before);
  EXPECT_EQ(by_id("d")->computed_style, d_before);
}

TEST_F(StyleCascade, SiblingsAndCousinsShareStyles) {
  page("td{padding:1px}", "<table><tbody><tr><td id=a>1</td><td id=b>2</td></tr>"
                          "<tr><td id=c>3</td><td id=d>4</td></tr></tbody></table>");
  // These compare addresses. Equal cells in one row and in different rows point to one style
  // object, so a write through one of them would show in the others.
  EXPECT_EQ(by_id("a")->computed_style, by_id("b")->computed_style);
  EXPECT_EQ(by_id("a")->computed_style, by_id("c")->computed_style);
  EXPECT_EQ(by_id("b")->computed_style, by_id("d")->computed_style);
}

TEST_F(StyleCascade, GrownArenaIsCompactedAndTheNextFrameIsFull) {
  std::string html = "<div>";
  for (int i = 0; i < 300; ++i) html += "<p id=p" + std::to_string(i) + ">x</p>";
  html += "</div>";
  page("p{margin:1px} .k{color:red} .k2{color:blue}", html);
  ASSERT_EQ(tui_attach(host, fake_parent()), TUI_OK);
  HeadlessView* view = headless_view(host->view);
  tui_host_frame(host);
  consume_dirt();  // what layout consumes
  tui_host_frame(host);
  // An ordinary second frame has to be partial; otherwise a full paint later would prove nothing
  // about compaction.
  ASSERT_FALSE(view->paints.back().full);
  doc->repaint_all = 0;
  const std::uint64_t start = doc->style_arena.total;
  bool compacted = false;
  // Each round switches the class on 100 of the 300 paragraphs, so new styles keep filling the
  // arena. repaint_all was cleared above, and its return is the sign that compaction ran; the
  // limit of 400 rounds keeps a failure from looping for ever.
  for (int round = 0; round < 400 && !compacted; ++round) {
    for (int i = 0; i < 300; i += 3) {
      const std::string id = "p" + std::to_string(i);
      const char* cls = round % 2 ? "k" : "k2";
      // The length follows the name: odd rounds write "k" with 1 character, even rounds "k2" with
      // 2.
      tui_set_attribute(by_id(id), "class", 5, cls, 2 - (round % 2));
    }
    restyle();
    compacted = doc->repaint_all != 0;
  }
  ASSERT_TRUE(compacted);
  // The total is back near where it began. The style read next belongs to p1, which the loop never
  // changes, so it also checks nodes that only had to be moved.
  EXPECT_LT(doc->style_arena.total, start + COMPACTION_MIN_GROWTH);
  // Every node points into the live arena: styles still read correctly.
  EXPECT_FLOAT_EQ(style("p1").layout.margin[0].value, 1);
  // The next frame is painted in full because of the compaction alone, and the one after is not.
  consume_dirt();
  tui_host_frame(host);
  ASSERT_FALSE(view->paints.empty());
  EXPECT_TRUE(view->paints.back().full);
  EXPECT_EQ(doc->repaint_all, 0);
  consume_dirt();
  tui_host_frame(host);
  // repaint_all is used up by the one full frame, so painting is partial again.
  EXPECT_FALSE(view->paints.back().full);
}

TEST_F(StyleCascade, DirAndLangAttributes) {
  // dir=auto looks at the text: the Hebrew letters make it right-to-left, while digits have no
  // strong direction and leave it left-to-right. Both direction and language reach the inner spans
  // by inheritance.
  page("", "<div id=r dir=rtl><span id=i>x</span></div><p id=a dir=auto>\xD7\x90\xD7\x91</p>"
           "<p id=l lang=ko><span id=k>x</span></p><p id=n dir=auto>123</p>");
  EXPECT_EQ(style("r").layout.direction, KW_RTL);
  EXPECT_EQ(style("r").layout.unicode_bidi, KW_ISOLATE);
  EXPECT_EQ(style("i").layout.direction, KW_RTL);
  EXPECT_EQ(style("a").layout.direction, KW_RTL);
  EXPECT_EQ(style("n").layout.direction, KW_LTR);
  EXPECT_EQ(std::string(atom_text(&doc->atoms, style("k").layout.language)), "ko");
}

TEST_F(StyleCascade, PseudoElementColours) {
  page("input::placeholder{color:red} ::selection{background-color:blue;color:white} "
       "::inactive-selection{background-color:gray}",
       "<input id=i><p id=p>x</p>");
  // These colours are stored in the element's own paint style rather than in generated nodes. They
  // are ARGB, so opaque red is 0xFFFF0000.
  EXPECT_EQ(style("i").paint.placeholder_color, 0xFFFF0000u);
  EXPECT_EQ(style("p").paint.selection_background, 0xFF0000FFu);
  EXPECT_EQ(style("p").paint.selection_color, 0xFFFFFFFFu);
  EXPECT_EQ(style("p").paint.inactive_selection_background, 0xFF808080u);
}

TEST_F(StyleCascade, MediaRulesAndViewportUnits) {
  tui_host_set_viewport(host, 400, 300);
  page("@media (min-width: 500px){#t{width:5px}} #u{height:10vh}", "<div id=t>x</div><div id=u>y</div>");
  // At 400 wide the min-width of 500px does not match, so the width stays auto; 10vh of 300 is 30.
  EXPECT_EQ(unit_of(style("t").layout.width), UNIT_AUTO);
  EXPECT_FLOAT_EQ(style("u").layout.height.value, 30);
  tui_host_set_viewport(host, 600, 500);
  // One restyle after the resize must both match the media rule again and recompute the viewport
  // unit, now 10% of 500.
  restyle();
  EXPECT_FLOAT_EQ(style("t").layout.width.value, 5);
  EXPECT_FLOAT_EQ(style("u").layout.height.value, 50);
}

}  // namespace
