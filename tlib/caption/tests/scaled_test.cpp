// The caption at a device scale of 1.5 (144 DPI): device-pixel geometry, logical placement and
// hit tests agree.
#include "caption_fixture.hpp"

using namespace caption_test;
using tlib::CaptionButtonKind;

namespace {

struct ScaledCaptionTest : CaptionFixture {};

TEST_F(ScaledCaptionTest, GeometryInDevicePixelsPlacementInLogicalOnes) {
  make_window({}, {400, 200});
  ASSERT_EQ(caption->dpi(), 144);
  EXPECT_EQ(caption->band_height(), 32);  // 48 device pixels
  EXPECT_EQ(window->size(), QSize(402, 234));
  const auto g = caption->geometry_now();
  EXPECT_EQ(g.band_width, 600);
  EXPECT_EQ(g.caption_height, 48);
  ASSERT_EQ(g.buttons.size(), 3u);
  EXPECT_EQ(g.buttons[0].rect, (tlib::CaptionRect{531, 0, 600, 48}));
  // Close spans logical 354 to 400 of the band, which starts one pixel into the window.
  EXPECT_EQ(caption->hit_test(QPoint(1 + 380, 20)), (tlib::CaptionHit{tlib::CaptionHitKind::button, 0, CaptionButtonKind::close}));
  EXPECT_EQ(caption->hit_test(QPoint(1 + 340, 20)).button, CaptionButtonKind::maximise);
  EXPECT_EQ(caption->hit_test(QPoint(200, 4)).kind, tlib::CaptionHitKind::resize);  // 12 device pixels
  EXPECT_EQ(caption->hit_test(QPoint(200, 9)).kind, tlib::CaptionHitKind::caption);
}

TEST_F(ScaledCaptionTest, ButtonsAnswerAtTheirLogicalPlace) {
  make_window();
  QTest::mousePress(caption, Qt::LeftButton, {}, button_centre(CaptionButtonKind::maximise));
  QTest::mouseRelease(caption, Qt::LeftButton, {}, button_centre(CaptionButtonKind::maximise));
  EXPECT_TRUE(wait_until([&] { return window->isMaximized(); }));
  // The band is painted across the whole device width.
  const QImage band = caption->grab().toImage();
  EXPECT_NEAR(band.width(), caption->width() * 1.5, 1.0);
  EXPECT_EQ(band.pixel(band.width() / 2, 2) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
