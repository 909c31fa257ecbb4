// Image items: background image layers and replaced img elements, sized from the image
// registry's intrinsic sizes.
#include <cmath>
#include <cstring>

#include "dom/dom.hpp"
#include "images/image_registry.hpp"
#include "paint/builder.hpp"
#include "style/computed_style.hpp"

namespace tui {
namespace {

// Slack for float rounding: an image 0.005 past its box edge doesn't cost a clip pair.
constexpr float OUTSIDE_TOLERANCE = 0.01f;

bool any_radius(const float radii[4]) { return radii[0] > 0 || radii[1] > 0 || radii[2] > 0 || radii[3] > 0; }

bool reaches_outside(float x, float y, float w, float h, float box_x, float box_y, float box_width, float box_height) {
  return x < box_x - OUTSIDE_TOLERANCE || y < box_y - OUTSIDE_TOLERANCE ||
         x + w > box_x + box_width + OUTSIDE_TOLERANCE || y + h > box_y + box_height + OUTSIDE_TOLERANCE;
}

DisplayItem* emit_image(PaintBuilder* builder, const ImageEntry* entry, float tx, float ty, float tw, float th,
                        std::uint32_t colour) {
  DisplayItem* it = emit(builder, DL_IMAGE);
  if (!it) return nullptr;
  it->image.tile = ItemBounds{tx, ty, tw, th};
  it->image.source[2] = static_cast<float>(entry->width);
  it->image.source[3] = static_cast<float>(entry->height);
  it->image.image = entry;
  // The area starts as the single tile; paint_image_layer widens it along repeating axes.
  it->image.area = it->image.tile;
  it->image.colour = colour;
  return it;
}

}  // namespace

void paint_image_layer(PaintBuilder* builder, const Node* element, const BgLayer& layer, float x, float y,
                       const float radii[4]) {
  const ComputedStyle* s = element->computed_style;
  const LayoutBox* box = element->layout_box;
  const ImageEntry* img = image_lookup(builder->document, layer.image);
  // The intrinsic sizes are divisors below, so an image without a positive size is left undrawn.
  if (!img || img->width <= 0 || img->height <= 0) return;
  const float iw = static_cast<float>(img->width), ih = static_cast<float>(img->height);
  const float bw = box->width, bh = box->height;
  float tw = iw, th = ih;
  if (layer.size_mode == KW_COVER || layer.size_mode == KW_CONTAIN) {
    const float rx = bw / iw, ry = bh / ih;
    // Cover takes the larger ratio and contain the smaller. For a 100x100 image in a 200x100 box
    // the ratios are 2 and 1: cover gives 200x200, contain 100x100.
    const float k = layer.size_mode == KW_COVER ? std::fmax(rx, ry) : std::fmin(rx, ry);
    tw = iw * k;
    th = ih * k;
  } else {
    const bool auto_w = length_unit(layer.width) == UNIT_AUTO, auto_h = length_unit(layer.height) == UNIT_AUTO;
    if (!auto_w) tw = resolve_length(layer.width, bw, iw);
    if (!auto_h) th = resolve_length(layer.height, bh, ih);
    // A single auto side follows the image's proportions: a 100x50 image with width 40 gets height
    // 50 * 40 / 100 = 20. With both auto, the intrinsic size stays.
    if (auto_w && !auto_h) tw = iw * th / ih;
    if (auto_h && !auto_w) th = ih * tw / iw;
  }
  // Written as negated comparisons so that NaN is rejected along with zero and negative sizes.
  if (!(tw > 0) || !(th > 0) || !std::isfinite(tw) || !std::isfinite(th)) return;
  // Percentages refer to the free space, not the box: 50% with a 100 wide tile in a 200 wide box
  // gives 50, which centres it. The space is negative for a larger tile, which then starts left of
  // the box.
  const float tx = x + resolve_length(layer.position_x, bw - tw, 0);
  const float ty = y + resolve_length(layer.position_y, bh - th, 0);
  // One flag decides both push and pop, so the clip items stay paired even if no image item was
  // emitted.
  const bool clip = any_radius(radii) || reaches_outside(tx, ty, tw, th, x, y, bw, bh);
  if (clip) push_clip(builder, x, y, bw, bh, radii);
  if (DisplayItem* it = emit_image(builder, img, tx, ty, tw, th, s->paint.color)) {
    it->image.repeat_x = layer.repeat_x;
    it->image.repeat_y = layer.repeat_y;
    // A repeating axis fills the box from edge to edge; the other keeps the tile's own extent. The
    // tile itself still fixes the phase of the pattern.
    it->image.area = ItemBounds{layer.repeat_x ? x : tx, layer.repeat_y ? y : ty, layer.repeat_x ? bw : tw,
                                layer.repeat_y ? bh : th};
  }
  if (clip) pop_clip(builder);
}

void paint_replaced_image(PaintBuilder* builder, const Node* element, float x, float y) {
  const Document* d = element->document;
  const Atom src_name = atom_find(&d->atoms, "src", 3);
  const Attribute* src = src_name ? find_attribute(element, src_name) : nullptr;
  if (!src || !src->value_length) return;
  const ImageEntry* img = image_lookup(builder->document, atom_find(&d->atoms, src->value, src->value_length));
  if (!img || img->width <= 0 || img->height <= 0) return;
  const LayoutBox* box = element->layout_box;
  const ComputedStyle* s = element->computed_style;
  // Border and padding are indexed top, right, bottom, left. The image goes in the content box:
  // width 100 with border 1 and padding 4 on both sides leaves 90.
  const float cx = x + box->border[3] + box->padding[3], cy = y + box->border[0] + box->padding[0];
  const float cw = box->width - box->border[1] - box->border[3] - box->padding[1] - box->padding[3];
  const float ch = box->height - box->border[0] - box->border[2] - box->padding[0] - box->padding[2];
  if (!(cw > 0) || !(ch > 0)) return;
  const float iw = static_cast<float>(img->width), ih = static_cast<float>(img->height);
  float w = cw, h = ch;
  const std::uint8_t fit = s->paint.object_fit;
  if (fit == KW_CONTAIN || fit == KW_COVER) {
    const float k = fit == KW_COVER ? std::fmax(cw / iw, ch / ih) : std::fmin(cw / iw, ch / ih);
    w = iw * k;
    h = ih * k;
  } else if (fit == KW_NONE) {
    w = iw;
    h = ih;
  }
  float px = cx, py = cy;
  // With fill the image already matches the content box, and an offset would push it out.
  if (fit != KW_FILL) {
    px += resolve_length(s->paint.object_position_x, cw - w, 0);
    py += resolve_length(s->paint.object_position_y, ch - h, 0);
  }
  // Tested before the clip is pushed, so an image that is culled leaves no items behind.
  if (culled(builder, px, py, w, h)) return;
  float radii[4];
  corner_radii(s, box->width, box->height, radii);
  const bool clip = any_radius(radii) || reaches_outside(px, py, w, h, cx, cy, cw, ch);
  if (clip) push_clip(builder, cx, cy, cw, ch, radii);
  emit_image(builder, img, px, py, w, h, s->paint.color);
  if (clip) pop_clip(builder);
}

}  // namespace tui
