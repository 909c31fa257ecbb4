// CSS filters on premultiplied ARGB layers: a three-box approximation of the Gaussian blur,
// colour matrices, and drop shadows as a side branch.
#pragma once

#include <QImage>
#include <QPoint>
#include <cstdint>

#include "css/values.hpp"

namespace tui {

struct FilterResult {
  QImage image;
  QImage shadow;  // null without a drop-shadow
  QPoint shadow_offset;
};

// How far (CSS px) the filters can move colour: 3 sigma of blurs and shadows plus offsets.
float filter_reach(const FilterOp* filters, int count);
// device_scale: device pixels per CSS px; at most eight filters are run.
FilterResult run_filters(const QImage& input, const FilterOp* filters, int count, double device_scale);
// In place; sigma in device pixels.
void blur_image(QImage& image, double sigma);
// The 4x5 matrix of a colour filter (rows red, green, blue, alpha: r g b a bias).
void filter_colour_matrix(const FilterOp& filter, float out[4][5]);
void apply_colour_matrix(QImage& image, const float matrix[4][5]);

}  // namespace tui
