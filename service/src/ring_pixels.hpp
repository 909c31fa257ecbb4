// The drop ring's pixel pass: each pixel's straight colour and alpha from the frame's signed
// distances, before the labels.
#pragma once

#include <QImage>

#include <cstdint>

#include "ring_frame.hpp"
#include "service/drop_ring_model.hpp"

namespace service::ring_frame {

// Every pixel of `out`, the ring's size square and ARGB32 premultiplied, and the straight
// colours of the pixels under `colour`, an RGB32 image (possibly null) whose top-left pixel is
// `colour_origin` of the frame: the labels are drawn on those.
void shade_pixels(const DropRingModel& m, const Frame& f, QImage& out, QImage& colour, QPoint colour_origin);

// Each channel c of a colour with alpha a becomes (c * a + 127) / 255.
QRgb premultiplied(QRgb straight, unsigned a);

// After labels were drawn on `colour`: the pixels of `area` (frame coordinates) of `out` again
// from it, keeping their alpha.
void premultiply_again(const QImage& colour, QPoint colour_origin, QImage& out, const QRect& area);

}  // namespace service::ring_frame
