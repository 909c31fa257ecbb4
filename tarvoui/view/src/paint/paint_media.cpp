// Text runs, raster and SVG images, and backdrop filters.
#include <QLinearGradient>
#include <QRadialGradient>
#include <cmath>
#include <vector>

#include "image/image_services.hpp"
#include "paint/paint_filters.hpp"
#include "paint/paint_geometry.hpp"
#include "paint/painter.hpp"
#include "svg/svg_image.hpp"
#include "text/qt_text_backend.hpp"

namespace tui {
namespace {

// Bounds how many times one item may redraw an SVG, whatever the ratio of area to tile.
constexpr int MAX_TILES = 4096;

bool finite_all(std::initializer_list<float> values) {
  for (float v : values) {
    if (!std::isfinite(v) || std::fabs(v) > 1e7f) return false;
  }
  return true;
}

// One path per shape, made once per registration and kept on the registry entry.
struct SvgPaths {
  // Copied from the registry entry when the paths are built; a different number there means the
  // paths are stale.
  std::int32_t generation;
  std::vector<QPainterPath> paths;
};

// Deletes through the real type, since the entry stores its cache as void. The address of this
// function also serves as a type tag in svg_paths.
void free_svg_paths(void* cache) { delete static_cast<SvgPaths*>(cache); }

// Returns the cached paths, or builds and stores them. The entry owns the result, so the reference
// holds only until its cache is dropped.
const SvgPaths& svg_paths(ImageEntry* entry) {
  auto* cached = static_cast<SvgPaths*>(entry->cache_free == free_svg_paths ? entry->cache : nullptr);
  if (cached && cached->generation == entry->generation) return *cached;
  // Has to come before the new cache is stored, or the pointer to the old one would be lost.
  image_entry_drop_cache(entry);
  auto* made = new SvgPaths{entry->generation, {}};
  const SvgImage& svg = *entry->svg;
  made->paths.reserve(svg.shape_count);
  for (std::uint32_t i = 0; i < svg.shape_count; ++i) {
    const SvgShape& s = svg.shapes[i];
    QPainterPath path;
    path.setFillRule(s.fill_rule == 1 ? Qt::OddEvenFill : Qt::WindingFill);
    bool open = false;
    for (std::uint32_t k = 0; k < s.segment_count; ++k) {
      const SvgSegment& g = svg.segments[s.first_segment + k];
      if (g.kind == SVG_MOVE) {
        path.moveTo(g.p[0], g.p[1]);
        open = true;
      } else if (!open) {
        // Without this, QPainterPath would start the line or curve at (0, 0).
        continue;  // nothing before the first move
      } else if (g.kind == SVG_LINE) {
        path.lineTo(g.p[0], g.p[1]);
      } else if (g.kind == SVG_CUBIC) {
        path.cubicTo(g.p[0], g.p[1], g.p[2], g.p[3], g.p[4], g.p[5]);
      } else if (g.kind == SVG_QUAD) {
        path.quadTo(g.p[0], g.p[1], g.p[2], g.p[3]);
      } else {
        // Every other segment kind counts as a close.
        path.closeSubpath();
      }
    }
    // Pushed even when empty, because draw_svg looks up paths by shape index.
    made->paths.push_back(path);
  }
  entry->cache = made;
  entry->cache_free = free_svg_paths;
  return *made;
}

QBrush svg_gradient_brush(const SvgGradient& gradient) {
  QGradient* q = nullptr;
  // The geometry is read as x1, y1, x2, y2 for a linear gradient and as centre, radius and focal
  // point for a radial one. Both objects are built, but only the one q points to gets stops.
  QLinearGradient linear(gradient.geometry[0], gradient.geometry[1], gradient.geometry[2], gradient.geometry[3]);
  QRadialGradient radial(QPointF(gradient.geometry[0], gradient.geometry[1]), gradient.geometry[2],
                         QPointF(gradient.geometry[3], gradient.geometry[4]));
  q = gradient.radial ? static_cast<QGradient*>(&radial) : static_cast<QGradient*>(&linear);
  double previous = -1;
  for (int i = 0; i < gradient.stop_count; ++i) {
    double at = gradient.offsets[i];
    // Equal offsets move 1e-6 apart, as in set_stops, so that the second colour does not replace
    // the first.
    if (at <= previous) at = std::min(1.0, previous + 1e-6);
    q->setColorAt(at, QColor::fromRgba(gradient.colours[i]));
    previous = at;
  }
  // The brush holds its own copy of the gradient, so the locals may go out of scope.
  QBrush brush(*q);
  brush.setTransform(QTransform(gradient.matrix[0], gradient.matrix[1], gradient.matrix[2], gradient.matrix[3],
                                gradient.matrix[4], gradient.matrix[5]));
  return brush;
}

QColor with_opacity(std::uint32_t colour, std::uint32_t current, float opacity) {
  // SVG_CURRENT_COLOUR is a marker, replaced by the colour of the item being drawn. Opacity
  // multiplies the alpha already there: 0.5 and 0.5 give 0.25.
  QColor c = QColor::fromRgba(colour == SVG_CURRENT_COLOUR ? current : colour);
  c.setAlphaF(c.alphaF() * std::clamp(opacity, 0.0f, 1.0f));
  return c;
}

// Values other than 1 and 2 fall back to flat caps here and to miter joins below.
Qt::PenCapStyle cap_of(std::uint8_t cap) { return cap == 1 ? Qt::RoundCap : cap == 2 ? Qt::SquareCap : Qt::FlatCap; }
Qt::PenJoinStyle join_of(std::uint8_t join) {
  return join == 1 ? Qt::RoundJoin : join == 2 ? Qt::BevelJoin : Qt::SvgMiterJoin;
}

void draw_svg(QPainter& painter, ImageEntry* entry, const QRectF& dest, std::uint32_t current_colour) {
  const SvgImage& svg = *entry->svg;
  const float* vb = svg.view_box;
  // The sizes are divisors below; the negated tests also catch NaN.
  if (!(vb[2] > 0) || !(vb[3] > 0)) return;
  const SvgPaths& paths = svg_paths(entry);
  painter.save();
  // Qt applies the leftmost transform first: move the view box to the origin, scale, then move to
  // dest. A 24 x 24 box at 0, 0 drawn into 48 x 48 at (10, 20) takes (12, 12) to (34, 44). The
  // axes scale separately, so a different aspect ratio stretches the picture.
  const QTransform map = QTransform::fromTranslate(-vb[0], -vb[1]) *
                         QTransform::fromScale(dest.width() / vb[2], dest.height() / vb[3]) *
                         QTransform::fromTranslate(dest.x(), dest.y());
  // map goes on the left so that it acts before the transform already set on the painter.
  painter.setWorldTransform(map * painter.worldTransform());
  for (std::uint32_t i = 0; i < svg.shape_count; ++i) {
    const SvgShape& s = svg.shapes[i];
    const QPainterPath& path = paths.paths[i];
    if (s.fill != 0 && s.fill_opacity > 0) {
      // Gradient numbers start at 1 and 0 means none. A number past the end falls back to the
      // plain colour.
      if (s.fill_gradient > 0 && s.fill_gradient <= svg.gradient_count) {
        // A gradient brush carries its own stop colours, so opacity is applied through the painter
        // and then reset, or it would fade the next shape too.
        painter.setOpacity(s.fill_opacity);
        painter.fillPath(path, svg_gradient_brush(svg.gradients[s.fill_gradient - 1]));
        painter.setOpacity(1);
      } else {
        painter.fillPath(path, with_opacity(s.fill, current_colour, s.fill_opacity));
      }
    }
    if (s.stroke != 0 && s.stroke_opacity > 0 && s.stroke_width > 0) {
      QPen pen;
      pen.setWidthF(s.stroke_width);
      pen.setCapStyle(cap_of(s.line_cap));
      pen.setJoinStyle(join_of(s.line_join));
      // SVG's default miter limit.
      pen.setMiterLimit(4);
      if (s.stroke_gradient > 0 && s.stroke_gradient <= svg.gradient_count) {
        pen.setBrush(svg_gradient_brush(svg.gradients[s.stroke_gradient - 1]));
        painter.setOpacity(s.stroke_opacity);
      } else {
        pen.setColor(with_opacity(s.stroke, current_colour, s.stroke_opacity));
      }
      painter.strokePath(path, pen);
      // Needed after a gradient stroke, harmless after a plain one.
      painter.setOpacity(1);
    }
  }
  painter.restore();
}

}  // namespace

void Painter::draw_text(const TextItem& item) {
  if (!item.text || item.length == 0 || !finite_all({item.x, item.y, item.baseline})) return;
  TextServices& services = qt_text_services();
  const TextFormat* format = services.format_get(atoms_, &item.font);
  if (!format) return;
  float baseline = 0, left = 0;
  const auto layout = services.layout_get(format, &item.font, item.text, item.length, item.rtl != 0, &baseline, &left);
  if (!layout) return;
  QPainter& pt = p();
  pt.setPen(to_qcolor(item.colour));
  // Shifts by the left value reported by the layout, while the height comes from the item's own
  // baseline.
  const QPointF origin(item.x - left, item.y + item.baseline);
  // The cast relies on qt_text_services handing out layouts of type QtTextLayout.
  for (const QGlyphRun& run : static_cast<const QtTextLayout&>(*layout).runs) pt.drawGlyphRun(origin, run);
}

void Painter::draw_image(const ImageItem& item) {
  // Constness is cast away because drawing may fill the entry's cache of SVG paths.
  auto* e = static_cast<ImageEntry*>(const_cast<void*>(item.image));
  const ItemBounds& tile = item.tile;
  const ItemBounds& area = item.area;
  if (!e || !e->bytes || !finite_all({tile.x, tile.y, tile.width, tile.height, area.x, area.y, area.width, area.height}))
    return;
  if (tile.width <= 0 || tile.height <= 0) return;
  const bool repeat = item.repeat_x || item.repeat_y;
  QPainter& pt = p();
  if (e->svg) {
    if (!repeat) {
      draw_svg(pt, e, QRectF(tile.x, tile.y, tile.width, tile.height), item.colour);
      return;
    }
    // Moves by whole tiles to start at the area's edge or less than one tile before it. With
    // tile.x 25, area.x 0 and width 10, ceil(2.5) = 3 steps back give -5.
    const float sx = item.repeat_x ? tile.x - std::ceil((tile.x - area.x) / tile.width) * tile.width : tile.x;
    const float sy = item.repeat_y ? tile.y - std::ceil((tile.y - area.y) / tile.height) * tile.height : tile.y;
    pt.save();
    // Trims the tiles that stick out over the area's edges.
    pt.setClipRect(QRectF(area.x, area.y, area.width, area.height), Qt::IntersectClip);
    int tiles = 0;
    for (float y = sy; y < area.y + area.height && tiles < MAX_TILES; y += tile.height) {
      for (float x = sx; x < area.x + area.width && tiles < MAX_TILES; x += tile.width, ++tiles)
        draw_svg(pt, e, QRectF(x, y, tile.width, tile.height), item.colour);
    }
    pt.restore();
    return;
  }
  const QImage* image = decoded_image(e);
  if (!image) return;
  const QRectF source(item.source[0], item.source[1], item.source[2], item.source[3]);
  if (!repeat) {
    // A source rectangle without positive width and height means the whole image.
    pt.drawImage(QRectF(tile.x, tile.y, tile.width, tile.height), *image,
                 source.isValid() ? source : QRectF(image->rect()));
    return;
  }
  // Brush scale from source pixels to tile size: a source 64 wide on a tile 32 wide gives 0.5. An
  // empty source leaves the scale at 1.
  const double kx = source.width() > 0 ? tile.width / source.width() : 1;
  const double ky = source.height() > 0 ? tile.height / source.height() : 1;
  QBrush brush(*image);
  brush.setTransform(QTransform::fromScale(kx, ky) * QTransform::fromTranslate(tile.x, tile.y));
  // A texture brush repeats without end in both directions, so the area alone bounds what is
  // painted.
  pt.fillRect(QRectF(area.x, area.y, area.width, area.height), brush);
}

void Painter::draw_backdrop(const BackdropItem& backdrop) {
  const ItemBounds& bx = backdrop.bounds;
  if (!finite_all({bx.x, bx.y, bx.width, bx.height}) || bx.width <= 0 || bx.height <= 0) return;
  float blur = 0;
  for (int i = 0; i < backdrop.count; ++i) {
    // Kind 1 is F_BLUR in paint_filters.cpp.
    if (backdrop.filters[i].kind == 1) blur = std::max(blur, backdrop.filters[i].amount);
  }
  // The blur treats pixels outside its image as transparent, so without a margin the backdrop
  // would fade at the item's edges. A blur of 8 adds 24 on each side.
  const float m = 3 * blur;
  const QRectF grown(bx.x - m, bx.y - m, bx.width + 2 * m, bx.height + 2 * m);
  if (!finite_all({static_cast<float>(grown.width()), static_cast<float>(grown.height())})) return;
  // What lies behind the item is in the topmost open layer, or in the frame if there is none.
  QImage& target = layers_.empty() ? *frame_ : layers_.back()->image;
  // Maps to device space, rounds outwards to whole pixels, shifts into the target's own
  // coordinates and keeps only what exists there.
  const QRect pixels = current_.mapRect(grown).toAlignedRect().translated(-origin()).intersected(target.rect());
  if (pixels.isEmpty() || pixels.width() > PAINT_MAX_LAYER_SIDE || pixels.height() > PAINT_MAX_LAYER_SIDE) return;
  // Only the filtered copy of what lies behind is drawn; a drop shadow has no place here.
  FilterOp kept[8];
  int n = 0;
  for (int i = 0; i < backdrop.count && n < 8; ++i) {
    // Kind 10 is F_DROP_SHADOW. Dropping it before counting keeps it from using up one of the
    // eight places.
    if (backdrop.filters[i].kind != 10) kept[n++] = backdrop.filters[i];
  }
  // copy() detaches the region, so the filters do not touch the target itself.
  FilterResult out = run_filters(target.copy(pixels), kept, n, device_scale(current_));
  QPainter& pt = p();
  pt.save();
  const QRectF item(bx.x, bx.y, bx.width, bx.height);
  if (backdrop.radii[0] > 0 || backdrop.radii[1] > 0 || backdrop.radii[2] > 0 || backdrop.radii[3] > 0) {
    // The clip is set while the item's transform is still in force. Qt keeps it in place when the
    // transform is reset below, so the order matters.
    pt.setClipPath(rounded_rect_path(item, backdrop.radii, 0), Qt::IntersectClip);
  } else {
    pt.setClipRect(item, Qt::IntersectClip);
  }
  // The filtered image is already in target pixels and must not be transformed again.
  pt.resetTransform();
  // Replaces the pixels instead of blending, since the unfiltered backdrop would otherwise show
  // through translucent parts of the copy.
  pt.setCompositionMode(QPainter::CompositionMode_Source);
  pt.drawImage(pixels.topLeft(), out.image);
  pt.restore();
}

}  // namespace tui
