// Dragging the band, the top edge and a corner under Xvfb with openbox: the window manager
// moves and resizes the window by what the pointer travelled.
#include "x11_fixture.hpp"

using namespace caption_test;

namespace {

struct CaptionX11Test : X11CaptionFixture {};

TEST_F(CaptionX11Test, BandDragMovesTheWindow) {
  make_window();
  const QRect before = settled_geometry();
  const QPoint from = caption->mapToGlobal(free_band_point());
  // The window manager takes over once the pointer has crossed the drag threshold, and from
  // there the window keeps its place under the pointer.
  const QPoint threshold(QApplication::startDragDistance(), 0);
  pointer_to(from);
  xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
  pointer_to(from + threshold);
  for (int i = 1; i <= 4; ++i) pointer_to(from + threshold + QPoint(150, 100) * i / 4);
  xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
  const QRect expected = before.translated(150, 100);
  EXPECT_TRUE(wait_until([&] { return near(window->geometry(), expected); }))
      << "at " << window->x() << "," << window->y() << " instead of " << expected.x() << "," << expected.y();
}

TEST_F(CaptionX11Test, TopEdgeDragResizesTheWindow) {
  make_window();
  const QRect before = settled_geometry();
  const QPoint from = window->mapToGlobal(QPoint(window->width() / 2, 3));
  drag(from, from + QPoint(0, -60));
  const QRect expected = before.adjusted(0, -60, 0, 0);
  EXPECT_TRUE(wait_until([&] { return near(window->geometry(), expected); }))
      << "top " << window->y() << " height " << window->height();
  // The client area follows the new size.
  EXPECT_TRUE(wait_until([&] { return window->client_rect().height() == window->height() - 2 - caption->band_height(); }));
}

TEST_F(CaptionX11Test, CornerDragResizesTheWindow) {
  make_window();
  auto* client = new QWidget;
  window->set_client_widget(client);
  const QRect before = settled_geometry();
  // The bottom-right corner lies over the client widget: the grip above it takes the press.
  const QPoint from = window->mapToGlobal(QPoint(window->width() - 2, window->height() - 2));
  drag(from, from + QPoint(70, 40));
  const QRect expected = before.adjusted(0, 0, 70, 40);
  EXPECT_TRUE(wait_until([&] { return near(window->geometry(), expected); }))
      << "size " << window->width() << "x" << window->height();
  EXPECT_TRUE(wait_until([&] { return client->geometry() == window->client_rect(); }));
}

TEST_F(CaptionX11Test, DoubleClickMaximisesAndRestoresTheGeometry) {
  make_window();
  const QRect before = settled_geometry();
  pointer_to(caption->mapToGlobal(free_band_point()));
  xdo({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
       QStringLiteral("80"), QStringLiteral("1")});
  ASSERT_TRUE(wait_until([&] { return window->isMaximized(); }));
  EXPECT_TRUE(wait_until([&] { return window->geometry().width() > before.width(); }));
  EXPECT_EQ(caption->frame_inset(), 0);
  settled_geometry();
  pointer_to(caption->mapToGlobal(free_band_point()));
  xdo({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
       QStringLiteral("80"), QStringLiteral("1")});
  ASSERT_TRUE(wait_until([&] { return !window->isMaximized(); }));
  EXPECT_TRUE(wait_until([&] { return near(window->geometry(), before); }))
      << window->geometry().x() << "," << window->geometry().y() << " " << window->width() << "x" << window->height();
}

}  // namespace
