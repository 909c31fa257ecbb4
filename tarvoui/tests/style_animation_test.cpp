// Transitions and keyframe animations on the manual clock.
#include <cmath>

#include "services/headless.hpp"
#include "style/animations.hpp"
#include "style_fixture.hpp"

using namespace tui;
using namespace tui_test;

namespace {

// Adds a clock that the tests move by hand. Times are absolute milliseconds, not steps since the
// last tick.
class StyleAnimation : public StyleFixture {
 protected:
  // The result is 1 while something is still running and 0 once nothing is. A tick also applies
  // pending style changes, which is why tests can change a class and go straight to the next tick.
  int tick(double t) { return animations_tick(doc, t); }
  void start(std::string_view css, std::string_view html) {
    // The page is styled and ticked at 0 first, so a class added later is a change from an
    // existing style and can start a transition.
    page(css, html);
    tick(0);
  }
};

// For kind 6, p0 is the step count and p1 the jump position. At 0.3 with 4 steps one step is
// complete: 1/4 when jumping at the end, 2/4 at the start. With 3 steps jump-none divides by 2, so
// 0.5 gives 1/2, and jump-both divides by 4, so 0.1 already gives 1/4.
TEST(StyleTiming, FunctionsByKind) {
  struct Case {
    std::uint8_t kind;
    float p0, p1, p2, p3;
    // The curves are compared within 2e-3, while the linear and stepped results must match almost
    // exactly. The two clamped rows allow no error.
    double x, want, tolerance;
  } cases[] = {
      {0, 0, 0, 0, 0, 0.3, 0.3, 1e-9},
      {1, 0, 0, 0, 0, 0.5, 0.8024, 2e-3},   // ease
      {2, 0, 0, 0, 0, 0.5, 0.3153, 2e-3},   // ease-in
      {3, 0, 0, 0, 0, 0.5, 0.6847, 2e-3},   // ease-out
      {4, 0, 0, 0, 0, 0.5, 0.5, 2e-3},      // ease-in-out
      {5, 0, 0, 1, 1, 0.25, 0.25, 2e-3},    // a straight cubic-bezier
      {6, 4, 0, 0, 0, 0.3, 0.25, 1e-9},     // steps(4, end)
      {6, 4, 1, 0, 0, 0.3, 0.5, 1e-9},      // steps(4, start)
      {6, 3, 2, 0, 0, 0.5, 0.5, 1e-9},      // steps(3, jump-none)
      {6, 3, 2, 0, 0, 0.9, 1.0, 1e-9},
      {6, 3, 3, 0, 0, 0.5, 0.5, 1e-9},      // steps(3, jump-both)
      {6, 3, 3, 0, 0, 0.1, 0.25, 1e-9},
      {1, 0, 0, 0, 0, -1, 0, 0},            // clamped below
      {6, 4, 1, 0, 0, 1.5, 1, 0},           // and above
  };
  for (const Case& c : cases) {
    TimingFunction t;
    t.kind = c.kind;
    t.p[0] = c.p0;
    t.p[1] = c.p1;
    t.p[2] = c.p2;
    t.p[3] = c.p3;
    EXPECT_NEAR(evaluate_timing(t, c.x), c.want, c.tolerance) << int(c.kind) << " at " << c.x;
  }
}

TEST(StyleInterpolation, ByKind) {
  AnimValue a{}, b{};
  a.kind = b.kind = ANIM_COLOR;
  a.color = 0x00000000u;
  b.color = 0xFFFF0000u;
  // Alpha is half of 255, rounded to 0x80. Transparent black adds no colour when premultiplied, so
  // red stays at FF; mixing the plain channels would have darkened it.
  EXPECT_EQ(anim_interpolate(a, b, 0.5).color, 0x80FF0000u);  // premultiplied: pure red
  a.kind = b.kind = ANIM_LENGTH;
  a.length = CssLength{100, UNIT_PX};
  b.length = CssLength{50, UNIT_PERCENT};
  // Pixels and percent cannot be mixed without a layout size, so the pair is refused.
  EXPECT_FALSE(anim_interpolable(a, b));
  b.length = CssLength{0, UNIT_EM};
  a.length = CssLength{0, UNIT_EM};
  EXPECT_FALSE(anim_interpolable(a, b));  // units from 3 up switch discretely
  a.kind = b.kind = ANIM_TRANSFORM;
  // An empty list against scale(3) is padded with the matching identity. Halfway is 1 + (3 - 1) x
  // 0.5 = 2, not the 1.5 that a start from 0 would give.
  a.count = 0;
  b.count = 1;
  b.ops[0] = TransformOp{};
  b.ops[0].op = TF_SCALE;
  b.ops[0].first.value = 3;
  b.ops[0].second.value = 3;
  ASSERT_TRUE(anim_interpolable(a, b));
  const AnimValue half = anim_interpolate(a, b, 0.5);
  ASSERT_EQ(half.count, 1);
  EXPECT_EQ(half.ops[0].op, TF_SCALE);
  EXPECT_FLOAT_EQ(half.ops[0].first.value, 2);  // from the identity scale 1
  // Changing only the operation is enough to make the lists incompatible, although both have one
  // entry.
  AnimValue r = b;
  r.ops[0].op = TF_ROTATE;
  EXPECT_FALSE(anim_interpolable(r, b));
}

TEST_F(StyleAnimation, WidthTransitionInterpolatesLinearly) {
  start("#t{width:100px; transition: width 1s linear} #t.k{width:200px} #t.pct{width:50%}", "<div id=t>x</div>");
  add_class("t", "k");
  // This tick starts the transition at time 0, so the width is still the old 100.
  EXPECT_GT(tick(0), 0);
  EXPECT_FLOAT_EQ(style("t").layout.width.value, 100);
  EXPECT_EQ(tick(500), 1);
  EXPECT_FLOAT_EQ(style("t").layout.width.value, 150);
  EXPECT_FLOAT_EQ(doc->next_animation_delay, 0);  // continuous: a frame at once
  // At its full duration the transition ends: the tick reports nothing running and the node's
  // animation state is gone.
  EXPECT_EQ(tick(1000), 0);
  EXPECT_FLOAT_EQ(style("t").layout.width.value, 200);
  EXPECT_EQ(by_id("t")->animation, nullptr);
  // Different units never interpolate: switched at once.
  tui_class_remove(by_id("t"), "k", 1);
  add_class("t", "pct");
  // Both class changes fall between two ticks, so the style goes directly from 200px to 50%.
  EXPECT_EQ(tick(1100), 0);
  EXPECT_EQ(unit_of(style("t").layout.width), UNIT_PERCENT);
}

TEST_F(StyleAnimation, RetargetingStartsFromTheCurrentValue) {
  start("#t{width:100px; transition: width 1s linear} #t.k{width:200px} #t.j{width:0px}", "<div id=t>x</div>");
  add_class("t", "k");
  tick(0);
  tick(500);
  EXPECT_FLOAT_EQ(style("t").layout.width.value, 150);
  tui_class_remove(by_id("t"), "k", 1);
  add_class("t", "j");
  // The new transition starts at 500 from the 150 on screen, not from the 200 it was heading for.
  // It then takes its full second: 75 at 1000 and 0 at 1500.
  tick(500);
  EXPECT_FLOAT_EQ(style("t").layout.width.value, 150);
  tick(1000);
  EXPECT_FLOAT_EQ(style("t").layout.width.value, 75);
  tick(1500);
  EXPECT_FLOAT_EQ(style("t").layout.width.value, 0);
}

TEST_F(StyleAnimation, ZeroDurationWithDelayEndsAtTheNextTick) {
  start("#t{opacity:1; transition: opacity 0s 5s} #t.k{opacity:0.25}", "<div id=t>x</div>");
  add_class("t", "k");
  // The restyle alone creates the transition and keeps the old opacity. With a zero duration the
  // 5s delay does not hold it back: the tick at 1 ms already gives the final value.
  restyle();
  ASSERT_NE(by_id("t")->animation, nullptr);
  EXPECT_FLOAT_EQ(style("t").paint.opacity, 1);
  tick(1);
  EXPECT_FLOAT_EQ(style("t").paint.opacity, 0.25f);
  EXPECT_EQ(by_id("t")->animation, nullptr);
}

TEST_F(StyleAnimation, ColourTransitionIsPremultiplied) {
  start("#t{background-color:rgba(0,0,0,0); transition: background-color 1s linear} #t.k{background-color:red}",
        "<div id=t>x</div>");
  add_class("t", "k");
  tick(0);
  tick(500);
  EXPECT_EQ(style("t").paint.background_color, 0x80FF0000u);
}

TEST_F(StyleAnimation, TransformTransitionAndInheritedColour) {
  start("#t{transform:rotate(0deg); color:black; transition: all 1s linear} #t.k{transform:rotate(90deg); color:white}",
        "<div id=t><span id=c>x</span></div>");
  add_class("t", "k");
  tick(0);
  tick(500);
  ASSERT_EQ(style("t").other.transform_count, 1);
  EXPECT_FLOAT_EQ(style("t").other.transforms[0].first.value, 45);
  // color is inherited: the tick marks the element style-dirty so the child follows.
  EXPECT_TRUE(by_id("t")->dirty & DIRTY_STYLE);
  // A second tick at the same time moves nothing on the parent; it only restyles the child with
  // the parent's current colour. The last check makes sure that colour has really left black.
  tick(500);
  EXPECT_EQ(style("c").paint.color, style("t").paint.color);
  EXPECT_NE(style("c").paint.color, 0xFF000000u);
}

TEST_F(StyleAnimation, DisplayNoneDropsEverything) {
  start("#t{width:100px; transition: width 1s linear; animation: spin 1s infinite} #t.k{width:200px}"
        " #t.gone{display:none} @keyframes spin{to{opacity:0}}",
        "<div id=t>x</div>");
  add_class("t", "k");
  tick(0);
  ASSERT_NE(by_id("t")->animation, nullptr);
  add_class("t", "gone");
  // Both the running transition and the endless animation are dropped, so nothing is left to keep
  // the clock going.
  EXPECT_EQ(tick(100), 0);
  EXPECT_EQ(by_id("t")->animation, nullptr);
  tui_class_remove(by_id("t"), "gone", 4);
  EXPECT_EQ(tick(200), 1);  // the animation starts anew
  ASSERT_NE(by_id("t")->animation, nullptr);
  // Coming back from display:none starts no width transition, and the keyframe animation counts
  // from 200 instead of resuming from 0.
  EXPECT_EQ(by_id("t")->animation->transition_count, 0);
  EXPECT_DOUBLE_EQ(by_id("t")->animation->instances[0]->start, 200);
}

TEST_F(StyleAnimation, IterationCountsAlternateAndFill) {
  // With alternate, every second pass runs backwards: at 1250 the pass is 0.25 in, so the width is
  // 75. Two passes therefore end at 0 and three at 100. For steps(4) at 5600 the pass is 0.6 in,
  // two steps are complete, and the width is 50.
  struct Case {
    const char* animation;
    double at;
    float width;  // -1: auto (base value restored)
    int running;
  } cases[] = {
      {"grow 1s linear", 250, 25, 1},
      {"grow 1s linear 2 alternate", 1250, 75, 1},
      {"grow 1s linear 2 alternate forwards", 2500, 0, 0},   // ends back at the start
      {"grow 1s linear 3 alternate forwards", 3500, 100, 0},  // ends at the end
      {"grow 1s linear 2 alternate", 2500, -1, 0},            // no fill: base value
      {"grow 1s linear 1s", 500, -1, 1},                       // delayed: not started yet
      {"grow 1s steps(4) infinite", 5600, 50, 1},
      {"grow 1s ease-in", 500, 31.53f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.animation);
    // Each case gets a new host, so its animation starts at 0 again.
    TearDown();
    SetUp();
    start(std::string("@keyframes grow{from{width:0px} to{width:100px}} #t{animation:") + c.animation + "}",
          "<div id=t>x</div>");
    // An extra tick halfway shows that the result depends on the time given and not on how many
    // ticks came before.
    tick(c.at / 2);
    EXPECT_EQ(tick(c.at), c.running);
    if (c.width < 0) {
      EXPECT_EQ(unit_of(style("t").layout.width), UNIT_AUTO);
    } else {
      EXPECT_NEAR(style("t").layout.width.value, c.width, 0.1);
    }
  }
}

TEST_F(StyleAnimation, KeyframesInterpolatePerInterval) {
  start("@keyframes k{0%{opacity:0} 50%{opacity:1; width:10px} 100%{opacity:0.5}} #t{width:30px; animation:k 1s linear}",
        "<div id=t>x</div>");
  tick(250);
  // 250 ms is 25%, halfway through the interval from 0% to 50%. At 750 the second interval is half
  // done, so opacity is between 1 and 0.5.
  EXPECT_NEAR(style("t").paint.opacity, 0.5, 1e-5);
  EXPECT_NEAR(style("t").layout.width.value, 20, 1e-4);  // base 30px at 0% to 10px at 50%
  tick(750);
  EXPECT_NEAR(style("t").paint.opacity, 0.75, 1e-5);
  EXPECT_NEAR(style("t").layout.width.value, 20, 1e-4);  // 10px to the base at 100%
}

TEST_F(StyleAnimation, StepsLeaveADelayUntilTheNextStep) {
  start("@keyframes k{to{opacity:0}} #t{animation:k 1s steps(4) infinite}", "<div id=t>x</div>");
  // Each step lasts 250 ms, so at 100 there are 150 left. Exactly at 250 the next step has begun
  // and a full 250 remain. At 1010 the second pass changes at 1250, which leaves 240.
  EXPECT_EQ(tick(100), 1);
  EXPECT_NEAR(doc->next_animation_delay, 150, 1e-3);
  EXPECT_EQ(tick(250), 1);
  EXPECT_NEAR(doc->next_animation_delay, 250, 1e-3);
  EXPECT_EQ(tick(1010), 1);
  EXPECT_NEAR(doc->next_animation_delay, 240, 1e-3);
}

TEST_F(StyleAnimation, NinthAnimationIsIgnored) {
  std::string css;
  for (int i = 0; i < 9; ++i) css += " @keyframes a" + std::to_string(i) + "{to{opacity:0}}";
  start(css, "<div id=t>x</div>");
  // The list parser already refuses nine entries, so the style is made by hand.
  AnimationEntry entries[9];
  for (int i = 0; i < 9; ++i) {
    const std::string name = "a" + std::to_string(i);
    entries[i].name = atom(&doc->atoms, name.data(), name.size());
    entries[i].duration = 1000;
  }
  tui_node* t = by_id("t");
  ComputedStyle s;
  // Copying the live style leaves the animation list as the only difference between the old and
  // new styles passed to start_transitions.
  copy_style(&s, t->computed_style);
  s.other.animations = entries;
  s.other.animation_count = 9;
  start_transitions(doc, t, t->computed_style, &s);
  ASSERT_NE(t->animation, nullptr);
  // Entries are taken in list order up to the limit, so the eighth is the last one kept and the
  // ninth finds no place.
  EXPECT_EQ(t->animation->instance_count, MAX_INSTANCES);
  EXPECT_EQ(t->animation->instances[7]->name, entries[7].name);
  // The state built from the local array is released before that array goes out of scope.
  anim_state_free(t);
}

TEST_F(StyleAnimation, HostFrameHandsTheDelayToTheView) {
  // Uses page instead of start, so the host's frames drive the animation and not the test's own
  // ticks.
  page("@keyframes k{to{opacity:0}} #t{animation:k 1s steps(2) infinite}", "<div id=t>x</div>");
  ASSERT_EQ(tui_attach(host, fake_parent()), TUI_OK);
  headless_set_now(100);
  tui_host_frame(host);
  headless_set_now(200);
  tui_host_frame(host);
  HeadlessView* view = headless_view(host->view);
  EXPECT_TRUE(view->animations_running);
  EXPECT_NEAR(view->next_delay, 300, 1e-3);  // started at 0: the next step is at 500
}

}  // namespace
