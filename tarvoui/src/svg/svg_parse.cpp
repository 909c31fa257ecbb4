// The drawing pass: groups with their paint state, skipped containers, shapes, and the size
// of the first "svg" element. Gradients were collected by an earlier pass over the same text.
#include <cmath>
#include <cstring>

#include "svg/svg_build.hpp"
#include "svg/svg_gradients.hpp"
#include "svg/svg_image.hpp"
#include "svg/svg_markup.hpp"

namespace tui {
namespace {

// Bounds the stack of paint states in svg_parse, which has one entry more because entry 0 holds
// the defaults outside any element.
constexpr int MAX_GROUPS = 31;
constexpr float DEFAULT_SIZE = 24;

// Inherited by copying: a child starts as its parent's state and then applies its own attributes.
// The transform and opacity therefore accumulate from the root, while the other properties are
// replaced. A non-empty fill_ref or stroke_ref takes precedence over the colour beside it, and
// both are views into the parsed text.
struct PaintState {
  std::uint32_t fill = 0xFF000000;
  std::uint32_t stroke = 0;
  float opacity = 1, fill_opacity = 1, stroke_opacity = 1;
  float stroke_width = 1;
  std::uint8_t line_cap = 0, line_join = 0, fill_rule = 0;
  SvgMatrix transform;
  std::string_view fill_ref, stroke_ref;
};

// Elements whose whole content is passed over, so that a path inside "defs", for instance, is not
// drawn where it is defined. An element that is neither listed here, a group nor a shape is merely
// ignored as a tag, and shapes inside it are still drawn.
constexpr std::string_view SKIPPED[] = {"defs",   "symbol", "clipPath", "mask",          "marker", "pattern",
                                        "linearGradient", "radialGradient", "title", "desc", "metadata",
                                        "style",  "text",   "filter",   "switch",        "foreignObject"};

bool is_skipped(std::string_view name) {
  for (std::string_view s : SKIPPED) {
    if (s == name) return true;
  }
  return false;
}

// "none", url(#id) or one colour; anything else leaves the paint as it was.
void set_paint(std::string_view value, std::uint32_t& colour, std::string_view& ref) {
  value = svg_trim(value);
  if (value == "none") {
    colour = 0;
    ref = {};
    return;
  }
  if (value.starts_with("url(")) {
    // Text after the closing bracket is ignored, and a missing bracket makes the rest of the value
    // the reference.
    const std::size_t close = value.find(')');
    std::string_view inside = value.substr(4, close == std::string_view::npos ? std::string_view::npos : close - 4);
    inside = svg_trim(inside);
    if (!inside.empty() && (inside.front() == '"' || inside.front() == '\'')) inside.remove_prefix(1);
    if (!inside.empty() && (inside.back() == '"' || inside.back() == '\'')) inside.remove_suffix(1);
    if (!inside.starts_with("#")) return;
    ref = svg_trim(inside.substr(1));
    // An opaque colour stands beside the reference until add_shape replaces it with the resolved
    // paint.
    colour = 0xFF000000;
    return;
  }
  std::uint32_t c = 0;
  if (svg_colour(value, c)) {
    colour = c;
    ref = {};
  }
}

float unit_interval(float value) { return value < 0 ? 0 : (value > 1 ? 1 : value); }

void apply_property(PaintState& state, std::string_view name, std::string_view value) {
  float v = 0;
  if (name == "fill") {
    set_paint(value, state.fill, state.fill_ref);
  } else if (name == "stroke") {
    set_paint(value, state.stroke, state.stroke_ref);
  } else if (name == "stroke-width") {
    if (svg_length(value, v) && v >= 0) state.stroke_width = v;
  } else if (name == "opacity") {
    // Opacity multiplies into the inherited value, so 0.5 inside a group of 0.5 gives 0.25. The
    // fill and stroke opacities below replace what was inherited, and add_shape multiplies them by
    // this one.
    if (svg_length(value, v)) state.opacity *= unit_interval(v);
  } else if (name == "fill-opacity") {
    if (svg_length(value, v)) state.fill_opacity = unit_interval(v);
  } else if (name == "stroke-opacity") {
    if (svg_length(value, v)) state.stroke_opacity = unit_interval(v);
  } else if (name == "stroke-linecap") {
    value = svg_trim(value);
    if (value == "butt") state.line_cap = 0;
    if (value == "round") state.line_cap = 1;
    if (value == "square") state.line_cap = 2;
  } else if (name == "stroke-linejoin") {
    value = svg_trim(value);
    if (value == "miter") state.line_join = 0;
    if (value == "round") state.line_join = 1;
    if (value == "bevel") state.line_join = 2;
  } else if (name == "fill-rule") {
    value = svg_trim(value);
    if (value == "nonzero") state.fill_rule = 0;
    if (value == "evenodd") state.fill_rule = 1;
  } else if (name == "transform") {
    svg_transform_list(value, state.transform);
  }
}

// Applies the attributes in source order and unpacks "style" where it stands into the same
// property names, so "fill:red;stroke:none" becomes two calls to apply_property. A declaration
// without a colon is skipped, and names that apply_property does not know have no effect.
void apply_attributes(PaintState& state, const SvgTag& tag) {
  for (int i = 0; i < tag.attribute_count; ++i) {
    const SvgAttribute& a = tag.attributes[i];
    if (a.name != "style") {
      apply_property(state, a.name, a.value);
      continue;
    }
    std::string_view rest = a.value;
    while (!rest.empty()) {
      const std::size_t semi = rest.find(';');
      const std::string_view pair = rest.substr(0, semi);
      rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
      const std::size_t colon = pair.find(':');
      if (colon == std::string_view::npos) continue;
      apply_property(state, svg_trim(pair.substr(0, colon)), svg_trim(pair.substr(colon + 1)));
    }
  }
}

float number_attribute(const SvgTag& tag, std::string_view name, float fallback) {
  float v = 0;
  return svg_length(tag.attribute(name), v) ? v : fallback;
}

// The size needs both width and height as positive plain or px numbers; otherwise the viewBox
// gives the size, and failing that the default. With width and height 48 and viewBox "0 0 24 24"
// the image is 48 wide but keeps the 24-unit box. A width of "100%" is not a length here, so the
// viewBox decides.
void set_size(SvgImage& image, const SvgTag& tag) {
  float vb[4];
  bool view_box = false;
  const std::string_view text = tag.attribute("viewBox");
  std::size_t p = 0;
  int n = 0;
  while (n < 4 && svg_read_number(text, p, vb[n])) ++n;
  view_box = n == 4 && vb[2] > 0 && vb[3] > 0;
  const float w = number_attribute(tag, "width", 0);
  const float h = number_attribute(tag, "height", 0);
  if (w > 0 && h > 0) {
    image.width = w;
    image.height = h;
    const float fallback[4] = {0, 0, w, h};
    std::memcpy(image.view_box, view_box ? vb : fallback, sizeof image.view_box);
  } else if (view_box) {
    image.width = vb[2];
    image.height = vb[3];
    std::memcpy(image.view_box, vb, sizeof image.view_box);
  } else {
    image.width = image.height = DEFAULT_SIZE;
    const float fallback[4] = {0, 0, DEFAULT_SIZE, DEFAULT_SIZE};
    std::memcpy(image.view_box, fallback, sizeof image.view_box);
  }
}

// Works on a copy of the parent's state, so siblings are not affected. The segments go in first,
// because resolving a gradient takes the index of the shape's first segment, and the shape record
// is added last, once its paints and segment count are known.
void add_shape(SvgBuilder& builder, const SvgGradientDefs& defs, const PaintState& parent, const SvgTag& tag) {
  PaintState s = parent;
  apply_attributes(s, tag);
  builder.transform = s.transform;
  const std::uint32_t first = builder.image->segment_count;
  auto num = [&](std::string_view name) { return number_attribute(tag, name, 0); };
  const std::string_view name = tag.name;
  if (name == "path") {
    svg_path_data(builder, tag.attribute("d"));
  } else if (name == "rect") {
    // A radius of -1 tells svg_rect that the attribute is absent, which is different from an
    // explicit 0.
    svg_rect(builder, num("x"), num("y"), num("width"), num("height"), number_attribute(tag, "rx", -1),
             number_attribute(tag, "ry", -1));
  } else if (name == "circle") {
    const float r = num("r");
    svg_ellipse(builder, num("cx"), num("cy"), r, r);
  } else if (name == "ellipse") {
    svg_ellipse(builder, num("cx"), num("cy"), num("rx"), num("ry"));
  } else if (name == "line") {
    (void)(builder.move(num("x1"), num("y1")) && builder.line(num("x2"), num("y2")));
    // A line encloses no area, so an inherited fill is dropped along with its reference; otherwise
    // a line without a stroke would still be stored as a shape.
    s.fill = 0;
    s.fill_ref = {};
  } else {
    svg_points(builder, tag.attribute("points"), name == "polygon");
  }
  if (builder.failed) return;
  SvgPaint fill{s.fill, 0};
  SvgPaint stroke{s.stroke, 0};
  if (!s.fill_ref.empty()) fill = svg_resolve_gradient(builder, defs, s.fill_ref, s.transform, first);
  if (!s.stroke_ref.empty()) stroke = svg_resolve_gradient(builder, defs, s.stroke_ref, s.transform, first);
  const std::uint32_t count = builder.image->segment_count - first;
  // Segments that nothing paints are taken back by resetting the count to where this shape began.
  if ((fill.colour == 0 && stroke.colour == 0) || count == 0) {
    builder.image->segment_count = first;
    return;
  }
  SvgShape* shape = builder.add_shape();
  if (!shape) return;
  shape->first_segment = first;
  shape->segment_count = count;
  shape->fill = fill.colour;
  shape->stroke = stroke.colour;
  shape->fill_gradient = fill.gradient;
  shape->stroke_gradient = stroke.gradient;
  shape->fill_opacity = s.fill_opacity * s.opacity;
  shape->stroke_opacity = s.stroke_opacity * s.opacity;
  const float* m = s.transform.m;
  // The square root of the determinant is the mean scale of the transform, since a stored stroke
  // has a single width: scale(2, 8) has determinant 16, so a width of 1 becomes 4.
  shape->stroke_width = s.stroke_width * std::sqrt(std::fabs(m[0] * m[3] - m[1] * m[2]));
  if (!std::isfinite(shape->stroke_width)) shape->stroke_width = 0;
  shape->line_cap = s.line_cap;
  shape->line_join = s.line_join;
  shape->fill_rule = s.fill_rule;
}

// Must match the branches of add_shape, whose last one takes any other name as a list of points.
bool is_shape(std::string_view name) {
  return name == "path" || name == "rect" || name == "circle" || name == "ellipse" || name == "line" ||
         name == "polyline" || name == "polygon";
}

}  // namespace

// Gradients are collected over the whole text first, so a shape may refer to one defined after it.
// The loop then keeps groups[depth] as the state that the next shape inherits. Any builder failure
// ends the loop, and the partly built image is freed and null returned.
SvgImage* svg_parse(const unsigned char* bytes, std::size_t length) {
  if (!bytes || !svg_sniff(bytes, length)) return nullptr;
  const std::string_view text(reinterpret_cast<const char*>(bytes), length);
  // Zeroed memory gives null arrays and zero counts, so the image can be passed to svg_image_free
  // at any point from here.
  auto* image = static_cast<SvgImage*>(mem_calloc(1, sizeof(SvgImage)));
  if (!image) return nullptr;
  SvgGradientDefs defs;
  SvgBuilder b{image, SvgMatrix{}, false};
  bool seen_svg = false;
  if (!svg_collect_gradients(text, defs)) b.failed = true;
  PaintState groups[MAX_GROUPS + 1];
  int depth = 0;
  SvgTag tag;
  std::size_t p = 0;
  while (!b.failed) {
    p = svg_next_tag(text, p, tag);
    if (tag.kind == SVG_MARKUP_END_OF_TEXT) break;
    if (tag.kind == SVG_MARKUP_END) {
      if ((tag.name == "g" || tag.name == "svg") && depth > 0) --depth;
      continue;
    }
    if (tag.kind != SVG_MARKUP_START) continue;
    if (tag.name == "svg" || tag.name == "g") {
      // Only the first "svg" sets the size; a nested one acts as a group.
      if (tag.name == "svg" && !seen_svg) {
        seen_svg = true;
        set_size(*image, tag);
      }
      if (!tag.self_closing && depth < MAX_GROUPS) {
        groups[depth + 1] = groups[depth];
        apply_attributes(groups[depth + 1], tag);
        ++depth;
      }
    } else if (is_skipped(tag.name)) {
      // A self-closing element has no end tag, and skipping from it would swallow the content that
      // follows.
      if (!tag.self_closing) p = svg_skip_element(text, p, tag.name);
    } else if (is_shape(tag.name)) {
      add_shape(b, defs, groups[depth], tag);
    }
  }
  if (b.failed || !seen_svg) {
    svg_image_free(image);
    return nullptr;
  }
  return image;
}

void svg_image_free(SvgImage* image) {
  if (!image) return;
  mem_free(image->segments);
  mem_free(image->shapes);
  mem_free(image->gradients);
  mem_free(image);
}

// Steps over a byte order mark, white space, the XML declaration, comments and a doctype until
// something else begins. An unterminated one of these means no SVG.
bool svg_sniff(const unsigned char* bytes, std::size_t length) {
  if (!bytes) return false;
  std::string_view t(reinterpret_cast<const char*>(bytes), length);
  if (t.starts_with("\xEF\xBB\xBF")) t.remove_prefix(3);
  for (;;) {
    while (!t.empty() && svg_is_space(t.front())) t.remove_prefix(1);
    std::string_view end;
    if (t.starts_with("<?")) end = "?>";
    else if (t.starts_with("<!--")) end = "-->";
    else if (t.starts_with("<!")) end = ">";
    else break;
    const std::size_t at = t.find(end, 2);
    if (at == std::string_view::npos) return false;
    t.remove_prefix(at + end.size());
  }
  if (!t.starts_with("<svg")) return false;
  if (t.size() == 4) return true;
  // The character after the name must end it, so "<svgx" is refused.
  const char c = t[4];
  return svg_is_space(c) || c == '>' || c == '/';
}

}  // namespace tui
