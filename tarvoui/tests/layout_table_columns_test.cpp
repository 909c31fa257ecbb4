// The pure steps of table layout: span parsing, slot assignment, column measuring and
// distribution, and the collapsed-border winner.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "layout/table.hpp"

namespace {

using tui::TableCell;
using tui::TableStructure;

// A structure over caller-owned arrays; cells are given as (row, colspan, rowspan).
struct Grid {
  // Holds raw pointers into the three vectors below, so none of them may be resized once the
  // constructor has run. Moving a Grid keeps the vectors' buffers and therefore the pointers; a
  // copy would still point into the source.
  TableStructure t{};
  std::vector<TableCell> cells;
  std::vector<tui::TableRow> rows;
  std::vector<std::int32_t> slots;

  // Slots are assigned before the constructor returns, so spans are already cut and columns
  // already set when a test looks. Widths play no part in that step, so tests fill them in
  // afterwards and then measure.
  Grid(std::uint32_t row_count, std::int32_t columns, std::vector<std::array<std::int32_t, 3>> shapes) {
    for (const auto& s : shapes) {
      TableCell c{};
      c.row = s[0];
      c.column_span = s[1];
      c.row_span = s[2];
      // -1 stands for no width given. A test that wants a fixed column or a width attribute
      // overwrites it before measuring.
      c.fixed_width = -1;
      c.width_attribute = -1;
      c.auto_width = 1;
      cells.push_back(c);
    }
    // The row count is passed separately from the shapes, so a row can exist without a cell that
    // starts in it.
    rows.resize(row_count);
    // The row stride is TABLE_MAX_COLUMNS whatever the column count, and slot() has to index with
    // the same stride. Zero marks a free slot.
    slots.assign(static_cast<std::size_t>(row_count) * tui::TABLE_MAX_COLUMNS, 0);
    t.cells = cells.data();
    t.cell_count = static_cast<std::uint32_t>(cells.size());
    t.rows = rows.data();
    t.row_count = row_count;
    t.slots = slots.data();
    t.column_count = columns;
    tui::assign_table_slots(&t);
  }
  // Gives the index of the occupying cell plus one, so cell 0 reads as 1 and a free slot as 0.
  std::int32_t slot(int r, int c) const { return slots[static_cast<std::size_t>(r) * tui::TABLE_MAX_COLUMNS + c]; }
};

// Digits are read up to the first other character, so "12x" gives 12. Text that does not start
// with a digit gives 1, zero survives only when the flag is false, and a number too large for 32
// bits is held at INT32_MAX.
TEST(TableSpans, ParsedAsDecimalWithOneForBadValues) {
  struct Case {
    const char* text;
    bool zero_is_one;
    std::int32_t want;
  } cases[] = {
      {"3", true, 3},   {"0", true, 1},    {"0", false, 0}, {"-2", false, 1}, {"abc", true, 1},
      {"", false, 1},   {"12x", true, 12}, {"99999999999", true, INT32_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tui::parse_span(c.text, static_cast<std::uint32_t>(std::strlen(c.text)), c.zero_is_one), c.want)
        << c.text;
  }
  EXPECT_EQ(tui::parse_span(nullptr, 0, true), 1);
}

// The two counts are added, 3 + 2 = 5, then held between 1 and 64: 0 + 0 gives 1 and 64 + 5 gives
// 64.
TEST(TableSpans, ColumnCountAddsRowSpanningCellsAndStaysWithin64) {
  EXPECT_EQ(tui::table_column_count(0, 0), 1);
  EXPECT_EQ(tui::table_column_count(3, 2), 5);
  EXPECT_EQ(tui::table_column_count(64, 5), 64);
}

// Cell 0 asks for three columns in a table of two, so its span becomes 2 and both slots of row 0
// hold its number.
TEST(TableSlots, ColspanIsCutToTheRemainingColumns) {
  Grid g(2, 2, {{0, 3, 1}, {1, 1, 1}, {1, 1, 1}});
  EXPECT_EQ(g.cells[0].column, 0);
  EXPECT_EQ(g.cells[0].column_span, 2);
  EXPECT_EQ(g.slot(0, 0), 1);
  EXPECT_EQ(g.slot(0, 1), 1);
  EXPECT_EQ(g.cells[2].column, 1);
  EXPECT_EQ(g.t.used_columns, 2);
}

// With three rows, a rowspan of 0 and one of 9 both end up as 3 when the cell starts in row 0.
TEST(TableSlots, RowspanZeroOrTooLongSpansToTheLastRow) {
  Grid g(3, 2, {{0, 1, 0}, {0, 1, 9}, {1, 1, 1}});
  EXPECT_EQ(g.cells[0].row_span, 3);
  EXPECT_EQ(g.cells[1].row_span, 3);
  // Row 1 has no free slot left: its cell is dropped.
  EXPECT_EQ(g.cells[2].column, -1);
  EXPECT_FALSE(tui::table_cell_valid(&g.t, g.cells[2]));
}

// Cell 0 reaches down into row 1 and holds its column 0, so the two cells of that row move on to
// columns 1 and 2.
TEST(TableSlots, CellsSkipSlotsTakenByRowSpansFromAbove) {
  Grid g(2, 3, {{0, 1, 2}, {0, 1, 1}, {1, 1, 1}, {1, 1, 1}});
  EXPECT_EQ(g.cells[2].column, 1);
  EXPECT_EQ(g.cells[3].column, 2);
  EXPECT_EQ(g.slot(1, 0), 1);
}

// Cells 64 and 65 find no column and get -1, while cell 63 takes the last one.
TEST(TableSlots, The65thColumnOfARowIsIgnored) {
  std::vector<std::array<std::int32_t, 3>> shapes(66, {0, 1, 1});
  Grid g(1, tui::table_column_count(66, 0), shapes);
  EXPECT_EQ(g.cells[63].column, 63);
  EXPECT_EQ(g.cells[64].column, -1);
  EXPECT_EQ(g.cells[65].column, -1);
  EXPECT_EQ(g.t.used_columns, 64);
}

// The first case gives 30 - 100 + 200 = 130, above the min of 30. The second gives 30 - 100 + 50 =
// -20, so the min wins.
TEST(TableWidthAttribute, MaxIsTheLargerOfMinAndMinMinusMaxPlusTheAttribute) {
  struct Case {
    float min, max, attribute, want;
  } cases[] = {{30, 100, 200, 130}, {30, 100, 50, 30}, {0, 0, 80, 80}, {40, 40, 100, 100}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(tui::width_attribute_max(c.min, c.max, c.attribute), c.want);
}

// Both cells carry the same numbers, but only the first is still auto: its max becomes 130 and the
// other keeps 100.
TEST(TableWidthAttribute, AppliesOnlyToAutoWidthCells) {
  Grid g(1, 2, {{0, 1, 1}, {0, 1, 1}});
  for (auto& c : g.cells) {
    c.min_width = 30;
    c.max_width = 100;
    c.width_attribute = 200;
  }
  g.cells[1].auto_width = 0;
  tui::measure_table_columns(&g.t, false);
  EXPECT_FLOAT_EQ(g.t.columns[0].max, 130);
  EXPECT_FLOAT_EQ(g.t.columns[1].max, 100);
}

// Builds one row with a single-column cell per pair. The widths are written into the cells that t
// already points at, so the caller only has to measure and distribute.
Grid auto_columns(std::vector<std::pair<float, float>> min_max, float spacing = 0) {
  std::vector<std::array<std::int32_t, 3>> shapes(min_max.size(), {0, 1, 1});
  Grid g(1, static_cast<std::int32_t>(min_max.size()), shapes);
  g.t.spacing_h = spacing;
  for (std::size_t i = 0; i < min_max.size(); ++i) {
    g.cells[i].min_width = min_max[i].first;
    g.cells[i].max_width = min_max[i].second;
  }
  return g;
}

// At 800 the space exceeds the summed max of 400, so columns grow in proportion to max: 800 x 100
// / 400 = 200. At 300 the 150 left above the mins is shared by max - min: 50 + 150 x 50 / 250 =
// 80. When the maxes are all zero there is no ratio to use, and the space is split equally.
TEST(TableColumns, AutoColumnsShareSpaceByMaxOrBetweenMinAndMax) {
  struct Case {
    float cw;
    std::vector<std::pair<float, float>> columns;
    std::vector<float> want;
  } cases[] = {
      {800, {{0, 100}, {0, 100}, {0, 200}}, {200, 200, 400}},
      {300, {{50, 100}, {50, 100}, {50, 200}}, {80, 80, 140}},
      {100, {{50, 100}, {60, 100}}, {50, 60}},  // below the mins: each keeps its min
      {90, {{0, 0}, {0, 0}, {0, 0}}, {30, 30, 30}},
  };
  for (const Case& c : cases) {
    Grid g = auto_columns(c.columns);
    tui::measure_table_columns(&g.t, false);
    tui::distribute_table_columns(&g.t, c.cw, false);
    for (std::size_t i = 0; i < c.want.size(); ++i) EXPECT_FLOAT_EQ(g.t.columns[i].width, c.want[i]) << c.cw << " " << i;
  }
}

TEST(TableColumns, SpacingComesOffBeforeDistributionAndPositionsColumns) {
  Grid g = auto_columns({{0, 50}, {0, 50}}, 10);
  tui::measure_table_columns(&g.t, false);
  tui::distribute_table_columns(&g.t, 130, false);  // W = 130 - 3 x 10 = 100
  EXPECT_FLOAT_EQ(g.t.columns[0].width, 50);
  EXPECT_FLOAT_EQ(tui::position_table_columns(&g.t, false), 130);
  EXPECT_FLOAT_EQ(g.t.columns[0].x, 10);
  EXPECT_FLOAT_EQ(g.t.columns[1].x, 70);
  // Right to left only changes the positions: the second column now starts after the first gap, at
  // 10, and the first at 10 + 50 + 10 = 70. The widths from the distribution stay as they are.
  tui::position_table_columns(&g.t, true);
  EXPECT_FLOAT_EQ(g.t.columns[0].x, 70);
  EXPECT_FLOAT_EQ(g.t.columns[1].x, 10);
}

// A span covers the gap between its columns too. Their maxes give 20 + 20 + 4 = 44, already more
// than the 30 the spanning cell asks for.
TEST(TableColumns, SpanningCellSpreadsWhatTheColumnsLack) {
  Grid g(2, 2, {{0, 1, 1}, {0, 1, 1}, {1, 2, 1}});
  g.t.spacing_h = 4;
  g.cells[0].min_width = 10;
  g.cells[0].max_width = 20;
  g.cells[1].min_width = 10;
  g.cells[1].max_width = 20;
  g.cells[2].min_width = 64;  // (64 - 4 - 20) / 2 = 20 more on each min
  g.cells[2].max_width = 30;  // less than the columns already have: no change
  tui::measure_table_columns(&g.t, false);
  EXPECT_FLOAT_EQ(g.t.columns[0].min, 30);
  EXPECT_FLOAT_EQ(g.t.columns[0].max, 30);  // raised to the min
  EXPECT_FLOAT_EQ(g.t.columns[1].min, 30);
}

// The percentage takes 200 of 400 and the fixed column 30. The auto column gets the remaining 170,
// even though its max is 100.
TEST(TableColumns, PercentAndFixedColumnsInAutomaticMode) {
  Grid g = auto_columns({{20, 40}, {10, 30}, {0, 100}});
  g.cells[0].percent = 50;
  g.cells[1].fixed_width = 30;
  tui::measure_table_columns(&g.t, false);
  tui::distribute_table_columns(&g.t, 400, false);
  EXPECT_FLOAT_EQ(g.t.columns[0].width, 200);
  EXPECT_FLOAT_EQ(g.t.columns[1].width, 30);
  EXPECT_FLOAT_EQ(g.t.columns[2].width, 170);
}

TEST(TableColumns, WithoutAutoColumnsTheRestGoesToPercentColumnsByWidth) {
  Grid g = auto_columns({{0, 10}, {0, 10}});
  g.cells[0].percent = 10;
  g.cells[1].percent = 30;
  tui::measure_table_columns(&g.t, false);
  tui::distribute_table_columns(&g.t, 200, false);  // 20 and 60, then 120 more by 1:3
  EXPECT_FLOAT_EQ(g.t.columns[0].width, 50);
  EXPECT_FLOAT_EQ(g.t.columns[1].width, 150);
}

// The two fixed columns use 200 of 300, and the two columns without a width split the other 100.
TEST(TableColumns, FixedModeLeavesTheRestToAutoColumnsEqually) {
  Grid g(2, 4, {{0, 1, 1}, {0, 1, 1}, {0, 1, 1}, {0, 1, 1}, {1, 1, 1}});
  g.cells[0].fixed_width = 100;
  g.cells[1].fixed_width = 100;
  g.cells[4].fixed_width = 250;  // not the first row: ignored
  tui::measure_table_columns(&g.t, true);
  tui::distribute_table_columns(&g.t, 300, true);
  EXPECT_FLOAT_EQ(g.t.columns[0].width, 100);
  EXPECT_FLOAT_EQ(g.t.columns[1].width, 100);
  EXPECT_FLOAT_EQ(g.t.columns[2].width, 50);
  EXPECT_FLOAT_EQ(g.t.columns[3].width, 50);
}

// Both columns are fixed and 100 is left over, so each grows by 50 beyond its stated width.
TEST(TableColumns, FixedModeWithoutAutoColumnsSharesTheRestAmongAll) {
  Grid g(1, 2, {{0, 1, 1}, {0, 1, 1}});
  g.cells[0].fixed_width = 100;
  g.cells[1].fixed_width = 100;
  tui::measure_table_columns(&g.t, true);
  tui::distribute_table_columns(&g.t, 300, true);
  EXPECT_FLOAT_EQ(g.t.columns[0].width, 150);
  EXPECT_FLOAT_EQ(g.t.columns[1].width, 150);
}

// The result is an index into the candidates, or -1 for an empty list. A set third field makes the
// width count as 0, so 5 loses to 1 in the third case but only ties with 0 in the fourth, where
// the earlier candidate wins.
TEST(TableCollapsedBorders, WidestWinsFirstOnTiesNoneCountsZero) {
  using tui::BorderCandidate;
  struct Case {
    std::vector<BorderCandidate> candidates;
    int want;
  } cases[] = {
      {{{1, 0xFF000001, 0}, {3, 0xFF000002, 0}}, 1},
      {{{2, 0xFF000001, 0}, {2, 0xFF000002, 0}}, 0},
      {{{5, 0xFF000001, 1}, {1, 0xFF000002, 0}}, 1},
      {{{5, 0xFF000001, 1}, {0, 0xFF000002, 0}}, 0},
      {{}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tui::collapsed_border_winner(c.candidates.data(), static_cast<int>(c.candidates.size())), c.want);
  }
}

}  // namespace
