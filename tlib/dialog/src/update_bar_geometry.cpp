/*
 * Computes the bar's rectangle from the host's frame, the work area and the scale, rounding sizes
 * to whole device pixels before converting them back.
 */
#include "update_bar_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace tlib::dialog::detail {

namespace {
constexpr int BASE_DPI = 96;
}

BarMetrics bar_metrics(double device_pixel_ratio) {
  const double ratio = device_pixel_ratio > 0 ? device_pixel_ratio : 1.0;
  const int dpi = std::max(BASE_DPI, static_cast<int>(std::lround(BASE_DPI * ratio)));
  // Whole device pixels first, as the system sizes them, then back to logical pixels.
  const int height_px = dpi * BAR_HEIGHT_96DPI / BASE_DPI;
  // At ratio 1.25 the dpi is 120, giving 35 and 7 device pixels (7.5 cut down), then 28 and 6
  // logical ones.
  const int gap_px = dpi * BAR_GAP_96DPI / BASE_DPI;
  return {static_cast<int>(std::lround(height_px / ratio)), static_cast<int>(std::lround(gap_px / ratio))};
}

QRect bar_geometry(const QRect& host_frame, const QRect& work_area, double device_pixel_ratio) {
  const BarMetrics m = bar_metrics(device_pixel_ratio);
  const int host_bottom = host_frame.top() + host_frame.height();  // exclusive
  const int work_bottom = work_area.top() + work_area.height();
  int y = host_bottom + m.gap;
  // With the host ending at 600 and the work area at 620, a bar needing 634 goes above.
  if (work_area.isValid() && work_bottom < host_bottom + m.gap + m.height) y = host_frame.top() - m.gap - m.height;
  return {host_frame.left(), y, host_frame.width(), m.height};
}

}  // namespace tlib::dialog::detail
