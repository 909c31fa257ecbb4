// Vector icons registered as images: a small SVG subset flattened into path segments in root
// coordinates, painted shapes over ranges of them, and resolved gradients. The painter maps
// the viewBox onto its destination. Qt-free; the image is immutable once parsed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tui {

enum SvgSegmentKind : std::uint8_t { SVG_MOVE = 0, SVG_LINE = 1, SVG_CUBIC = 2, SVG_QUAD = 3, SVG_CLOSE = 4 };

// Points: move/line (x, y); cubic (c1, c2, end); quadratic (control, end).
struct SvgSegment {
  std::uint8_t kind;
  float p[6];
};

inline constexpr std::uint32_t SVG_CURRENT_COLOUR = 0x00FFFFFE;

struct SvgShape {
  std::uint32_t first_segment;
  std::uint32_t segment_count;
  std::uint32_t fill;    // 0xAARRGGBB; 0 not painted
  std::uint32_t stroke;
  float fill_opacity;    // with the accumulated group opacity
  float stroke_opacity;
  float stroke_width;    // already scaled by the transform
  std::uint8_t line_cap;   // 0 butt, 1 round, 2 square
  std::uint8_t line_join;  // 0 miter, 1 round, 2 bevel
  std::uint8_t fill_rule;  // 0 nonzero, 1 evenodd
  std::uint16_t fill_gradient;    // 1-based, 0 none
  std::uint16_t stroke_gradient;
};

inline constexpr int SVG_MAX_STOPS = 16;

struct SvgGradient {
  std::uint8_t radial;
  std::uint8_t stop_count;
  float geometry[5];  // linear x1 y1 x2 y2; radial cx cy r fx fy (gradient space)
  float matrix[6];    // gradient space to root: x' = a x + c y + e, y' = b x + d y + f
  float offsets[SVG_MAX_STOPS];
  std::uint32_t colours[SVG_MAX_STOPS];  // stop opacity multiplied in
};

struct SvgImage {
  float width, height;
  float view_box[4];
  SvgSegment* segments;
  std::uint32_t segment_count, segment_capacity;
  SvgShape* shapes;
  std::uint32_t shape_count, shape_capacity;
  SvgGradient* gradients;
  std::uint32_t gradient_count, gradient_capacity;
};

bool svg_sniff(const unsigned char* bytes, std::size_t length);
// Null when the bytes are no SVG document or memory ran out.
SvgImage* svg_parse(const unsigned char* bytes, std::size_t length);
void svg_image_free(SvgImage* image);

}  // namespace tui
