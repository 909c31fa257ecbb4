// The update bar on a screen scaled by 1.5 (144 dots per inch): 42 device pixels high, 9 apart
// from the host, below it or above it.
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "dialog_test_support.hpp"
#include "update_bar_support.hpp"

using namespace dialog_test;

namespace {

// Opens the bar twice against one host, first with room below it and then near the bottom of the
// screen. Qt reports logical pixels, so each measurement is multiplied by SCALE before the
// comparison: 28 logical gives 42, 6 gives 9.
constexpr double SCALE = 1.5;

TEST(UpdateBarScaled, BelowOrAboveInDevicePixels) {
  QWidget host;
  host.setGeometry(100, 100, 400, 200);
  host.show();
  ASSERT_TRUE(pump_until([&] { return host.isVisible(); }));
  ASSERT_DOUBLE_EQ(host.devicePixelRatioF(), SCALE);
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  for (const bool near_bottom : {false, true}) {
    // Leaves 20 logical pixels under the frame, fewer than the 6 + 28 = 34 the bar needs, so it
    // must go above. The + 1 is there because QRect::bottom() is the last row inside.
    if (near_bottom) host.move(100, work.bottom() + 1 - host.frameGeometry().height() - 20);
    ASSERT_TRUE(tlib::dialog::open_update_bar(&host, "Update", "https://example.org/").has_value());
    QWidget* bar = nullptr;
    ASSERT_TRUE(pump_until([&] { return (bar = the_update_bar()) && bar->isVisible(); }));
    const QRect frame = host.frameGeometry();
    EXPECT_EQ(std::lround(bar->height() * SCALE), 42);
    EXPECT_EQ(std::lround(bar->width() * SCALE), std::lround(frame.width() * SCALE));
    const int gap = near_bottom ? frame.top() - (bar->geometry().bottom() + 1) : bar->geometry().top() - (frame.bottom() + 1);
    EXPECT_EQ(std::lround(gap * SCALE), 9) << near_bottom;
    tlib::dialog::close_update_bar();
    ASSERT_TRUE(pump_until([] { return update_bars().empty(); }));
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  // Must precede the QApplication, which reads the variable while it is constructed.
  qputenv("QT_SCALE_FACTOR", "1.5");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
