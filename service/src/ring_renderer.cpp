// The ring is six rounded annular sectors around a centre disc, with a soft shadow below. While
// converting it morphs into a thin track with a progress arc, then a result arc and a check or
// exclamation mark. Every layer is a signed distance (positive inside) turned into coverage
// with one pixel of anti-aliasing and composited over the layers before it.
#include "service/ring_renderer.hpp"

#include <QFont>
#include <QPainter>
#include <QStaticText>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <thread>
#include <vector>

namespace service {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double TWO_PI = 2 * PI;
constexpr double SECTOR_HALF = PI / 6;
constexpr double REVEAL_SWEEP = 6.8831854;  // a little more than a turn: the last edge softens too
constexpr double MIN_HIT_ALPHA = 1.0 / 255;
constexpr int MAX_RENDER_THREADS = 4;

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

// atan2 to within 1e-5 radians, several times faster than the library's: the frame needs one
// per pixel and a small fraction of a pixel is all the precision a direction needs here.
double fast_atan2(double y, double x) {
  const double ax = std::fabs(x), ay = std::fabs(y);
  const double big = std::max(ax, ay);
  if (big == 0) return 0;
  const double t = std::min(ax, ay) / big;
  const double t2 = t * t;
  double a = ((((-0.0134804 * t2 + 0.0574773) * t2 - 0.1212390) * t2 + 0.1956359) * t2 - 0.3329946) * t2 * t + 0.9999956 * t;
  if (ay > ax) a = PI / 2 - a;
  if (x < 0) a = PI - a;
  return y < 0 ? -a : a;
}

double norm(double x, double y) { return std::sqrt(x * x + y * y); }
double coverage(double sd) { return clamp01(sd + 0.5); }

double wrap_angle(double x) {
  if (x >= 0 && x < TWO_PI) return x;
  if (x >= TWO_PI && x < 2 * TWO_PI) return x - TWO_PI;
  if (x < 0 && x >= -TWO_PI) return x + TWO_PI;
  x = std::fmod(x, TWO_PI);
  return x < 0 ? x + TWO_PI : x;
}

// Unit vectors of the sector centres (x right, y down) and the half-angle's sine and cosine.
const double SIN_HALF = 0.5, COS_HALF = std::sqrt(3.0) / 2;
const double SECTOR_DIR[6][2] = {{0, -1}, {COS_HALF, -0.5}, {COS_HALF, 0.5}, {0, 1}, {-COS_HALF, 0.5}, {-COS_HALF, -0.5}};

struct Vec {
  double x, y;
};

double segment_distance(Vec p, Vec a, Vec b) {
  const double vx = b.x - a.x, vy = b.y - a.y;
  const double len2 = vx * vx + vy * vy;
  const double t = len2 > 0 ? clamp01(((p.x - a.x) * vx + (p.y - a.y) * vy) / len2) : 0.0;
  return norm(p.x - (a.x + t * vx), p.y - (a.y + t * vy));
}

Vec on_circle(double radius, double direction) { return {radius * std::sin(direction), -radius * std::cos(direction)}; }

// A band of radius `mid` from direction `start` clockwise over `length`, with round caps; its
// cap centres are worked out once per frame.
struct Arc {
  double start = 0, length = 0;
  Vec cap_a{}, cap_b{};
};

Arc make_arc(double mid, double start, double length) {
  return {wrap_angle(start), length, on_circle(mid, start), on_circle(mid, start + length)};
}

double arc_distance(Vec p, double r, double angle, double mid, double thickness, const Arc& arc) {
  if (arc.length >= TWO_PI || wrap_angle(angle - arc.start) <= arc.length) return thickness / 2 - std::fabs(r - mid);
  return thickness / 2 - std::min(norm(p.x - arc.cap_a.x, p.y - arc.cap_a.y), norm(p.x - arc.cap_b.x, p.y - arc.cap_b.y));
}

struct Accumulator {
  double r = 0, g = 0, b = 0, a = 0;
  void over(std::uint32_t colour, double cov) {
    r = ((colour >> 16) & 0xFF) * cov + r * (1 - cov);
    g = ((colour >> 8) & 0xFF) * cov + g * (1 - cov);
    b = (colour & 0xFF) * cov + b * (1 - cov);
    a = a * (1 - cov) + cov;
  }
};

double rounded_edge(double edge, double side, double k) {
  return edge < k && side < k ? k - norm(k - edge, k - side) : std::min(edge, side);
}

QColor qcolor(std::uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// Everything that is the same for every pixel of a frame.
struct Frame {
  double s, c, d, sweep, alpha, l, v, percent_v;
  bool arc_indeterminate = false;
  double arc_start = 0, arc_length = 0;
  bool result_known = false;
  double e = 0, result_length = 0;
  std::uint32_t result_colour = 0;
  double r0, r1, rc, gap, bulge, corner, rim, mid, thick;
  std::array<std::uint32_t, 6> fill, rim_colour;
};

Frame frame_parameters(const DropRingModel& m, double now) {
  using namespace ring_math;
  const bool anim = m.animations();
  Frame f{};
  f.s = m.placement().scale;
  f.c = m.placement().size / 2.0;
  const double p = anim_progress(m.show_time(), OPEN_S, now, anim);
  f.d = f.s * (0.86 + 0.14 * back_out(p));
  f.sweep = cubic_out(p);
  f.alpha = anim_progress(m.show_time(), 0.12, now, anim);
  if (m.progress_active()) {
    f.l = cubic_in_out(anim_progress(m.drop_time(), MORPH_S, now, anim));
    f.v = clamp01((f.l - 0.75) * 4);
    f.percent_v = f.v;
    double fraction = m.shown_fraction();
    if (m.result() == RingResult::Running) {
      if (m.done() >= 1) {
        f.arc_length = fraction * TWO_PI;
      } else {
        f.arc_indeterminate = true;
        const double turns = anim ? (now - m.drop_time()) / INDETERMINATE_TURN_S : 0.0;
        f.arc_start = turns * TWO_PI - INDETERMINATE_ARC;
        f.arc_length = INDETERMINATE_ARC;
      }
    } else {
      f.result_known = true;
      f.e = anim_progress(m.done_time(), 0.32, now, anim);
      f.percent_v *= std::max(0.0, 1 - 4 * f.e);
      f.d *= 1 + 0.06 * std::sin(PI * anim_progress(m.done_time(), 0.3, now, anim));
      fraction = cubic_out(f.e) * (1 - fraction) + fraction;
      f.arc_length = fraction * TWO_PI;
      f.result_length = cubic_out(f.e) * TWO_PI;
      f.result_colour = m.palette()[m.result() == RingResult::Success ? SUCCESS : FAILURE];
    }
  }
  if (m.fade_start() >= 0) {
    const double q = std::pow(anim_progress(m.fade_start(), FADE_S, now, anim), 3);
    f.alpha *= 1 - q;
    f.d *= m.progress_active() ? 1 + 0.1 * q : 1 - 0.08 * q;
  }
  const double l = f.l, d = f.d;
  f.r0 = (40 - 13.5 * l) * d;
  f.r1 = (100 - 66.5 * l) * d;
  f.rc = (34 - 8.5 * l) * d;
  f.gap = (4 - 8 * l) * d;
  f.bulge = 6 * (1 - l) * d;
  f.corner = 5 * (1 - l) * d;
  f.rim = std::max(1.0, f.s);
  f.mid = (f.r0 + f.r1) / 2;
  f.thick = f.r1 - f.r0;
  const Palette& pal = m.palette();
  for (int i = 0; i < 6; ++i) {
    const double level = m.levels()[i];
    f.fill[i] = lerp_color(lerp_color(pal[FILL], pal[ACCENT], level), pal[TRACK], l);
    f.rim_colour[i] = lerp_color(lerp_color(pal[RIM], pal[ACCENT], level), pal[TRACK], l);
  }
  return f;
}

double reveal(const Frame& f, double direction) {
  return clamp01((f.sweep * REVEAL_SWEEP - wrap_angle(direction + SECTOR_HALF)) / 0.6);
}

// The check mark or exclamation mark of the result; -1e9 where there is none.
double result_mark_distance(const Frame& f, bool success, Vec p) {
  using namespace ring_math;
  const double t = std::max(0.0, (f.e - 0.25) / 0.75);
  const double d = f.d;
  if (success) {
    const Vec pts[3] = {{-8.5 * d, 0.5 * d}, {-2.5 * d, 6.5 * d}, {9 * d, -6 * d}};
    const double l1 = std::hypot(pts[1].x - pts[0].x, pts[1].y - pts[0].y);
    const double l2 = std::hypot(pts[2].x - pts[1].x, pts[2].y - pts[1].y);
    const double visible = cubic_out(t) * (l1 + l2);
    if (visible <= 0) return -1e9;
    double dist;
    if (visible <= l1) {
      const double k = visible / l1;
      dist = segment_distance(p, pts[0], {pts[0].x + (pts[1].x - pts[0].x) * k, pts[0].y + (pts[1].y - pts[0].y) * k});
    } else {
      const double k = (visible - l1) / l2;
      dist = std::min(segment_distance(p, pts[0], pts[1]),
                      segment_distance(p, pts[1], {pts[1].x + (pts[2].x - pts[1].x) * k, pts[1].y + (pts[2].y - pts[1].y) * k}));
    }
    return 1.7 * d - dist;
  }
  const double u = back_out(t);
  if (u < 0.01) return -1e9;
  const Vec q{p.x / u, p.y / u};
  const double bar = 1.7 * d - segment_distance(q, {0, -8.5 * d}, {0, 2.5 * d});
  const double dot = 2 * d - std::hypot(q.x, q.y - 7.5 * d);
  return std::max(bar, dot) * u;
}

}  // namespace

std::string progress_text(const DropRingModel& m);

namespace {

QFont label_font(int pixels) {
  QFont font;
  font.setPixelSize(pixels);
  font.setWeight(QFont::DemiBold);
  return font;
}

// Laid-out labels by size: the frame is drawn every 16 ms and its texts rarely change. The
// cache belongs to the GUI thread, where every frame is drawn.
const QStaticText& laid_out(int pixels, const QString& text) {
  static std::map<std::pair<int, QString>, QStaticText> cache;
  auto it = cache.find({pixels, text});
  if (it == cache.end()) {
    if (cache.size() > 256) cache.clear();
    QStaticText st(text);
    st.setTextFormat(Qt::PlainText);
    st.prepare(QTransform(), label_font(pixels));
    it = cache.emplace(std::make_pair(pixels, text), std::move(st)).first;
  }
  return it->second;
}

void draw_texts(QImage& colour, const DropRingModel& m, const Frame& f) {
  using namespace ring_math;
  const Palette& pal = m.palette();
  const double labels_visible = std::max(0.0, 1 - 3 * f.l);
  const bool show_percent = m.progress_active() && f.percent_v > 0;
  if (labels_visible <= 0 && !show_percent) return;
  QPainter painter(&colour);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const int pixels = std::max(1, static_cast<int>(std::lround((m.phase() == RingPhase::Converting ? 13 : 14) * f.d)));
  painter.setFont(label_font(pixels));
  const auto label = [&](double cx, double cy, const QString& text, std::uint32_t c) {
    const QStaticText& st = laid_out(pixels, text);
    painter.setPen(qcolor(c));
    painter.drawStaticText(QPointF(cx - st.size().width() / 2, cy - st.size().height() / 2), st);
  };
  if (labels_visible > 0) {
    for (int i = 0; i < 6; ++i) {
      const double level = m.levels()[i];
      const double direction = i * PI / 3;
      const Vec at = on_circle((f.bulge * level + f.r0 + f.r1) / 2, direction);
      const std::uint32_t c =
          lerp_color(f.fill[i], lerp_color(pal[TEXT], pal[ACCENT_TEXT], level), reveal(f, direction) * labels_visible);
      label(f.c + at.x, f.c + at.y, QString::fromLatin1(SECTOR_LABELS[i].data(), SECTOR_LABELS[i].size()), c);
    }
    if (m.file_count() > 0) label(f.c, f.c, QString::number(m.file_count()), lerp_color(pal[DISC], pal[TEXT], labels_visible));
  }
  if (show_percent) label(f.c, f.c, QString::fromStdString(progress_text(m)), lerp_color(pal[DISC], pal[TEXT], f.percent_v));
}

}  // namespace

namespace ring_math {

std::uint32_t lerp_color_slow(std::uint32_t a, std::uint32_t b, double t);

double anim_progress(double start, double duration, double now, bool animations) {
  if (start == -1) return 0;
  if (!animations) return 1;
  if (now <= start) return 0;
  return clamp01((now - start) / duration);
}

std::uint32_t lerp_color(std::uint32_t a, std::uint32_t b, double t) {
  // The ends are exact: most pixels of a frame sit fully inside one colour.
  if (t == 0 || a == b) return a;
  if (t == 1) return b;
  return lerp_color_slow(a, b, t);
}

std::uint32_t lerp_color_slow(std::uint32_t a, std::uint32_t b, double t) {
  std::uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    const long v = std::lround((cb - ca) * t + ca);
    out |= static_cast<std::uint32_t>(std::clamp(v, 0L, 255L)) << shift;
  }
  return out;
}

double back_out(double t) { return 1 + 2.7 * std::pow(t - 1, 3) + 1.7 * std::pow(t - 1, 2); }
double cubic_out(double t) { return 1 - std::pow(1 - t, 3); }
double cubic_in_out(double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(2 - 2 * t, 3) / 2; }

}  // namespace ring_math

std::string progress_text(const DropRingModel& m) {
  if (m.total() < 2 || m.done() == 0) return m.chosen_sector() >= 0 ? std::string(SECTOR_LABELS[m.chosen_sector()]) : "";
  return std::to_string(std::lround(100 * m.shown_fraction())) + "%";
}

QImage render_drop_ring(const DropRingModel& m, double now) {
  const int size = m.placement().size;
  if (size <= 0) return {};
  const Frame f = frame_parameters(m, now);
  const bool success = m.result() == RingResult::Success;
  const double reach = f.r1 + f.bulge + 12 * f.d + 2;
  const double hit_radius = m.phase() == RingPhase::Accepting ? f.r1 + f.bulge : f.r1;
  const bool draw_progress = f.v > 0 && (f.arc_indeterminate || f.arc_length > 0.002 * TWO_PI);
  const bool draw_result = f.result_known && f.result_length > 0.01;
  const Arc progress_arc = make_arc(f.mid, f.arc_start, f.arc_length);
  const Arc result_arc = make_arc(f.mid, 0, f.result_length);
  QImage colour(size, size, QImage::Format_RGB32);
  std::vector<std::uint8_t> alpha(static_cast<std::size_t>(size) * size, 0);
  const auto band = [&](int y0, int y1) {
  for (int y = y0; y < y1; ++y) {
    auto* row = reinterpret_cast<QRgb*>(colour.scanLine(y));
    for (int x = 0; x < size; ++x) {
      const double dx = x + 0.5 - f.c, dy = y + 0.5 - f.c;
      const double r = norm(dx, dy);
      row[x] = 0;
      if (r > reach) continue;
      double a = fast_atan2(dx, -dy);
      if (a < 0) a += TWO_PI;
      const int i = static_cast<int>((a + SECTOR_HALF) / (PI / 3)) % 6;
      const double level = m.levels()[i];
      const double outer = f.r1 + f.bulge * level;
      // sin(pi/6 - |offset|) * r from the point's projections on the sector's centre direction.
      const double along = dx * SECTOR_DIR[i][0] + dy * SECTOR_DIR[i][1];
      const double across = std::fabs(dx * SECTOR_DIR[i][1] - dy * SECTOR_DIR[i][0]);
      const double side = SIN_HALF * along - COS_HALF * across - f.gap / 2;
      const double sector = std::min(rounded_edge(r - f.r0, side, f.corner), rounded_edge(outer - r, side, f.corner));
      const double n = reveal(f, a);
      Accumulator acc;
      const double sector_cover = coverage(sector) * n;
      // A sector that covers the pixel whole hides the shadow below it.
      const double shadow_reach = r - f.r1 + 1;
      if (sector_cover < 1 && shadow_reach > -0.5) {
        const double lifted = outer - norm(dx, dy - 2 * f.d);
        const double fall = lifted >= 0 ? 1.0 : std::max(0.0, 1 + lifted / (10 * f.d));
        acc.over(0x000000, 0.16 * fall * fall * coverage(shadow_reach) * n);
      }
      if (sector_cover > 0)
        acc.over(ring_math::lerp_color(f.rim_colour[i], f.fill[i], coverage(sector - f.rim)), sector_cover);
      if (f.rc - r > -1)
        acc.over(ring_math::lerp_color(m.palette()[RIM], m.palette()[DISC], coverage(f.rc - r - f.rim)), coverage(f.rc - r));
      const Vec p{dx, dy};
      if (draw_progress) acc.over(m.palette()[ACCENT], coverage(arc_distance(p, r, a, f.mid, f.thick, progress_arc)) * f.v);
      if (draw_result) acc.over(f.result_colour, coverage(arc_distance(p, r, a, f.mid, f.thick, result_arc)) * f.v);
      if (f.result_known) acc.over(f.result_colour, coverage(result_mark_distance(f, success, p)));
      double out_alpha = f.alpha * acc.a;
      if (r <= hit_radius) out_alpha = std::max(out_alpha, MIN_HIT_ALPHA);
      // Every value is at least 0, so adding a half and truncating rounds it.
      const double inv = acc.a > 0 ? 1 / acc.a : 0;
      const auto channel = [&](double v) { return std::min(255, static_cast<int>(v * inv + 0.5)); };
      row[x] = qRgb(channel(acc.r), channel(acc.g), channel(acc.b));
      alpha[static_cast<std::size_t>(y) * size + x] = static_cast<std::uint8_t>(out_alpha * 255 + 0.5);
    }
  }
  };
  // Rows in bands on a few threads: each pixel depends on nothing but the frame's parameters.
  const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, MAX_RENDER_THREADS);
  const int rows = (size + threads - 1) / threads;
  std::vector<std::thread> workers;
  for (int t = 1; t < threads; ++t)
    workers.emplace_back(band, std::min(size, t * rows), std::min(size, (t + 1) * rows));
  band(0, std::min(size, rows));
  for (auto& w : workers) w.join();
  draw_texts(colour, m, f);
  QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < size; ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
    auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < size; ++x) {
      const unsigned a = alpha[static_cast<std::size_t>(y) * size + x];
      const auto pre = [&](int c) { return static_cast<int>((c * a + 127) / 255); };
      dst[x] = qRgba(pre(qRed(src[x])), pre(qGreen(src[x])), pre(qBlue(src[x])), static_cast<int>(a));
    }
  }
  return out;
}

}  // namespace service
