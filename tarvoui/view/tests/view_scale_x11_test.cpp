// A view under QT_SCALE_FACTOR=1.5: the document's viewport is the client's device size
// divided by 1.5, and a 1 px border covers whole device pixels.
#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstring>

#include "host/host.hpp"
#include "tarvoui_view/view.hpp"
#include "view_test_support.hpp"
#include "window/gl_presenter.hpp"
#include "window/qt_view.hpp"

namespace {

TEST(ViewScale, ViewportAndBorderAtOneAndAHalf) {
  qputenv("QT_SCALE_FACTOR", "1.5");
  tui_view_test::app();
  tarvoui_view::install_qt_services();
  tui::force_presenter(tui::PresenterKind::Raster);
  QWidget top;
  top.resize(200, 100);  // logical pixels: 300 x 150 device pixels
  tui_host* host = tui_host_create();
  const char* css = "html,body{margin:0}body{background:#fff}#a{position:absolute;left:10px;top:10px;"
                    "width:20px;height:20px;border:1px solid #000}";
  ASSERT_EQ(tui_load_css(host, css, std::strlen(css)), 0);
  ASSERT_EQ(tui_load_html(host, "<div id=a></div>", 16), 0);
  ASSERT_EQ(tui_attach(host, &top), 0);
  tui_host_set_bounds(host, 0, 0, 200, 100);
  top.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
  ASSERT_DOUBLE_EQ(top.devicePixelRatioF(), 1.5);
  QTest::qWait(100);
  tui_document* d = tui_host_document(host);
  EXPECT_FLOAT_EQ(d->viewport_width, 200);  // 300 device pixels / 1.5
  EXPECT_FLOAT_EQ(d->viewport_height, 100);
  const QImage frame = tui::qt_view(host->view).frame;
  ASSERT_EQ(frame.size(), QSize(300, 150));
  // The left edge at 15 device pixels; one CSS pixel is two whole device pixels.
  EXPECT_EQ(frame.pixel(14, 30) | 0xFF000000u, 0xFFFFFFFFu);
  EXPECT_EQ(frame.pixel(15, 30) | 0xFF000000u, 0xFF000000u);
  EXPECT_EQ(frame.pixel(16, 30) | 0xFF000000u, 0xFF000000u);
  EXPECT_EQ(frame.pixel(17, 30) | 0xFF000000u, 0xFFFFFFFFu);
  tui_host_destroy(host);
}

}  // namespace
