/*
 * Handles SVG gradients in two steps. svg_collect_gradients reads the definitions with their stops
 * out of the markup, keeping units and percentages unresolved. svg_resolve_gradient later looks
 * one up for a shape, turns its geometry into plain numbers, and adds a gradient with a matrix to
 * root coordinates to the image. Box-relative gradients need the shape's segments to be in the
 * image already, as the last ones there.
 */
#include "svg/svg_gradients.hpp"

#include <algorithm>
#include <cmath>

#include "svg/svg_markup.hpp"

namespace tui {
namespace {

constexpr std::uint32_t DEFS_INITIAL = 4;
constexpr std::uint32_t DEFS_LIMIT = 1u << 20;
constexpr std::uint32_t OPAQUE_BLACK = 0xFF000000;
constexpr float FOCAL_LIMIT = 0.999f;

// Sets the values that hold when attributes are absent: centre and radius at 50% for a radial
// gradient, and an end point at 100% across for a linear one.
void init_def(SvgGradientDef& gradient, bool radial) {
  gradient = SvgGradientDef{};
  gradient.radial = radial;
  if (radial) {
    gradient.geometry[0] = {50, true};
    gradient.geometry[1] = {50, true};
    gradient.geometry[2] = {50, true};
  } else {
    gradient.geometry[2] = {100, true};
  }
}

void read_def_attributes(const SvgTag& tag, SvgGradientDef& gradient) {
  static constexpr std::string_view linear_names[5] = {"x1", "y1", "x2", "y2", ""};
  static constexpr std::string_view radial_names[5] = {"cx", "cy", "r", "fx", "fy"};
  for (int i = 0; i < tag.attribute_count; ++i) {
    const SvgAttribute& a = tag.attributes[i];
    if (a.name == "id") gradient.id = a.value;
    if (a.name == "gradientUnits") gradient.user_space = a.value == "userSpaceOnUse";
    if (a.name == "gradientTransform") svg_transform_list(a.value, gradient.transform);
    for (int k = 0; k < 5; ++k) {
      const std::string_view name = gradient.radial ? radial_names[k] : linear_names[k];
      // Linear gradients use four of the five slots; the empty name skips the fifth.
      if (name.empty() || a.name != name) continue;
      SvgGradientValue v{};
      // A value that does not parse leaves the default in place.
      if (!svg_number_or_percent(a.value, v.value, v.percent)) continue;
      gradient.geometry[k] = v;
      // Slots 3 and 4 are fx and fy. Recording that they were given lets a missing one follow the
      // centre later.
      if (k >= 3) gradient.focal_given[k - 3] = true;
    }
  }
}

void add_stop(const SvgTag& tag, SvgGradientDef& gradient) {
  if (gradient.stop_count >= SVG_MAX_STOPS) return;
  float offset = 0;
  std::uint32_t colour = OPAQUE_BLACK;
  float opacity = 1;
  bool percent = false;
  // Brings both notations to a fraction: "50%" becomes 0.5, and "0.5" stays as it is.
  if (svg_number_or_percent(tag.attribute("offset"), offset, percent) && percent) offset /= 100;
  offset = std::clamp(offset, 0.0f, 1.0f);
  // Offsets never decrease: a stop at 0.4 after one at 0.6 is moved to 0.6.
  if (gradient.stop_count > 0) offset = std::max(offset, gradient.offsets[gradient.stop_count - 1]);
  std::uint32_t c = 0;
  if (svg_colour(tag.attribute("stop-color"), c) && c != SVG_CURRENT_COLOUR) colour = c;
  if (svg_length(tag.attribute("stop-opacity"), opacity)) {
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    // Scales the colour's own alpha, rounding to nearest: 255 at opacity 0.5 gives 128.
    const auto alpha = static_cast<std::uint32_t>(std::floor(static_cast<float>(colour >> 24) * opacity + 0.5f));
    colour = (colour & 0x00FFFFFF) | (alpha << 24);
  }
  gradient.offsets[gradient.stop_count] = offset;
  gradient.colours[gradient.stop_count] = colour;
  ++gradient.stop_count;
}

// Root-coordinate bounds of segments [first, end); quadratics are taken as cubics.
bool segment_bounds(const SvgImage& image, std::uint32_t first, float box[4]) {
  // The box starts inverted, so it stays invalid when no point is added and the function returns
  // false.
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  auto add = [&](float x, float y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  };
  // Extremes of one coordinate of a cubic: roots of its derivative inside (0, 1).
  auto cubic_extremes = [](float p0, float p1, float p2, float p3, float* out) {
    int n = 0;
    // Coefficients of the derivative divided by 3. For 0, 10, 10, 0 they are 0, -20 and 10, so the
    // linear branch finds t = 0.5 and the extreme 7.5.
    const double a = -p0 + 3.0 * p1 - 3.0 * p2 + p3;
    const double b = 2.0 * (p0 - 2.0 * p1 + p2);
    const double c = p1 - p0;
    double roots[2];
    int count = 0;
    if (std::fabs(a) < 1e-12) {
      if (std::fabs(b) > 1e-12) roots[count++] = -c / b;
    } else {
      const double disc = b * b - 4 * a * c;
      if (disc >= 0) {
        const double s = std::sqrt(disc);
        roots[count++] = (-b + s) / (2 * a);
        roots[count++] = (-b - s) / (2 * a);
      }
    }
    for (int i = 0; i < count; ++i) {
      const double t = roots[i];
      // The end points are added separately, so only roots strictly inside the curve matter.
      if (t <= 0 || t >= 1) continue;
      const double u = 1 - t;
      out[n++] = static_cast<float>(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
    }
    return n;
  };
  float px = 0, py = 0;
  for (std::uint32_t i = first; i < image.segment_count; ++i) {
    const SvgSegment& s = image.segments[i];
    float c[6];
    if (s.kind == SVG_MOVE || s.kind == SVG_LINE) {
      add(s.p[0], s.p[1]);
      px = s.p[0];
      py = s.p[1];
      continue;
    }
    if (s.kind == SVG_CUBIC) {
      std::copy(s.p, s.p + 6, c);
    } else if (s.kind == SVG_QUAD) {
      // Raises the quadratic to a cubic with the same shape: start 0, control 3 and end 6 give the
      // controls 2 and 4.
      c[0] = px + 2.0f / 3.0f * (s.p[0] - px);
      c[1] = py + 2.0f / 3.0f * (s.p[1] - py);
      c[2] = s.p[2] + 2.0f / 3.0f * (s.p[0] - s.p[2]);
      c[3] = s.p[3] + 2.0f / 3.0f * (s.p[1] - s.p[3]);
      c[4] = s.p[2];
      c[5] = s.p[3];
    } else {
      continue;
    }
    add(c[4], c[5]);
    float e[2];
    const int nx = cubic_extremes(px, c[0], c[2], c[4], e);
    for (int k = 0; k < nx; ++k) add(e[k], py);  // y is irrelevant for the x extent
    const int ny = cubic_extremes(py, c[1], c[3], c[5], e);
    for (int k = 0; k < ny; ++k) add(px, e[k]);
    px = c[4];
    py = c[5];
  }
  // A flat line passes with zero width or height; the caller rejects that itself.
  if (!(x1 >= x0) || !(y1 >= y0)) return false;
  box[0] = x0;
  box[1] = y0;
  box[2] = x1 - x0;
  box[3] = y1 - y0;
  return true;
}

}  // namespace

SvgGradientDefs::~SvgGradientDefs() { mem_free(items); }

bool svg_collect_gradients(std::string_view text, SvgGradientDefs& defs) {
  SvgTag tag;
  std::size_t p = 0;
  SvgGradientDef current{};
  std::string_view open;  // name of the gradient whose stops are being read
  // Stores the gradient being read, if there is one. Without an id nothing could refer to it, so
  // it is dropped, which is not an error. False means the array could not grow.
  auto finish = [&]() {
    if (open.empty()) return true;
    open = {};
    if (current.id.empty()) return true;
    if (!svg_grow(defs.items, defs.capacity, defs.count, DEFS_INITIAL, DEFS_LIMIT)) return false;
    defs.items[defs.count++] = current;
    return true;
  };
  for (;;) {
    p = svg_next_tag(text, p, tag);
    if (tag.kind == SVG_MARKUP_END_OF_TEXT) break;
    const bool gradient = tag.name == "linearGradient" || tag.name == "radialGradient";
    if (tag.kind == SVG_MARKUP_START && gradient) {
      // A gradient that starts before the previous one was closed ends that one first.
      if (!finish()) return false;
      init_def(current, tag.name == "radialGradient");
      read_def_attributes(tag, current);
      open = tag.name;
      // A self-closing tag has no end tag to trigger the store.
      if (tag.self_closing && !finish()) return false;
    } else if (tag.kind == SVG_MARKUP_START && tag.name == "stop" && !open.empty()) {
      add_stop(tag, current);
    } else if (tag.kind == SVG_MARKUP_END && tag.name == open) {
      if (!finish()) return false;
    }
  }
  // Keeps a gradient whose end tag is missing when the text runs out.
  return finish();
}

SvgPaint svg_resolve_gradient(SvgBuilder& builder, const SvgGradientDefs& defs, std::string_view id,
                              const SvgMatrix& shape_transform, std::uint32_t first_segment) {
  const SvgGradientDef* g = nullptr;
  // The first definition with the id wins over later duplicates.
  for (std::uint32_t i = 0; i < defs.count && !g; ++i) {
    if (defs.items[i].id == id) g = &defs.items[i];
  }
  if (!g || g->stop_count == 0) return {0, 0};
  // Degenerate geometry falls back to the last stop's colour as a solid paint.
  const std::uint32_t last = g->colours[g->stop_count - 1];
  if (g->stop_count == 1) return {last, 0};

  const float* vb = builder.image->view_box;
  // Percentages of a radius refer to this length; a 24 by 24 view box gives 24.
  const float diagonal = std::sqrt((vb[2] * vb[2] + vb[3] * vb[3]) / 2);
  float v[5];
  for (int k = 0; k < 5; ++k) {
    const SvgGradientValue gv = g->geometry[k];
    if (!gv.percent) {
      v[k] = gv.value;
    } else if (!g->user_space) {
      // The bounding box acts as a unit square here, so 50% is simply 0.5; the matrix below scales
      // it.
      v[k] = gv.value / 100;
    } else {
      const bool horizontal = g->radial ? (k == 0 || k == 3) : (k == 0 || k == 2);
      const float base = (g->radial && k == 2) ? diagonal : (horizontal ? vb[2] : vb[3]);
      v[k] = gv.value / 100 * base;
    }
  }
  if (g->radial) {
    if (!g->focal_given[0]) v[3] = v[0];
    if (!g->focal_given[1]) v[4] = v[1];
    if (!(v[2] > 0)) return {last, 0};
    const float dx = v[3] - v[0];
    const float dy = v[4] - v[1];
    const float distance = std::sqrt(dx * dx + dy * dy);
    // Pulls the focal point just inside the circle along its direction from the centre. With
    // radius 10 and distance 20 the factor is 0.4995, which leaves it at 9.99.
    if (distance > FOCAL_LIMIT * v[2]) {
      const float k = FOCAL_LIMIT * v[2] / distance;
      v[3] = v[0] + dx * k;
      v[4] = v[1] + dy * k;
    }
  } else if (v[0] == v[2] && v[1] == v[3]) {
    return {last, 0};
  }

  SvgMatrix to_root;
  if (g->user_space) {
    to_root = svg_multiply(shape_transform, g->transform);
  } else {
    float box[4];
    if (!segment_bounds(*builder.image, first_segment, box) || !(box[2] > 0) || !(box[3] > 0)) return {0, 0};
    // Maps the unit square onto the box: with x 10 and width 40, 0.5 lands on 30. The box comes
    // from segments already in root coordinates, so shape_transform takes no part.
    SvgMatrix unit;
    unit.m[0] = box[2];
    unit.m[3] = box[3];
    unit.m[4] = box[0];
    unit.m[5] = box[1];
    to_root = svg_multiply(unit, g->transform);
  }
  // Checked before add_gradient, so a rejected matrix uses up no gradient entry.
  if (!svg_matrix_finite(to_root)) return {0, 0};
  SvgGradient* out = builder.add_gradient();
  if (!out) return {0, 0};
  out->radial = g->radial;
  out->stop_count = static_cast<std::uint8_t>(g->stop_count);
  std::copy(v, v + 5, out->geometry);
  std::copy(to_root.m, to_root.m + 6, out->matrix);
  std::copy(g->offsets, g->offsets + g->stop_count, out->offsets);
  std::copy(g->colours, g->colours + g->stop_count, out->colours);
  // The count after adding is the gradient's number starting from 1, which leaves 0 to mean a
  // paint without a gradient.
  return {OPAQUE_BLACK, static_cast<std::uint16_t>(builder.image->gradient_count)};
}

}  // namespace tui
