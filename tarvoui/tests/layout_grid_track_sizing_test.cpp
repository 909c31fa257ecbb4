// Auto-repeat expansion, track sizing and track positions on plain track records.
#include <gtest/gtest.h>

#include <vector>

#include "css/vocabulary.hpp"
#include "layout/grid/alignment.hpp"
#include "layout/grid/track_sizing.hpp"

namespace {

using tui::CssLength;
using tui::GridTrack;

CssLength px(float v) { return {v, tui::UNIT_PX}; }
CssLength fr(float v) { return {v, tui::UNIT_FR}; }
CssLength autol() { return {0, tui::UNIT_AUTO}; }
CssLength unit(float v, std::uint32_t u) { return {v, u}; }

// An fr size is not a valid minimum, so a flexible track gets an auto one, as CSS reads a lone
// 1fr. That lets its contents hold the track above its share, which FrTracksShareTheAxis depends
// on. Other units serve as both minimum and maximum.
GridTrack plain(CssLength size) {
  GridTrack t{};
  t.min = size.unit == tui::UNIT_FR ? autol() : size;
  t.max = size;
  return t;
}
// A repeat of 0 marks a track outside any auto-repeat, 1 one from auto-fill and 2 one from
// auto-fit; the last two differ in whether empty tracks collapse.
GridTrack minmax(CssLength mn, CssLength mx, std::uint8_t repeat = 0) {
  GridTrack t{};
  t.min = mn;
  t.max = mx;
  t.repeat_mode = repeat;
  return t;
}

TEST(GridRepeat, AutoFillCountsWhatFits) {
  const GridTrack list[] = {minmax(px(100), px(100), 1)};
  GridTrack out[128];
  // Three tracks and two gaps take 3 × 100 + 2 × 10 = 320 of the 350; a fourth would need 430.
  EXPECT_EQ(tui::expand_track_list(list, 1, 350, 10, 16, out, 128), 3u);
  EXPECT_EQ(tui::expand_track_list(list, 1, 90, 10, 16, out, 128), 1u);  // at least one
  EXPECT_EQ(tui::expand_track_list(list, 1, -1, 10, 16, out, 128), 1u);  // indefinite: one
  // Tracks outside the group and their gaps come off first: 350 - 50 - 10 leaves room for 2.
  const GridTrack mixed[] = {plain(px(50)), minmax(px(100), px(100), 1)};
  EXPECT_EQ(tui::expand_track_list(mixed, 2, 350, 10, 16, out, 128), 3u);
  EXPECT_FLOAT_EQ(out[0].max.value, 50);
  // The copies keep their repeat mode, so later steps can still tell a repeated track from a plain
  // one.
  EXPECT_EQ(out[2].repeat_mode, 1);
  // em minimums count at the container's font size.
  const GridTrack em[] = {minmax(unit(5, tui::UNIT_EM), fr(1), 1)};
  // The maximum is flexible and gives no length to count with, so the minimum does: 5 em at 20 px
  // is 100, which fits three times in 350.
  EXPECT_EQ(tui::expand_track_list(em, 1, 350, 0, 20, out, 128), 3u);
}

TEST(GridRepeat, ZeroSizedTracksNeverDivideByZero) {
  // Each repeated track counts at least 1 px, and the count stops at the track limit.
  const GridTrack zero[] = {minmax(px(0), px(0), 2)};
  GridTrack out[128];
  EXPECT_EQ(tui::expand_track_list(zero, 1, 50, 0, 16, out, 128), 50u);
  // The quotient is far beyond what an unsigned integer holds, and converting such a float is
  // undefined in C++, so the limit has to apply before the conversion.
  EXPECT_EQ(tui::expand_track_list(zero, 1, 1e30f, 0, 16, out, 128), 128u);
  const GridTrack two[] = {plain(px(10)), minmax(px(0), px(0), 1), minmax(px(0), px(0), 1)};
  // A repeated group is added whole or not at all: after the plain track 127 places are left, 63
  // pairs fill 126 of them, and the last place stays unused.
  EXPECT_EQ(tui::expand_track_list(two, 3, 1e30f, 0, 16, out, 128), 127u);  // 1 + 63 × 2
  const GridTrack percent[] = {minmax(unit(0, tui::UNIT_PERCENT), px(0), 1)};
  EXPECT_EQ(tui::expand_track_list(percent, 1, 0, 0, 16, out, 128), 1u);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A comparison with NaN is false, so range checks can let it through; the expected result is a
  // single repetition, as for an indefinite size.
  EXPECT_EQ(tui::expand_track_list(zero, 1, nan, 0, 16, out, 128), 1u);
}

TEST(GridRepeat, ListsWithoutRepeatAreCopiedUpToTheLimit) {
  std::vector<GridTrack> list(140, plain(px(5)));
  GridTrack out[128];
  EXPECT_EQ(tui::expand_track_list(list.data(), 140, 1000, 0, 16, out, 128), 128u);
}

// Runs the sizing steps in the constructor and keeps the results for the checks. A negative s
// stands for an indefinite axis. A contribution reads as first track, end track (exclusive),
// min-content and max-content size: {1, 2, 30, 90} lies in the second track alone.
struct SizedAxis {
  std::vector<tui::GridTrackState> tracks;
  std::vector<tui::GridContribution> items;
  float total = 0;
  SizedAxis(const std::vector<GridTrack>& list, std::size_t count, float s, float gap,
             std::uint8_t align = tui::KW_NORMAL, std::vector<tui::GridContribution> contributions = {}) {
    tracks.resize(count);
    items = std::move(contributions);
    GridTrack auto_track = minmax(autol(), autol());
    // The order matters: contributions are applied to initialised tracks, sizing builds on the
    // bases and limits they leave, and positioning needs the total that sizing returns.
    tui::init_tracks(tracks.data(), static_cast<std::uint32_t>(count), list.data(),
                     static_cast<std::uint32_t>(list.size()), auto_track, s, 16);
    tui::apply_contributions(tracks.data(), static_cast<std::uint32_t>(count), items.data(),
                             static_cast<std::uint32_t>(items.size()), s, gap);
    total = tui::size_tracks(tracks.data(), static_cast<std::uint32_t>(count), s, gap, align);
    tui::position_tracks(tracks.data(), static_cast<std::uint32_t>(count), s, total, gap, align);
  }
  float size(std::size_t i) const { return tracks[i].size; }
};

TEST(GridTracks, FrTracksShareTheAxis) {
  SizedAxis a({plain(fr(1)), plain(fr(2))}, 2, 300, 0);
  // The factors add up to 3, so one fr is 300 / 3 = 100.
  EXPECT_FLOAT_EQ(a.size(0), 100);
  EXPECT_FLOAT_EQ(a.size(1), 200);
  // A 100 px min-content item keeps the first at 100; at 150 the second gets the rest.
  SizedAxis b({plain(fr(1)), plain(fr(2))}, 2, 300, 0, tui::KW_NORMAL, {{0, 1, 100, 100}});
  EXPECT_FLOAT_EQ(b.size(0), 100);
  EXPECT_FLOAT_EQ(b.size(1), 200);
  SizedAxis c({plain(fr(1)), plain(fr(2))}, 2, 300, 0, tui::KW_NORMAL, {{0, 1, 150, 150}});
  // The item's 150 exceeds the 100 px share, so the first track is fixed at 150 and leaves the
  // sharing; the second then gets 300 - 150.
  EXPECT_FLOAT_EQ(c.size(0), 150);
  EXPECT_FLOAT_EQ(c.size(1), 150);
  // Gaps come off first; factors below 1 in total leave space unused.
  SizedAxis d({plain(fr(1)), plain(fr(1))}, 2, 310, 10);
  EXPECT_FLOAT_EQ(d.size(0), 150);
  EXPECT_FLOAT_EQ(d.tracks[1].start, 160);
  SizedAxis e({plain(fr(0.25f))}, 1, 400, 0);
  // A factor sum below 1 counts as 1, so the track takes 0.25 × 400 and 300 px stay free.
  EXPECT_FLOAT_EQ(e.size(0), 100);
}

TEST(GridTracks, FixedAutoMinmaxAndFitContent) {
  const std::vector<GridTrack> list = {plain(px(50)), plain(autol()), minmax(px(20), px(60)),
                                        minmax(autol(), unit(70, tui::UNIT_FIT_CONTENT_PX))};
  // Contents: 30..90 in the auto track, 100..200 in the fit-content track.
  SizedAxis a(list, 4, 500, 0, tui::KW_START, {{1, 2, 30, 90}, {3, 4, 100, 200}});
  // At their limits the tracks take 50 + 90 + 60 + 100 = 300 of 500; start alignment leaves the
  // other 200 unassigned.
  EXPECT_FLOAT_EQ(a.size(0), 50);
  EXPECT_FLOAT_EQ(a.size(1), 90);
  EXPECT_FLOAT_EQ(a.size(2), 60);
  EXPECT_FLOAT_EQ(a.size(3), 100);  // min(max(70, 100), 200)
  // With stretch the 200 px left go to the auto track only.
  SizedAxis b(list, 4, 500, 0, tui::KW_STRETCH, {{1, 2, 30, 90}, {3, 4, 100, 200}});
  EXPECT_FLOAT_EQ(b.size(1), 290);
  EXPECT_FLOAT_EQ(b.size(3), 100);
  // Not enough room: auto and fit-content tracks stay at their bases.
  SizedAxis c(list, 4, 100, 0, tui::KW_NORMAL, {{1, 2, 30, 90}, {3, 4, 100, 200}});
  // The bases 50 + 30 + 20 + 100 already exceed the 100 px axis, so there is nothing to grow with.
  EXPECT_FLOAT_EQ(c.size(1), 30);
  EXPECT_FLOAT_EQ(c.size(2), 20);
  // Indefinite: limits where finite.
  SizedAxis d(list, 4, -1, 0, tui::KW_NORMAL, {{1, 2, 30, 90}, {3, 4, 100, 200}});
  EXPECT_FLOAT_EQ(d.size(1), 90);
  EXPECT_FLOAT_EQ(d.size(2), 60);
  EXPECT_FLOAT_EQ(d.total, 50 + 90 + 60 + 100);
}

TEST(GridTracks, MinAndMaxContentSizing) {
  const std::vector<GridTrack> list = {plain(unit(0, tui::UNIT_MIN_CONTENT)),
                                        plain(unit(0, tui::UNIT_MAX_CONTENT))};
  // Both items have the same sizes, so the different results come from the track keywords alone.
  SizedAxis a(list, 2, 1000, 0, tui::KW_START, {{0, 1, 30, 90}, {1, 2, 30, 90}});
  EXPECT_FLOAT_EQ(a.size(0), 30);
  EXPECT_FLOAT_EQ(a.size(1), 90);
}

TEST(GridTracks, AutoFitCollapsesEmptyTracksAndTheirGaps) {
  const std::vector<GridTrack> list(3, minmax(px(100), px(100), 2));
  SizedAxis a(list, 3, 350, 10, tui::KW_START, {{0, 1, 10, 10}, {1, 2, 10, 10}});
  EXPECT_FLOAT_EQ(a.size(2), 0);
  EXPECT_TRUE(a.tracks[2].collapsed);
  // Two tracks and the one gap between them: 100 + 10 + 100. The gap next to the collapsed track
  // is gone too.
  EXPECT_FLOAT_EQ(a.total, 210);
  EXPECT_FLOAT_EQ(a.tracks[1].start, 110);
  // auto-fill keeps them.
  const std::vector<GridTrack> fill(3, minmax(px(100), px(100), 1));
  SizedAxis b(fill, 3, 350, 10, tui::KW_START, {{0, 1, 10, 10}});
  EXPECT_FLOAT_EQ(b.total, 320);
}

TEST(GridTracks, SpanningItemsGrowTheLastAutoTrackOrShareFlexibleOnes) {
  // The excess over two auto tracks goes to the last of them.
  SizedAxis a({plain(autol()), plain(autol()), plain(px(40))}, 3, -1, 5, tui::KW_NORMAL,
               {{0, 1, 20, 20}, {0, 3, 200, 200}});
  EXPECT_FLOAT_EQ(a.size(0), 20);
  // The item spans two gaps of 5 as well as the fixed track, so both come off its 200 before the
  // remainder, 130, goes to the second track.
  EXPECT_FLOAT_EQ(a.size(1), 200 - 20 - 40 - 10);
  EXPECT_FLOAT_EQ(a.size(2), 40);
  // Over flexible tracks the minimum is shared by factor.
  SizedAxis b({plain(fr(1)), plain(fr(3))}, 2, 100, 0, tui::KW_NORMAL, {{0, 2, 200, 200}});
  // One fr of the 200 is 200 / 4 = 50. The bases win over the 100 px axis, so the tracks overflow
  // it rather than shrink below their contents.
  EXPECT_FLOAT_EQ(b.tracks[0].base, 50);
  EXPECT_FLOAT_EQ(b.tracks[1].base, 150);
  EXPECT_FLOAT_EQ(b.size(0), 50);
  EXPECT_FLOAT_EQ(b.size(1), 150);
  // Indefinite: the flex-fraction candidate sizes them.
  SizedAxis c({plain(px(20)), plain(fr(1)), plain(fr(1))}, 3, -1, 0, tui::KW_NORMAL, {{0, 3, 0, 220}});
  // The fixed track comes off the item's max-content size first: (220 - 20) / 2 = 100 per fr. Its
  // minimum of 0 shows that the maximum alone drives this.
  EXPECT_FLOAT_EQ(c.size(1), 100);
  EXPECT_FLOAT_EQ(c.size(2), 100);
}

// Expected start positions of the two tracks under one content-alignment keyword.
struct ContentCase {
  std::uint8_t keyword;
  float first, second;
};

TEST(GridTracks, ContentAlignmentPositionsTracks) {
  using namespace tui;
  // Tracks and gap use 110 of 190, leaving 80. Space-around gives each track 40, half on either
  // side, so the second starts at 20 + 50 + 10 + 40 = 120. Space-evenly cuts the 80 into three
  // equal parts, with two of them ahead of the second track.
  const ContentCase cases[] = {
      {KW_START, 0, 60},        {KW_CENTER, 40, 100},      {KW_END, 80, 140},
      {KW_FLEX_END, 80, 140},   {KW_SPACE_BETWEEN, 0, 140}, {KW_SPACE_AROUND, 20, 120},
      {KW_SPACE_EVENLY, 80.0f / 3, 60 + 160.0f / 3},
  };
  for (const auto& c : cases) {
    SizedAxis a({plain(px(50)), plain(px(50))}, 2, 190, 10, c.keyword);
    // The cast makes a failure print the keyword's number; a uint8_t would be streamed as a
    // character.
    EXPECT_FLOAT_EQ(a.tracks[0].start, c.first) << int(c.keyword);
    EXPECT_FLOAT_EQ(a.tracks[1].start, c.second) << int(c.keyword);
  }
}

TEST(GridSelf, AlignmentKeywordsAndStretchWidth) {
  using namespace tui;
  EXPECT_EQ(grid_self_alignment(KW_BASELINE), KW_FLEX_START);
  EXPECT_EQ(grid_self_alignment(KW_SELF_START), KW_FLEX_START);
  EXPECT_EQ(grid_self_alignment(KW_START), KW_FLEX_START);
  EXPECT_EQ(grid_self_alignment(KW_END), KW_FLEX_END);
  EXPECT_EQ(grid_self_alignment(KW_SELF_END), KW_FLEX_END);
  EXPECT_EQ(grid_self_alignment(KW_CENTER), KW_CENTER);
  // normal is not stretch here: the item keeps its max-content width within the area.
  EXPECT_FLOAT_EQ(item_stretch_width(true, KW_NORMAL, 100, 30), 30);
  EXPECT_FLOAT_EQ(item_stretch_width(true, KW_NORMAL, 100, 300), 100);
  EXPECT_FLOAT_EQ(item_stretch_width(true, KW_STRETCH, 100, 30), 100);
  // With the first argument false there is no stretch width to give, and -1 says so; 0 could be
  // mistaken for a real width.
  EXPECT_FLOAT_EQ(item_stretch_width(false, KW_STRETCH, 100, 30), -1);
  // Half of the 70 px left over goes before a centred item, all of it before one at the end.
  EXPECT_FLOAT_EQ(grid_self_offset(KW_CENTER, 100, 30), 35);
  EXPECT_FLOAT_EQ(grid_self_offset(KW_FLEX_END, 100, 30), 70);
  EXPECT_FLOAT_EQ(grid_self_offset(KW_FLEX_START, 100, 30), 0);
}

}  // namespace
