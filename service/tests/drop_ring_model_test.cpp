// The drop ring's state machine with an injected clock: every call takes the time.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "service/drop_ring_model.hpp"

namespace {

using namespace service;

// A little past a deadline: sums of times are not exact in binary.
constexpr double TICK = 1e-6;

// Both the start of a drag and each poll take these parameters. At scale 1 the ring is 238 wide,
// so centring it on 500,500 puts its corner at 381,381, clear of the work area's edges.
RingShowParams params(float scale = 1.0f, bool animations = true) {
  RingShowParams p;
  p.placement = place_ring(500, 500, {0, 0, 1280, 1024}, scale);
  p.animations = animations;
  return p;
}

// A point at `radius` (in units of the scale) and `degrees` clockwise from up.
std::pair<double, double> at(const RingPlacement& ring, double radius, double degrees) {
  const double c = ring.size / 2.0, a = degrees * std::numbers::pi / 180;
  // Sine goes with x and cosine with y, so that 0 degrees is up and angles grow clockwise; y is
  // subtracted because it grows downwards on the screen. Around a centre of 500,500, radius 70
  // gives 500,430 at 0 degrees and 570,500 at 90.
  return {ring.x + c + radius * std::sin(a), ring.y + c - radius * std::cos(a)};
}

TEST(DropRingModel, HitTestAtTheRadiiAndSectorEdges) {
  struct Case {
    float scale;
    double radius;  // in pixels, scale applied by the case
    double degrees;
    int sector;
  };
  // Sectors are 60 degrees wide, with sector 0 centred on up. The lower edge belongs to a sector
  // and the upper one to the next: 29.9 is still 0, 30 is 1, and 330 is 0 again. Both radii count
  // as inside, 40 and 101 at scale 1, 60 and 151 at scale 1.5.
  const std::vector<Case> cases = {
      {1.0f, 70, 0, 0},       {1.0f, 70, 30, 1},       {1.0f, 70, 29.9, 0},     {1.0f, 70, 180, 3},
      {1.0f, 70, 330, 0},     {1.0f, 70, 329.9, 5},    {1.0f, 40, 180, 3},      {1.0f, 39.9, 180, NO_SECTOR}, {1.0f, 70, 90, 2},
      {1.0f, 101, 180, 3},    {1.0f, 101.1, 180, NO_SECTOR}, {1.5f, 60, 180, 3}, {1.5f, 59.9, 180, NO_SECTOR},
      {1.5f, 151, 0, 0},      {1.5f, 151.1, 0, NO_SECTOR}, {1.5f, 100, 30, 1}, {1.0f, 0, 0, NO_SECTOR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale << " r=" << c.radius << " a=" << c.degrees);
    const RingPlacement ring = place_ring(640, 512, {0, 0, 1280, 1024}, c.scale);
    const auto [x, y] = at(ring, c.radius, c.degrees);
    EXPECT_EQ(ring_hit_test(ring, x, y), c.sector);
  }
}

TEST(DropRingModel, PlacementStaysInsideTheWorkArea) {
  struct Case {
    int cx, cy;
    Rect work;
    float scale;
    int x, y, size;
  };
  // The corner is the centre less half the size, 640 - 119 = 521, then pushed back inside: 1279
  // would end past the right edge, so x becomes 1280 - 238 = 1042. At scale 1.5 the size is 356,
  // not 357, and the corner follows from its half, 178.
  const std::vector<Case> cases = {
      {640, 512, {0, 0, 1280, 1024}, 1.0f, 521, 393, 238},
      {5, 5, {0, 0, 1280, 1024}, 1.0f, 0, 0, 238},
      {1279, 1023, {0, 0, 1280, 1024}, 1.0f, 1042, 786, 238},
      {100, 100, {0, 0, 200, 150}, 1.0f, 0, 0, 238},  // larger than the work area: left and top
      {640, 512, {0, 0, 1280, 1024}, 1.5f, 462, 334, 356},
  };
  for (const auto& c : cases) {
    const RingPlacement p = place_ring(c.cx, c.cy, c.work, c.scale);
    EXPECT_EQ(p.size, c.size);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
}

// Settings out of range fall back differently: the tap key to Alt, the hold key to None.
TEST(DropRingModel, KeySettings) {
  EXPECT_EQ(tap_key_from_setting(7), RingKey::Alt);
  EXPECT_EQ(tap_key_from_setting(-1), RingKey::Alt);
  EXPECT_EQ(tap_key_from_setting(2), RingKey::Shift);
  EXPECT_EQ(hold_key_from_setting(9), RingKey::None);
  EXPECT_EQ(hold_key_from_setting(-1), RingKey::None);
  EXPECT_EQ(hold_key_from_setting(1), RingKey::Ctrl);

  struct Case {
    const char* what;
    RingKey hold, tap;
    // The hold key is judged by the sample at the start, so letting it go by the next poll still
    // leaves the ring shown. A tap needs the key up at the start and down in a later sample.
    KeySample at_start, during;
    bool shown;
  };
  const KeySample button{true, false, false, false};
  const KeySample button_tap{true, false, true, false};
  const KeySample button_hold{true, false, false, true};
  const std::vector<Case> cases = {
      {"both none: never shown", RingKey::None, RingKey::None, button_hold, button_tap, false},
      {"tap during the drag", RingKey::None, RingKey::Alt, button, button_tap, true},
      {"tap key already down at the start is no tap", RingKey::None, RingKey::Alt, button_tap, button_tap, false},
      {"hold key down at the start", RingKey::Ctrl, RingKey::None, button_hold, button, true},
      {"hold key up", RingKey::Ctrl, RingKey::None, button, button, false},
      {"no button: no gesture", RingKey::None, RingKey::Alt, KeySample{}, button_tap, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DropRingModel m;
    m.drag_started(c.at_start, c.hold, c.tap, 0.0, params());
    m.poll(c.during, 0.015, params());
    EXPECT_EQ(m.phase() != RingPhase::Hidden, c.shown);
  }
}

// A shown ring with files over the JPG sector.
DropRingModel shown_ring(bool animations = true) {
  DropRingModel m;
  m.drag_started({true, false, false, false}, RingKey::None, RingKey::Alt, 0.0, params(1.0f, animations));
  m.poll({true, false, true, false}, 0.015, params(1.0f, animations));
  EXPECT_EQ(m.phase(), RingPhase::Accepting);
  return m;
}

TEST(DropRingModel, ReleaseOverNoSectorFadesAfterTheGraceTime) {
  // A negative fade_start or release_deadline means that none is set, which is what the checks
  // below zero rely on.
  DropRingModel m = shown_ring();
  m.poll({false, false, false, false}, 1.0, params());  // released
  EXPECT_DOUBLE_EQ(m.release_deadline(), 1.0 + RELEASE_GRACE_S);
  m.poll({false, false, false, false}, 1.39, params());
  EXPECT_LT(m.fade_start(), 0) << "not yet";
  m.poll({false, false, false, false}, 1.4, params());
  EXPECT_DOUBLE_EQ(m.fade_start(), 1.4);
  // Set to true first, so that the check below proves the tick itself reported the end of the
  // animation.
  bool running = true;
  m.animation_tick(1.4 + FADE_S + TICK, false, running);
  EXPECT_EQ(m.phase(), RingPhase::Hidden);
  EXPECT_FALSE(running);
}

TEST(DropRingModel, DropWithinTheGraceTimeStillConverts) {
  DropRingModel m = shown_ring();
  m.poll({false, false, false, false}, 1.0, params());
  const auto [x, y] = at(m.placement(), 70, 0);
  m.drag_enter(2, x, y, 1.2);
  EXPECT_LT(m.release_deadline(), 0) << "the drag came back";
  EXPECT_TRUE(m.grants_copy(true));
  EXPECT_FALSE(m.grants_copy(false)) << "a move-only source gets nothing";
  bool start = false;
  m.drop(2, x, y, 1.35, start);
  EXPECT_TRUE(start);
  EXPECT_EQ(m.phase(), RingPhase::Converting);
  EXPECT_EQ(m.chosen_sector(), 0);
  // The release at 1.0 had its deadline at 1.4, so this poll with the button still up lies past
  // it.
  m.poll({false, false, false, false}, 1.5, params());
  EXPECT_LT(m.fade_start(), 0) << "a converting ring does not fade on the old deadline";
}

TEST(DropRingModel, DropOutsideTheSectorsOrWithoutFilesFades) {
  for (const bool files : {false, true}) {
    DropRingModel m = shown_ring();
    // Each round breaks one condition only: a file dropped at radius 10, inside the inner edge of
    // 40, or no files over sector 0.
    const auto [x, y] = files ? at(m.placement(), 10, 0) : at(m.placement(), 70, 0);
    bool start = true;
    m.drop(files ? 1 : 0, x, y, 0.5, start);
    EXPECT_FALSE(start);
    EXPECT_GE(m.fade_start(), 0);
  }
}

TEST(DropRingModel, AnimationsOffHideAtOnceAndJump) {
  DropRingModel m = shown_ring(false);
  const auto [x, y] = at(m.placement(), 70, 60);
  m.drag_enter(1, x, y, 0.1);
  bool running = true;
  m.animation_tick(0.116, false, running);
  EXPECT_FLOAT_EQ(m.levels()[1], 1.0f) << "highlights jump to their target";
  const auto actions = m.fade_out(0.2);
  EXPECT_TRUE(actions.hide_window);
  EXPECT_EQ(m.phase(), RingPhase::Hidden);
}

TEST(DropRingModel, HighlightsEaseWithAnimations) {
  DropRingModel m = shown_ring();
  const auto [x, y] = at(m.placement(), 70, 60);
  m.drag_enter(1, x, y, 0.1);
  bool running = false;
  m.animation_started(0.1);
  m.animation_tick(0.116, false, running);
  // The level covers a share of the way to its target that depends on the time passed, here 16 ms:
  // 1 - exp(-0.32) is about 0.274. It has not arrived, so the animation must go on running.
  EXPECT_NEAR(m.levels()[1], 1 - std::exp(-20 * 0.016), 1e-5);
  EXPECT_TRUE(running);
}

TEST(DropRingModel, ProgressOfAnOlderGenerationIsIgnored) {
  DropRingModel m = shown_ring();
  const auto [x, y] = at(m.placement(), 70, 0);
  bool start = false;
  m.drop(3, x, y, 1.0, start);
  const std::uint16_t gen = m.generation();
  // The subtraction is done in int, so the cast brings it back to 16 bits; from generation 0 it
  // would wrap to 65535, still a different generation.
  m.progress_total(static_cast<std::uint16_t>(gen - 1), 9);
  m.progress_file_done(static_cast<std::uint16_t>(gen - 1));
  m.progress_finished(static_cast<std::uint16_t>(gen - 1), 0, 1.1);
  EXPECT_EQ(m.total(), 0);
  EXPECT_EQ(m.done(), 0);
  EXPECT_EQ(m.result(), RingResult::Running);
  m.progress_total(gen, 3);
  m.progress_file_done(gen);
  EXPECT_EQ(m.total(), 3);
  EXPECT_EQ(m.done(), 1);
  m.progress_finished(gen, 0, 1.2);
  EXPECT_EQ(m.result(), RingResult::Success);
  EXPECT_DOUBLE_EQ(m.done_time(), 1.0 + MORPH_S) << "the result waits for the morph";
  // The result shows for a second, then the ring fades and hides.
  bool running = true;
  m.animation_tick(1.0 + MORPH_S + RESULT_HOLD_S + TICK, false, running);
  EXPECT_GE(m.fade_start(), 0);
  // The fade began at the previous tick, already one TICK past its deadline, so its end needs a
  // second TICK on top.
  const auto hidden = m.animation_tick(1.0 + MORPH_S + RESULT_HOLD_S + FADE_S + 2 * TICK, false, running);
  EXPECT_TRUE(hidden.close_child);
  m.progress_file_done(gen);
  EXPECT_EQ(m.done(), 1) << "nothing counts once the ring is gone";
}

TEST(DropRingModel, CancelledOutcomeFadesWithoutAResultAndEscapeCancels) {
  DropRingModel m = shown_ring();
  const auto [x, y] = at(m.placement(), 70, 0);
  bool start = false;
  m.drop(1, x, y, 1.0, start);
  // Code 2 is the cancelled outcome and 0 the success; a cancelled run starts to fade at once
  // instead of showing a result.
  m.progress_finished(m.generation(), 2, 1.2);
  EXPECT_EQ(m.result(), RingResult::Running);
  EXPECT_GE(m.fade_start(), 0);

  DropRingModel n = shown_ring();
  // The point was computed from the other ring, which fits because both rings come from the same
  // parameters.
  n.drop(1, x, y, 1.0, start);
  bool running = true;
  n.animation_tick(1.1, false, running);
  const auto a = n.animation_tick(1.12, true, running);
  EXPECT_TRUE(a.close_child) << "Escape closes the child's input";
  EXPECT_GE(n.fade_start(), 0);
}

TEST(DropRingModel, EscapeWhileAcceptingFades) {
  DropRingModel m = shown_ring();
  // The second flag is Escape. While the ring accepts files the key arrives through poll; during a
  // conversion it arrives through animation_tick.
  m.poll({true, true, false, false}, 0.5, params());
  EXPECT_GE(m.fade_start(), 0);
}

TEST(DropRingModel, DoneCountSaturates) {
  DropRingModel m = shown_ring();
  const auto [x, y] = at(m.placement(), 70, 0);
  bool start = false;
  m.drop(1, x, y, 1.0, start);
  // The largest 32-bit total must be kept as it is, without wrapping.
  m.progress_total(m.generation(), INT32_MAX);
  EXPECT_EQ(m.total(), INT32_MAX);
}

}  // namespace
