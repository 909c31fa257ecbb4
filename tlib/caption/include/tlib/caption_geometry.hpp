// The caption band's geometry and hit test in device pixels at a given DPI: pure functions, so
// every scale and direction can be checked without a window. All divisions are integer ones.
#pragma once

#include <cstdint>
#include <vector>

namespace tlib {

enum class CaptionButtonKind : std::uint8_t { minimise = 0, maximise = 1, close = 2, image = 3, search = 4 };
inline constexpr std::uint8_t NO_CAPTION_BUTTON = 255;

inline constexpr int DEFAULT_DPI = 96;

struct CaptionRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  friend bool operator==(const CaptionRect&, const CaptionRect&) = default;
};

struct CaptionButton {
  CaptionButtonKind kind;
  CaptionRect rect;
  friend bool operator==(const CaptionButton&, const CaptionButton&) = default;
};

// What the geometry depends on besides the width.
struct CaptionShape {
  bool resizable = true;
  bool dialog = false;
  bool minimisable = true;
  bool maximisable = true;
  bool show_icon = true;
  bool bottom_line = false;
  bool image_button = false;
  bool search_button = false;
};

struct CaptionGeometry {
  std::vector<CaptionButton> buttons;  // from the outer edge inwards
  int menu_left = 0, menu_right = 0;   // system-menu area; empty without the icon
  CaptionRect title;
  bool icon_shown = false;
  CaptionRect icon;
  int band_width = 0;
  int caption_height = 0;
  int line_height = 0;
  int button_block_edge = 0;  // where the buttons begin on the inner side
};

// (dpi × n + 48) / 96: n pixels at 96 DPI, rounded to the nearest at other DPIs.
inline int scale_for_dpi(int n, int dpi) { return (dpi * n + 48) / 96; }
inline int caption_height_for_dpi(int dpi) { return scale_for_dpi(32, dpi); }
inline int caption_line_height(int dpi, bool bottom_line) { return bottom_line ? scale_for_dpi(1, dpi) : 0; }
inline int caption_band_height(int dpi, bool bottom_line) {
  return caption_height_for_dpi(dpi) + caption_line_height(dpi, bottom_line);
}
// The zone along the window edges that resizes: the system frame plus its padding.
inline int frame_thickness(int dpi) { return scale_for_dpi(8, dpi); }
// Side of the image button's mask: the largest of 16, 20, 24 and 32 not above the icon size.
int image_mask_size(int dpi);

CaptionGeometry caption_geometry(int width, int dpi, bool rtl, const CaptionShape& shape);

enum class CaptionHitKind : std::uint8_t { nothing, caption, resize, system_menu, button };

// Window edges a resize hit moves, as bits.
enum ResizeEdge : std::uint8_t { EDGE_LEFT = 1, EDGE_TOP = 2, EDGE_RIGHT = 4, EDGE_BOTTOM = 8 };

struct CaptionHit {
  CaptionHitKind kind = CaptionHitKind::nothing;
  std::uint8_t edges = 0;                                // for resize
  CaptionButtonKind button = CaptionButtonKind::close;  // for button
  friend bool operator==(const CaptionHit&, const CaptionHit&) = default;
};

// Where the host window is and where its caption lies in it, in device pixels.
struct HitTestFrame {
  int window_width = 0, window_height = 0;
  int caption_x = 0, caption_y = 0;  // caption origin inside the window
  bool zoomed = false;
};

// Classifies a point in window coordinates. Resize edges first (resizable and not zoomed), then
// the band: outside it nothing, then the system-menu area, the buttons, and the free band.
CaptionHit caption_hit_test(const CaptionGeometry& geometry, const CaptionShape& shape, const HitTestFrame& frame,
                            int dpi, int x, int y);

}  // namespace tlib
