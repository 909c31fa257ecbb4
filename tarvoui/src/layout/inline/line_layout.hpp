// The state one inline run is laid out with, shared by line breaking and line placement.
#pragma once

#include <type_traits>
#include <utility>

#include "layout/inline/inline_items.hpp"

namespace tui {

// A non-owning reference to a callable that outlives it: no allocation, unlike std::function.
template <class Signature>
class CallableRef;
template <class R, class... Args>
class CallableRef<R(Args...)> {
 public:
  CallableRef() = default;
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, CallableRef>>>
  CallableRef(F& f) : object_(&f), call_([](void* o, Args... a) -> R { return (*static_cast<F*>(o))(std::forward<Args>(a)...); }) {}
  R operator()(Args... a) const { return call_(object_, std::forward<Args>(a)...); }

 private:
  void* object_ = nullptr;
  R (*call_)(void*, Args...) = nullptr;
};

struct LineState {
  LayoutContext* layout;
  Node* container;
  ItemArray* items;
  ArenaArray<InlineLine> lines;
  float strut_ascent, strut_descent;
  float indent;  // of the first line, 0 when the run does not start the block
  std::uint32_t line_limit;
  bool bidi;
  bool clamped;  // the line limit left items without a line
  // Left offset and width of the band free of floats at a line top (relative to the run).
  CallableRef<void(float line_y, float* offset, float* available)> band;
  // Places a float at a line top; returns false when a float context took none.
  CallableRef<bool(Node* element, float line_y)> place;
  // Takes the last placed float back out of the float context.
  CallableRef<void()> unplace;
  // The nearest float bottom below a line top (relative to the run), or -1 when none.
  CallableRef<float(float line_y)> next_float_bottom;
  float width;  // of the run
  // Stamps the boxes this run places; nested layouts started while the run was collected or
  // broken took numbers of their own.
  std::uint32_t generation;
};

// Height and baseline of a line from its items, taken one by one in order.
struct LineExtent {
  float ascent, descent;  // from the strut on
  bool leading = true;    // only collapsed spaces and inline edges so far
  bool phantom = true;    // collapsed white space and empty inline elements alone make no line box
  bool any = false;       // an item other than a float
  void add(const InlineItem& item);  // inline: called for every item
  void finish(InlineLine* line) const;
};

inline void LineExtent::add(const InlineItem& item) {
  switch (item.kind) {
    case ITEM_FLOAT: return;
    case ITEM_BREAK:
      phantom = false;
      any = true;
      return;
    case ITEM_SPACE:
      any = true;
      if (leading) return;
      break;
    case ITEM_START:
    case ITEM_END:
      if (item.width != 0) phantom = false;
      break;
    default:
      phantom = false;
      leading = false;
      break;
  }
  any = true;
  // As fmax (a NaN on either side yields the other), with one compare when nothing grows.
  if (!(item.ascent <= ascent) && (item.ascent > ascent || ascent != ascent)) ascent = item.ascent;
  if (!(item.descent <= descent) && (item.descent > descent || descent != descent)) descent = item.descent;
}

// Splits a text item after the longest prefix no wider than limit (at least one code point);
// false when nothing was split.
bool split_text_item(LineState& state, std::uint32_t index, float limit);
void break_lines(LineState& state);

}  // namespace tui
