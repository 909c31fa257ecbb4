// Host frames with the real display list: a frame after layout paints in full, a paint-only
// change (here a scroll) only its damaged rectangle.
#include <gtest/gtest.h>

#include "host/host.hpp"
#include "services/headless.hpp"
#include "scroll/scroll.hpp"
#include "tui_fixture.hpp"

namespace {

using tui_test::HostFixture;

struct FrameDamage : HostFixture {
  tui::HeadlessView* view() { return tui::headless_view(host->view); }
};

TEST_F(FrameDamage, LayoutChangesPaintInFullScrollingOnlyTheDamage) {
  ASSERT_EQ(tui_attach(host, tui_test::fake_parent()), 0);
  const std::string css =
      "html,body{margin:0}#s{width:100px;height:100px;overflow:auto;color:rgb(0,0,0)}"
      "#a{height:150px;background:rgb(255,0,0)}#b{height:150px;background:rgb(0,0,255)}";
  tui_load_css(host, css.data(), css.size());
  load("<div id=s><div id=a></div><div id=b></div></div>");
  tui_host_frame(host);
  ASSERT_FALSE(view()->paints.empty());
  EXPECT_TRUE(view()->paints.back().full);
  EXPECT_GT(view()->paints.back().item_count, 0u);

  tui_host_frame(host);  // nothing changed
  ASSERT_FALSE(view()->paints.back().full);
  EXPECT_FLOAT_EQ(view()->paints.back().damage.width, 0);

  ASSERT_EQ(tui::scroll_to(by_id("s"), 0, 40), 1);
  tui_host_frame(host);
  const tui::PaintRecord& p = view()->paints.back();
  ASSERT_FALSE(p.full);
  // The two blocks (before and after, clipped or not) and the thumb, grown by 1 px.
  EXPECT_FLOAT_EQ(p.damage.x, -1);
  EXPECT_FLOAT_EQ(p.damage.y, -41);
  EXPECT_FLOAT_EQ(p.damage.width, 102);
  EXPECT_FLOAT_EQ(p.damage.height, 342);

  tui_node* a = by_id("a");
  tui_set_attribute(a, "style", 5, "height:10px", 11);
  tui_host_frame(host);
  EXPECT_TRUE(view()->paints.back().full);
}

}  // namespace
