// Path data and the basic shapes, turned into segments through the builder.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "svg/svg_build.hpp"
#include "svg/svg_markup.hpp"

namespace tui {
namespace {

constexpr float KAPPA = 0.5522847f;  // cubic handle of a quarter ellipse

bool is_command(char c) {
  switch (c) {
    case 'M': case 'm': case 'L': case 'l': case 'H': case 'h': case 'V': case 'v': case 'C': case 'c':
    case 'S': case 's': case 'Q': case 'q': case 'T': case 't': case 'A': case 'a': case 'Z': case 'z':
      return true;
    default:
      return false;
  }
}

bool is_separator(char c) { return svg_is_space(c) || c == ','; }

// Arc flags are single digits that may touch the next number ("011").
bool read_flag(std::string_view d, std::size_t& p, bool& out) {
  while (p < d.size() && is_separator(d[p])) ++p;
  if (p >= d.size() || (d[p] != '0' && d[p] != '1')) return false;
  out = d[p++] == '1';
  return true;
}

double vector_angle(double ux, double uy, double vx, double vy) {
  return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

// Centre parameterisation of the elliptical arc, then one cubic per quarter turn or less.
bool arc(SvgBuilder& b, float x1, float y1, float rx_in, float ry_in, float rotation, bool large, bool sweep,
         float x2, float y2) {
  if (x1 == x2 && y1 == y2) return true;
  double rx = std::fabs(rx_in);
  double ry = std::fabs(ry_in);
  if (rx == 0 || ry == 0) return b.line(x2, y2);
  const double phi = rotation * std::numbers::pi / 180.0;
  const double cp = std::cos(phi);
  const double sp = std::sin(phi);
  const double dx = (x1 - x2) / 2.0;
  const double dy = (y1 - y2) / 2.0;
  const double x1p = cp * dx + sp * dy;
  const double y1p = -sp * dx + cp * dy;
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
  if (large == sweep) coef = -coef;
  const double cxp = coef * rx * y1p / ry;
  const double cyp = -coef * ry * x1p / rx;
  const double cx = cp * cxp - sp * cyp + (x1 + x2) / 2.0;
  const double cy = sp * cxp + cp * cyp + (y1 + y2) / 2.0;
  const double theta1 = vector_angle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
  double delta = vector_angle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
  if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
  if (sweep && delta < 0) delta += 2 * std::numbers::pi;
  int pieces = static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 0.0001));
  if (pieces < 1) pieces = 1;
  const double step = delta / pieces;
  const double handle = 4.0 / 3.0 * std::tan(step / 4);
  auto point = [&](double t, double& px, double& py) {
    px = cx + rx * std::cos(t) * cp - ry * std::sin(t) * sp;
    py = cy + rx * std::cos(t) * sp + ry * std::sin(t) * cp;
  };
  auto tangent = [&](double t, double& tx, double& ty) {
    tx = -rx * std::sin(t) * cp - ry * std::cos(t) * sp;
    ty = -rx * std::sin(t) * sp + ry * std::cos(t) * cp;
  };
  double t = theta1;
  for (int i = 0; i < pieces; ++i) {
    const double t2 = t + step;
    double ax, ay, bx, by, tax, tay, tbx, tby;
    point(t, ax, ay);
    point(t2, bx, by);
    tangent(t, tax, tay);
    tangent(t2, tbx, tby);
    if (i == pieces - 1) {
      bx = x2;
      by = y2;
    }
    if (!b.cubic(static_cast<float>(ax + handle * tax), static_cast<float>(ay + handle * tay),
                 static_cast<float>(bx - handle * tbx), static_cast<float>(by - handle * tby),
                 static_cast<float>(bx), static_cast<float>(by)))
      return false;
    t = t2;
  }
  return true;
}

struct PathState {
  float x = 0, y = 0;              // current point
  float start_x = 0, start_y = 0;  // subpath start
  float control_x = 0, control_y = 0;  // last cubic c2 or quadratic control
  char previous = 0;
};

bool reflects(char previous, const char* family) {
  return previous == family[0] || previous == family[1] || previous == family[2] || previous == family[3];
}

// One command with its arguments; false ends the path data.
bool run_command(SvgBuilder& b, std::string_view d, std::size_t& p, char cmd, PathState& s) {
  const bool rel = cmd >= 'a' && cmd <= 'z';
  const float ox = rel ? s.x : 0;
  const float oy = rel ? s.y : 0;
  float v[7];
  auto args = [&](int n) {
    for (int i = 0; i < n; ++i) {
      if (!svg_read_number(d, p, v[i])) return false;
    }
    return true;
  };
  switch (cmd) {
    case 'M': case 'm':
      if (!args(2)) return false;
      s.x = s.start_x = v[0] + ox;
      s.y = s.start_y = v[1] + oy;
      if (!b.move(s.x, s.y)) return false;
      break;
    case 'L': case 'l':
      if (!args(2)) return false;
      s.x = v[0] + ox;
      s.y = v[1] + oy;
      if (!b.line(s.x, s.y)) return false;
      break;
    case 'H': case 'h':
      if (!args(1)) return false;
      s.x = v[0] + ox;
      if (!b.line(s.x, s.y)) return false;
      break;
    case 'V': case 'v':
      if (!args(1)) return false;
      s.y = v[0] + oy;
      if (!b.line(s.x, s.y)) return false;
      break;
    case 'C': case 'c':
    case 'S': case 's': {
      float c1x = s.x, c1y = s.y;
      int i = 0;
      if (cmd == 'C' || cmd == 'c') {
        if (!args(6)) return false;
        c1x = v[0] + ox;
        c1y = v[1] + oy;
        i = 2;
      } else {
        if (!args(4)) return false;
        if (reflects(s.previous, "CcSs")) {
          c1x = 2 * s.x - s.control_x;
          c1y = 2 * s.y - s.control_y;
        }
      }
      s.control_x = v[i] + ox;
      s.control_y = v[i + 1] + oy;
      s.x = v[i + 2] + ox;
      s.y = v[i + 3] + oy;
      if (!b.cubic(c1x, c1y, s.control_x, s.control_y, s.x, s.y)) return false;
      break;
    }
    case 'Q': case 'q':
    case 'T': case 't': {
      int i = 0;
      if (cmd == 'Q' || cmd == 'q') {
        if (!args(4)) return false;
        s.control_x = v[0] + ox;
        s.control_y = v[1] + oy;
        i = 2;
      } else {
        if (!args(2)) return false;
        if (reflects(s.previous, "QqTt")) {
          s.control_x = 2 * s.x - s.control_x;
          s.control_y = 2 * s.y - s.control_y;
        } else {
          s.control_x = s.x;
          s.control_y = s.y;
        }
      }
      s.x = v[i] + ox;
      s.y = v[i + 1] + oy;
      if (!b.quad(s.control_x, s.control_y, s.x, s.y)) return false;
      break;
    }
    case 'A': case 'a': {
      bool large = false, sweep = false;
      if (!args(3) || !read_flag(d, p, large) || !read_flag(d, p, sweep)) return false;
      float ex = 0, ey = 0;
      if (!svg_read_number(d, p, ex) || !svg_read_number(d, p, ey)) return false;
      ex += ox;
      ey += oy;
      if (!arc(b, s.x, s.y, v[0], v[1], v[2], large, sweep, ex, ey)) return false;
      s.x = ex;
      s.y = ey;
      break;
    }
    default:  // Z z
      if (!b.close()) return false;
      s.x = s.start_x;
      s.y = s.start_y;
      break;
  }
  s.previous = cmd;
  return true;
}

}  // namespace

void svg_path_data(SvgBuilder& b, std::string_view d) {
  PathState s;
  std::size_t p = 0;
  char cmd = 0;
  for (;;) {
    while (p < d.size() && is_separator(d[p])) ++p;
    if (p >= d.size()) return;
    if (is_command(d[p])) {
      cmd = d[p++];
    } else if (cmd == 0 || cmd == 'Z' || cmd == 'z') {
      return;
    }
    if (!run_command(b, d, p, cmd, s)) return;
    if (cmd == 'M') cmd = 'L';
    if (cmd == 'm') cmd = 'l';
  }
}

void svg_rect(SvgBuilder& b, float x, float y, float w, float h, float rx, float ry) {
  if (!(w > 0) || !(h > 0)) return;
  if (rx < 0 && ry < 0) rx = ry = 0;
  if (rx < 0) rx = ry;
  if (ry < 0) ry = rx;
  rx = std::min(rx, w / 2);
  ry = std::min(ry, h / 2);
  if (rx == 0 || ry == 0) {
    (void)(b.move(x, y) && b.line(x + w, y) && b.line(x + w, y + h) && b.line(x, y + h) && b.close());
    return;
  }
  const float kx = rx * KAPPA;
  const float ky = ry * KAPPA;
  const float r = x + w;
  const float bt = y + h;
  (void)(b.move(x + rx, y) && b.line(r - rx, y) && b.cubic(r - rx + kx, y, r, y + ry - ky, r, y + ry) &&
         b.line(r, bt - ry) && b.cubic(r, bt - ry + ky, r - rx + kx, bt, r - rx, bt) && b.line(x + rx, bt) &&
         b.cubic(x + rx - kx, bt, x, bt - ry + ky, x, bt - ry) && b.line(x, y + ry) &&
         b.cubic(x, y + ry - ky, x + rx - kx, y, x + rx, y) && b.close());
}

void svg_ellipse(SvgBuilder& b, float cx, float cy, float rx, float ry) {
  if (!(rx > 0) || !(ry > 0)) return;
  const float kx = rx * KAPPA;
  const float ky = ry * KAPPA;
  (void)(b.move(cx + rx, cy) && b.cubic(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry) &&
         b.cubic(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy) &&
         b.cubic(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry) &&
         b.cubic(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy) && b.close());
}

void svg_points(SvgBuilder& b, std::string_view points, bool close) {
  std::size_t p = 0;
  float x = 0, y = 0;
  bool first = true;
  bool drew_line = false;
  while (svg_read_number(points, p, x) && svg_read_number(points, p, y)) {
    if (!(first ? b.move(x, y) : b.line(x, y))) return;
    drew_line |= !first;
    first = false;
  }
  if (close && drew_line) b.close();
}

}  // namespace tui
