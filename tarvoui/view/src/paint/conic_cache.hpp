// Conic gradients are rasterised on the CPU (each pixel the mean of the colour function over
// the angle it covers) and kept by gradient, pixel bounds and scale, so an unchanged gradient
// is not rasterised again at every paint.
#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>

#include "css/values.hpp"

namespace tui {

inline constexpr int CONIC_MAX_SIDE = 8192;
inline constexpr int CONIC_CACHE_ENTRIES = 16;

class ConicCache {
 public:
  // The bitmap for the Gradient over the CSS rectangle at the device scale, with its device
  // bounds; null past the size limit. rasterised counts the misses.
  const QImage* get(const Gradient* gradient, float x, float y, float width, float height, float scale, QRect* bounds,
                    int* rasterised);

 private:
  struct Entry {
    const Gradient* g = nullptr;
    Gradient copy;  // the arena may reuse the address for another gradient
    QRect bounds;
    float scale = 0;
    QImage image;
    std::uint64_t used = 0;
  };
  Entry entries_[CONIC_CACHE_ENTRIES];
  std::uint64_t clock_ = 0;
};

// The resolved Gradient centre in CSS px for a box.
void gradient_centre(const Gradient& gradient, float x, float y, float width, float height, float* cx, float* cy);

}  // namespace tui
