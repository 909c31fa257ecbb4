// The ring is six rounded annular sectors around a centre disc, with a soft shadow below. While
// converting it morphs into a thin track with a progress arc, then a result arc and a check or
// exclamation mark. Every layer is a signed distance (positive inside) turned into coverage
// with one pixel of anti-aliasing and composited over the layers before it.
//
// Most of a frame lies beyond the shadow or inside a sector or the centre disc, far from any
// edge. The pass looks at 8x8 tiles first: a tile whose every pixel is certain to come out in
// one colour is filled with it, the others are shaded pixel by pixel.
#include "ring_pixels.hpp"

#include <optional>
#include <vector>

#include "parallel_rows.hpp"
#include "ring_shapes.hpp"
#include "service/ring_renderer.hpp"

namespace service::ring_frame {

namespace {

constexpr double MIN_HIT_ALPHA = 1.0 / 255;
constexpr int TILE = 8;
// How fast a sector's distance can change per pixel: its rounded corners reach sqrt 2.
constexpr double SECTOR_SLOPE = 1.5;
// Room (pixels) a tile must keep from every bound before it is filled: far more than the
// rounding of the distances or the direction's error.
constexpr double MARGIN = 0.05;
// Below this many pixels to shade one by one, waking the pool costs more than it saves.
constexpr int PARALLEL_PIXELS = 12000;
constexpr int RENDER_HELPERS = 3;

struct Accumulator {
  double r = 0, g = 0, b = 0, a = 0;
  void over(std::uint32_t colour, double cov) {
    r = ((colour >> 16) & 0xFF) * cov + r * (1 - cov);
    g = ((colour >> 8) & 0xFF) * cov + g * (1 - cov);
    b = (colour & 0xFF) * cov + b * (1 - cov);
    a = a * (1 - cov) + cov;
  }
};

struct Shaded {
  QRgb colour;
  std::uint8_t alpha;
};

QRgb premultiplied_shade(const Shaded& s) { return premultiplied(s.colour, s.alpha); }

// The blend's ends here, where the pixel loop sees them most; the rest is the shared one.
std::uint32_t lerp(std::uint32_t a, std::uint32_t b, double t) {
  if (t == 0 || a == b) return a;
  if (t == 1) return b;
  return ring_math::lerp_color(a, b, t);
}

std::uint8_t alpha_byte(double alpha) { return static_cast<std::uint8_t>(alpha * 255 + 0.5); }

// Everything the pixels of one frame share, copied out of the model.
struct Pass {
  Frame f{};
  std::array<double, 6> levels{};
  bool equal_levels = false;  // then no pixel's outer radius depends on its sector
  std::uint32_t rim = 0, disc = 0, accent = 0;
  double reach = 0, hit_radius = 0;
  bool revealed = false;  // the opening sweep is over: every direction is shown
  bool draw_progress = false, draw_result = false;
  Arc progress_arc, result_arc;
  Mark mark;
  double flat_disc = 0;    // within this radius the disc is one colour
  // Beyond these radii only the shadow is drawn: in each sector, and in all.
  std::array<double, 6> shadow_only{};
  double shadow_only_all = 0;
};

Pass make_pass(const DropRingModel& m, const Frame& f) {
  Pass k;
  k.f = f;
  for (int i = 0; i < 6; ++i) k.levels[i] = m.levels()[i];
  k.equal_levels = std::all_of(k.levels.begin(), k.levels.end(), [&](double v) { return v == k.levels[0]; });
  k.rim = m.palette()[RIM];
  k.disc = m.palette()[DISC];
  k.accent = m.palette()[ACCENT];
  k.reach = f.r1 + f.bulge + 12 * f.d + 2;
  k.hit_radius = m.phase() == RingPhase::Accepting ? f.r1 + f.bulge : f.r1;
  k.revealed = (f.sweep * REVEAL_SWEEP - TWO_PI) / 0.6 >= 1;
  k.draw_progress = f.v > 0 && (f.arc_indeterminate || f.arc_length > 0.002 * TWO_PI);
  k.draw_result = f.result_known && f.result_length > 0.01;
  k.progress_arc = make_arc(f.mid, f.arc_start, f.arc_length);
  k.result_arc = make_arc(f.mid, 0, f.result_length);
  k.mark = result_mark(f, m.result() == RingResult::Success);
  // Inside it: no sector, no shadow and no arc reach, and the disc's rim is further out.
  k.flat_disc = std::min({f.rc - f.rim - 0.5, f.r0 - 0.5, f.r1 - 1.5, k.hit_radius});
  // Beyond the sector's outer edge and the arcs' band, clear of the disc and the mark.
  const double clear = std::max({f.r1, f.rc + 1, k.mark.kind == Mark::None ? 0.0 : k.mark.reach});
  for (int i = 0; i < 6; ++i) k.shadow_only[i] = std::max(f.r1 + f.bulge * k.levels[i], clear) + 0.5;
  k.shadow_only_all = *std::max_element(k.shadow_only.begin(), k.shadow_only.end());
  return k;
}

// Within the hit radius the whole ring takes the mouse and the drop, also where it is clear.
double with_hit(const Pass& k, double alpha, double r) { return r <= k.hit_radius ? std::max(alpha, MIN_HIT_ALPHA) : alpha; }

// `revealed`: the caller knows the opening sweep has shown the pixel.
Shaded shade(const Pass& k, bool revealed, double dx, double dy, double r) {
  const Frame& f = k.f;
  if (r > k.reach) return {0, 0};
  const int i = sector_of(dx, dy, r);
  // The direction only where the opening sweep or an arc needs it.
  double a = -1;
  const auto direction = [&] { return a >= 0 ? a : (a = direction_of(dx, dy)); };
  const double outer = f.r1 + f.bulge * k.levels[i];
  const double side = wedge_distance(i, dx, dy) - f.gap / 2;
  const double sector = sector_distance(f, r, side, outer);
  const double n = revealed ? 1.0 : reveal(f, direction());
  // An arc covers nothing further than half a pixel from its band.
  const bool near_band = std::fabs(r - f.mid) < f.thick / 2 + 0.5 + MARGIN;
  const bool sector_on_top = (!near_band || (!k.draw_progress && !k.draw_result)) && f.rc - r <= -1 &&
                             (k.mark.kind == Mark::None || r >= k.mark.reach);
  // Inside a shown sector, clear of its rim, with nothing over it: the layers below give way to
  // its fill whole.
  if (n == 1 && sector >= f.rim + 0.5 && sector_on_top) return {0xFF000000u | f.fill[i], alpha_byte(with_hit(k, f.alpha, r))};
  Accumulator acc;
  const double sector_cover = coverage(sector) * n;
  // A sector that covers the pixel whole hides the shadow below it.
  const double shadow_reach = r - f.r1 + 1;
  if (sector_cover < 1 && shadow_reach > -0.5) {
    const double lifted = outer - norm(dx, dy - 2 * f.d);
    const double fall = lifted >= 0 ? 1.0 : std::max(0.0, 1 + lifted / (10 * f.d));
    acc.over(0x000000, 0.16 * fall * fall * coverage(shadow_reach) * n);
  }
  if (sector_cover > 0) acc.over(lerp(f.rim_colour[i], f.fill[i], coverage(sector - f.rim)), sector_cover);
  if (f.rc - r > -1) acc.over(lerp(k.rim, k.disc, coverage(f.rc - r - f.rim)), coverage(f.rc - r));
  const Vec p{dx, dy};
  if (k.draw_progress && near_band)
    acc.over(k.accent, coverage(arc_distance(p, r, direction(), f.mid, f.thick, k.progress_arc)) * f.v);
  if (k.draw_result && near_band)
    acc.over(f.result_colour, coverage(arc_distance(p, r, direction(), f.mid, f.thick, k.result_arc)) * f.v);
  if (k.mark.kind != Mark::None && r < k.mark.reach) acc.over(f.result_colour, coverage(mark_distance(k.mark, p)));
  const double out_alpha = with_hit(k, f.alpha * acc.a, r);
  // Every value is at least 0, so adding a half and truncating rounds it.
  const double inv = acc.a > 0 ? 1 / acc.a : 0;
  const auto channel = [&](double v) { return std::min(255, static_cast<int>(v * inv + 0.5)); };
  return {qRgb(channel(acc.r), channel(acc.g), channel(acc.b)), alpha_byte(out_alpha)};
}

// A pixel beyond `shadow_only`: the shadow's black alone, the same as shade() gives there.
Shaded shade_shadow(const Pass& k, bool revealed, double dx, double dy, double r, double lifted_r) {
  const Frame& f = k.f;
  if (r > k.reach) return {0, 0};
  const double outer = k.equal_levels ? f.r1 + f.bulge * k.levels[0] : f.r1 + f.bulge * k.levels[sector_of(dx, dy, r)];
  const double n = revealed ? 1.0 : reveal(f, direction_of(dx, dy));
  const double lifted = outer - lifted_r;
  const double fall = lifted >= 0 ? 1.0 : std::max(0.0, 1 + lifted / (10 * f.d));
  // Over nothing, the accumulated alpha is the shadow's coverage and every channel is 0.
  const double out_alpha = with_hit(k, f.alpha * (0.16 * fall * fall * coverage(r - f.r1 + 1) * n), r);
  return {qRgb(0, 0, 0), alpha_byte(out_alpha)};
}

// How a square of pixels is made.
struct Plan {
  enum Kind { Uniform, Shadow, Pixels } kind = Pixels;
  bool revealed = false;  // every pixel of it is shown by the opening sweep
  Shaded value{0, 0};     // the colour of a Uniform square
};

Plan uniform(Shaded value) { return {Plan::Uniform, true, value}; }

// Whether the opening sweep shows every pixel within `rho` of the centre (cx, cy) (1), none
// (0) or some (-1). The direction's error is far below the margin of 1e-4 radians.
int sweep_shows(const Pass& k, double cx, double cy, double rc, double rho) {
  if (k.revealed) return 1;
  if (rc <= rho + MARGIN) return -1;
  const double spread = std::asin(std::min(1.0, (rho + MARGIN) / rc)) + 1e-4;
  const double w = wrap_angle(direction_of(cx, cy) + SECTOR_HALF);
  if (w - spread < 0 || w + spread >= TWO_PI) return -1;  // across the sweep's start
  const double swept = k.f.sweep * REVEAL_SWEEP;
  if ((swept - (w + spread)) / 0.6 >= 1) return 1;
  if (swept - (w - spread) <= 0) return 0;
  return -1;
}

// The alpha of a square of pixels that all accumulate `alpha`, or -1 when the hit radius
// runs through it.
double square_alpha(const Pass& k, double alpha, double rc, double rho) {
  if (alpha >= MIN_HIT_ALPHA) return alpha;
  if (rc + rho + MARGIN <= k.hit_radius) return MIN_HIT_ALPHA;
  if (rc - rho > k.hit_radius + MARGIN) return alpha;
  return -1;
}

// The plan of the pixels within `rho` of (cx, cy): one colour when that is certain (beyond
// the shadow, deep in the disc or a sector, a sector not yet shown), the shadow alone, or
// every layer.
Plan plan_square(const Pass& k, double cx, double cy, double rho) {
  const Frame& f = k.f;
  const double rc = norm(cx, cy);
  if (rc - rho > k.reach + MARGIN) return uniform({0, 0});
  const int shown = sweep_shows(k, cx, cy, rc, rho);
  const Plan pixels{Plan::Pixels, shown == 1};
  const int i = sector_of(cx, cy, rc);
  const double wedge = wedge_distance(i, cx, cy);
  const bool one_sector = wedge >= rho + MARGIN;
  if (rc - rho >= (one_sector ? k.shadow_only[i] : k.shadow_only_all) + MARGIN) return {Plan::Shadow, shown == 1};
  if (k.mark.kind != Mark::None && rc - rho < k.mark.reach + MARGIN) return pixels;
  if (rc + rho + MARGIN <= k.flat_disc) return uniform({0xFF000000u | k.disc, alpha_byte(std::max(f.alpha, MIN_HIT_ALPHA))});
  if (k.draw_progress || k.draw_result || rc - rho < f.rc + 1 + MARGIN) return pixels;
  if (shown == 0) {
    // Nothing but the hit-test alpha, within the ring's reach.
    const double alpha = square_alpha(k, 0.0, rc, rho);
    if (alpha < 0 || rc + rho + MARGIN > k.reach) return pixels;
    return uniform({qRgb(0, 0, 0), alpha_byte(alpha)});
  }
  if (shown != 1 || !one_sector) return pixels;
  const double sector = sector_distance(f, rc, wedge - f.gap / 2, f.r1 + f.bulge * k.levels[i]);
  if (sector - SECTOR_SLOPE * rho < f.rim + 0.5 + MARGIN) return pixels;
  const double alpha = square_alpha(k, f.alpha, rc, rho);
  if (alpha < 0) return pixels;
  return uniform({0xFF000000u | f.fill[i], alpha_byte(alpha)});
}

// Where the pass writes: the premultiplied frame, and the straight colours under the labels.
struct Target {
  uchar* out;
  qsizetype out_stride;
  uchar* colour;  // null without labels
  qsizetype colour_stride;
  QRect colour_area;  // in frame coordinates
  int size;
  double centre;
};

void make_square(const Pass& k, const Plan& plan, const Target& t, int x0, int y0, int side) {
  const int x1 = std::min(t.size, x0 + side), y1 = std::min(t.size, y0 + side);
  const QRgb fill_out = plan.kind == Plan::Uniform ? premultiplied_shade(plan.value) : 0;
  // The part of the square's rows under the labels.
  const int cx0 = std::max(x0, t.colour_area.left()), cx1 = std::min(x1, t.colour_area.right() + 1);
  for (int y = y0; y < y1; ++y) {
    auto* row_out = reinterpret_cast<QRgb*>(t.out + y * t.out_stride);
    QRgb* row = nullptr;
    if (t.colour && cx0 < cx1 && y >= t.colour_area.top() && y <= t.colour_area.bottom())
      row = reinterpret_cast<QRgb*>(t.colour + (y - t.colour_area.top()) * t.colour_stride) - t.colour_area.left();
    if (plan.kind == Plan::Uniform) {
      std::fill(row_out + x0, row_out + x1, fill_out);
      if (row) std::fill(row + cx0, row + cx1, plan.value.colour);
      continue;
    }
    const double dy = y + 0.5 - t.centre;
    // The radii first, all at once: square roots in a row of their own overlap.
    const int count = x1 - x0;
    double dxs[TILE], radii[TILE], lifted_radii[TILE];
    Shaded shaded[TILE];
    for (int j = 0; j < count; ++j) dxs[j] = x0 + j + 0.5 - t.centre;
    for (int j = 0; j < count; ++j) radii[j] = norm(dxs[j], dy);
    if (plan.kind == Plan::Shadow) {
      for (int j = 0; j < count; ++j) lifted_radii[j] = norm(dxs[j], dy - 2 * k.f.d);
      for (int j = 0; j < count; ++j) shaded[j] = shade_shadow(k, plan.revealed, dxs[j], dy, radii[j], lifted_radii[j]);
    } else {
      for (int j = 0; j < count; ++j) shaded[j] = shade(k, plan.revealed, dxs[j], dy, radii[j]);
    }
    for (int j = 0; j < count; ++j) row_out[x0 + j] = premultiplied_shade(shaded[j]);
    if (row)
      for (int x = cx0; x < cx1; ++x) row[x] = shaded[x - x0].colour;
  }
}

// The plan of a square of `side` pixels; a mixed square is split in four smaller ones once.
double square_rho(int side) { return (side - 1) / 2.0 * std::numbers::sqrt2; }

}  // namespace

QRgb premultiplied(QRgb straight, unsigned a) {
  const auto pre = [&](int c) { return static_cast<int>((c * a + 127) / 255); };
  return qRgba(pre(qRed(straight)), pre(qGreen(straight)), pre(qBlue(straight)), static_cast<int>(a));
}

void shade_pixels(const DropRingModel& m, const Frame& f, QImage& out, QImage& colour, QPoint colour_origin) {
  const int size = out.width();
  const Pass k = make_pass(m, f);
  // Taken once: scanLine() of a non-const image may detach, which no thread may race.
  const Target target{out.bits(),        out.bytesPerLine(), colour.isNull() ? nullptr : colour.bits(), colour.bytesPerLine(),
                      QRect(colour_origin, colour.size()), size, f.c};
  const int tiles = (size + TILE - 1) / TILE;
  constexpr int HALF = TILE / 2;
  // Each tile's plan, or -1 where its four quarters have plans of their own.
  std::vector<Plan> plans(static_cast<std::size_t>(tiles) * tiles);
  std::vector<Plan> quarters(static_cast<std::size_t>(tiles) * tiles * 4);
  std::vector<char> split(static_cast<std::size_t>(tiles) * tiles, 0);
  int shaded_pixels = 0;
  // Squares are planned as if whole, also at the frame's edge: their bounds only grow.
  const auto centre_of = [&](int x0, int side) { return x0 + side / 2.0 - f.c; };
  for (int ty = 0; ty < tiles; ++ty) {
    for (int tx = 0; tx < tiles; ++tx) {
      const std::size_t at = static_cast<std::size_t>(ty) * tiles + tx;
      plans[at] = plan_square(k, centre_of(tx * TILE, TILE), centre_of(ty * TILE, TILE), square_rho(TILE));
      if (plans[at].kind != Plan::Pixels) {
        if (plans[at].kind == Plan::Shadow) shaded_pixels += TILE * TILE / 2;
        continue;
      }
      split[at] = 1;
      for (int q = 0; q < 4; ++q) {
        const int x0 = tx * TILE + (q & 1) * HALF, y0 = ty * TILE + (q >> 1) * HALF;
        Plan& plan = quarters[at * 4 + q];
        plan = plan_square(k, centre_of(x0, HALF), centre_of(y0, HALF), square_rho(HALF));
        if (plan.kind == Plan::Pixels) shaded_pixels += HALF * HALF;
        if (plan.kind == Plan::Shadow) shaded_pixels += HALF * HALF / 2;
      }
    }
  }
  const auto tile_row = [&](int ty) {
    for (int tx = 0; tx < tiles; ++tx) {
      const std::size_t at = static_cast<std::size_t>(ty) * tiles + tx;
      if (!split[at]) {
        make_square(k, plans[at], target, tx * TILE, ty * TILE, TILE);
        continue;
      }
      for (int q = 0; q < 4; ++q)
        make_square(k, quarters[at * 4 + q], target, tx * TILE + (q & 1) * HALF, ty * TILE + (q >> 1) * HALF, HALF);
    }
  };
  // Rows of tiles on a few threads: each pixel depends on nothing but the frame's parameters.
  const int helpers = shaded_pixels >= PARALLEL_PIXELS ? RENDER_HELPERS : 0;
  run_in_parallel(tiles, helpers, tile_row);
}

void premultiply_again(const QImage& colour, QPoint colour_origin, QImage& out, const QRect& area) {
  const QRect clipped = area & out.rect() & QRect(colour_origin, colour.size());
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(colour.constScanLine(y - colour_origin.y())) - colour_origin.x();
    auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = clipped.left(); x <= clipped.right(); ++x) dst[x] = premultiplied(src[x], qAlpha(dst[x]));
  }
}

}  // namespace service::ring_frame
