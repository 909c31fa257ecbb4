// Frames of the drop ring at both scales: where it is opaque and transparent, its colours per
// palette, the result marks, the centre text and the spinning arc.
#include <QColor>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "service/drop_ring_model.hpp"
#include "service/ring_renderer.hpp"
#include "support/qt_test_app.hpp"

namespace {

using namespace service;

RingShowParams params(float scale, const Palette& palette = LIGHT_PALETTE, bool animations = true) {
  RingShowParams p;
  p.placement = place_ring(640, 512, {0, 0, 1280, 1024}, scale);
  p.palette = palette;
  p.animations = animations;
  return p;
}

// The unpremultiplied colour and alpha of the pixel at radius `r` (in units of the scale) and
// `degrees` clockwise from up.
struct Pixel {
  int r, g, b, a;
};
// Rows grow downwards, so the cosine is taken off the centre: 0 degrees points straight up and 90
// degrees to the right. The floor picks the pixel that contains the point.
Pixel pixel(const QImage& img, const RingPlacement& ring, double radius, double degrees) {
  const double c = ring.size / 2.0, a = degrees * std::numbers::pi / 180;
  const int x = static_cast<int>(std::floor(c + radius * ring.scale * std::sin(a)));
  const int y = static_cast<int>(std::floor(c - radius * ring.scale * std::cos(a)));
  const QColor q = QColor::fromRgba(img.pixel(x, y));
  // The raw word holds the stored alpha, which needs a 32-bit format. At alpha 255 premultiplied
  // and plain channel values are equal, so colours are best compared at opaque points.
  const QRgb raw = reinterpret_cast<const QRgb*>(img.constScanLine(y))[x];
  return {q.red(), q.green(), q.blue(), qAlpha(raw)};
}

// Each channel becomes a signed int before the subtraction, so a pixel darker than the palette
// gives a negative difference instead of a wrapped unsigned one. Alpha is not compared. With
// 0x3d84dd and tolerance 2, red may be 59 to 63.
bool near(const Pixel& p, std::uint32_t rgb, int tolerance) {
  return std::abs(p.r - static_cast<int>(rgb >> 16 & 0xFF)) <= tolerance &&
         std::abs(p.g - static_cast<int>(rgb >> 8 & 0xFF)) <= tolerance &&
         std::abs(p.b - static_cast<int>(rgb & 0xFF)) <= tolerance;
}

DropRingModel opened(float scale, const Palette& palette = LIGHT_PALETTE, bool animations = true) {
  DropRingModel m;
  m.show(0.0, params(scale, palette, animations));
  return m;
}

TEST(RingRenderer, AlphaInsideAndZeroOutsideTheRing) {
  service_test::test_app<QGuiApplication>();
  for (const float scale : {1.0f, 1.5f}) {
    SCOPED_TRACE(scale);
    DropRingModel m = opened(scale);
    const QImage img = render_drop_ring(m, 1.0);
    ASSERT_EQ(img.width(), m.placement().size);
    EXPECT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied);
    // Sectors are centred on multiples of 60 degrees: 200 is 20 degrees off the middle at 180 and
    // still on the body, while 30 falls between two sectors.
    for (const double degrees : {0.0, 60.0, 200.0}) {
      EXPECT_EQ(pixel(img, m.placement(), 70, degrees).a, 255) << "sector body at " << degrees;
      EXPECT_EQ(pixel(img, m.placement(), 20, degrees).a, 255) << "centre disc";
    }
    // Between two sectors the gap is see-through but still takes the drop.
    EXPECT_GE(pixel(img, m.placement(), 38, 30).a, 1);
    EXPECT_LT(pixel(img, m.placement(), 70, 30).a, 255);
    EXPECT_GE(pixel(img, m.placement(), 70, 30).a, 1);
    // Outside the ring and its shadow nothing is drawn.
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(img.pixel(img.width() - 1, img.height() / 2)), 0);
    EXPECT_EQ(pixel(img, m.placement(), 117, 90).a, 0);
  }
}

TEST(RingRenderer, HotSectorTakesTheAccentAndPalettesFollowTheTheme) {
  service_test::test_app<QGuiApplication>();
  for (const float scale : {1.0f, 1.5f}) {
    for (const Palette* pal : {&LIGHT_PALETTE, &DARK_PALETTE}) {
      DropRingModel m = opened(scale, *pal);
      const auto& p = m.placement();
      const double c = p.size / 2.0;
      // Screen coordinates: the placement's origin, plus the centre, plus 70 units at 60 degrees
      // clockwise from up, which is the PNG sector.
      m.drag_enter(1, p.x + c + 70 * scale * std::sin(std::numbers::pi / 3), p.y + c - 70 * scale * std::cos(std::numbers::pi / 3), 0.5);
      bool running = true;
      // About a second of 16 ms steps brings the hot sector to its full accent before the frame at
      // 1.5 is drawn.
      for (double t = 0.5; t < 1.5; t += 0.016) m.animation_tick(t, false, running);
      const QImage img = render_drop_ring(m, 1.5);
      EXPECT_TRUE(near(pixel(img, p, 58, 62), (*pal)[ACCENT], 2)) << "PNG is hot";
      EXPECT_TRUE(near(pixel(img, p, 58, 182), (*pal)[FILL], 2)) << "WEBP keeps the fill";
      EXPECT_TRUE(near(pixel(img, p, 15, 90), (*pal)[DISC], 2)) << "centre disc";
    }
  }
}

// A ring converting `files` files, finished with `outcome` (-1 still running).
DropRingModel converting(int files, int outcome, bool animations = true) {
  DropRingModel m = opened(1.0f, LIGHT_PALETTE, animations);
  const auto& p = m.placement();
  bool start = false;
  // 70 units straight up from the centre lies in the sector at 0 degrees, the JPG one. The scale
  // is 1 here, so it is not multiplied in.
  m.drop(files, p.x + p.size / 2.0, p.y + p.size / 2.0 - 70, 0.5, start);
  EXPECT_TRUE(start);
  m.progress_total(m.generation(), files);
  if (outcome >= 0) {
    for (int i = 0; i < files; ++i) m.progress_file_done(m.generation());
    m.progress_finished(m.generation(), outcome, 1.0);
  }
  bool running = true;
  for (double t = 0.5; t < 2.0; t += 0.016) m.animation_tick(t, false, running);
  return m;
}

TEST(RingRenderer, ResultMarksInTheirColours) {
  service_test::test_app<QGuiApplication>();
  struct Case {
    int outcome;
    PaletteSlot slot;
    double dx, dy;  // a point on the mark, from the centre
  };
  // The check mark's corner, and the exclamation mark's bar.
  const std::vector<Case> cases = {{0, SUCCESS, -2.5, 6.5}, {1, FAILURE, 0, -4}};
  // The reference drawing has the check's corner at -2.5, 6.5 and an exclamation bar from -8.5 to
  // 2.5 in y, so -4 is well inside the bar.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outcome);
    DropRingModel m = converting(2, c.outcome);
    ASSERT_NE(m.result(), RingResult::Running);
    const QImage img = render_drop_ring(m, 1.9);
    const std::uint32_t colour = m.palette()[c.slot];
    // Halfway between 26.5 and 33.5, so radius 30, the middle of the arc's track.
    EXPECT_TRUE(near(pixel(img, m.placement(), (40 - 13.5 + 100 - 66.5) / 2, 100), colour, 2)) << "result arc";
    const double centre = m.placement().size / 2.0;
    const QColor q = QColor::fromRgba(img.pixel(static_cast<int>(centre + c.dx), static_cast<int>(centre + c.dy)));
    const Pixel mark{q.red(), q.green(), q.blue(), 255};
    EXPECT_TRUE(near(mark, colour, 2)) << mark.r << "," << mark.g << "," << mark.b;
    // 15 right and 15 up is about 21 from the centre: still on the disc, inside the arc and clear
    // of both marks.
    const QColor disc = QColor::fromRgba(img.pixel(static_cast<int>(centre + 15), static_cast<int>(centre - 15)));
    EXPECT_TRUE(near({disc.red(), disc.green(), disc.blue(), 255}, m.palette()[DISC], 2)) << "no mark there";
  }
}

TEST(RingRenderer, CentreTextNeverShowsAPercentageForOneFile) {
  DropRingModel one = converting(1, -1);
  // One of one is done, which as a share would be 100%, yet the format name stays.
  one.progress_file_done(one.generation());
  EXPECT_EQ(progress_text(one), "JPG");
  DropRingModel two = converting(2, -1);
  EXPECT_EQ(progress_text(two), "JPG") << "nothing done yet";
  two.progress_file_done(two.generation());
  bool running = true;
  for (double t = 2.0; t < 4.0; t += 0.016) two.animation_tick(t, false, running);
  EXPECT_EQ(progress_text(two), "50%");
}

TEST(RingRenderer, IndeterminateArcTurnsUnlessAnimationsAreOff) {
  service_test::test_app<QGuiApplication>();
  for (const bool animations : {true, false}) {
    SCOPED_TRACE(animations);
    DropRingModel m = converting(3, -1, animations);
    const QImage a = render_drop_ring(m, 2.0), b = render_drop_ring(m, 2.4);
    // No tick separates the two frames, so only the render time can turn the arc; with animations
    // off it must make no difference.
    EXPECT_EQ(a == b, !animations);
  }
}

TEST(RingRenderer, PureHelpers) {
  using namespace ring_math;
  // Each channel is 127.5 before rounding and must become 128, which is 0x80.
  EXPECT_EQ(lerp_color(0x000000, 0xffffff, 0.5), 0x808080u);  // half away from zero
  EXPECT_EQ(lerp_color(0x3d84dd, 0x3d84dd, 0.7), 0x3d84ddu);
  EXPECT_DOUBLE_EQ(anim_progress(-1, 0.3, 5, true), 0);
  EXPECT_DOUBLE_EQ(anim_progress(1, 0.3, 1.15, false), 1);
  // (1.15 - 1) / 0.3 is one half only up to the rounding of the decimals, hence the tolerance.
  EXPECT_NEAR(anim_progress(1, 0.3, 1.15, true), 0.5, 1e-12);
  EXPECT_DOUBLE_EQ(anim_progress(1, 0.3, 0.5, true), 0);
  EXPECT_DOUBLE_EQ(back_out(1), 1);
  EXPECT_DOUBLE_EQ(cubic_in_out(0.5), 0.5);
}

TEST(RingRenderer, AnimationsOffOpenTheRingInTheFirstFrame) {
  service_test::test_app<QGuiApplication>();
  DropRingModel m = opened(1.0f, LIGHT_PALETTE, false);
  const QImage first = render_drop_ring(m, 0.0);
  DropRingModel later = opened(1.0f, LIGHT_PALETTE, true);
  // The frame at time 0 with animations off must equal, pixel for pixel, the animated ring long
  // after it has opened.
  EXPECT_EQ(first, render_drop_ring(later, 5.0));
}

}  // namespace
