/*
 * Lays out the caption band in device pixels and classifies points against that layout. The shape
 * selects the buttons, which are stacked from the outer edge inwards; the icon, menu area and
 * title then share what remains. The hit test needs the same shape and DPI that produced the
 * geometry. Nothing is stored between calls.
 */
#include "tlib/caption_geometry.hpp"

#include <array>

namespace tlib {
namespace {

constexpr int BUTTON_WIDTH_AT_96 = 46;
constexpr int ICON_SIZE_AT_96 = 16;
constexpr int ICON_MARGIN_AT_96 = 10;
constexpr int MENU_PAST_ICON_AT_96 = 4;
constexpr int TITLE_PAST_ICON_AT_96 = 8;
constexpr int TITLE_MARGIN_AT_96 = 12;
constexpr std::array<int, 4> MASK_SIZES = {16, 20, 24, 32};

// The order here is the order on screen, from the outer edge inwards. A dialog loses maximise and
// minimise but can still have the image and search buttons.
std::vector<CaptionButtonKind> shown_buttons(const CaptionShape& shape) {
  std::vector<CaptionButtonKind> kinds{CaptionButtonKind::close};
  if (!shape.dialog && shape.resizable && shape.maximisable) kinds.push_back(CaptionButtonKind::maximise);
  if (!shape.dialog && shape.minimisable) kinds.push_back(CaptionButtonKind::minimise);
  if (shape.image_button) kinds.push_back(CaptionButtonKind::image);
  if (shape.search_button) kinds.push_back(CaptionButtonKind::search);
  return kinds;
}

}  // namespace

int image_mask_size(int dpi) {
  const int icon = scale_for_dpi(ICON_SIZE_AT_96, dpi);
  int chosen = MASK_SIZES.front();
  for (int size : MASK_SIZES) {
    // Relies on MASK_SIZES ascending, so the last size that fits wins: at 168 DPI the icon is 28
    // and the mask 24. An icon below 16 still gets 16.
    if (size <= icon) chosen = size;
  }
  return chosen;
}

CaptionGeometry caption_geometry(int width, int dpi, bool rtl, const CaptionShape& shape) {
  if (dpi <= 0) dpi = DEFAULT_DPI;
  CaptionGeometry g;
  g.band_width = width;
  g.caption_height = caption_height_for_dpi(dpi);
  g.line_height = caption_line_height(dpi, shape.bottom_line);
  const int w = scale_for_dpi(BUTTON_WIDTH_AT_96, dpi);
  const int h = g.caption_height;

  const auto kinds = shown_buttons(shape);
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const int offset = static_cast<int>(i) * w;
    // At 96 DPI and width 800, close starts at 754, the next button at 708 and a third at 662.
    // Right to left they start at 0, 46 and 92.
    const int left = rtl ? offset : width - w - offset;
    g.buttons.push_back({kinds[i], {left, 0, left + w, h}});
  }
  const int block = static_cast<int>(kinds.size()) * w;
  g.button_block_edge = rtl ? block : width - block;

  if (shape.show_icon) {
    g.icon_shown = true;
    const int s = scale_for_dpi(ICON_SIZE_AT_96, dpi);
    const int m = scale_for_dpi(ICON_MARGIN_AT_96, dpi);
    const int top = (h - s) / 2;
    const int menu_extra = scale_for_dpi(MENU_PAST_ICON_AT_96, dpi);
    const int title_gap = scale_for_dpi(TITLE_PAST_ICON_AT_96, dpi);
    // At 96 DPI the icon spans 10 to 26, the menu area runs from the band's edge to 30 and the
    // title starts at 34. The other branch mirrors this.
    if (!rtl) {
      g.icon = {m, top, m + s, top + s};
      g.menu_left = 0;
      g.menu_right = g.icon.right + menu_extra;
      g.title = {g.icon.right + title_gap, 0, g.button_block_edge, h};
    } else {
      g.icon = {width - m - s, top, width - m, top + s};
      g.menu_left = g.icon.left - menu_extra;
      g.menu_right = width;
      g.title = {g.button_block_edge, 0, g.icon.left - title_gap, h};
    }
  } else {
    const int margin = scale_for_dpi(TITLE_MARGIN_AT_96, dpi);
    g.title = rtl ? CaptionRect{g.button_block_edge, 0, width - margin, h} : CaptionRect{margin, 0, g.button_block_edge, h};
  }
  return g;
}

CaptionHit caption_hit_test(const CaptionGeometry& g, const CaptionShape& shape, const HitTestFrame& frame, int dpi,
                            int x, int y) {
  if (shape.resizable && !frame.zoomed) {
    const int t = frame_thickness(dpi);
    const int w = frame.window_width, h = frame.window_height;
    if (x >= 0 && y >= 0 && x < w && y < h) {
      std::uint8_t edges = 0;
      // Bits combine at corners: at 96 DPI the point (3, 3) gives top and left together. Resizing
      // is tested before the band, so the outermost pixels of a corner button resize.
      if (y < t) edges |= EDGE_TOP;
      if (y >= h - t) edges |= EDGE_BOTTOM;
      if (x < t) edges |= EDGE_LEFT;
      if (x >= w - t) edges |= EDGE_RIGHT;
      // The top edge spans the whole width; the side edges take only their own columns.
      if (edges) return {CaptionHitKind::resize, edges, CaptionButtonKind::close};
    }
  }
  // Window to band coordinates, as the geometry's rectangles start at the band's origin.
  const int cx = x - frame.caption_x, cy = y - frame.caption_y;
  // The bottom line counts as part of the band. Button rectangles end above it, so a point on the
  // line below a button is a caption hit.
  if (cy < 0 || cy >= g.caption_height + g.line_height || cx < 0 || cx >= g.band_width) return {};
  if (g.icon_shown && cx >= g.menu_left && cx < g.menu_right) return {CaptionHitKind::system_menu};
  for (const auto& b : g.buttons) {
    if (b.rect.contains(cx, cy)) return {CaptionHitKind::button, 0, b.kind};
  }
  return {CaptionHitKind::caption};
}

}  // namespace tlib
