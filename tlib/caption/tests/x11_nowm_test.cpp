// Without a window manager nobody answers the move and resize requests: the caption moves and
// sizes the window by hand.
#include "x11_fixture.hpp"

using namespace caption_test;

namespace {

struct CaptionNoWmTest : X11CaptionFixture {};

TEST_F(CaptionNoWmTest, BandDragStillMovesTheWindow) {
  make_window();
  const QRect before = settled_geometry();
  const QPoint from = caption->mapToGlobal(free_band_point());
  drag(from, from + QPoint(120, 80));
  const QRect expected = before.translated(120, 80);
  EXPECT_TRUE(wait_until([&] { return near(window->geometry(), expected, 0); }))
      << "at " << window->x() << "," << window->y() << " instead of " << expected.x() << "," << expected.y();
}

TEST_F(CaptionNoWmTest, EdgeDragsStillResizeTheWindow) {
  make_window();
  window->setMinimumSize(200, 100);
  const QRect before = settled_geometry();
  const QPoint top = window->mapToGlobal(QPoint(window->width() / 2, 3));
  drag(top, top + QPoint(0, -50));
  const QRect taller = before.adjusted(0, -50, 0, 0);
  ASSERT_TRUE(wait_until([&] { return near(window->geometry(), taller, 0); }))
      << window->y() << " " << window->height();
  // Past the minimum size the window stops shrinking.
  const QPoint corner = window->mapToGlobal(QPoint(window->width() - 2, window->height() - 2));
  drag(corner, window->mapToGlobal(QPoint(20, 20)));
  EXPECT_TRUE(wait_until([&] { return window->size() == QSize(200, 100); }))
      << window->width() << "x" << window->height();
  EXPECT_EQ(window->pos(), taller.topLeft());
}

}  // namespace
