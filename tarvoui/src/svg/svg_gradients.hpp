// Gradient definitions collected before drawing, and their resolution against a shape.
#pragma once

#include <string_view>

#include "svg/svg_build.hpp"

namespace tui {

struct SvgGradientValue {
  float value;
  bool percent;
};

struct SvgGradientDef {
  std::string_view id;
  bool radial;
  bool user_space;
  SvgGradientValue geometry[5];  // x1 y1 x2 y2 | cx cy r fx fy
  bool focal_given[2];
  SvgMatrix transform;
  int stop_count;
  float offsets[SVG_MAX_STOPS];
  std::uint32_t colours[SVG_MAX_STOPS];
};

struct SvgGradientDefs {
  SvgGradientDef* items = nullptr;
  std::uint32_t count = 0, capacity = 0;
  ~SvgGradientDefs();
};

// Every linearGradient and radialGradient of the text with an id; false when memory ran out.
bool svg_collect_gradients(std::string_view text, SvgGradientDefs& defs);

// The paint of a fill or stroke that refers to `id`: a gradient index (1-based, colour stays
// opaque), or a plain colour with index 0; colour 0 means nothing is painted.
struct SvgPaint {
  std::uint32_t colour;
  std::uint16_t gradient;
};
SvgPaint svg_resolve_gradient(SvgBuilder& builder, const SvgGradientDefs& defs, std::string_view id,
                              const SvgMatrix& shape_transform, std::uint32_t first_segment);

}  // namespace tui
