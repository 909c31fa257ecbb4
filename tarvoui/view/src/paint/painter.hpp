// Replays display lists with QPainter into a kept premultiplied ARGB image (device pixels).
// Clips and transforms map onto the painter's own state; opacity and filter groups draw into
// offscreen layers that are composited when their group ends.
#pragma once

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <cstdint>
#include <memory>
#include <vector>

#include "atoms/atom.hpp"
#include "paint/display_list.hpp"
#include "tarvoui/tarvoui.h"

namespace tui {

// Limits of the nesting the painter applies; deeper pushes are counted and ignored.
inline constexpr int PAINT_MAX_CLIPS = 64;  // clips and opacity layers together
inline constexpr int PAINT_MAX_TRANSFORMS = 64;
inline constexpr int PAINT_MAX_FILTER_GROUPS = 8;
// Offscreen layers beyond these are refused; their content is drawn straight, unfiltered.
inline constexpr int PAINT_MAX_LAYER_SIDE = 8192;
inline constexpr std::int64_t PAINT_MAX_LAYER_BYTES = 256ll << 20;

struct PaintCounters {
  int ignored_clips = 0;
  int ignored_transforms = 0;
  int ignored_opacities = 0;
  int ignored_filters = 0;
  int refused_layers = 0;
  int conic_rasterised = 0;
};

class ConicCache;

class Painter {
 public:
  Painter();
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // damage (CSS px) null paints everything; ItemBounds (one per item) lets items outside the
  // damage be skipped with their whole groups.
  void paint(QImage& target, float scale, const DisplayList& list, const AtomTable* atoms,
             std::uint32_t clear_colour, const tui_rect* damage, const tui_rect* ItemBounds);
  const PaintCounters& counters() const { return counters_; }

 private:
  struct Layer {
    QImage image;
    std::unique_ptr<QPainter> painter;
    QPoint origin;  // device position in the frame
    std::uint8_t kind;  // DL_PUSH_OPACITY or DL_BEGIN_FILTER
    float opacity;
    const DisplayItem* begin;
  };
  struct Entry {
    std::uint8_t kind;  // the push kind
    QTransform transform;  // in force before the push
    bool layer;  // a layer was opened for it
  };

  QPainter& p() { return *painters_.back(); }
  QPoint origin() const { return layers_.empty() ? QPoint(0, 0) : layers_.back()->origin; }
  void apply_transform();
  void draw_item(const DisplayItem& item);
  void push(const DisplayItem& item);
  void pop(std::uint8_t push_kind);
  bool open_layer(const DisplayItem& item, QRect device_rect);
  void close_layer();
  int depth(std::uint8_t kind) const;

  void draw_rect(const RectItem& item);
  void draw_border(const BorderItem& item);
  void draw_text(const TextItem& item);
  void draw_image(const ImageItem& item);
  void draw_gradient(const GradientItem& item);
  void draw_backdrop(const BackdropItem& item);

  QImage* frame_ = nullptr;
  float scale_ = 1;
  const AtomTable* atoms_ = nullptr;
  QTransform current_;  // CSS px to frame device pixels
  std::vector<QPainter*> painters_;
  std::vector<std::unique_ptr<Layer>> layers_;  // stable addresses: painters point at their images
  std::vector<Entry> stack_;
  std::int64_t layer_bytes_ = 0;
  int ignored_[4] = {};  // per push kind: clip, transform, opacity, filter
  PaintCounters counters_;
  std::unique_ptr<ConicCache> conics_;
};

QColor to_qcolor(std::uint32_t argb);
// Float to int for pixel arithmetic: NaN is 0, the rest saturates to +-2^30.
int safe_int(double value);

}  // namespace tui
