// Evaluation: each block of pixels is planned (cell, tetrahedron, weights) eight pixels per
// instruction, then weighed one pixel per step with its channels side by side, in integers.
#include <algorithm>
#include <cstring>

#include "icc_grid.hpp"

#if defined(__SSE2__) && defined(__x86_64__)
#define QV_ICC_SSE2 1
#include <emmintrin.h>
#endif

namespace tlib::image {

namespace {

constexpr std::uint32_t CELLS = IccGrid::CELLS;
constexpr int WEIGHT_BITS = IccGrid::WEIGHT_BITS;
constexpr int SHIFT = IccGrid::WEIGHT_BITS + IccGrid::NODE_BITS - IccGrid::LINEAR_BITS;
constexpr std::int32_t ROUND = 1 << (SHIFT - 1);
constexpr std::int32_t LINEAR_MAX = (1 << IccGrid::LINEAR_BITS) - 1;
constexpr std::size_t TABLE = std::size_t{1} << IccGrid::LINEAR_BITS;
// Node strides along each axis.
constexpr std::uint16_t SB = 1, SG = IccGrid::POINTS, SR = SG * SG, SALL = SR + SG + SB;

constexpr std::size_t BLOCK = 256;

// A block of pixels, planned: per pixel the four corners of its tetrahedron (node numbers) and
// their weights, packed in pairs as the multiply-adds take them.
struct Plan {
  alignas(16) std::uint16_t o0[BLOCK], o1[BLOCK], o2[BLOCK], o3[BLOCK];
  alignas(16) std::uint32_t w01[BLOCK], w23[BLOCK];
};

// Pixels [from, to) of the block at p. Value v sits at v * 32 / 255 grid units:
// (x + 1) * 257 >> 16 is x / 255 exactly for these x = 32 v, and rem * 257 >> 2 is
// rem * 16384 / 255 within 1/16384; 255 ends the last cell rather than starting a 33rd.
void plan_portable(const std::uint8_t* __restrict p, std::size_t from, std::size_t to, Plan& plan) {
  for (std::size_t i = from; i < to; ++i) {
    std::uint32_t cell[3];
    std::int32_t frac[3];
    for (int c = 0; c < 3; ++c) {
      const std::uint32_t x = std::uint32_t{p[i * 4 + c]} * CELLS;
      cell[c] = std::min(((x + 1) * 257) >> 16, CELLS - 1);
      frac[c] = static_cast<std::int32_t>(((x - cell[c] * 255) * 257) >> 2);
    }
    const std::int32_t fr = frac[0], fg = frac[1], fb = frac[2];
    const std::uint32_t o0 = cell[0] * SR + cell[1] * SG + cell[2];
    // The tetrahedron runs from the base corner along the axis of the largest fraction, then of
    // the middle one, to the far corner. Ties still pick distinct axes for the largest and the
    // smallest, and give the corner between them no weight.
    const bool gt_gr = fg > fr, gt_bg = fb > fg, gt_br = fb > fr;
    const std::uint32_t first = !(gt_gr || gt_br) ? SR : (gt_gr && !gt_bg) ? SG : SB;
    const std::uint32_t last = !(gt_bg || gt_br) ? SB : (!gt_gr && gt_bg) ? SG : SR;
    const std::int32_t hi = std::max({fr, fg, fb}), lo = std::min({fr, fg, fb});
    const std::int32_t mid = fr + fg + fb - hi - lo;
    plan.o0[i] = static_cast<std::uint16_t>(o0);
    plan.o1[i] = static_cast<std::uint16_t>(o0 + first);
    plan.o2[i] = static_cast<std::uint16_t>(o0 + SALL - last);
    plan.o3[i] = static_cast<std::uint16_t>(o0 + SALL);
    const auto pair = [](std::int32_t a, std::int32_t b) {
      return static_cast<std::uint32_t>(a) | (static_cast<std::uint32_t>(b) << 16);
    };
    plan.w01[i] = pair((1 << WEIGHT_BITS) - hi, hi - mid);
    plan.w23[i] = pair(mid - lo, lo);
  }
}

// Weighs the corners and encodes: linear light clipped to 0..LINEAR_MAX, then the tables.
void weigh_portable(const std::uint8_t* __restrict e, const std::int16_t* __restrict t, const Plan& plan,
                    std::uint8_t* __restrict p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::int16_t* c0 = t + std::size_t{plan.o0[i]} * 4;
    const std::int16_t* c1 = t + std::size_t{plan.o1[i]} * 4;
    const std::int16_t* c2 = t + std::size_t{plan.o2[i]} * 4;
    const std::int16_t* c3 = t + std::size_t{plan.o3[i]} * 4;
    const auto w0 = static_cast<std::int32_t>(plan.w01[i] & 0xFFFF), w1 = static_cast<std::int32_t>(plan.w01[i] >> 16);
    const auto w2 = static_cast<std::int32_t>(plan.w23[i] & 0xFFFF), w3 = static_cast<std::int32_t>(plan.w23[i] >> 16);
    for (std::size_t c = 0; c < 3; ++c) {
      const std::int32_t sum = c0[c] * w0 + c1[c] * w1 + c2[c] * w2 + c3[c] * w3;
      p[i * 4 + c] = e[c * TABLE + static_cast<std::size_t>(std::clamp((sum + ROUND) >> SHIFT, 0, LINEAR_MAX))];
    }
  }
}

#if defined(QV_ICC_SSE2)
// plan_portable's arithmetic on 16-bit lanes, eight pixels at a time, then the rest one by one.
void plan_sse2(const std::uint8_t* __restrict p, std::size_t n, Plan& plan) {
  static_assert(CELLS == 32, "the shift by 5 below multiplies by CELLS");
  const __m128i byte = _mm_set1_epi32(0xFF);
  const auto k = [](std::int32_t v) { return _mm_set1_epi16(static_cast<short>(v)); };
  const auto locate = [&](__m128i v, __m128i& cell, __m128i& frac) {
    const __m128i x = _mm_slli_epi16(v, 5);
    cell = _mm_min_epi16(_mm_mulhi_epu16(_mm_add_epi16(x, k(1)), k(257)), k(CELLS - 1));
    frac = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(x, _mm_mullo_epi16(cell, k(255))), k(257)), 2);
  };
  const auto channel = [&](__m128i a, __m128i b, int shift) {
    return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(a, shift), byte),
                           _mm_and_si128(_mm_srli_epi32(b, shift), byte));
  };
  const auto store = [](void* to, __m128i v) { _mm_store_si128(static_cast<__m128i*>(to), v); };
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i * 4));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i * 4 + 16));
    __m128i cr, cg, cb, fr, fg, fb;
    locate(channel(a, b, 0), cr, fr);
    locate(channel(a, b, 8), cg, fg);
    locate(channel(a, b, 16), cb, fb);
    const __m128i o0 = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(cr, k(SR)), _mm_mullo_epi16(cg, k(SG))), cb);
    const __m128i gt_gr = _mm_cmpgt_epi16(fg, fr), gt_bg = _mm_cmpgt_epi16(fb, fg), gt_br = _mm_cmpgt_epi16(fb, fr);
    // The selections of plan_portable as masks; exactly one of each pair of terms can be set.
    const __m128i first = _mm_add_epi16(_mm_add_epi16(k(SB), _mm_andnot_si128(_mm_or_si128(gt_gr, gt_br), k(SR - SB))),
                                        _mm_and_si128(_mm_andnot_si128(gt_bg, gt_gr), k(SG - SB)));
    const __m128i last = _mm_add_epi16(_mm_add_epi16(k(SR), _mm_andnot_si128(_mm_or_si128(gt_bg, gt_br), k(SB - SR))),
                                       _mm_and_si128(_mm_andnot_si128(gt_gr, gt_bg), k(SG - SR)));
    const __m128i hi = _mm_max_epi16(fr, _mm_max_epi16(fg, fb));
    const __m128i lo = _mm_min_epi16(fr, _mm_min_epi16(fg, fb));
    const __m128i mid = _mm_sub_epi16(_mm_add_epi16(fr, _mm_add_epi16(fg, fb)), _mm_add_epi16(hi, lo));
    store(plan.o0 + i, o0);
    store(plan.o1 + i, _mm_add_epi16(o0, first));
    store(plan.o2 + i, _mm_sub_epi16(_mm_add_epi16(o0, k(SALL)), last));
    store(plan.o3 + i, _mm_add_epi16(o0, k(SALL)));
    const __m128i w0 = _mm_sub_epi16(k(1 << WEIGHT_BITS), hi), w1 = _mm_sub_epi16(hi, mid);
    const __m128i w2 = _mm_sub_epi16(mid, lo), w3 = lo;
    store(plan.w01 + i, _mm_unpacklo_epi16(w0, w1));
    store(plan.w01 + i + 4, _mm_unpackhi_epi16(w0, w1));
    store(plan.w23 + i, _mm_unpacklo_epi16(w2, w3));
    store(plan.w23 + i + 4, _mm_unpackhi_epi16(w2, w3));
  }
  plan_portable(p, i, n, plan);
}

// weigh_portable's sums with a pixel's channels side by side: each corner is one 8-byte load,
// and two multiply-adds weigh all four corners at once.
void weigh_sse2(const std::uint8_t* __restrict e, const std::int16_t* __restrict t, const Plan& plan,
                std::uint8_t* __restrict p, std::size_t n) {
  const __m128i round = _mm_set1_epi32(ROUND);
  const __m128i zero = _mm_setzero_si128();
  const auto corner = [t](std::uint16_t node) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + std::size_t{node} * 4));
  };
  for (std::size_t i = 0; i < n; ++i) {
    const __m128i w01 = _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(plan.w01[i])), 0);
    const __m128i w23 = _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(plan.w23[i])), 0);
    __m128i sum = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(corner(plan.o0[i]), corner(plan.o1[i])), w01),
                                _mm_madd_epi16(_mm_unpacklo_epi16(corner(plan.o2[i]), corner(plan.o3[i])), w23));
    sum = _mm_srai_epi32(_mm_add_epi32(sum, round), SHIFT);
    // Saturation to 16 bits clips at LINEAR_MAX from above, the maximum at 0 from below.
    const auto lin = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_max_epi16(_mm_packs_epi32(sum, sum), zero)));
    const std::uint32_t rgb = std::uint32_t{e[lin & 0xFFFF]} | (std::uint32_t{e[TABLE + ((lin >> 16) & 0xFFFF)]} << 8) |
                              (std::uint32_t{e[2 * TABLE + ((lin >> 32) & 0xFFFF)]} << 16);
    std::uint32_t px;
    std::memcpy(&px, p + i * 4, 4);
    px = (px & 0xFF000000u) | rgb;  // x86 is little-endian: alpha is the top byte
    std::memcpy(p + i * 4, &px, 4);
  }
}
#endif

}  // namespace

template <bool VECTOR>
void IccGrid::run(std::span<std::uint8_t> rgba) const {
  const std::size_t pixels = rgba.size() / 4;
  Plan plan;
  for (std::size_t start = 0; start < pixels; start += BLOCK) {
    const std::size_t n = std::min(BLOCK, pixels - start);
    std::uint8_t* p = rgba.data() + start * 4;
#if defined(QV_ICC_SSE2)
    if constexpr (VECTOR) {
      plan_sse2(p, n, plan);
      weigh_sse2(encode_.data(), nodes_.data(), plan, p, n);
      continue;
    }
#endif
    plan_portable(p, 0, n, plan);
    weigh_portable(encode_.data(), nodes_.data(), plan, p, n);
  }
}

void IccGrid::apply(std::span<std::uint8_t> rgba) const { run<true>(rgba); }

void IccGrid::apply_portable(std::span<std::uint8_t> rgba) const { run<false>(rgba); }

}  // namespace tlib::image
