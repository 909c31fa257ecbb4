// Random flex and grid documents, extreme values included: every pass finishes and every
// rectangle stays finite (under the sanitizers in the test build).
#include <cmath>
#include <cstdint>
#include <string>

#include "layout_fixture.hpp"

namespace {

using tui_layout_test::LayoutFixture;

// Xorshift generator with a fixed seed, so a given build lays out the same documents on each run
// and a failure can be repeated. The state must start non-zero: shifts and xors of zero give zero
// again, and every draw would then be the same.
struct Rng {
  std::uint64_t s = 0x9E3779B97F4A7C15ull;
  std::uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<std::uint32_t>(s >> 11);
  }
  // N comes from the array itself, so a table can gain entries without a count to update. A
  // changed length also changes the remainder, and with it the documents drawn.
  template <std::size_t N>
  const char* pick(const char* const (&list)[N]) {
    return list[next() % N];
  }
};

// Four of these follow the display value that opens the #c rule, and a later declaration of the
// same property wins: display:grid followed by a drawn display:inline-flex gives an inline flex
// container.
const char* const CONTAINER[] = {
    "display:flex", "display:inline-flex", "display:grid", "display:inline-grid", "flex-direction:column",
    "flex-direction:row-reverse", "flex-direction:column-reverse", "flex-wrap:wrap", "flex-wrap:wrap-reverse",
    "justify-content:space-between", "justify-content:space-evenly", "justify-content:center",
    "align-content:space-around", "align-content:flex-end", "align-items:center", "align-items:baseline",
    "gap:10px 3%", "gap:1e30px", "width:0", "width:37.5px", "height:0", "height:123px", "min-height:50px",
    "direction:rtl", "padding:3px 1e9px", "grid-template-columns:repeat(auto-fill,0px)",
    "grid-template-columns:repeat(auto-fit,minmax(0,1fr)) 10%", "grid-template-columns:1fr 0fr 1e30fr",
    "grid-template-columns:fit-content(20%) min-content max-content auto",
    "grid-template-rows:repeat(64,1px)", "grid-template-rows:minmax(5em,1fr) 3em",
    "grid-auto-columns:minmax(1px,auto)", "grid-auto-rows:0", "grid-template-areas:\"a a\" \"b .\"",
    "justify-items:end", "align-items:stretch", "column-gap:50%", "row-gap:0"};

// The area names a and b are those of the grid-template-areas entry above; missing is in no
// template.
const char* const ITEM[] = {
    "flex:1 1 0", "flex:1e30 0 auto", "flex:0 1e30 10px", "flex-basis:150%", "flex-basis:1e30px", "order:-32768",
    "order:32767", "min-width:auto", "min-width:120%", "max-width:0", "max-height:5px", "width:1e30px",
    "width:50%", "height:200%", "margin:auto", "margin:-50px 10%", "margin-top:auto", "padding:7px",
    "overflow:hidden", "align-self:flex-end", "align-self:stretch", "justify-self:center", "justify-self:start",
    "grid-column:span 300", "grid-column:200/1", "grid-row:3/span 9", "grid-column-start:129",
    "grid-row-end:span 128", "grid-area:a", "grid-area:b", "grid-area:missing", "position:relative;left:5px",
    "position:absolute", "display:none", "display:inline", "display:flex", "display:grid", "box-sizing:border-box",
    "aspect-ratio:2"};

const char* const CONTENT[] = {"", "word", "two words here", "<span>in</span>line", "<div>block</div>",
                               "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"};

struct FlexGridRobustness : LayoutFixture {};

TEST_F(FlexGridRobustness, RandomDocumentsLayOutWithFiniteRectangles) {
  Rng r;
  int checked = 0;
  for (int round = 0; round < 300; ++round) {
    std::string css = "#c{";
    css += r.next() % 2 ? "display:flex;" : "display:grid;";
    for (int i = 0; i < 4; ++i) css += std::string(r.pick(CONTAINER)) + ";";
    css += "}";
    std::string html = "<div id='c'>";
    const int items = static_cast<int>(r.next() % 12);
    for (int i = 0; i < items; ++i) {
      const std::string id = "i" + std::to_string(i);
      // About one item in five is bare text. It still uses up its index, so no element has that id
      // and the check below skips it.
      if (r.next() % 5 == 0) {
        html += "text ";
        continue;
      }
      css += "#" + id + "{" + r.pick(ITEM) + ";" + r.pick(ITEM) + "}";
      html += "<div id='" + id + "'>" + r.pick(CONTENT) + "</div>";
    }
    html += "</div>";
    TearDown();
    SetUp();
    load(css, html);
    // -1 stands for the container, which is looked up even when the round drew no items.
    for (int i = -1; i < items; ++i) {
      const std::string id = i < 0 ? "c" : "i" + std::to_string(i);
      tui_node* n = by_id(id);
      if (!n || !n->layout_box) continue;
      const tui_rect rc = rect(id);
      // Two factors of 1e30 multiply to more than a float holds, and infinity minus infinity is
      // NaN; isfinite rejects both. The message carries the whole document for replay.
      ASSERT_TRUE(std::isfinite(rc.x) && std::isfinite(rc.y) && std::isfinite(rc.width) && std::isfinite(rc.height))
          << css << "\n" << html << "\n#" << id;
      ++checked;
    }
  }
  // The loop skips whatever has no box, so without a floor the test could pass having checked
  // nothing.
  EXPECT_GT(checked, 120);
}

}  // namespace
