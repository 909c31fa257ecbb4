// Box sizing, lengths, replaced elements, the result cache and incremental relayout.
#include <cmath>
#include <limits>

#include "memory/memory.hpp"
#include "layout_fixture.hpp"

namespace tui_layout_test {
namespace {

using tui::CssLength;

// Each row resolves one length against a base, where a negative base stands for "no base known"
// and the fallback comes back when nothing can be computed. The fallback differs between rows so
// that a returned fallback can be told from a computed value: 25% without a base gives -1 in one
// row and 0 in the next. For a mixed minimum of 300px and 50%, base 800 compares 300 with 400 and
// gives 300, while base 400 compares 300 with 200 and gives 200.
TEST(LayoutLengths, ResolveLengthTable) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    CssLength value;
    float base, fallback, want;
  } cases[] = {
      {{12, tui::UNIT_PX}, 100, -1, 12},
      {{25, tui::UNIT_PERCENT}, 200, -1, 50},
      {{25, tui::UNIT_PERCENT}, -1, -1, -1},          // no base: the fallback
      {{25, tui::UNIT_PERCENT}, -1, 0, 0},
      {{0, tui::UNIT_AUTO}, 100, -1, -1},
      {{0, tui::UNIT_NONE}, 100, -1e30f, -1e30f},
      {tui::px_percent(10, 50), 200, -1, 110},       // 10px + 50%
      {tui::px_percent(10, 50), -1, -1, -1},
      // min() and max() of a px part and a percentage keep their operator above the unit byte.
      {{300, tui::px_percent(0, 50).unit | (tui::LENGTH_MIN << 8)}, 800, -1, 300},
      {{300, tui::px_percent(0, 50).unit | (tui::LENGTH_MIN << 8)}, 400, -1, 200},
      {{300, tui::px_percent(0, 50).unit | (tui::LENGTH_MAX << 8)}, 400, -1, 300},
      {{300, tui::px_percent(0, 50).unit | (tui::LENGTH_MAX << 8)}, 800, -1, 400},
      {{300, tui::px_percent(0, 50).unit | (tui::LENGTH_MIN << 8)}, -1, -1, 300},  // no base: the px part
      {{inf, tui::UNIT_PX}, 100, -1, -1},            // non-finite values never escape
      {{nan, tui::UNIT_PERCENT}, 100, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(tui::resolve_length(c.value, c.base, c.fallback), c.want)
        << c.value.value << " unit " << c.value.unit << " base " << c.base;
  }
  EXPECT_TRUE(tui::is_percent_length({5, tui::UNIT_PERCENT}));
  EXPECT_TRUE(tui::is_percent_length(tui::px_percent(3, 1)));
  // A mixed length whose percentage part is zero counts as plain px, since its result cannot
  // depend on the base.
  EXPECT_FALSE(tui::is_percent_length(tui::px_percent(3, 0)));
  EXPECT_FALSE(tui::is_percent_length({5, tui::UNIT_PX}));
  EXPECT_TRUE(tui::is_percent_length({300, tui::px_percent(0, 50).unit | (tui::LENGTH_MAX << 8)}));
}

using LayoutMinMax = LayoutFixture;

// Lengths of min() and max() mixing px and percentages, through the cascade into layout.
TEST_F(LayoutMinMax, MixedMinAndMaxReachLayout) {
  // Percentages resolve against an 800 px wide containing block, so 50% is 400 and 10% is 80. In
  // the last row 5% is 40, the maximum becomes 60, and that caps the width of 100.
  struct Row {
    const char* css;
    float width, height;
  } rows[] = {
      {"width:min(50%, 300px)", 300, 10},
      {"width:max(50%, 300px)", 400, 10},
      {"width:min(10%, 300px)", 80, 10},
      {"width:100px;height:max(10%, 30px)", 100, 30},  // percent height without a definite base
      {"width:100px;min-width:min(50%, 200px)", 200, 10},
      {"width:100px;max-width:max(5%, 60px)", 60, 10},
  };
  for (const Row& r : rows) {
    // The row's declarations come after the shared height in the same rule, so a row that sets its
    // own height overrides the 10px.
    load(std::string("#a{height:10px;") + r.css + "}", "<div id=\"a\"></div>");
    const tui_rect got = rect("a");
    EXPECT_FLOAT_EQ(got.width, r.width) << r.css;
    EXPECT_FLOAT_EQ(got.height, r.height) << r.css;
  }
}

// Finite values are truncated towards zero, so -3.5 gives -3 and not -4. Those beyond the 32-bit
// range stop at its ends, and NaN and the infinities become 0. A bare cast of such values would be
// undefined behaviour in C++.
TEST(LayoutLengths, FloatToIntegerIsGuarded) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float in;
    std::int32_t want;
  } cases[] = {{12.7f, 12}, {-3.5f, -3}, {inf, 0}, {-inf, 0}, {std::nanf(""), 0}, {1e20f, INT32_MAX},
               {-1e20f, INT32_MIN}};
  for (const Case& c : cases) EXPECT_EQ(tui::to_int_checked(c.in), c.want) << c.in;
}

using LayoutCore = LayoutFixture;

// The blocks sit in an 800 px wide container. Percentage padding counts against that width, so
// #pct is 400 wide plus 80 on each side. The ratio boxes need height:auto to undo the 10px of the
// div rule, as a fixed height would leave the ratio nothing to decide. With the default
// content-box sizing the padding is added after the ratio: 200 / 2 = 100, then 5 on each side
// makes 210 by 110.
TEST_F(LayoutCore, SizingTable) {
  load("div{height:10px}"
       "#minmax{min-width:200px;max-width:100px}"
       "#ratio{width:200px;aspect-ratio:2;height:auto}"
       "#ratio_bb{width:200px;aspect-ratio:2;height:auto;box-sizing:border-box;padding:10px}"
       "#ratio_content{width:200px;aspect-ratio:2;height:auto;padding:5px}"
       "#pct{width:50%;padding:0 10%}"
       "#bb{width:100px;padding:0 20px;border:5px solid black;box-sizing:border-box}"
       "#bb_small{width:10px;padding:0 20px;box-sizing:border-box}"
       "#lh{height:auto;font-size:10px;line-height:normal}",
       "<div id=\"minmax\"></div><div id=\"ratio\"></div><div id=\"ratio_bb\"></div><div id=\"ratio_content\"></div>"
       "<div id=\"pct\"></div><div id=\"bb\"></div><div id=\"bb_small\"></div><div id=\"lh\">x</div>");
  struct Case {
    const char* id;
    float width, height;
  } cases[] = {
      {"minmax", 200, 10},        // the minimum wins over the maximum
      {"ratio", 200, 100},        // content height 200 / 2
      {"ratio_bb", 200, 100},     // border box 200 / 2
      {"ratio_content", 210, 110},
      {"pct", 560, 10},           // 400 + 2 * 80
      {"bb", 100, 10},
      {"bb_small", 40, 10},       // never narrower than its paddings
      {"lh", 800, 12},            // line-height normal is 1.2
  };
  for (const Case& c : cases) {
    const tui_rect r = rect(c.id);
    EXPECT_FLOAT_EQ(r.width, c.width) << c.id;
    EXPECT_FLOAT_EQ(r.height, c.height) << c.id;
  }
}

// In the #css case a ratio taken from the attributes would turn the height of 40 into a width of
// 240 (60 / 10 * 40); the expected 60 shows that the two axes are settled separately.
TEST_F(LayoutCore, ImageSizesFromAttributes) {
  load("img{display:block}#css{height:40px}",
       "<img id=\"w\" width=\"50\"><img id=\"wh\" width=\"50\" height=\"30\"><img id=\"bad\" width=\"-4\" height=\"x\">"
       "<img id=\"css\" width=\"60\" height=\"10\">");
  struct Case {
    const char* id;
    float width, height;
  } cases[] = {
      {"w", 50, 0},      // no natural size: the height follows as 0
      {"wh", 50, 30},
      {"bad", 0, 0},     // attributes that are not positive numbers are ignored
      {"css", 60, 40},   // a CSS height takes the width attribute as it is, not through the ratio
  };
  for (const Case& c : cases) {
    const tui_rect r = rect(c.id);
    EXPECT_FLOAT_EQ(r.width, c.width) << c.id;
    EXPECT_FLOAT_EQ(r.height, c.height) << c.id;
  }
}

// Text measures 10 px a character at this font size, and padding and border are zero, so the
// widths can be counted from the strings: "fifteen letters" has 15 characters and gives 150, while
// "abc" would give 30 and is raised to the minimum of 100. For the select, "longest" gives 70,
// plus 20.
TEST_F(LayoutCore, FormControlWidthsComeFromTheirShownText) {
  load("input,select,textarea{padding:0;border:0;margin:0;font-size:10px;display:inline-block}",
       "<div><input id=\"short\" value=\"abc\"> <input id=\"long\" value=\"fifteen letters\"> "
       "<input id=\"ph\" placeholder=\"a placeholder text\"> <input id=\"btn\" type=\"button\" value=\"ok\"> "
       "<textarea id=\"ta\">one\nthe longest line of the text area\nx</textarea> "
       "<select id=\"sel\"><option>a</option><option>longest</option></select></div>");
  struct Case {
    const char* id;
    float width;
  } cases[] = {
      {"short", 100},  // text inputs are at least 10 font sizes wide
      {"long", 150},
      {"ph", 180},     // the placeholder is measured when there is no value
      {"btn", 20},     // button inputs have no minimum
      {"ta", 330},     // the widest line, beyond the 20 font-size minimum
      {"sel", 90},     // the widest option plus 20
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(rect(c.id).width, c.width) << c.id;
  // Setting a value has to invalidate the width measured earlier, or the input would stay at 150
  // instead of falling back to the minimum.
  tui_set_value(by_id("long"), "x", 1);
  layout();
  EXPECT_FLOAT_EQ(rect("long").width, 100);
}

// The counter covers the latest pass only: it is above zero after the load and must be exactly
// zero after a pass in which no node was dirty. The rectangle is compared as well, because
// skipping the work must not lose the stored geometry.
TEST_F(LayoutCore, SecondLayoutWithoutDirtyNodesLaysOutNothing) {
  load("#a{padding:5px}", "<div id=\"a\"><div>one two</div><div>three</div></div>");
  EXPECT_GT(node_layouts(), 0u);
  const tui_rect before = rect("a");
  layout();
  EXPECT_EQ(node_layouts(), 0u);
  const tui_rect after = rect("a");
  EXPECT_EQ(before.y, after.y);
  EXPECT_EQ(before.height, after.height);
}

TEST_F(LayoutCore, TextChangeRelaysOutOnlyItsPath) {
  std::string html;
  for (int i = 0; i < 50; ++i) html += "<div class=\"s\"><p>some text</p><p>more</p></div>";
  html += "<div id=\"last\"><p id=\"p\">short</p></div>";
  load("p{margin:0}.s,#last{padding:1px}", html);
  const std::uint32_t full = node_layouts();
  // Fifty blocks with two paragraphs each make 150 nodes, the least a first pass can lay out.
  EXPECT_GE(full, 150u);
  const std::string longer = "a much longer text that wraps onto more lines than before in a narrow box";
  tui_set_text_content(by_id("p"), longer.data(), longer.size());
  layout();
  EXPECT_LE(node_layouts(), 6u);  // html, body, #last, #p: the siblings come from their caches
  // The new text has 73 characters, so at 10 px each it takes 730 px and still fits on one line of
  // the 798 px content width.
  EXPECT_FLOAT_EQ(rect("p").height, 10);
  // Each sibling above is 22 high: two 10 px lines and 1 px of padding at the top and bottom. A
  // wrong height from a cache would shift this position.
  EXPECT_FLOAT_EQ(rect("last").y, 50 * 22);
}

// No node is touched here; only the fixture's viewport width changes before the pass. The cached
// result for 800 px must therefore be rejected because of the new width alone.
TEST_F(LayoutCore, ViewportChangeRelaysOut) {
  load("#a{width:50%;height:10px}", "<div id=\"a\"></div>");
  EXPECT_FLOAT_EQ(rect("a").width, 400);
  width = 300;
  layout();
  EXPECT_FLOAT_EQ(rect("a").width, 150);
}

// Once #a is hidden it takes no space, so #b moves up from 12 (10 plus two paddings of 1) to 0.
// Reading the rectangle of a node without a box must give an empty one.
TEST_F(LayoutCore, HiddenElementsLoseTheirBoxes) {
  load("#a{height:10px;padding:1px}#in{height:4px}",
       "<div id=\"a\"><div id=\"in\">text</div></div><div id=\"b\" style=\"height:5px\"></div>");
  ASSERT_NE(box("a"), nullptr);
  ASSERT_NE(box("in"), nullptr);
  tui_node* a = by_id("a");
  const char hide[] = "display:none";
  tui_set_attribute(a, "style", 5, hide, sizeof hide - 1);
  layout();
  EXPECT_EQ(box("a"), nullptr);
  EXPECT_EQ(box("in"), nullptr);  // the whole hidden subtree
  EXPECT_FLOAT_EQ(rect("b").y, 0);
  EXPECT_EQ(rect("a").width, 0);
  EXPECT_EQ(rect("in").width, 0);
}

// A measurer that returns garbage must not leave non-finite geometry behind.
float broken_measure(void*, const tui::AtomTable*, const tui::FontDesc*, const char*, std::size_t) {
  // NaN compares false with everything, so a limit written as a simple comparison can let it
  // through.
  return std::numeric_limits<float>::quiet_NaN();
}

TEST_F(LayoutCore, NonFiniteMeasurementsStayOutOfGeometry) {
  // The measurer has to be replaced before the load, which already runs a layout. The inline-block
  // and the float take their widths from their content, so the bad measurement feeds straight into
  // box sizes.
  measurer.measure = broken_measure;
  load("#a{display:inline-block}#f{float:left}", "<div id=\"p\"><span id=\"a\">word</span><div id=\"f\">x</div></div>");
  for (const char* id : {"p", "a", "f"}) {
    const tui_rect r = rect(id);
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height)) << id;
  }
}

// Drops the box of every node, so the next pass has to allocate them again instead of answering
// from cached results. The flag is set by hand because freeing boxes changes nothing that would
// otherwise request a layout.
void forget_boxes(tui_document* d) {
  for (tui::Node* n = d->all_nodes; n; n = n->all_next) tui::layout_box_free(n);
  d->needs_restyle_or_relayout = 1;
}

// The rectangles of an undisturbed pass are kept as the reference. Each round then starts without
// boxes and fails at a later allocation, and -1 switches the failures off before anything is read.
// The last pass runs with memory available and must reproduce the reference, which shows that no
// failed round left lasting damage in the tree.
TEST_F(LayoutCore, AllocationFailureAtEveryPointLeavesAConsistentTree) {
  load("#s{display:flow-root;width:300px;line-height:10px}#f{float:left;width:50px;height:30px}"
       ".ib{display:inline-block}#cb{position:relative;height:40px}#a{position:absolute;left:5px;top:5px}",
       "<div id=\"s\"><div id=\"f\"></div>some words <span class=\"ib\" id=\"ib\">in a box</span> and more "
       "words to wrap</div><div id=\"cb\"><div id=\"a\">abs</div></div>");
  const char* const ids[] = {"s", "f", "ib", "cb", "a"};
  tui_rect want[5];
  for (int i = 0; i < 5; ++i) want[i] = rect(ids[i]);
  for (long n = 0; n < 200; ++n) {
    forget_boxes(doc);
    tui::set_allocation_failure(n, true);
    layout();
    tui::set_allocation_failure(-1);
    for (const char* id : ids) {
      const tui_rect r = rect(id);  // a node without a box reads as empty, never as garbage
      EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.width)) << id << " at failure " << n;
    }
  }
  forget_boxes(doc);
  layout();
  for (int i = 0; i < 5; ++i) {
    const tui_rect r = rect(ids[i]);
    EXPECT_FLOAT_EQ(r.x, want[i].x) << ids[i];
    EXPECT_FLOAT_EQ(r.y, want[i].y) << ids[i];
    EXPECT_FLOAT_EQ(r.width, want[i].width) << ids[i];
    EXPECT_FLOAT_EQ(r.height, want[i].height) << ids[i];
  }
}

// Unlike the test above, the boxes are not dropped between the failing pass and the next one. The
// short pass itself must leave the document marked as needing layout, or its partial result would
// be kept.
TEST_F(LayoutCore, PassShortOfMemoryIsRedoneByTheNextOne) {
  load("#s{width:300px;line-height:10px}.ib{display:inline-block}",
       "<div id=\"s\">some words <span class=\"ib\" id=\"ib\">in a box</span> and more words</div>");
  layout();
  const tui_rect want_s = rect("s");
  const tui_rect want_ib = rect("ib");
  for (long n : {0L, 3L, 10L, 25L}) {
    forget_boxes(doc);
    tui::set_allocation_failure(n, true);
    layout();
    tui::set_allocation_failure(-1);
    layout();  // nothing changed since, yet the short pass must not stand
    EXPECT_EQ(rect("s").height, want_s.height) << "failure at " << n;
    EXPECT_EQ(rect("ib").x, want_ib.x) << "failure at " << n;
    EXPECT_EQ(rect("ib").width, want_ib.width) << "failure at " << n;
  }
}

// Both bad dimensions count as 0, so the 50% sizes are 0 too. The fixed 10px of #p does not depend
// on the viewport and still pushes #a down to 10.
TEST_F(LayoutCore, NonFiniteViewportGivesAnEmptyOne) {
  load("#a{width:50%;height:50%}#p{height:10px}", "<div id=\"p\"></div><div id=\"a\"></div>");
  width = std::numeric_limits<float>::infinity();
  height = std::nanf("");
  layout();
  const tui_rect r = rect("a");
  EXPECT_EQ(r.width, 0);
  EXPECT_EQ(r.height, 0);
  EXPECT_EQ(r.y, 10);
}

TEST_F(LayoutCore, ScrollOffsetsAreClampedToTheNewRange) {
  load("#sc{overflow:auto;height:100px;width:200px}#in{height:300px}", "<div id=\"sc\"><div id=\"in\"></div></div>");
  tui::Node* sc = by_id("sc");
  // Valid for the first layout, whose range is 300 - 100 = 200. The offset is written straight to
  // the node, so only the following pass can bring it within the new range.
  sc->scroll_y = 150;
  const char shorter[] = "height:120px";
  tui_set_attribute(by_id("in"), "style", 5, shorter, sizeof shorter - 1);
  layout();
  EXPECT_FLOAT_EQ(sc->scroll_y, 20);  // 120 of content in a 100 px box
}

// A refused pass must keep the request pending, or the text change would be lost. The old box
// stays readable meanwhile, and once the guard is cleared the next call does the work and resets
// the flag.
TEST_F(LayoutCore, ReentrantLayoutIsRefused) {
  load("", "<div id=\"a\">x</div>");
  doc->in_layout = 1;  // as when a callback runs during a pass
  tui_set_text_content(by_id("a"), "yy yy", 5);
  layout();
  EXPECT_TRUE(doc->needs_restyle_or_relayout);
  EXPECT_FLOAT_EQ(rect("a").height, 10);
  doc->in_layout = 0;
  layout();
  EXPECT_FALSE(doc->needs_restyle_or_relayout);
  EXPECT_GT(node_layouts(), 0u);
}

}  // namespace
}  // namespace tui_layout_test
