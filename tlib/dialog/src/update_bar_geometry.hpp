// Where the update-notice bar goes, in the logical pixels that Qt works in.
#pragma once

#include <QRect>

namespace tlib::dialog::detail {

// Heights at 96 dots per inch; the device-pixel sizes follow the host's scale as whole pixels.
inline constexpr int BAR_HEIGHT_96DPI = 28;
inline constexpr int BAR_GAP_96DPI = 6;

struct BarMetrics {
  int height = 0;  // logical pixels
  int gap = 0;
};

// The bar's height and its gap to the host for a host shown at `device_pixel_ratio` (a scale
// below 1 counts as 1 for the device-pixel sizes).
BarMetrics bar_metrics(double device_pixel_ratio);

// The host's width, directly below `host_frame`; above it when the work area ends before the
// bar would.
QRect bar_geometry(const QRect& host_frame, const QRect& work_area, double device_pixel_ratio);

}  // namespace tlib::dialog::detail
