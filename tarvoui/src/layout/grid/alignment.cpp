// Track positions and self-alignment inside grid areas.
#include "layout/grid/alignment.hpp"

#include <cmath>

#include "css/vocabulary.hpp"

namespace tui {

// Places grid tracks along one axis and aligns items inside their areas. position_tracks turns
// spare space into a start offset and extra gap, then walks the tracks once; total must already
// include the gaps, as they are not subtracted here. The self-alignment helpers work on keywords
// that grid_self_alignment has reduced.
void position_tracks(GridTrackState* tracks, std::uint32_t count, float axis_size, float total, float gap,
                     std::uint8_t alignment) {
  std::uint32_t open = 0;
  for (std::uint32_t i = 0; i < count; ++i) open += tracks[i].collapsed ? 0 : 1;
  float pos = 0;
  float extra = 0;
  const float free = axis_size >= 0 ? axis_size - total : 0.0f;
  // Tracks that do not fit still centre or end-align (overflowing on both sides or the start
  // side); the distributed alignments then fall back to the start.
  const bool distributed =
      alignment == KW_SPACE_AROUND || alignment == KW_SPACE_BETWEEN || alignment == KW_SPACE_EVENLY;
  // Free space may be negative here: 140 of tracks centered in 100 start at -20.
  if (open > 0 && (free > 0 || !distributed)) {
    const float n = static_cast<float>(open);
    switch (alignment) {
      case KW_CENTER: pos = free / 2; break;
      case KW_END: case KW_FLEX_END: pos = free; break;
      case KW_SPACE_AROUND:
        extra = free / n;
        pos = extra / 2;
        break;
      case KW_SPACE_BETWEEN:
        if (open >= 2) extra = free / (n - 1);
        break;
      case KW_SPACE_EVENLY:
        extra = free / (n + 1);
        pos = extra;
        break;
      default: break;
    }
  }
  bool first = true;
  for (std::uint32_t i = 0; i < count; ++i) {
    GridTrackState& t = tracks[i];
    if (!t.collapsed) {
      // Collapsed tracks add no gap and are left out of open, so spacing falls only between open
      // ones.
      if (!first) pos += gap + extra;
      first = false;
    }
    t.start = pos;
    pos += t.size;
    t.end = pos;
  }
}

std::uint8_t grid_self_alignment(std::uint8_t keyword) {
  // grid_self_offset tests only for center and flex-end, so the other spellings must be mapped
  // first.
  switch (keyword) {
    case KW_BASELINE: case KW_SELF_START: case KW_START: return KW_FLEX_START;
    case KW_END: case KW_SELF_END: return KW_FLEX_END;
    default: return keyword;
  }
}

float item_stretch_width(bool width_auto, std::uint8_t alignment, float area_width, float max_content) {
  if (!width_auto) return -1;
  if (alignment == KW_STRETCH) return area_width;
  return std::fmin(max_content, area_width);
}

float grid_self_offset(std::uint8_t alignment, float area, float size) {
  // An item larger than its area gets a negative offset and overflows both sides evenly.
  if (alignment == KW_CENTER) return (area - size) / 2;
  if (alignment == KW_FLEX_END) return area - size;
  return 0;
}

}  // namespace tui
