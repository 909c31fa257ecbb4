// Value computation: how declared values become computed fields.
#include <functional>

#include "style_fixture.hpp"

using namespace tui;
using namespace tui_test;

namespace {

// One row of the table. A failed ASSERT inside check returns from that lambda only, so the loop
// still goes on to the next row.
struct ComputeCase {
  const char* name;
  const char* parent_css;  // declarations of #p
  const char* child_css;   // declarations of #t
  std::function<void(const ComputedStyle&)> check;
};

class StyleCompute : public StyleFixture {};

// Packs a percentage as signed 64ths into the upper half of a unit word: 50 becomes 3200, or
// 0x0C80, and so 0x0C800000. The argument must lie between -512 and just under 512 to fit 16 bits.
constexpr std::uint32_t PCT64(float percent) { return static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(percent * 64))) << 16; }

// Each row is styled on its own page with an 800 by 600 viewport and a root font size of 20px. A
// row that sets no font size therefore has em and rem equal to 20px.
TEST_F(StyleCompute, DeclaredValuesBecomeComputedFields) {
  const ComputeCase cases[] = {
      {"calc percent minus px", "", "width: calc(100% - 20px)",
       [](const ComputedStyle& s) {
         // A mixed length keeps both parts: the pixels go into value and the percentage into the
         // upper half of unit, here 100 * 64 = 6400.
         EXPECT_EQ(s.layout.width.unit, UNIT_PX_PERCENT | PCT64(100));
         EXPECT_FLOAT_EQ(s.layout.width.value, -20);
       }},
      {"calc pure px with em", "font-size: 10px", "font-size: 20px; width: calc(1em + 5px)",
       [](const ComputedStyle& s) {
         // The em is the element's own 20px, so 20 + 5 = 25; the parent's 10px would give 15.
         // Without a percentage the sum folds to a plain pixel length.
         EXPECT_EQ(s.layout.width.unit, UNIT_PX);
         EXPECT_FLOAT_EQ(s.layout.width.value, 25);
       }},
      {"min of percent and px", "", "width: min(50%, 300px)",
       [](const ComputedStyle& s) {
         // A percentage cannot be compared with pixels before the containing size is known, so
         // both operands are kept. The 1 at bit 8 marks the pair as a min().
         EXPECT_EQ(s.layout.width.unit, UNIT_PX_PERCENT | (1u << 8) | PCT64(50));
         EXPECT_FLOAT_EQ(s.layout.width.value, 300);
       }},
      {"max of px and percent", "", "width: max(10px, 30%)",
       [](const ComputedStyle& s) {
         // The 2 at bit 8 marks a max(). The operands come in the other order than in the row
         // above, yet land in the same places.
         EXPECT_EQ(s.layout.width.unit, UNIT_PX_PERCENT | (2u << 8) | PCT64(30));
         EXPECT_FLOAT_EQ(s.layout.width.value, 10);
       }},
      {"min of px and em", "font-size: 16px", "width: min(10px, 1em)",
       [](const ComputedStyle& s) {
         // 1em is 16px here, so both operands are pixels and the smaller one is chosen at once.
         EXPECT_EQ(s.layout.width.unit, UNIT_PX);
         EXPECT_FLOAT_EQ(s.layout.width.value, 10);
       }},
      {"min of two percentages", "", "width: min(10%, 20%)",
       [](const ComputedStyle& s) {
         // Two percentages refer to the same base, so min() can be settled without knowing it.
         EXPECT_EQ(s.layout.width.unit, UNIT_PERCENT);
         EXPECT_FLOAT_EQ(s.layout.width.value, 10);
       }},
      {"min of mixed sums fails and keeps the earlier value", "", "width: 7px; width: min(calc(10% + 1px), 5px)",
       [](const ComputedStyle& s) {
         // The first operand already uses both the pixel and the percentage part, which leaves no
         // room for the second operand. The declaration is dropped as a whole and 7px stays.
         EXPECT_EQ(s.layout.width.unit, UNIT_PX);
         EXPECT_FLOAT_EQ(s.layout.width.value, 7);
       }},
      {"clamp picks the minimum", "", "width: clamp(10px, 5px, 20px)",
       [](const ComputedStyle& s) { EXPECT_FLOAT_EQ(s.layout.width.value, 10); }},
      {"clamp picks the maximum", "", "width: clamp(10px, 30px, 20px)",
       [](const ComputedStyle& s) { EXPECT_FLOAT_EQ(s.layout.width.value, 20); }},
      {"clamp picks the preferred", "", "width: clamp(10px, 15px, 20px)",
       [](const ComputedStyle& s) { EXPECT_FLOAT_EQ(s.layout.width.value, 15); }},
      {"font size em", "font-size: 16px", "font-size: 2em",
       [](const ComputedStyle& s) { EXPECT_FLOAT_EQ(s.layout.font_size, 32); }},
      {"font size percent", "font-size: 16px", "font-size: 150%",
       [](const ComputedStyle& s) { EXPECT_FLOAT_EQ(s.layout.font_size, 24); }},
      {"padding em uses the element's own size", "font-size: 16px", "font-size: 2em; padding-top: 1em",
       [](const ComputedStyle& s) {
         // The font size is settled first, 2 * 16 = 32, and the padding then takes 1em from that
         // result, not from the parent's 16px.
         EXPECT_EQ(s.layout.padding[0].unit, UNIT_PX);
         EXPECT_FLOAT_EQ(s.layout.padding[0].value, 32);
       }},
      {"rem uses the root font size", "", "margin-left: 2rem",
       [](const ComputedStyle& s) { EXPECT_FLOAT_EQ(s.layout.margin[3].value, 40); }},
      {"percent width stays", "", "width: 40%",
       [](const ComputedStyle& s) {
         EXPECT_EQ(s.layout.width.unit, UNIT_PERCENT);
         EXPECT_FLOAT_EQ(s.layout.width.value, 40);
       }},
      {"border colour before color takes the earlier color", "color: rgb(0, 0, 255)",
       "border-top-color: currentcolor; color: red",
       [](const ComputedStyle& s) {
         // currentcolor is resolved when its declaration is applied. At that point color is still
         // the inherited blue, and the later red does not reach back.
         EXPECT_EQ(s.paint.border_color[0], 0xFF0000FFu);
         EXPECT_EQ(s.paint.border_color[1], 0xFFFF0000u);  // unset: the final color
         EXPECT_EQ(s.paint.color, 0xFFFF0000u);
       }},
      {"color currentcolor is the parent's", "color: rgb(0, 128, 0)", "color: currentcolor",
       [](const ComputedStyle& s) { EXPECT_EQ(s.paint.color, 0xFF008000u); }},
      {"text shadow marker replaced by color", "", "color: red; text-shadow: 1px 1px",
       [](const ComputedStyle& s) {
         ASSERT_EQ(s.paint.text_shadow_count, 1);
         // The shadow names no colour, and the computed style already holds the element's red in
         // its place.
         EXPECT_EQ(s.paint.text_shadows[0].color, 0xFFFF0000u);
       }},
      {"box shadow keeps the marker", "", "color: red; box-shadow: 1px 1px",
       [](const ComputedStyle& s) {
         ASSERT_EQ(s.paint.box_shadow_count, 1);
         // Unlike a text shadow, a box shadow still holds the marker after computation, so code
         // that reads it must put in the color itself.
         EXPECT_EQ(s.paint.box_shadows[0].color, COLOR_CURRENT);
       }},
      {"line height normal", "", "line-height: normal",
       [](const ComputedStyle& s) {
         // UNIT_NONE says that value is a multiple of the font size, not a length; normal is the
         // multiple 1.2.
         EXPECT_EQ(s.layout.line_height.unit, UNIT_NONE);
         EXPECT_FLOAT_EQ(s.layout.line_height.value, 1.2f);
       }},
      {"line height number", "", "line-height: 1.5",
       [](const ComputedStyle& s) { EXPECT_FLOAT_EQ(s.layout.line_height.value, 1.5f); }},
      {"line height em", "", "font-size: 10px; line-height: 2em",
       [](const ComputedStyle& s) {
         // An em line height becomes pixels at once, 2 * 10 = 20, while a bare number stays a
         // multiple.
         EXPECT_EQ(s.layout.line_height.unit, UNIT_PX);
         EXPECT_FLOAT_EQ(s.layout.line_height.value, 20);
       }},
      {"border width percentage stores 0", "", "border-style: solid; border-top-width: 10%; border-left-width: 3px",
       [](const ComputedStyle& s) {
         // The solid style is needed for this check: without a style the width would be 0 anyway.
         // The 3px on the left shows that widths are kept here.
         EXPECT_EQ(s.layout.border_width[0], 0);
         EXPECT_EQ(s.layout.border_width[3], 3);
       }},
      {"border widths vanish without a style", "", "border-top-width: 3px",
       [](const ComputedStyle& s) { EXPECT_EQ(s.layout.border_width[0], 0); }},
      {"radius percent kept, negative zero", "", "border-top-left-radius: 50%; border-top-right-radius: 1em; border-bottom-left-radius: -5px",
       [](const ComputedStyle& s) {
         // Corners run top-left, top-right, bottom-right, bottom-left, so the negative radius
         // below is read at index 3, where it is stored as 0.
         EXPECT_EQ(s.paint.radius[0].unit, UNIT_PERCENT);
         EXPECT_FLOAT_EQ(s.paint.radius[0].value, 50);
         EXPECT_EQ(s.paint.radius[1].unit, UNIT_PX);
         EXPECT_FLOAT_EQ(s.paint.radius[1].value, 20);  // inherits 20px from html
         EXPECT_FLOAT_EQ(s.paint.radius[3].value, 0);
       }},
      {"display kinds and flow root", "", "display: flow-root",
       [](const ComputedStyle& s) {
         EXPECT_EQ(s.layout.display, DISPLAY_BLOCK);
         // display alone cannot tell flow-root from a plain block; this flag makes the difference.
         EXPECT_EQ(s.layout.flow_root, 1);
       }},
      {"table row group", "", "display: table-header-group",
       [](const ComputedStyle& s) { EXPECT_EQ(s.layout.display, DISPLAY_TABLE_ROW_GROUP); }},
      {"floated span becomes block", "", "float: left",
       [](const ComputedStyle& s) { EXPECT_EQ(s.layout.display, DISPLAY_BLOCK); }},
      {"absolute inline-flex stays", "", "display: inline-flex; position: absolute",
       [](const ComputedStyle& s) { EXPECT_EQ(s.layout.display, DISPLAY_INLINE_FLEX); }},
      {"floated inline-grid becomes grid", "", "display: inline-grid; float: right",
       [](const ComputedStyle& s) { EXPECT_EQ(s.layout.display, DISPLAY_GRID); }},
      {"absolute table cell becomes block", "", "display: table-cell; position: fixed",
       [](const ComputedStyle& s) { EXPECT_EQ(s.layout.display, DISPLAY_BLOCK); }},
      {"inherit copies the parent", "padding-top: 7px; color: red", "padding-top: inherit",
       [](const ComputedStyle& s) {
         // Padding does not inherit by itself, so the 7 can come only from the inherit keyword.
         // The red below arrives by ordinary inheritance.
         EXPECT_FLOAT_EQ(s.layout.padding[0].value, 7);
         EXPECT_EQ(s.paint.color, 0xFFFF0000u);
       }},
      {"initial and unset", "color: red", "color: initial; white-space: unset",
       [](const ComputedStyle& s) {
         // initial ignores the parent's red and gives opaque black. White space is inherited, so
         // unset takes the parent's value, which is normal because nothing sets it.
         EXPECT_EQ(s.paint.color, 0xFF000000u);
         EXPECT_EQ(s.layout.white_space, KW_NORMAL);
       }},
      {"unset of an inherited property inherits", "color: red; white-space: pre", "white-space: unset",
       [](const ComputedStyle& s) { EXPECT_EQ(s.layout.white_space, KW_PRE); }},
      {"z-index number and auto", "", "z-index: 5",
       [](const ComputedStyle& s) {
         EXPECT_EQ(s.paint.z_index, 5);
         // auto has a flag of its own, so that a z-index of 0 can be told from it.
         EXPECT_EQ(s.paint.z_index_auto, 0);
       }},
      {"grid lines and spans", "", "grid-column-start: 2; grid-column-end: span 3",
       [](const ComputedStyle& s) {
         // A positive number is a grid line and a negative one is a span: span 3 is stored as -3.
         EXPECT_EQ(s.layout.column_start, 2);
         EXPECT_EQ(s.layout.column_end, -3);
       }},
      {"max-width none", "", "max-width: 10px; max-width: none",
       [](const ComputedStyle& s) { EXPECT_EQ(s.layout.max_width.unit, UNIT_NONE); }},
      {"logical margin maps by direction", "", "direction: rtl; margin-inline-start: 5px",
       [](const ComputedStyle& s) {
         // In right-to-left text the inline start is the right side, index 1, and the left margin
         // keeps its 0.
         EXPECT_FLOAT_EQ(s.layout.margin[1].value, 5);
         EXPECT_FLOAT_EQ(s.layout.margin[3].value, 0);
       }},
      {"vw resolves against the viewport", "", "width: 10vw",
       [](const ComputedStyle& s) {
         EXPECT_EQ(s.layout.width.unit, UNIT_PX);
         // 10 percent of the 800px viewport width set in the loop below.
         EXPECT_FLOAT_EQ(s.layout.width.value, 80);
       }},
      {"background longhands merge into layers", "",
       "background-image: url(a), url(b); background-repeat: no-repeat; background-size: 2em auto",
       [](const ComputedStyle& s) {
         // The number of images sets the number of layers. The single repeat and size values apply
         // to both, which is why the second layer is checked: 2em at 20px gives a width of 40.
         ASSERT_EQ(s.paint.background_layer_count, 2);
         EXPECT_EQ(s.paint.background_layers[1].repeat_x, 0);
         EXPECT_EQ(s.paint.background_layers[1].width.unit, UNIT_PX);
         EXPECT_FLOAT_EQ(s.paint.background_layers[1].width.value, 40);
       }},
      {"background shorthand keeps whole layers", "", "background: url(a) no-repeat 10px 20px",
       [](const ComputedStyle& s) {
         ASSERT_EQ(s.paint.background_layer_count, 1);
         EXPECT_EQ(s.paint.background_layers[0].repeat_x, 0);
         // The first length of the position is the horizontal one; 20px belongs to the vertical.
         EXPECT_FLOAT_EQ(s.paint.background_layers[0].position_x.value, 10);
       }},
      {"background size after the shorthand survives an image", "",
       "background-size: 5px 6px; background-image: url(x)",
       [](const ComputedStyle& s) {
         // The size is declared while there is no image yet, so it has to be remembered until
         // url(x) creates the layer.
         ASSERT_EQ(s.paint.background_layer_count, 1);
         EXPECT_FLOAT_EQ(s.paint.background_layers[0].width.value, 5);
       }},
      {"custom property and var", "--gap: 12px", "padding-left: var(--gap)",
       [](const ComputedStyle& s) { EXPECT_FLOAT_EQ(s.layout.padding[3].value, 12); }},
      {"var resolves with the element's override", "--gap: 12px", "--gap: 3px; padding-left: var(--gap)",
       [](const ComputedStyle& s) { EXPECT_FLOAT_EQ(s.layout.padding[3].value, 3); }},
      {"var fallback", "", "padding-left: var(--missing, 4px)",
       [](const ComputedStyle& s) { EXPECT_FLOAT_EQ(s.layout.padding[3].value, 4); }},
      {"var unknown without fallback leaves the property", "", "padding-left: 9px; padding-left: var(--missing)",
       [](const ComputedStyle& s) { EXPECT_FLOAT_EQ(s.layout.padding[3].value, 9); }},
      {"mixed-case custom names resolve", "--Main-Color: rgb(1, 2, 3)", "color: var(--Main-Color)",
       [](const ComputedStyle& s) { EXPECT_EQ(s.paint.color, 0xFF010203u); }},
      {"var in a shorthand", "--m: 1px 2px", "margin: var(--m)",
       [](const ComputedStyle& s) {
         // The variable is expanded before the shorthand is split: 1px goes to top and bottom, 2px
         // to right and left.
         EXPECT_FLOAT_EQ(s.layout.margin[0].value, 1);
         EXPECT_FLOAT_EQ(s.layout.margin[1].value, 2);
         EXPECT_FLOAT_EQ(s.layout.margin[2].value, 1);
       }},
      {"var font size before em lengths", "--big: 20px", "font-size: var(--big); width: 2em",
       [](const ComputedStyle& s) { EXPECT_FLOAT_EQ(s.layout.width.value, 40); }},
      {"var yielding a list is copied into the style", "--s: 1px 2px red", "box-shadow: var(--s)",
       [](const ComputedStyle& s) {
         ASSERT_EQ(s.paint.box_shadow_count, 1);
         // The colour comes from the expanded text, so the entry holds red and not the marker for
         // the current color.
         EXPECT_EQ(s.paint.box_shadows[0].color, 0xFFFF0000u);
       }},
  };
  for (const ComputeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture state for each row keeps the styles of one row away from the next.
    TearDown();
    SetUp();
    // The viewport is set before the page is styled, because vw lengths are resolved into pixels
    // during style computation.
    tui_host_set_viewport(host, 800, 600);
    const std::string css = std::string("html{font-size:20px} #p{") + c.parent_css + "} #t{" + c.child_css + "}";
    page(css, "<div id=p><span id=t>x</span></div>");
    c.check(style("t"));
  }
}

// Brackets the limit on nested var() references with one chain that is too long and one that still
// resolves, both held by the parent and used by the child.
TEST_F(StyleCompute, VarChainDepthIsCapped) {
  std::string css = "#p{";
  // Makes --v1 to --v9 each point to the next, with the value only in --v10. Counting the
  // reference in #t, padding-left needs ten steps, and the --w chain counted the same way needs
  // eight.
  for (int i = 1; i <= 9; ++i) css += "--v" + std::to_string(i) + ": var(--v" + std::to_string(i + 1) + ");";
  css += "--v10: 8px; --w1: var(--w2); --w2: var(--w3); --w3: var(--w4); --w4: var(--w5); --w5: var(--w6);"
         "--w6: var(--w7); --w7: var(--w8); --w8: 6px}";
  // The leading 1px is what remains when the chain fails, so a dropped declaration can be told
  // from a resolved 8px and from an unset 0.
  css += "#t{padding-left: 1px; padding-left: var(--v1); padding-right: var(--w1)}";
  page(css, "<div id=p><span id=t>x</span></div>");
  EXPECT_FLOAT_EQ(style("t").layout.padding[3].value, 1);  // nine nested references: fails
  EXPECT_FLOAT_EQ(style("t").layout.padding[1].value, 6);  // eight: resolves
}

TEST_F(StyleCompute, VarFanOutIsCappedInSize) {
  // Each level doubles the text: 2^40 bytes if nothing stopped it.
  std::string css = "#p{--a0: 1px 2px;";
  for (int i = 1; i <= 8; ++i) {
    const std::string prev = "var(--a" + std::to_string(i - 1) + ")";
    std::string body;
    // 32 references per level over eight levels make 32^8 = 2^40 copies of the starting text. The
    // blank keeps neighbouring references apart.
    for (int k = 0; k < 32; ++k) body += prev + " ";
    css += "--a" + std::to_string(i) + ": " + body + ";";
  }
  // The shorthand and the longhand each get an earlier value, and both must survive when the
  // oversized expansion is refused.
  css += "} #t{margin-top: 3px; margin: var(--a8); padding-top: 2px; padding-top: var(--a8)}";
  page(css, "<div id=p><span id=t>x</span></div>");
  EXPECT_FLOAT_EQ(style("t").layout.margin[0].value, 3);
  EXPECT_FLOAT_EQ(style("t").layout.padding[0].value, 2);
}

// The page has no author rules, so these are the values that other rows and code may take as the
// starting point.
TEST_F(StyleCompute, InitialValues) {
  page("", "<span id=t>x</span>");
  const ComputedStyle& s = style("t");
  EXPECT_EQ(s.layout.display, DISPLAY_INLINE);
  EXPECT_EQ(s.layout.width.unit, UNIT_AUTO);
  // The initial minimum width is a pixel length and not auto; the comparison with Chromium accepts
  // a zero here for the text "auto".
  EXPECT_EQ(s.layout.min_width.unit, UNIT_PX);
  EXPECT_EQ(s.layout.max_width.unit, UNIT_NONE);
  EXPECT_FLOAT_EQ(s.layout.font_size, 16);
  EXPECT_FLOAT_EQ(s.layout.flex_shrink, 1);
  EXPECT_EQ(std::string(atom_text(&doc->atoms, s.layout.font_family)), "sans-serif");
  EXPECT_EQ(s.paint.color, 0xFF000000u);
  // The outline colour is still the marker, so whoever reads it has to resolve it against color.
  EXPECT_EQ(s.paint.outline_color, COLOR_CURRENT);
  EXPECT_EQ(s.paint.z_index_auto, 1);
  EXPECT_EQ(s.other.transform_origin_x.unit, UNIT_PERCENT);
  EXPECT_FLOAT_EQ(s.other.transform_origin_x.value, 50);
}

// em, percentages and rem inside a font size count from the parent's size (the initial size on the
// root), also inside calc() and after an earlier font-size declaration of the same element.
TEST_F(StyleCompute, FontSizeCountsFromTheParentsSize) {
  // Worked rows: calc(50% + 2px) under a 16px parent is 8 + 2 = 10, and 2em after 30px is 32, not
  // 60. A root of 2rem is 2 * 16 = 32, since the root cannot refer to its own result. With a 20px
  // root, 1rem + 1em is 40.
  struct Row {
    const char* css;
    // Expected font sizes in pixels of the html element and of #c; where only the root is styled,
    // the child simply inherits.
    float root, child;
  } rows[] = {
      {"#c{font-size:calc(1em + 2px)}", 16, 18},
      {"#c{font-size:calc(50% + 2px)}", 16, 10},
      {"#c{font-size:30px;font-size:calc(2em)}", 16, 32},
      {"#c{font-size:30px;font-size:2em}", 16, 32},
      {"html{font-size:2rem}", 32, 32},
      {"html{font-size:calc(1rem + 1px)}", 17, 17},
      {"html{font-size:20px}#c{font-size:calc(1rem + 1em)}", 20, 40},
      {"#c{font-size:min(50%, 30px)}", 16, 8},
      {"#c{font-size:max(50%, 30px)}", 16, 30},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.css);
    // The document pointer comes from the host, so it must be fetched again after each exchange.
    // Storing both in the fixture members lets page() and style() work on the new document.
    tui_host_destroy(host);
    host = tui_host_create();
    doc = tui_host_document(host);
    page(r.css, "<div id=c>x</div>");
    // The root is checked on its own because a wrong root size would also shift the child's rem
    // and inherited values.
    EXPECT_FLOAT_EQ(doc->html->computed_style->layout.font_size, r.root);
    EXPECT_FLOAT_EQ(style("c").layout.font_size, r.child);
  }
}

}  // namespace
