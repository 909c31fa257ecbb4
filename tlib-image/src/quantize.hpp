// Colour quantisation for indexed output: Dekker's NeuQuant self-organising network.
#pragma once

#include <array>
#include <optional>
#include <cstdint>
#include <vector>

#include "tlib_image/image.hpp"

namespace tlib::image {

using Rgb = std::array<std::uint8_t, 3>;

class NeuQuant {
 public:
  // Learns a palette of `colours` entries (2..256) from packed RGB samples. sample_factor 1..30:
  // the network sees one sample in sample_factor; 1 is slowest and best.
  NeuQuant(ByteView rgb, int colours, int sample_factor);

  const std::vector<Rgb>& palette() const { return palette_; }
  // Index of the palette entry nearest to the colour (sum of absolute differences).
  std::uint8_t index_of(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;

 private:
  void learn(ByteView rgb, int sample_factor);
  int contest(int r, int g, int b);
  void alter_single(int alpha, int i, int r, int g, int b);
  void alter_neighbours(int rad, int i, int r, int g, int b);
  void unbias();
  void build_index();

  int size_;
  std::vector<std::array<int, 4>> net_;  // r, g, b, then the entry's palette index once learnt
  std::vector<int> bias_, freq_, radpower_;
  std::array<int, 256> green_index_{};
  std::vector<Rgb> palette_;
};

}  // namespace tlib::image

namespace tlib::image {

struct IndexedImage {
  std::vector<Rgb> palette;  // at most 256 entries, the transparent one last
  Bytes indices;             // one a pixel
  std::optional<std::uint8_t> transparent;
};

// Indexes RGBA pixels whose alpha is 0 (transparent) or 255. All transparent pixels share one entry
// of their own, so no opaque colour turns transparent. Up to the palette's room the colours are
// kept exactly; beyond it NeuQuant learns a palette with the given sample factor.
IndexedImage index_pixels(ByteView rgba, int sample_factor);

}  // namespace tlib::image
