// Grid line resolution and sparse automatic placement on plain item records.
#include <gtest/gtest.h>

#include <vector>

#include "layout/grid/placement.hpp"

namespace {

using tui::GridItem;

struct LinesCase {
  std::int32_t a, b;
  std::int32_t start, end_or_span;
};

TEST(GridLines, ResolveStartAndEndValues) {
  const LinesCase cases[] = {
      {0, 0, -1, 1},    // auto / auto: span 1
      {2, 0, 1, 2},     // line 2
      {2, 4, 1, 3},     // lines 2 to 4
      {3, 3, 2, 3},     // an end not after the start still spans one
      {4, 2, 3, 4},
      {2, -3, 1, 4},    // line 2, span 3
      {-2, 0, -1, 2},   // span 2 from an auto start
      {0, -2, -1, 2},
      {-2, 5, 2, 4},    // span 2 ending at line 5
      {0, 5, 3, 4},     // auto start ending at line 5
      {-9, 3, 0, 9},    // the span runs past line 1: the start stops at 0
  };
  for (const auto& c : cases) {
    std::int32_t s = 99;
    std::int32_t e = 99;
    tui::resolve_grid_lines(c.a, c.b, &s, &e);
    EXPECT_EQ(s, c.start) << c.a << " / " << c.b;
    EXPECT_EQ(e, c.end_or_span) << c.a << " / " << c.b;
  }
}

struct Placement : ::testing::Test {
  tui::Arena arena{};
  std::vector<GridItem> items;
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;
  void SetUp() override { tui::arena_init(&arena, 0); }
  void TearDown() override { tui::arena_free(&arena); }
  // Lines in the style's form (n line, -n span, 0 auto).
  GridItem& add(std::int32_t cs, std::int32_t ce, std::int32_t rs = 0, std::int32_t re = 0) {
    GridItem it{};
    tui::resolve_grid_lines(cs, ce, &it.column_start, &it.column_end);
    tui::resolve_grid_lines(rs, re, &it.row_start, &it.row_end);
    items.push_back(it);
    return items.back();
  }
  bool place(std::uint32_t explicit_columns) {
    return tui::place_grid_items(&arena, items.data(), static_cast<std::uint32_t>(items.size()), explicit_columns,
                                 &columns, &rows);
  }
  void expect_at(std::size_t i, std::int32_t column, std::int32_t row) {
    EXPECT_EQ(items[i].column_start, column) << "item " << i;
    EXPECT_EQ(items[i].row_start, row) << "item " << i;
  }
};

TEST_F(Placement, SpanThatDoesNotFitMovesToTheNextRow) {
  add(2, 0);    // column 2 of 3
  add(-2, 0);   // span 2, auto
  ASSERT_TRUE(place(3));
  expect_at(0, 1, 0);
  expect_at(1, 0, 1);
  EXPECT_EQ(items[1].column_end, 2);
  EXPECT_EQ(columns, 3u);
  EXPECT_EQ(rows, 2u);
}

TEST_F(Placement, CursorNeverGoesBackSoHolesStay) {
  add(0, 0);
  add(-3, 0);  // does not fit after the first: next row
  add(0, 0);   // sparse: after the span, not into the hole of row 0
  ASSERT_TRUE(place(3));
  expect_at(0, 0, 0);
  expect_at(1, 0, 1);
  expect_at(2, 0, 2);
}

TEST_F(Placement, DefiniteItemsFirstThenRowLockedThenTheRest) {
  add(0, 0);          // auto: placed last, around the others
  add(1, 0, 1, 0);    // column 1 row 1
  add(0, 0, 1, 0);    // row 1, auto column: first free column is 1
  add(0, 0, 1, 0);    // row 1: column 2
  add(0, 0, 1, 0);    // row 1 full: column 0 although taken
  ASSERT_TRUE(place(3));
  expect_at(1, 0, 0);
  expect_at(2, 1, 0);
  expect_at(3, 2, 0);
  expect_at(4, 0, 0);
  expect_at(0, 0, 1);
}

TEST_F(Placement, DefiniteColumnMovesDownFromTheCursor) {
  add(0, 0);       // 0,0
  add(0, 0);       // 1,0
  add(1, 0);       // column 1 lies before the cursor column 2: next row
  add(3, 0);       // column 3 after the cursor column 1 of row 1: same row
  ASSERT_TRUE(place(3));
  expect_at(2, 0, 1);
  expect_at(3, 2, 1);
}

TEST_F(Placement, ColumnsGrowToDefiniteEndsAndAutoSpansAreCapped) {
  add(5, 0);
  add(-9, 0);
  ASSERT_TRUE(place(2));
  EXPECT_EQ(columns, 5u);
  expect_at(1, 0, 1);
  EXPECT_EQ(items[1].column_end, 5);
}

TEST_F(Placement, RowsBeyondTheTrackLimitShareTheLastTrack) {
  for (int i = 0; i < 300; ++i) add(0, 0);
  ASSERT_TRUE(place(1));
  EXPECT_EQ(rows, tui::GRID_MAX_TRACKS);
  EXPECT_EQ(items[299].row_start, 127);
  EXPECT_EQ(items[299].row_end, 128);
}

TEST(GridOrder, SortKeepsDocumentOrderAmongEqualOrders) {
  std::vector<GridItem> items(4);
  for (std::size_t i = 0; i < items.size(); ++i) items[i].column_start = static_cast<std::int32_t>(i);
  items[2].order = -1;
  items[0].order = 1;
  tui::sort_grid_items(items.data(), 4);
  EXPECT_EQ(items[0].column_start, 2);
  EXPECT_EQ(items[1].column_start, 1);
  EXPECT_EQ(items[2].column_start, 3);
  EXPECT_EQ(items[3].column_start, 0);
}

}  // namespace
