// The renderer's tiles, fills and threads change how fast a frame is made, never what is in
// it: every state at both scales must match a plain pixel-by-pixel reference exactly.
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "service/drop_ring_model.hpp"
#include "service/ring_renderer.hpp"
#include "support/qt_test_app.hpp"
#include "support/ring_reference.hpp"

namespace {

using namespace service;

// The largest difference of any channel of any pixel, and where.
struct Difference {
  int most = 0, x = -1, y = -1;
};
Difference compare(const QImage& a, const QImage& b) {
  Difference d;
  for (int y = 0; y < a.height(); ++y) {
    const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      for (int shift : {24, 16, 8, 0}) {
        const int diff = std::abs(static_cast<int>(pa[x] >> shift & 0xFF) - static_cast<int>(pb[x] >> shift & 0xFF));
        if (diff > d.most) d = {diff, x, y};
      }
    }
  }
  return d;
}

// Every state's frames in the light palette, and their last frames in the dark one without
// animations: the palette changes the colours, not the paths a pixel takes.
void expect_every_state_matches(float scale) {
  service_test::test_app<QGuiApplication>();
  for (const bool dark : {false, true}) {
    const bool animations = !dark;
    for (const ring_reference::State& state : ring_reference::states()) {
      const std::vector<double> times = animations ? state.times : std::vector<double>{state.times.back()};
      for (const double now : times) {
        SCOPED_TRACE(state.name + " at " + std::to_string(now) + (dark ? ", dark, no animations" : ""));
        const DropRingModel m = ring_reference::ring_in(state, scale, dark ? DARK_PALETTE : LIGHT_PALETTE, animations);
        const Difference d = compare(render_drop_ring(m, now), ring_reference::render(m, now));
        EXPECT_EQ(d.most, 0) << "at " << d.x << "," << d.y;
      }
    }
  }
}

TEST(RingRendererReference, EveryStateMatchesThePlainRendererAtScale1) { expect_every_state_matches(1.0f); }
TEST(RingRendererReference, EveryStateMatchesThePlainRendererAtScale1_5) { expect_every_state_matches(1.5f); }

}  // namespace
