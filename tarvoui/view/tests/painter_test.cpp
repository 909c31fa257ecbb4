// The painter through offscreen frames: pixel snapping at fractional scales, limits on
// nesting and layers, hostile numbers, images, and damage painting against full repaints.
#include <QBuffer>
#include <QPainter>
#include <functional>
#include <string>

#include "paint_fixture.hpp"

namespace {

using tui_view_test::PaintFixture;

// Loads small documents into an offscreen view, renders them through the fixture and checks single
// pixels, or reads the painter's counters where a picture alone can't show that a limit or a cache
// took effect. Sizes given to render are CSS pixels, while the image and the sampled coordinates
// are device pixels. Forcing alpha to 255 lets every expected colour be written as 0xFFrrggbb.
// Tests that need a second frame set force_full or change the document, then call tui_host_frame
// on the view that render left behind.
QRgb at(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

TEST_F(PaintFixture, BoxesBordersAndText) {
  // The border takes x 10 and 11, so (11, 11) is the innermost pixel of the corner and (30, 20)
  // lies well inside the background. The text line spans y 40 to 60, and its two glyphs end at x
  // 40.
  load("#a{position:absolute;left:10px;top:10px;width:40px;height:20px;background:#0000ff;"
       "border:2px solid #ff0000}#t{position:absolute;left:0;top:40px;font:20px/20px TarvoBox;color:#00ff00}",
       "<div id=a></div><div id=t>xx</div>");
  const QImage image = render(100, 80);
  ASSERT_EQ(image.size(), QSize(100, 80));
  EXPECT_EQ(at(image, 5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(at(image, 11, 11), 0xFFFF0000u);  // border
  EXPECT_EQ(at(image, 30, 20), 0xFF0000FFu);  // background
  EXPECT_EQ(at(image, 10, 50), 0xFF00FF00u);  // a box glyph
  EXPECT_EQ(at(image, 45, 50), 0xFFFFFFFFu);  // past two 20 px glyphs
}

TEST_F(PaintFixture, AOnePixelBorderCoversWholeDevicePixelsAtScaleOneAndAHalf) {
  load("#a{position:absolute;left:10px;top:10px;width:20px;height:20px;border:1px solid #000}",
       "<div id=a></div>");
  // Row 30 is CSS y 20, halfway down the box, so only the left border can colour the samples.
  const QImage image = render(50, 50, 1.5f);
  ASSERT_EQ(image.size(), QSize(75, 75));
  // The left edge at 15 device pixels; one CSS pixel becomes two whole device pixels.
  EXPECT_EQ(at(image, 14, 30), 0xFFFFFFFFu);
  EXPECT_EQ(at(image, 15, 30), 0xFF000000u);
  // Without snapping, 1.5 device pixels would leave this one half covered and gray. Exact black
  // here and exact white at 17 together rule out antialiasing.
  EXPECT_EQ(at(image, 16, 30), 0xFF000000u);
  EXPECT_EQ(at(image, 17, 30), 0xFFFFFFFFu);
}

TEST_F(PaintFixture, OpacityIsGroupOpacity) {
  // Two overlapping children under one opacity: the overlap is not darker than either.
  load("#g{position:absolute;left:0;top:0;width:60px;height:20px;opacity:0.5}"
       "#g div{position:absolute;top:0;width:40px;height:20px;background:#000}#p{left:0}#q{left:20px}",
       "<div id=g><div id=p></div><div id=q></div></div>");
  // The children span x 0 to 40 and 20 to 60, so x 10 sees one and x 30 sees both. Black at half
  // opacity over white gives about 128; opacity applied per child would leave about 64 in the
  // overlap.
  const QImage image = render(60, 20);
  EXPECT_EQ(at(image, 10, 10), at(image, 30, 10));
  EXPECT_NEAR(qRed(at(image, 30, 10)), 128, 2);
}

TEST_F(PaintFixture, DeepNestingIsCountedNotApplied) {
  std::string html;
  // Every level asks for a clip and for an opacity group, so both nesting limits are pressed at
  // once. An opacity of 1 would need no group.
  for (int i = 0; i < 600; ++i) html += "<div style=\"overflow:hidden;opacity:0.999;width:50px;height:50px\">";
  html += "<div style=\"width:50px;height:50px;background:#f00\"></div>";
  for (int i = 0; i < 600; ++i) html += "</div>";
  load("", html);
  const QImage image = render(60, 60);
  ASSERT_FALSE(image.isNull());
  const tui::PaintCounters& c = view().painter.counters();
  // The sum is tested because it doesn't matter here which of the two limits is reached first.
  EXPECT_GT(c.ignored_clips + c.ignored_opacities, 0);
  EXPECT_GT(qRed(at(image, 25, 25)), 200);
  EXPECT_EQ(at(image, 55, 55), 0xFFFFFFFFu);
}

TEST_F(PaintFixture, HostileNumbersDrawNothingWrong) {
  // 1e39 is beyond the range of a float (about 3.4e38), while 1e30 fits but overflows as soon as
  // it is squared.
  load("#a{width:1e39px;height:20px;background:#f00}#b{width:30px;height:30px;background:#00f;filter:blur(5000px)}"
       "#c{width:20px;height:20px;background:#0f0;border-radius:1e30px;transform:scale(1e30)}",
       "<div id=a></div><div id=b></div><div id=c></div>");
  const QImage image = render(60, 80);
  ASSERT_FALSE(image.isNull());
  // The huge blur needs a layer beyond the cap: its content is drawn unfiltered.
  EXPECT_GT(view().painter.counters().refused_layers, 0);
  // #a takes y 0 to 20 and #b the next 30, so this samples #b. Blue also shows that #c, which
  // comes later and is scaled by 1e30, has not covered it.
  EXPECT_EQ(at(image, 10, 35), 0xFF0000FFu);
}

TEST_F(PaintFixture, FiltersChangeColours) {
  load("div{position:absolute;top:0;width:20px;height:20px;background:#ff0000}"
       "#g{left:0;filter:grayscale(1)}#i{left:20px;filter:invert(1)}#b{left:40px;filter:blur(3px)}",
       "<div id=g></div><div id=i></div><div id=b></div>");
  const QImage image = render(80, 40);
  const QRgb gray = at(image, 10, 10);
  EXPECT_EQ(qRed(gray), qGreen(gray));
  EXPECT_NEAR(qRed(gray), 54, 3);  // 0.2126 of full red
  EXPECT_EQ(at(image, 30, 10), 0xFF00FFFFu);
  // Red blurred over white: the edge and the space below turn pink.
  EXPECT_GT(qGreen(at(image, 41, 10)), qGreen(at(image, 50, 10)));
  EXPECT_LT(qGreen(at(image, 50, 23)), 250);
}

TEST_F(PaintFixture, ConicGradientsAreRasterisedOncePerBounds) {
  load("#a{width:40px;height:40px;background:conic-gradient(red,blue)}", "<div id=a></div>");
  render(40, 40);
  const int first = view().painter.counters().conic_rasterised;
  EXPECT_EQ(first, 1);
  // Nothing in the document changed, so without a forced repaint the counter could stay at 1
  // merely because nothing was painted.
  view().host->force_full = 1;
  tui_host_frame(host);
  EXPECT_EQ(view().painter.counters().conic_rasterised, first);
}

TEST_F(PaintFixture, RegisteredImagesAreDrawn) {
  QImage png(4, 4, QImage::Format_ARGB32);
  png.fill(QColor(0, 128, 0));
  QByteArray bytes;
  {
    // The buffer writes into bytes through a pointer, so it is confined to a scope that ends
    // before bytes is read.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    png.save(&buffer, "PNG");
  }
  const std::string svg = "<svg viewBox='0 0 10 10'><rect width='10' height='5' fill='#f00'/>"
                          "<rect y='5' width='10' height='5' fill='currentColor'/></svg>";
  // The names are used before any image is registered under them. The icon fills y 40 to 80 at
  // four times its size, so its red half ends at y 60 and the half in the current colour follows.
  load("img{display:block;width:40px;height:40px}#s{color:#00f}", "<img id=p src=photo><img id=s src=icon>");
  ASSERT_EQ(tui_image_set(doc(), "photo", 5, bytes.constData(), static_cast<size_t>(bytes.size())), 0);
  ASSERT_EQ(tui_image_set(doc(), "icon", 4, svg.data(), svg.size()), 0);
  const QImage image = render(40, 80);
  EXPECT_EQ(at(image, 20, 20), 0xFF008000u);
  EXPECT_EQ(at(image, 20, 50), 0xFFFF0000u);
  EXPECT_EQ(at(image, 20, 70), 0xFF0000FFu);  // current colour
}

// Paint-only changes painted through their damage give the pixels of a full repaint.
TEST_F(PaintFixture, DamagePaintingMatchesAFullRepaint) {
  load("#a{position:absolute;left:5px;top:5px;width:30px;height:30px;background:#00f;border-radius:6px}"
       "#a.hot{background:#f80}#s{position:absolute;left:50px;top:0;width:40px;height:40px;overflow:auto}"
       "#s div{height:200px;background:linear-gradient(#000,#fff)}"
       "#m{position:absolute;left:0;top:50px;width:20px;height:20px;background:#0f0;opacity:0.5}",
       "<div id=a></div><div id=s><div></div></div><div id=m></div>");
  // This first frame supplies the pixels that the later partial frames keep outside their damage.
  render(100, 80);
  tui_node* a = tui_get_element_by_id(doc(), "a", 1);
  tui_node* m = tui_get_element_by_id(doc(), "m", 1);
  tui_node* s = tui_get_element_by_id(doc(), "s", 1);
  // The changes add up: each starts from the state the one before left, and the last undoes the
  // first. #m stays half transparent when its colour changes, so painting it without first
  // restoring the white beneath would blend in the old green.
  const std::function<void()> changes[] = {
      [&] { tui_class_add(a, "hot", 3); },
      [&] { tui_set_attribute(m, "style", 5, "background:#f0f", 15); },
      [&] { s->scroll_y = 37; tui_set_attribute(s, "title", 5, "x", 1); },
      [&] { tui_class_remove(a, "hot", 3); },
  };
  for (const auto& change : changes) {
    const int full_before = view().full_paints;
    change();
    tui_host_frame(host);
    // A deep copy is needed, because the forced repaint writes to view().frame again.
    const QImage partial = view().frame.copy();
    host->force_full = 1;
    tui_host_frame(host);
    EXPECT_EQ(partial, view().frame) << "change " << (&change - changes);
    (void)full_before;
  }
}

}  // namespace
