// The pointer shape over a hit: resize arrows on edges, the arrow elsewhere.
#pragma once

#include <QCursor>

#include "tlib/caption_geometry.hpp"

namespace tlib {

inline Qt::CursorShape cursor_for_hit(const CaptionHit& hit) {
  if (hit.kind != CaptionHitKind::resize) return Qt::ArrowCursor;
  const bool horizontal = hit.edges & (EDGE_LEFT | EDGE_RIGHT);
  const bool vertical = hit.edges & (EDGE_TOP | EDGE_BOTTOM);
  if (horizontal && vertical) {
    // Top-left and bottom-right share the falling diagonal; the other corners, such as top with
    // right, take the rising one.
    const bool falling = (hit.edges == (EDGE_LEFT | EDGE_TOP)) || (hit.edges == (EDGE_RIGHT | EDGE_BOTTOM));
    return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
  }
  return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

// Translates bit by bit because Qt numbers the edges differently: its top edge is 1 and its left
// edge 2, so a plain cast would swap them.
inline Qt::Edges qt_edges(std::uint8_t edges) {
  Qt::Edges e;
  if (edges & EDGE_LEFT) e |= Qt::LeftEdge;
  if (edges & EDGE_TOP) e |= Qt::TopEdge;
  if (edges & EDGE_RIGHT) e |= Qt::RightEdge;
  if (edges & EDGE_BOTTOM) e |= Qt::BottomEdge;
  return e;
}

}  // namespace tlib
