// Backgrounds, box shadows (as translucent layers), borders and outlines of a border box.
#include <cmath>

#include "paint/builder.hpp"

namespace tui {
namespace {

// Alpha sits in the top byte, so 0x00FFFFFF is invisible.
bool has_alpha(std::uint32_t colour) { return (colour >> 24) != 0; }

// A sharp corner stays sharp however far the shape grows. The amount may be negative, hence the
// clamp.
void grow_radii(const float radii[4], float amount, float out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = radii[i] > 0 ? std::fmax(0.0f, radii[i] + amount) : 0.0f;
}

void shrink_radii(const float radii[4], float amount, float out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = radii[i] > 0 ? std::fmax(0.0f, radii[i] - amount) : 0.0f;
}

// Keywords other than dashed and dotted are drawn solid.
std::uint8_t line_style(std::uint8_t keyword) {
  return keyword == KW_DASHED ? LINE_DASHED : (keyword == KW_DOTTED ? LINE_DOTTED : LINE_SOLID);
}

// Layer alphas that composite to alpha x (i + 1) / n after i + 1 layers.
struct ShadowLayers {
  // Between 1 and 12, the length of alpha.
  int n;
  std::uint32_t alpha[12];
};

// Uses about one layer per two units of blur. A blur of 4 gives 2 layers; with alpha 0x80 the
// targets are about 0.25 and 0.5, so the layers get 64 and 85 of 255. The colour must be resolved
// already, because its alpha is read here.
ShadowLayers layers_of(const Shadow& shadow) {
  ShadowLayers l{};
  l.n = static_cast<int>(std::floor(shadow.blur / 2 + 0.5f));
  if (l.n < 1) l.n = 1;
  if (l.n > 12) l.n = 12;
  const float a = static_cast<float>(shadow.color >> 24) / 255.0f;
  float previous = 0;
  for (int i = 0; i < l.n; ++i) {
    const float t = a * static_cast<float>(i + 1) / static_cast<float>(l.n);
    // Solves previous + layer x (1 - previous) = t for the layer's own alpha; the guard avoids
    // dividing by zero.
    const float layer = previous >= 1 ? 0.0f : (t - previous) / (1 - previous);
    l.alpha[i] = static_cast<std::uint32_t>(std::lround(std::fmin(1.0f, std::fmax(0.0f, layer)) * 255.0f));
    previous = t;
  }
  return l;
}

void outer_shadows(PaintBuilder* builder, const ComputedStyle* style, float x, float y, float w, float h,
                   const float radii[4]) {
  // Runs from last to first so that the first shadow in the list ends up on top.
  for (int k = style->paint.box_shadow_count - 1; k >= 0; --k) {
    const Shadow& sh = style->paint.box_shadows[k];
    const std::uint32_t colour = resolved_colour(style, sh.color);
    if (sh.inset || !has_alpha(colour)) continue;
    const ShadowLayers l = layers_of(Shadow{sh.x, sh.y, sh.blur, sh.spread, colour, 0});
    for (int i = 0; i < l.n; ++i) {
      // Layers go from largest to smallest: blur 8 without spread gives 4, 2, 0 and -2. The middle
      // lies under all of them and reaches full alpha, while the edge gets only the first.
      const float g = sh.blur / 2 + sh.spread - static_cast<float>(i) * sh.blur / static_cast<float>(l.n);
      DisplayItem* it = emit(builder, DL_RECT);
      if (!it) return;
      // A negative g can exceed half the box, so the size is held at 0.
      it->rect.bounds = ItemBounds{x - g + sh.x, y - g + sh.y, std::fmax(0.0f, w + 2 * g), std::fmax(0.0f, h + 2 * g)};
      it->rect.colour = (l.alpha[i] << 24) | (colour & 0xFFFFFFu);
      grow_radii(radii, g, it->rect.radii);
    }
  }
}

// Draws each inset shadow as nested frames inside the border, clipped to the rounded inner edge.
// The frames are border items whose widths grow with blur and spread.
void inset_shadows(PaintBuilder* builder, const ComputedStyle* style, const LayoutBox* box, float x, float y,
                   const float radii[4]) {
  const float px = x + box->border[3];
  const float py = y + box->border[0];
  const float pw = std::fmax(0.0f, box->width - box->border[1] - box->border[3]);
  const float ph = std::fmax(0.0f, box->height - box->border[0] - box->border[2]);
  float clip_radii[4];
  // All four corners shrink by the same amount, the smaller of the top and left borders.
  shrink_radii(radii, std::fmin(box->border[0], box->border[3]), clip_radii);
  for (int k = style->paint.box_shadow_count - 1; k >= 0; --k) {
    const Shadow& sh = style->paint.box_shadows[k];
    const std::uint32_t colour = resolved_colour(style, sh.color);
    if (!sh.inset || !has_alpha(colour)) continue;
    push_clip(builder, px, py, pw, ph, clip_radii);
    const ShadowLayers l = layers_of(Shadow{sh.x, sh.y, sh.blur, sh.spread, colour, 1});
    for (int i = 0; i < l.n; ++i) {
      const float g = sh.blur / 2 + sh.spread - static_cast<float>(i) * sh.blur / static_cast<float>(l.n);
      DisplayItem* it = emit(builder, DL_BORDER);
      // A failed builder accepts no more items, so a closing pop_clip could not be recorded
      // either.
      if (!it) return;
      it->border.bounds = ItemBounds{px, py, pw, ph};
      // The offset thickens one side and thins the opposite one: with g at 4 and sh.y at 3 the top
      // is 7 wide and the bottom 1. Widths that would go negative become 0.
      it->border.widths[0] = std::fmax(0.0f, sh.y + g);
      it->border.widths[1] = std::fmax(0.0f, g - sh.x);
      it->border.widths[2] = std::fmax(0.0f, g - sh.y);
      it->border.widths[3] = std::fmax(0.0f, sh.x + g);
      const std::uint32_t c = (l.alpha[i] << 24) | (colour & 0xFFFFFFu);
      for (std::uint32_t& bc : it->border.colours) bc = c;
      for (int r = 0; r < 4; ++r) it->border.radii[r] = clip_radii[r];
    }
    pop_clip(builder);
  }
}

void borders(PaintBuilder* builder, const ComputedStyle* style, const LayoutBox* box, float x, float y,
             const float radii[4]) {
  const bool collapsed = box->collapsed_borders != 0;
  // A collapsed cell may carry a border although its own style has none, so the style does not
  // decide there.
  if (!collapsed && style->paint.border_style == KW_NONE) return;
  // Written as a negation so that NaN sizes are rejected too.
  if (!(box->width > 0) || !(box->height > 0)) return;
  std::uint32_t colours[4];
  bool any = false;
  for (int i = 0; i < 4; ++i) {
    colours[i] = collapsed ? box->collapsed_border_color[i] : resolved_colour(style, style->paint.border_color[i]);
    // One side with both width and visible colour is enough to emit the item; it then carries all
    // four sides.
    any = any || (box->border[i] > 0 && has_alpha(colours[i]));
  }
  if (!any) return;
  DisplayItem* it = emit(builder, DL_BORDER);
  if (!it) return;
  it->border.bounds = ItemBounds{x, y, box->width, box->height};
  for (int i = 0; i < 4; ++i) {
    it->border.widths[i] = box->border[i];
    it->border.colours[i] = colours[i];
    it->border.radii[i] = radii[i];
  }
  it->border.style = line_style(style->paint.border_style);
}

}  // namespace

// The first failed append marks the builder as failed, and from then on every call returns null.
// Callers need only check for null and stop.
DisplayItem* emit(PaintBuilder* builder, std::uint8_t kind) {
  if (builder->failed) return nullptr;
  DisplayItem* it = display_list_append(builder->list, kind);
  if (!it) builder->failed = true;
  return it;
}

// COLOR_CURRENT is a marker for the element's text colour, so colours pass through here before
// their alpha is tested.
std::uint32_t resolved_colour(const ComputedStyle* style, std::uint32_t colour) {
  return colour == COLOR_CURRENT ? style->paint.color : colour;
}

// Corners run clockwise from the top left. If two radii on a side do not fit, all four shrink by
// one common factor, which keeps their proportions: radii of 30 on a 100 by 40 box need 60 of
// height, so each becomes 20.
void corner_radii(const ComputedStyle* style, float w, float h, float out[4]) {
  const float base = std::fmin(w, h);
  for (int i = 0; i < 4; ++i) out[i] = std::fmax(0.0f, resolve_length(style->paint.radius[i], base, 0));
  float f = 1;
  auto fit = [&](float first, float second, float side) {
    if (first + second > side && first + second > 0) f = std::fmin(f, side / (first + second));
  };
  fit(out[0], out[1], w);
  fit(out[3], out[2], w);
  fit(out[0], out[3], h);
  fit(out[1], out[2], h);
  if (f < 1) {
    for (int i = 0; i < 4; ++i) out[i] *= f;
  }
}

// Must be matched by a pop_clip once the clipped items are emitted.
void push_clip(PaintBuilder* builder, float x, float y, float w, float h, const float radii[4]) {
  DisplayItem* it = emit(builder, DL_PUSH_CLIP);
  if (!it) return;
  it->clip.bounds = ItemBounds{x, y, w, h};
  for (int i = 0; i < 4; ++i) it->clip.radii[i] = radii[i];
}

void pop_clip(PaintBuilder* builder) { emit(builder, DL_POP_CLIP); }

void paint_backgrounds(PaintBuilder* builder, const Node* element, float x, float y) {
  const ComputedStyle* s = element->computed_style;
  const LayoutBox* box = element->layout_box;
  float radii[4];
  corner_radii(s, box->width, box->height, radii);
  const std::uint32_t bg = resolved_colour(s, s->paint.background_color);
  if (box->width > 0 && box->height > 0 && has_alpha(bg)) {
    if (DisplayItem* it = emit(builder, DL_RECT)) {
      it->rect.bounds = ItemBounds{x, y, box->width, box->height};
      it->rect.colour = bg;
      for (int i = 0; i < 4; ++i) it->rect.radii[i] = radii[i];
    }
  }
  // Layers go over the colour, from last to first, so the first one listed ends up on top. A layer
  // with a gradient never draws its image.
  for (int k = s->paint.background_layer_count - 1; k >= 0; --k) {
    const BgLayer& layer = s->paint.background_layers[k];
    if (!layer.grad) {
      if (layer.image) paint_image_layer(builder, element, layer, x, y, radii);
      continue;
    }
    DisplayItem* it = emit(builder, DL_GRADIENT);
    if (!it) return;
    it->gradient.bounds = ItemBounds{x, y, box->width, box->height};
    for (int i = 0; i < 4; ++i) it->gradient.radii[i] = radii[i];
    it->gradient.fill = layer.grad;
  }
}

// Items are emitted from back to front: outer shadows, backdrop, backgrounds, inset shadows, then
// borders. Inset shadows must follow the backgrounds, which would otherwise cover them. The
// outline is left to paint_outline.
void paint_box_decorations(PaintBuilder* builder, const Node* element, float x, float y) {
  const ComputedStyle* s = element->computed_style;
  const LayoutBox* box = element->layout_box;
  float radii[4];
  corner_radii(s, box->width, box->height, radii);
  outer_shadows(builder, s, x, y, box->width, box->height, radii);
  if (s->paint.backdrop_filter_count > 0) {
    if (DisplayItem* it = emit(builder, DL_BACKDROP)) {
      it->backdrop.bounds = ItemBounds{x, y, box->width, box->height};
      for (int i = 0; i < 4; ++i) it->backdrop.radii[i] = radii[i];
      it->backdrop.filters = s->paint.backdrop_filters;
      it->backdrop.count = s->paint.backdrop_filter_count;
    }
  }
  paint_backgrounds(builder, element, x, y);
  inset_shadows(builder, s, box, x, y, radii);
  borders(builder, s, box, x, y, radii);
}

void paint_outline(PaintBuilder* builder, const Node* element, float x, float y) {
  const ComputedStyle* s = element->computed_style;
  const LayoutBox* box = element->layout_box;
  const float w = s->paint.outline_width;
  if (!(w > 0) || s->paint.outline_style == KW_NONE) return;
  // Distance from the border box to the outline's outer edge. Width 2 and offset 3 give 5, and the
  // line fills the outer 2 of it, leaving a gap of 3.
  const float g = w + s->paint.outline_offset;
  float radii[4];
  corner_radii(s, box->width, box->height, radii);
  DisplayItem* it = emit(builder, DL_BORDER);
  if (!it) return;
  it->border.bounds = ItemBounds{x - g, y - g, box->width + 2 * g, box->height + 2 * g};
  const std::uint32_t c = resolved_colour(s, s->paint.outline_color);
  for (int i = 0; i < 4; ++i) {
    it->border.widths[i] = w;
    it->border.colours[i] = c;
  }
  // Rounded corners follow the larger outline, so a radius of 8 grown by 5 becomes 13.
  grow_radii(radii, g, it->border.radii);
  it->border.style = line_style(s->paint.outline_style);
}

}  // namespace tui
