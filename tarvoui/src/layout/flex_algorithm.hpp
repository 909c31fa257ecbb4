// The flexbox line and length algorithm over plain item records: ordering, line breaking,
// resolving flexible lengths, cross and main alignment. It never touches the document; the
// item's own layout is reached through a callback, so it can be driven by tests directly.
#pragma once

#include <cstdint>

#include "memory/arena.hpp"

struct tui_node;

namespace tui {

using Node = ::tui_node;

enum FlexEdge : int { FLEX_MAIN_START = 0, FLEX_MAIN_END = 1, FLEX_CROSS_START = 2, FLEX_CROSS_END = 3 };

struct FlexItem {
  std::int16_t order;
  Node* node;
  bool anonymous_text;
  float base, hypothetical, target;  // main sizes, border box
  float min_main, max_main;          // max -1: none
  float margin[4];                   // by flex_edge
  float definite_cross;              // -1: none
  float grow, shrink;
  std::uint8_t auto_margin[4];
  bool cross_auto;
  bool frozen;
  std::uint8_t align;  // align-self, with auto already replaced by the container's align-items
  // Results: border-box offsets from the container's border box along each axis, and the
  // laid-out cross size.
  float main_pos, cross_pos, cross_size;
};

struct FlexContainer {
  std::uint8_t column, reverse, wrap;
  float main_size;   // -1: indefinite
  float cross_size;  // -1: indefinite
  float main_gap, cross_gap;
  std::uint8_t justify_content, align_content;
  float main_offset, cross_offset;  // main-start and cross-start border plus padding
};

// Lays one item out at a main size and a cross size (-1 for none) and returns its box's cross
// size. final is set for the layout whose box the item keeps.
struct FlexItemLayout {
  void* user;
  float (*layout)(void* user, FlexItem* item, float main, float cross, bool final);
};

struct FlexResult {
  bool ok;           // false: the line arrays could not be had, nothing was laid out
  float main_extent; // the longest line: outer targets plus gaps
  float cross_extent;  // the lines' cross sizes plus the gaps between them
};

// Hypothetical main size: base clamped to the max and then raised to the min.
float flex_hypothetical(float base, float min_main, float max_main);

// Sorts by order (stable), reversing for reversed containers; items must hold their document order.
void flex_order_items(FlexItem* items, std::uint32_t count, bool reverse);

// Targets of one line's items [first, end) in a line of main size line_main.
void flex_resolve_lengths(FlexItem* items, std::uint32_t first, std::uint32_t end, float line_main, float gap,
                          bool definite);

// Everything after the items are built: order, lines, flexible lengths, alignment. The items'
// main_pos, cross_pos and cross_size hold the results; the array ends in final order.
FlexResult flex_run(Arena* arena, const FlexContainer& container, FlexItem* items, std::uint32_t count,
                    const FlexItemLayout& lay);

}  // namespace tui
