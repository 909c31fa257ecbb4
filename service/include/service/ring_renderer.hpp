// One frame of the drop ring, computed per pixel from signed distances: a pure function of
// the ring's state and the time. The labels and centre text are drawn on the straight colours
// before the pixels are premultiplied.
#pragma once

#include <QImage>

#include <cstdint>
#include <string>

#include "service/drop_ring_model.hpp"

namespace service {

// Pure helpers of the frame, exposed for their tests.
namespace ring_math {
double anim_progress(double start, double duration, double now, bool animations);
std::uint32_t lerp_color(std::uint32_t a, std::uint32_t b, double t);
double back_out(double t);
double cubic_out(double t);
double cubic_in_out(double t);
}  // namespace ring_math

inline constexpr double INDETERMINATE_ARC = 1.7592919;  // radians
inline constexpr double INDETERMINATE_TURN_S = 1.1;

// The centre text while converting: the chosen format until a run of two or more files has
// one done, then the percentage.
std::string progress_text(const DropRingModel& ring);

// The frame at `now`: ARGB32 premultiplied, placement().size pixels square.
QImage render_drop_ring(const DropRingModel& ring, double now);

}  // namespace service
