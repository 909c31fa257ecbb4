/*
 * Walks a display list in order and draws it through a stack of QPainters: the frame at the
 * bottom, offscreen layers above it. An applied push records the transform in force and its pop
 * puts it back, so entries, painters and layers have to unwind in step. Item coordinates are CSS
 * pixels; current_ takes them to frame pixels, and apply_transform shifts the result into the
 * image now on top. Nesting state is reset for a new paint and groups left open are closed at its
 * end, while the counters run on across calls.
 */
#include "paint/painter.hpp"

#include <cmath>

#include "paint/conic_cache.hpp"
#include "paint/paint_filters.hpp"
#include "paint/paint_geometry.hpp"

namespace tui {
namespace {

bool is_push(std::uint8_t kind) {
  return kind == DL_PUSH_CLIP || kind == DL_PUSH_TRANSFORM || kind == DL_PUSH_OPACITY || kind == DL_BEGIN_FILTER;
}

// The 0 for other kinds doubles as "not a pop": paint uses the result as a truth test.
std::uint8_t push_of_pop(std::uint8_t kind) {
  switch (kind) {
    case DL_POP_CLIP: return DL_PUSH_CLIP;
    case DL_POP_TRANSFORM: return DL_PUSH_TRANSFORM;
    case DL_POP_OPACITY: return DL_PUSH_OPACITY;
    case DL_END_FILTER: return DL_BEGIN_FILTER;
    default: return 0;
  }
}

// The numbering is shared by ignored_ and by the counter table in push, so all three must change
// together.
int ignored_slot(std::uint8_t push_kind) {
  switch (push_kind) {
    case DL_PUSH_CLIP: return 0;
    case DL_PUSH_TRANSFORM: return 1;
    case DL_PUSH_OPACITY: return 2;
    default: return 3;
  }
}

// Edges that merely touch do not overlap: a rect at x 0 with width 10 misses damage starting at
// 10, since 0 + 10 > 10 is false. Empty rects and NaN values fail the test too.
bool meets(const tui_rect& rect, float x0, float y0, float x1, float y1) {
  return rect.width > 0 && rect.height > 0 && rect.x < x1 && rect.x + rect.width > x0 && rect.y < y1 &&
         rect.y + rect.height > y0;
}

// A matrix refused here leaves current_ as it was, but push still records an entry, so the
// matching pop stays paired.
bool finite_matrix(const float* matrix) {
  for (int i = 0; i < 6; ++i) {
    if (!std::isfinite(matrix[i]) || std::fabs(matrix[i]) > 1e9f) return false;
  }
  return true;
}

// Device rectangle of a CSS rectangle under a transform; empty for unusable numbers.
QRect device_bounds(const QTransform& transform, const ItemBounds& bounds) {
  if (!std::isfinite(bounds.x) || !std::isfinite(bounds.y) || !std::isfinite(bounds.width) ||
      !std::isfinite(bounds.height))
    return {};
  const QRectF r = transform.mapRect(QRectF(bounds.x, bounds.y, bounds.width, bounds.height));
  const int l = safe_int(std::floor(r.left()));
  const int tp = safe_int(std::floor(r.top()));
  const int rt = safe_int(std::ceil(r.right()));
  const int bt = safe_int(std::ceil(r.bottom()));
  // This constructor takes the last pixel inside the rect, hence the minus one: edges 10.2 and
  // 19.5 round out to 10 and 20, giving pixels 10 to 19 and width 10.
  return QRect(QPoint(l, tp), QPoint(rt - 1, bt - 1));
}

}  // namespace

QColor to_qcolor(std::uint32_t argb) { return QColor::fromRgba(argb); }

// The range tests come before the cast because converting an out-of-range double to int is
// undefined. Stopping at 2^30 leaves headroom for the offsets that callers add.
int safe_int(double value) {
  constexpr double limit = 1 << 30;
  if (std::isnan(value)) return 0;
  if (value > limit) return static_cast<int>(limit);
  if (value < -limit) return static_cast<int>(-limit);
  return static_cast<int>(value);
}

Painter::Painter() : conics_(std::make_unique<ConicCache>()) {}
Painter::~Painter() = default;

// The left factor applies first, so a point goes to frame pixels and then into the layer: frame
// (120, 60) in a layer at (100, 50) lands on (20, 10). Run this again whenever current_ or the top
// painter changes.
void Painter::apply_transform() {
  const QPoint o = origin();
  p().setWorldTransform(current_ * QTransform::fromTranslate(-o.x(), -o.y()));
}

// Asking for DL_PUSH_CLIP counts opacity groups as well, since the two share one limit; other
// kinds count just themselves.
int Painter::depth(std::uint8_t kind) const {
  int n = 0;
  for (const Entry& e : stack_) {
    const bool clip_like = e.kind == DL_PUSH_CLIP || e.kind == DL_PUSH_OPACITY;
    if (kind == DL_PUSH_CLIP ? clip_like : e.kind == kind) ++n;
  }
  return n;
}

void Painter::paint(QImage& target, float scale, const DisplayList& list, const AtomTable* atoms,
                    std::uint32_t clear_colour, const tui_rect* damage, const tui_rect* ItemBounds) {
  if (target.isNull()) return;
  // Written as a negated test so that NaN sizes are turned away along with zero and negative ones.
  if (damage && !(damage->width > 0 && damage->height > 0)) return;
  frame_ = &target;
  scale_ = std::isfinite(scale) && scale > 0 ? scale : 1;
  atoms_ = atoms;
  stack_.clear();
  layers_.clear();
  layer_bytes_ = 0;
  // A count left by an unbalanced list would otherwise swallow pops of the next one.
  for (int& n : ignored_) n = 0;

  QPainter base(&target);
  painters_.assign(1, &base);
  base.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  QRect area = target.rect();
  float dx0 = 0, dy0 = 0, dx1 = 0, dy1 = 0;
  if (damage) {
    // Whole CSS pixels, then whole device pixels.
    dx0 = std::floor(damage->x);
    dy0 = std::floor(damage->y);
    dx1 = std::ceil(damage->x + damage->width);
    dy1 = std::ceil(damage->y + damage->height);
    // CSS edges 10 and 16 at scale 1.5 become device edges 15 and 24, so the last pixel is 23.
    const QRect d(QPoint(safe_int(std::floor(dx0 * scale_)), safe_int(std::floor(dy0 * scale_))),
                  QPoint(safe_int(std::ceil(dx1 * scale_)) - 1, safe_int(std::ceil(dy1 * scale_)) - 1));
    area = d.intersected(target.rect());
    if (area.isEmpty()) return;
    // Set before any world transform, so it is in device pixels; clips pushed later intersect with
    // it.
    base.setClipRect(area);
  }
  // Source mode replaces the old pixels; with SourceOver a translucent clear colour would let the
  // previous frame show through.
  base.setCompositionMode(QPainter::CompositionMode_Source);
  base.fillRect(area, to_qcolor(clear_colour));
  base.setCompositionMode(QPainter::CompositionMode_SourceOver);
  current_ = QTransform::fromScale(scale_, scale_);
  apply_transform();

  for (std::uint32_t i = 0; i < list.count; ++i) {
    const DisplayItem& item = list.items[i];
    // Pops are exempt from the test, because a pop reached here belongs to a push that was not
    // skipped.
    if (damage && ItemBounds && !push_of_pop(item.kind) && !meets(ItemBounds[i], dx0, dy0, dx1, dy1)) {
      if (is_push(item.kind)) {
        int nesting = 1;
        // Stops on the pop that ends the skipped group. For push, rect, push, pop, pop the nesting
        // runs 1, 1, 2, 1, 0, and the outer loop then steps past the last pop.
        while (nesting > 0 && i + 1 < list.count) {
          const std::uint8_t k = list.items[++i].kind;
          if (is_push(k)) ++nesting;
          if (push_of_pop(k)) --nesting;
        }
      }
      continue;
    }
    draw_item(item);
  }
  while (!stack_.empty()) pop(stack_.back().kind);
  // One turn of the loop above may just use up an ignored push of that kind, so a group can take
  // several turns to close; a turn lowers a count or shrinks the stack, so it ends.
  painters_.clear();
  base.end();
  frame_ = nullptr;
}

void Painter::draw_item(const DisplayItem& item) {
  switch (item.kind) {
    case DL_RECT: draw_rect(item.rect); break;
    case DL_BORDER: draw_border(item.border); break;
    case DL_TEXT: draw_text(item.text); break;
    case DL_IMAGE: draw_image(item.image); break;
    case DL_GRADIENT: draw_gradient(item.gradient); break;
    case DL_BACKDROP: draw_backdrop(item.backdrop); break;
    case DL_PUSH_CLIP: case DL_PUSH_TRANSFORM: case DL_PUSH_OPACITY: case DL_BEGIN_FILTER: push(item); break;
    case DL_POP_CLIP: case DL_POP_TRANSFORM: case DL_POP_OPACITY: case DL_END_FILTER: pop(push_of_pop(item.kind)); break;
    default: break;
  }
}

void Painter::push(const DisplayItem& item) {
  const std::uint8_t k = item.kind;
  // With 40 clips and 24 opacity groups open the shared limit of 64 is reached, and the next push
  // of either kind is ignored.
  const bool full = (k == DL_PUSH_TRANSFORM && depth(k) >= PAINT_MAX_TRANSFORMS) ||
                    (k == DL_BEGIN_FILTER && depth(k) >= PAINT_MAX_FILTER_GROUPS) ||
                    ((k == DL_PUSH_CLIP || k == DL_PUSH_OPACITY) && depth(DL_PUSH_CLIP) >= PAINT_MAX_CLIPS);
  if (full) {
    ++ignored_[ignored_slot(k)];
    int* counter[] = {&counters_.ignored_clips, &counters_.ignored_transforms, &counters_.ignored_opacities,
                      &counters_.ignored_filters};
    ++*counter[ignored_slot(k)];
    return;
  }
  // Takes current_ before the switch changes it; pop restores from this copy.
  Entry e{k, current_, false};
  switch (k) {
    case DL_PUSH_CLIP: {
      const ClipItem& c = item.clip;
      p().save();
      if (c.radii[0] > 0 || c.radii[1] > 0 || c.radii[2] > 0 || c.radii[3] > 0) {
        p().setClipPath(rounded_rect_path(QRectF(c.bounds.x, c.bounds.y, c.bounds.width, c.bounds.height), c.radii, 0),
                        Qt::IntersectClip);
      } else {
        float r[4] = {c.bounds.x, c.bounds.y, c.bounds.width, c.bounds.height};
        // Built from current_, not from the painter's shifted transform; layer origins are whole
        // pixels, so the pixel grid is the same.
        float m[6] = {static_cast<float>(current_.m11()), static_cast<float>(current_.m12()),
                      static_cast<float>(current_.m21()), static_cast<float>(current_.m22()),
                      static_cast<float>(current_.dx()), static_cast<float>(current_.dy())};
        snap_rect_to_pixels(r, nullptr, m);
        p().setClipRect(QRectF(r[0], r[1], r[2], r[3]), Qt::IntersectClip);
      }
      break;
    }
    case DL_PUSH_TRANSFORM: {
      const float* m = item.transform.m;
      // The item's matrix applies before the enclosing one: a shift of 10 CSS pixels under scale 2
      // moves content by 20 device pixels.
      if (finite_matrix(m)) current_ = QTransform(m[0], m[1], m[2], m[3], m[4], m[5]) * current_;
      apply_transform();
      break;
    }
    case DL_PUSH_OPACITY: {
      QRect bounds = frame_->rect();
      // The clip bounds come back in logical coordinates, so they are mapped to the layer's pixels
      // and then moved by its origin into frame pixels. This keeps the layer no larger than the
      // visible part.
      if (p().hasClipping()) bounds = p().worldTransform().mapRect(p().clipBoundingRect()).toAlignedRect().translated(origin());
      e.layer = open_layer(item, bounds.intersected(frame_->rect()));
      // Without a layer the children are blended one by one, so overlapping ones show through each
      // other. The save() pairs with the restore() in pop.
      if (!e.layer) {
        p().save();
        p().setOpacity(p().opacity() * item.opacity.opacity);
      }
      break;
    }
    default: {  // filter group
      const FilterItem& f = item.filter;
      // Content just outside the frame can still reach into it through the filter: a reach of 12
      // at scale 1.5 widens the limit by 18 pixels per side.
      const int reach = safe_int(std::ceil(filter_reach(f.filters, f.count) * scale_));
      const QRect limit = frame_->rect().adjusted(-reach, -reach, reach, reach);
      e.layer = open_layer(item, device_bounds(current_, f.bounds).intersected(limit));
      if (!e.layer) p().save();
      break;
    }
  }
  stack_.push_back(e);
}

// Takes the push kind. Ignored pushes are the innermost of their kind, so the next pops of that
// kind are matched to them first; a pop that does not fit the top entry is dropped.
void Painter::pop(std::uint8_t kind) {
  int& ignored = ignored_[ignored_slot(kind)];
  if (ignored > 0) {
    --ignored;  // its push was never applied
    return;
  }
  if (stack_.empty() || stack_.back().kind != kind) return;
  const Entry e = stack_.back();
  stack_.pop_back();
  if (e.layer) {
    close_layer();
  } else if (kind != DL_PUSH_TRANSFORM) {
    // Transform pushes made no save(), so restoring for them would undo the state of an enclosing
    // group.
    p().restore();
  }
  current_ = e.transform;
  apply_transform();
}

bool Painter::open_layer(const DisplayItem& item, QRect rect) {
  // Widened before multiplying, as the sides are not checked yet. A layer of 8192 by 8192 takes
  // 268435456 bytes, the entire budget, so it fits just when no other layer is open.
  const std::int64_t bytes = static_cast<std::int64_t>(rect.width()) * rect.height() * 4;
  if (rect.isEmpty() || rect.width() > PAINT_MAX_LAYER_SIDE || rect.height() > PAINT_MAX_LAYER_SIDE ||
      layer_bytes_ + bytes > PAINT_MAX_LAYER_BYTES) {
    if (!rect.isEmpty()) ++counters_.refused_layers;
    return false;
  }
  auto layer = std::make_unique<Layer>();
  layer->image = QImage(rect.size(), QImage::Format_ARGB32_Premultiplied);
  if (layer->image.isNull()) return false;
  layer->image.fill(Qt::transparent);
  layer->painter = std::make_unique<QPainter>(&layer->image);
  layer->painter->setRenderHints(p().renderHints());
  layer->origin = rect.topLeft();
  layer->kind = item.kind;
  layer->opacity = item.kind == DL_PUSH_OPACITY ? item.opacity.opacity : 1;
  // Points into the caller's list, which has to outlive the layer; paint closes its layers before
  // returning.
  layer->begin = &item;
  layer_bytes_ += bytes;
  painters_.push_back(layer->painter.get());
  layers_.push_back(std::move(layer));
  // Has to follow both push_backs, since it reads the top painter and the top layer's origin.
  apply_transform();
  return true;
}

void Painter::close_layer() {
  // Holds the layer alive to the end of the function, while the stacks are popped first so that
  // p() and origin() mean the parent.
  const std::unique_ptr<Layer> owned = std::move(layers_.back());
  Layer& layer = *owned;
  layers_.pop_back();
  painters_.pop_back();
  layer.painter->end();
  layer_bytes_ -= static_cast<std::int64_t>(layer.image.width()) * layer.image.height() * 4;
  // Both origins are frame positions: a layer at (120, 80) inside one at (100, 50) is drawn at
  // (20, 30).
  const QPoint at = layer.origin - origin();
  QPainter& parent = p();
  parent.save();
  parent.resetTransform();
  if (layer.kind == DL_BEGIN_FILTER) {
    const FilterItem& f = layer.begin->filter;
    FilterResult out = run_filters(layer.image, f.filters, f.count, device_scale(current_));
    if (!out.shadow.isNull()) parent.drawImage(at + out.shadow_offset, out.shadow);
    parent.drawImage(at, out.image);
  } else {
    // The parent's opacity differs from 1 when an enclosing opacity group got no layer, so the two
    // are multiplied.
    parent.setOpacity(parent.opacity() * layer.opacity);
    parent.drawImage(at, layer.image);
  }
  parent.restore();
}

}  // namespace tui
