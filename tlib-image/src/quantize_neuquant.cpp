// NeuQuant after A. Dekker, "Kohonen neural networks for optimal colour quantization" (1994):
// a one-dimensional self-organising map trained on sampled pixels, with integer arithmetic.
#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "quantize.hpp"

namespace tlib::image {

namespace {

constexpr int CYCLES = 100;               // learning cycles
constexpr int NET_BIAS_SHIFT = 4;         // colour values carry 4 fraction bits
constexpr int INT_BIAS_SHIFT = 16;        // bias and frequency fraction bits
constexpr int INT_BIAS = 1 << INT_BIAS_SHIFT;
constexpr int GAMMA_SHIFT = 10;
constexpr int BETA_SHIFT = 10;
constexpr int BETA = INT_BIAS >> BETA_SHIFT;
constexpr int BETA_GAMMA = INT_BIAS << (GAMMA_SHIFT - BETA_SHIFT);
constexpr int RADIUS_BIAS_SHIFT = 6;
constexpr int RADIUS_BIAS = 1 << RADIUS_BIAS_SHIFT;
constexpr int RADIUS_DEC = 30;            // radius shrinks by 1/30 each cycle
constexpr int ALPHA_BIAS_SHIFT = 10;
constexpr int INIT_ALPHA = 1 << ALPHA_BIAS_SHIFT;
constexpr int RAD_BIAS_SHIFT = 8;
constexpr int RAD_BIAS = 1 << RAD_BIAS_SHIFT;
constexpr std::int64_t ALPHA_RAD_BIAS = std::int64_t{1} << (ALPHA_BIAS_SHIFT + RAD_BIAS_SHIFT);
constexpr double GOLDEN_SECTION = 0.6180339887498949;
constexpr std::size_t MIN_PICTURE_BYTES = 3 * 503;  // smaller pictures are learnt from every pixel

}  // namespace

NeuQuant::NeuQuant(ByteView rgb, int colours, int sample_factor)
    : size_(std::clamp(colours, 2, 256)),
      net_(static_cast<std::size_t>(size_)),
      bias_(static_cast<std::size_t>(size_), 0),
      freq_(static_cast<std::size_t>(size_), INT_BIAS / size_),
      radpower_(static_cast<std::size_t>(size_ >> 3) + 1, 0) {
  for (int i = 0; i < size_; ++i) {
    const int v = (i << (NET_BIAS_SHIFT + 8)) / size_;
    net_[i] = {v, v, v, 0};
  }
  if (rgb.size() >= 3) learn(rgb, std::clamp(sample_factor, 1, 30));
  unbias();
  build_index();
}

int NeuQuant::contest(int r, int g, int b) {
  // The nearest neuron wins the frequency count; the biased nearest one is moved, which keeps
  // rarely winning neurons in play.
  int best_d = 0x7FFFFFFF, best_bias_d = 0x7FFFFFFF, best = 0, best_bias = 0;
  for (int i = 0; i < size_; ++i) {
    const auto& n = net_[i];
    const int dist = std::abs(n[0] - r) + std::abs(n[1] - g) + std::abs(n[2] - b);
    if (dist < best_d) best_d = dist, best = i;
    const int bias_d = dist - (bias_[i] >> (INT_BIAS_SHIFT - NET_BIAS_SHIFT));
    if (bias_d < best_bias_d) best_bias_d = bias_d, best_bias = i;
    const int beta_freq = freq_[i] >> BETA_SHIFT;
    freq_[i] -= beta_freq;
    bias_[i] += beta_freq << GAMMA_SHIFT;
  }
  freq_[best] += BETA;
  bias_[best] -= BETA_GAMMA;
  return best_bias;
}

void NeuQuant::alter_single(int alpha, int i, int r, int g, int b) {
  auto& n = net_[i];
  n[0] -= alpha * (n[0] - r) / INIT_ALPHA;
  n[1] -= alpha * (n[1] - g) / INIT_ALPHA;
  n[2] -= alpha * (n[2] - b) / INIT_ALPHA;
}

void NeuQuant::alter_neighbours(int rad, int i, int r, int g, int b) {
  const int lo = std::max(i - rad, -1);
  const int hi = std::min(i + rad, size_);
  int j = i + 1, k = i - 1, m = 1;
  auto pull = [&](std::array<int, 4>& n, std::int64_t a) {
    n[0] -= static_cast<int>(a * (n[0] - r) / ALPHA_RAD_BIAS);
    n[1] -= static_cast<int>(a * (n[1] - g) / ALPHA_RAD_BIAS);
    n[2] -= static_cast<int>(a * (n[2] - b) / ALPHA_RAD_BIAS);
  };
  while (j < hi || k > lo) {
    const std::int64_t a = radpower_[m++];
    if (j < hi) pull(net_[j++], a);
    if (k > lo) pull(net_[k--], a);
  }
}

void NeuQuant::learn(ByteView rgb, int sample_factor) {
  const std::size_t length = rgb.size() / 3 * 3;
  if (length < MIN_PICTURE_BYTES) sample_factor = 1;
  const int alpha_dec = 30 + (sample_factor - 1) / 3;
  const std::size_t samples = length / (3 * static_cast<std::size_t>(sample_factor));
  const std::size_t delta = std::max<std::size_t>(1, samples / CYCLES);
  int alpha = INIT_ALPHA;
  int radius = (size_ >> 3) * RADIUS_BIAS;
  int rad = 0;
  auto set_radius = [&] {
    rad = radius >> RADIUS_BIAS_SHIFT;
    if (rad <= 1) rad = 0;
    for (int i = 0; i < rad; ++i) radpower_[i] = alpha * (((rad * rad - i * i) * RAD_BIAS) / (rad * rad));
  };
  set_radius();

  // Dekker steps by a prime near 500 pixels, which on a large picture is a slow raster sweep: the
  // network, forgetful late in training, ends up knowing only the last rows it passed. A stride
  // near the golden section of the pixel count, coprime with it, still reaches every pixel but
  // spreads consecutive samples over the whole picture.
  const std::size_t pixels = length / 3;
  std::size_t stride = 1;
  if (length >= MIN_PICTURE_BYTES) {
    stride = static_cast<std::size_t>(static_cast<double>(pixels) * GOLDEN_SECTION);
    while (std::gcd(stride, pixels) != 1) ++stride;
  }
  const std::size_t step = 3 * stride;
  std::size_t pos = 0;
  for (std::size_t i = 0; i < samples;) {
    const int r = rgb[pos] << NET_BIAS_SHIFT;
    const int g = rgb[pos + 1] << NET_BIAS_SHIFT;
    const int b = rgb[pos + 2] << NET_BIAS_SHIFT;
    const int j = contest(r, g, b);
    alter_single(alpha, j, r, g, b);
    if (rad) alter_neighbours(rad, j, r, g, b);
    pos += step;
    while (pos >= length) pos -= length;
    ++i;
    if (i % delta == 0) {
      alpha -= alpha / alpha_dec;
      radius -= radius / RADIUS_DEC;
      set_radius();
    }
  }
}

void NeuQuant::unbias() {
  palette_.resize(static_cast<std::size_t>(size_));
  for (int i = 0; i < size_; ++i) {
    auto& n = net_[i];
    for (int c = 0; c < 3; ++c) {
      n[c] = std::clamp((n[c] + (1 << (NET_BIAS_SHIFT - 1))) >> NET_BIAS_SHIFT, 0, 255);
      palette_[i][c] = static_cast<std::uint8_t>(n[c]);
    }
    n[3] = i;
  }
}

void NeuQuant::build_index() {
  // Sort by green and remember where each green value starts, so that a search can begin there.
  std::sort(net_.begin(), net_.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
  int previous = 0, start = 0;
  const int last = size_ - 1;
  for (int i = 0; i < size_; ++i) {
    const int g = net_[i][1];
    if (g != previous) {
      green_index_[previous] = (start + i) >> 1;
      for (int v = previous + 1; v < g; ++v) green_index_[v] = i;
      previous = g;
      start = i;
    }
  }
  green_index_[previous] = (start + last) >> 1;
  for (int v = previous + 1; v < 256; ++v) green_index_[v] = last;
}

std::uint8_t NeuQuant::index_of(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
  int best_d = 1000, best = 0;  // 1000 exceeds any distance (3 x 255)
  int i = green_index_[g], j = i - 1;
  auto consider = [&](const std::array<int, 4>& n, int green_d) {
    int d = green_d + std::abs(n[0] - r);
    if (d >= best_d) return;
    d += std::abs(n[2] - b);
    if (d < best_d) best_d = d, best = n[3];
  };
  while (i < size_ || j >= 0) {
    if (i < size_) {
      const int gd = net_[i][1] - g;
      if (gd >= best_d) {
        i = size_;
      } else {
        consider(net_[i++], std::abs(gd));
      }
    }
    if (j >= 0) {
      const int gd = g - net_[j][1];
      if (gd >= best_d) {
        j = -1;
      } else {
        consider(net_[j--], std::abs(gd));
      }
    }
  }
  return static_cast<std::uint8_t>(best);
}

}  // namespace tlib::image
