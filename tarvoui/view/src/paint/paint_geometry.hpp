// Outlines of rounded boxes and border rings as painter paths.
#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QTransform>

namespace tui {

// Radii in the order top-left, top-right, bottom-right, bottom-left; inset shrinks the box
// and the radii with it (never below 0).
QPainterPath rounded_rect_path(QRectF box, const float radii[4], float inset);
QPainterPath elliptic_rect_path(QRectF box, const float rx[4], const float ry[4]);
// Outer outline minus the inner one (widths top, right, bottom, left), even-odd filled.
QPainterPath border_ring_path(QRectF box, const float radii[4], const float widths[4]);
// Linear scale of a transform (square root of its determinant).
double device_scale(const QTransform& transform);

}  // namespace tui
