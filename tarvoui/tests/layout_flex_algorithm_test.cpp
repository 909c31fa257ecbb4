// The flex algorithm on plain item records, with a stand-in item layout.
#include <gtest/gtest.h>

#include <vector>

#include "css/vocabulary.hpp"
#include "layout/flex_algorithm.hpp"

namespace {

using tui::FlexItem;

// Items whose cross size is fixed unless the algorithm gives one.
struct LineFixture {
  tui::Arena arena{};
  std::vector<FlexItem> items;
  std::vector<float> natural_cross;
  tui::FlexContainer c{};
  LineFixture() {
    tui::arena_init(&arena, 0);
    c.main_size = 400;
    c.cross_size = -1;
    c.justify_content = tui::KW_NORMAL;
    c.align_content = tui::KW_STRETCH;
  }
  ~LineFixture() { tui::arena_free(&arena); }

  FlexItem& add(float base, float grow = 0, float shrink = 1, float cross = 20) {
    FlexItem it{};
    it.base = base;
    it.grow = grow;
    it.shrink = shrink;
    it.max_main = -1;
    it.definite_cross = -1;
    it.cross_auto = 1;
    it.align = tui::KW_STRETCH;
    it.order = 0;
    // The document index rides in the node pointer so the final order can be checked.
    it.node = reinterpret_cast<tui::Node*>(static_cast<std::uintptr_t>(items.size() + 1));
    items.push_back(it);
    natural_cross.push_back(cross);
    return items.back();
  }
  static float lay(void* user, FlexItem* it, float, float cross, bool) {
    auto* f = static_cast<LineFixture*>(user);
    if (cross >= 0) return cross;
    return f->natural_cross[reinterpret_cast<std::uintptr_t>(it->node) - 1];
  }
  tui::FlexResult run() {
    for (auto& it : items) it.hypothetical = tui::flex_hypothetical(it.base, it.min_main, it.max_main);
    return tui::flex_run(&arena, c, items.data(), static_cast<std::uint32_t>(items.size()),
                         tui::FlexItemLayout{this, lay});
  }
  std::uintptr_t doc_index(std::size_t i) const { return reinterpret_cast<std::uintptr_t>(items[i].node); }
};

TEST(FlexLengths, GrowSharesFreeSpaceByFactor) {
  LineFixture f;
  f.add(0, 1);
  f.add(0, 2);
  f.add(0, 1);
  ASSERT_TRUE(f.run().ok);
  EXPECT_FLOAT_EQ(f.items[0].target, 100);
  EXPECT_FLOAT_EQ(f.items[1].target, 200);
  EXPECT_FLOAT_EQ(f.items[2].target, 100);
  EXPECT_FLOAT_EQ(f.items[1].main_pos, 100);
  EXPECT_FLOAT_EQ(f.items[2].main_pos, 300);
}

TEST(FlexLengths, ShrinkIsWeightedByBaseAndSpareItemsWithZeroShrink) {
  LineFixture f;
  f.add(300);
  f.add(100);
  f.add(200, 0, 0);
  f.run();
  // 200 too much over the shrinkable bases 300 and 100: 150 and 50 of it.
  EXPECT_FLOAT_EQ(f.items[0].target, 150);
  EXPECT_FLOAT_EQ(f.items[1].target, 50);
  EXPECT_FLOAT_EQ(f.items[2].target, 200);
}

TEST(FlexLengths, MinAndMaxFreezeAndTheRestIsRedistributed) {
  LineFixture f;
  f.add(0, 1).max_main = 50;
  f.add(0, 1);
  f.add(100, 0);
  f.run();
  EXPECT_FLOAT_EQ(f.items[0].target, 50);
  EXPECT_FLOAT_EQ(f.items[1].target, 250);
  EXPECT_FLOAT_EQ(f.items[2].target, 100);

  LineFixture s;
  s.add(300).min_main = 250;
  s.add(300);
  s.run();
  EXPECT_FLOAT_EQ(s.items[0].target, 250);
  EXPECT_FLOAT_EQ(s.items[1].target, 150);
}

TEST(FlexLengths, EighthRoundIsTheLast) {
  // Grow factors 256, 128, ..., 2, 1 over 5110 px: the share per factor is 10 in round one and
  // rises by 1 each round, and item k's max lets it freeze exactly in round k + 1.
  LineFixture f;
  f.c.main_size = 5110;
  for (int k = 0; k < 8; ++k) {
    const float g = static_cast<float>(1 << (8 - k));
    f.add(0, g).max_main = g * static_cast<float>(9 + k) + 1;
  }
  f.add(0, 1);
  f.run();
  for (std::size_t k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(f.items[k].target, f.items[k].max_main) << k;
  // A ninth round would give it 18 and fill the line; the eighth gave it 17.
  EXPECT_FLOAT_EQ(f.items[8].target, 17);
}

TEST(FlexOrder, NegativeOrderFirstAndEqualOrdersKeepDocumentOrder) {
  LineFixture f;
  f.add(10);
  f.add(10);
  f.add(10).order = -1;
  f.add(10);
  f.items[0].order = 1;
  f.run();
  EXPECT_EQ(f.doc_index(0), 3u);
  EXPECT_EQ(f.doc_index(1), 2u);
  EXPECT_EQ(f.doc_index(2), 4u);
  EXPECT_EQ(f.doc_index(3), 1u);
}

struct JustifyCase {
  std::uint8_t keyword;
  bool reverse;
  int items;
  std::vector<float> positions;
};

TEST(FlexJustify, KeywordsPlaceItemsOnTheMainAxis) {
  using namespace tui;
  const JustifyCase cases[] = {
      {KW_SPACE_BETWEEN, false, 1, {0}},
      {KW_SPACE_BETWEEN, false, 3, {0, 170, 340}},
      {KW_CENTER, false, 2, {140, 200}},
      {KW_FLEX_END, false, 2, {280, 340}},
      {KW_SPACE_AROUND, false, 2, {70, 270}},
      {KW_SPACE_EVENLY, false, 3, {55, 170, 285}},
      // Reversed: the array is reversed and flex-start packs at the end, flex-end at the start.
      {KW_FLEX_START, true, 2, {280, 340}},
      {KW_NORMAL, true, 2, {280, 340}},
      {KW_FLEX_END, true, 2, {0, 60}},
      {KW_STRETCH, false, 2, {0, 60}},
  };
  for (const auto& jc : cases) {
    LineFixture f;
    f.c.justify_content = jc.keyword;
    f.c.reverse = jc.reverse;
    for (int i = 0; i < jc.items; ++i) f.add(60);
    f.run();
    for (int i = 0; i < jc.items; ++i) {
      EXPECT_FLOAT_EQ(f.items[static_cast<std::size_t>(i)].main_pos, jc.positions[static_cast<std::size_t>(i)])
          << "keyword " << int(jc.keyword) << " reverse " << jc.reverse << " item " << i;
    }
  }
}

TEST(FlexJustify, AutoMainMarginTakesAllFreeSpace) {
  LineFixture f;
  f.c.justify_content = tui::KW_CENTER;
  f.add(100);
  f.add(100).auto_margin[tui::FLEX_MAIN_START] = 1;
  f.run();
  EXPECT_FLOAT_EQ(f.items[0].main_pos, 0);
  EXPECT_FLOAT_EQ(f.items[1].main_pos, 300);
  EXPECT_FLOAT_EQ(f.items[1].margin[tui::FLEX_MAIN_START], 200);
}

TEST(FlexLines, WrapTakesWhatFitsWithGaps) {
  LineFixture f;
  f.c.wrap = 1;
  f.c.main_gap = 10;
  f.c.cross_gap = 5;
  for (int i = 0; i < 5; ++i) f.add(150, 0, 1, 30);
  const auto r = f.run();
  EXPECT_FLOAT_EQ(f.items[1].main_pos, 160);
  EXPECT_FLOAT_EQ(f.items[2].main_pos, 0);
  EXPECT_FLOAT_EQ(f.items[2].cross_pos, 35);
  EXPECT_FLOAT_EQ(f.items[4].cross_pos, 70);
  EXPECT_FLOAT_EQ(r.cross_extent, 100);
  EXPECT_FLOAT_EQ(r.main_extent, 310);
}

TEST(FlexLines, IndefiniteMainSizeKeepsOneLineAtHypotheticalSizes) {
  LineFixture f;
  f.c.main_size = -1;
  f.c.wrap = 1;
  f.c.main_gap = 4;
  f.add(50, 1);
  f.add(70, 1);
  const auto r = f.run();
  EXPECT_FLOAT_EQ(f.items[1].main_pos, 54);
  EXPECT_FLOAT_EQ(f.items[1].target, 70);
  EXPECT_FLOAT_EQ(r.main_extent, 124);
}

struct AlignContentCase {
  std::uint8_t keyword;
  float first, second, first_cross;
};

TEST(FlexLines, AlignContentSpreadsTheCrossSpace) {
  using namespace tui;
  // Two 20 px lines in 100 px: 60 px to spread.
  const AlignContentCase cases[] = {
      {KW_STRETCH, 0, 50, 50}, {KW_NORMAL, 0, 50, 50},       {KW_CENTER, 30, 50, 20},
      {KW_FLEX_END, 60, 80, 20}, {KW_END, 60, 80, 20},       {KW_SPACE_BETWEEN, 0, 80, 20},
      {KW_SPACE_AROUND, 15, 65, 20}, {KW_SPACE_EVENLY, 20, 60, 20}, {KW_FLEX_START, 0, 20, 20},
  };
  for (const auto& ac : cases) {
    LineFixture f;
    f.c.wrap = 1;
    f.c.cross_size = 100;
    f.c.align_content = ac.keyword;
    f.add(300);
    f.add(300);
    f.run();
    EXPECT_FLOAT_EQ(f.items[0].cross_pos, ac.first) << int(ac.keyword);
    EXPECT_FLOAT_EQ(f.items[1].cross_pos, ac.second) << int(ac.keyword);
    EXPECT_FLOAT_EQ(f.items[0].cross_size, ac.first_cross) << int(ac.keyword);
  }
}

TEST(FlexCross, SelfAlignmentAndAutoCrossMargins) {
  using namespace tui;
  LineFixture f;
  f.c.cross_size = 100;
  f.add(10).align = KW_CENTER;
  f.add(10).align = KW_FLEX_END;
  // The dialect aligns baseline, start and end items to the start.
  f.add(10).align = KW_BASELINE;
  f.add(10).align = KW_END;
  f.add(10).align = KW_START;
  f.add(10).auto_margin[FLEX_CROSS_START] = 1;
  FlexItem& both = f.add(10);
  both.auto_margin[FLEX_CROSS_START] = both.auto_margin[FLEX_CROSS_END] = 1;
  f.add(10);  // stretch
  f.add(10).cross_auto = 0;  // a stretch item with a set cross size keeps it
  f.run();
  const float want_pos[] = {40, 80, 0, 0, 0, 80, 40, 0, 0};
  const float want_size[] = {20, 20, 20, 20, 20, 20, 20, 100, 20};
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_FLOAT_EQ(f.items[i].cross_pos, want_pos[i]) << i;
    EXPECT_FLOAT_EQ(f.items[i].cross_size, want_size[i]) << i;
  }
}

TEST(FlexCross, OffsetsAndMarginsAddToPositions) {
  LineFixture f;
  f.c.main_offset = 7;
  f.c.cross_offset = 3;
  FlexItem& a = f.add(100);
  a.margin[tui::FLEX_MAIN_START] = 5;
  a.margin[tui::FLEX_MAIN_END] = 6;
  a.margin[tui::FLEX_CROSS_START] = 2;
  f.add(100);
  f.run();
  EXPECT_FLOAT_EQ(f.items[0].main_pos, 12);
  EXPECT_FLOAT_EQ(f.items[0].cross_pos, 5);
  EXPECT_FLOAT_EQ(f.items[1].main_pos, 118);
  // The stretched second item fills the line, which is the first's outer cross size.
  EXPECT_FLOAT_EQ(f.items[1].cross_size, 22);
}

TEST(FlexRun, NoItemsAndRefusedLineArrays) {
  LineFixture f;
  EXPECT_TRUE(f.run().ok);
  // Line arrays for this many items are over the arena's request limit: nothing is laid out.
  FlexItem one{};
  const auto r = tui::flex_run(&f.arena, f.c, &one, 0xFFFFFFF0u, tui::FlexItemLayout{&f, LineFixture::lay});
  EXPECT_FALSE(r.ok);
}

}  // namespace
