// Path data and the basic shapes, turned into segments through the builder.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "svg/svg_build.hpp"
#include "svg/svg_markup.hpp"

namespace tui {
namespace {

// Equals 4/3 tan(pi/8), the value that the handle formula in arc gives for a step of a quarter
// turn.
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
bool read_flag(std::string_view path_data, std::size_t& pos, bool& out) {
  while (pos < path_data.size() && is_separator(path_data[pos])) ++pos;
  // Exactly one character is taken, as svg_read_number would swallow the digits that follow. In
  // "0110 10" the flags are 0 and 1 and the end point is (10, 10).
  if (pos >= path_data.size() || (path_data[pos] != '0' && path_data[pos] != '1')) return false;
  out = path_data[pos++] == '1';
  return true;
}

// Signed angle from u to v, between -pi and pi. The vectors need not be normalised, because both
// arguments of atan2 scale alike.
double vector_angle(double ux, double uy, double vx, double vy) {
  return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

// Centre parameterisation of the elliptical arc, then one cubic per quarter turn or less.
bool arc(SvgBuilder& builder, float x1, float y1, float rx_in, float ry_in, float rotation, bool large, bool sweep,
         float x2, float y2) {
  if (x1 == x2 && y1 == y2) return true;
  double rx = std::fabs(rx_in);
  double ry = std::fabs(ry_in);
  if (rx == 0 || ry == 0) return builder.line(x2, y2);
  const double phi = rotation * std::numbers::pi / 180.0;
  const double cp = std::cos(phi);
  const double sp = std::sin(phi);
  const double dx = (x1 - x2) / 2.0;
  const double dy = (y1 - y2) / 2.0;
  const double x1p = cp * dx + sp * dy;
  const double y1p = -sp * dx + cp * dy;
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  // Radii too small to span the two points grow by the same factor until they just do. From (0, 0)
  // to (10, 0) with radii of 1, lambda is 25, so both become 5 and the centre falls on (5, 0).
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  // At that limit num should be zero, and rounding may leave it slightly negative, so it is
  // clamped before the root.
  double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
  // Two ellipses pass through both points; the sign picks the centre that suits the flags.
  if (large == sweep) coef = -coef;
  const double cxp = coef * rx * y1p / ry;
  const double cyp = -coef * ry * x1p / rx;
  const double cx = cp * cxp - sp * cyp + (x1 + x2) / 2.0;
  const double cy = sp * cxp + cp * cyp + (y1 + y2) / 2.0;
  const double theta1 = vector_angle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
  double delta = vector_angle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
  // The angle found is the short way round, so a full turn is added or taken where its direction
  // disagrees with the sweep flag.
  if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
  if (sweep && delta < 0) delta += 2 * std::numbers::pi;
  // The small allowance keeps rounding from adding a piece: a half turn that comes out as
  // 2.0000001 quarters still gives 2 pieces rather than 3. A quarter circle from (10, 0) to (0,
  // 10) gives 1.
  int pieces = static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 0.0001));
  if (pieces < 1) pieces = 1;
  const double step = delta / pieces;
  // Has the sign of the step, so the same handle formula serves both directions.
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
    // The last piece ends on the given end point itself, not on the computed one, so rounding
    // leaves no gap before the next segment.
    if (i == pieces - 1) {
      bx = x2;
      by = y2;
    }
    if (!builder.cubic(static_cast<float>(ax + handle * tax), static_cast<float>(ay + handle * tay),
                 static_cast<float>(bx - handle * tbx), static_cast<float>(by - handle * tby),
                 static_cast<float>(bx), static_cast<float>(by)))
      return false;
    t = t2;
  }
  return true;
}

// Positions before the builder's transform is applied, as relative commands and reflected control
// points need them in the path's own units.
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
bool run_command(SvgBuilder& builder, std::string_view path_data, std::size_t& pos, char cmd, PathState& state) {
  // A lower-case command adds the current point to its coordinates. The offsets are taken before
  // the state changes, so all points of one curve are relative to where it starts.
  const bool rel = cmd >= 'a' && cmd <= 'z';
  const float ox = rel ? state.x : 0;
  const float oy = rel ? state.y : 0;
  float v[7];
  auto args = [&](int count) {
    for (int i = 0; i < count; ++i) {
      if (!svg_read_number(path_data, pos, v[i])) return false;
    }
    return true;
  };
  switch (cmd) {
    case 'M': case 'm':
      if (!args(2)) return false;
      state.x = state.start_x = v[0] + ox;
      state.y = state.start_y = v[1] + oy;
      if (!builder.move(state.x, state.y)) return false;
      break;
    case 'L': case 'l':
      if (!args(2)) return false;
      state.x = v[0] + ox;
      state.y = v[1] + oy;
      if (!builder.line(state.x, state.y)) return false;
      break;
    case 'H': case 'h':
      if (!args(1)) return false;
      state.x = v[0] + ox;
      if (!builder.line(state.x, state.y)) return false;
      break;
    case 'V': case 'v':
      if (!args(1)) return false;
      state.y = v[0] + oy;
      if (!builder.line(state.x, state.y)) return false;
      break;
    case 'C': case 'c':
    case 'S': case 's': {
      float c1x = state.x, c1y = state.y;
      int i = 0;
      if (cmd == 'C' || cmd == 'c') {
        if (!args(6)) return false;
        c1x = v[0] + ox;
        c1y = v[1] + oy;
        i = 2;
      } else {
        if (!args(4)) return false;
        // Mirrors the last control point through the current point to keep the join smooth:
        // control (8, 6) and current point (10, 10) give (12, 14). After any command other than a
        // cubic the current point itself is used.
        if (reflects(state.previous, "CcSs")) {
          c1x = 2 * state.x - state.control_x;
          c1y = 2 * state.y - state.control_y;
        }
      }
      state.control_x = v[i] + ox;
      state.control_y = v[i + 1] + oy;
      state.x = v[i + 2] + ox;
      state.y = v[i + 3] + oy;
      if (!builder.cubic(c1x, c1y, state.control_x, state.control_y, state.x, state.y)) return false;
      break;
    }
    case 'Q': case 'q':
    case 'T': case 't': {
      int i = 0;
      if (cmd == 'Q' || cmd == 'q') {
        if (!args(4)) return false;
        state.control_x = v[0] + ox;
        state.control_y = v[1] + oy;
        i = 2;
      } else {
        if (!args(2)) return false;
        if (reflects(state.previous, "QqTt")) {
          // The mirrored control is stored, so that a following T mirrors it in turn.
          state.control_x = 2 * state.x - state.control_x;
          state.control_y = 2 * state.y - state.control_y;
        } else {
          state.control_x = state.x;
          state.control_y = state.y;
        }
      }
      state.x = v[i] + ox;
      state.y = v[i + 1] + oy;
      if (!builder.quad(state.control_x, state.control_y, state.x, state.y)) return false;
      break;
    }
    case 'A': case 'a': {
      bool large = false, sweep = false;
      if (!args(3) || !read_flag(path_data, pos, large) || !read_flag(path_data, pos, sweep)) return false;
      float ex = 0, ey = 0;
      if (!svg_read_number(path_data, pos, ex) || !svg_read_number(path_data, pos, ey)) return false;
      ex += ox;
      ey += oy;
      if (!arc(builder, state.x, state.y, v[0], v[1], v[2], large, sweep, ex, ey)) return false;
      state.x = ex;
      state.y = ey;
      break;
    }
    default:  // Z z
      if (!builder.close()) return false;
      state.x = state.start_x;
      state.y = state.start_y;
      break;
  }
  // Recorded after the segment is added, because the reflection above has to see the command
  // before this one.
  state.previous = cmd;
  return true;
}

}  // namespace

// Reads commands until the data ends or one fails. Segments added before malformed data remain, so
// a path is drawn up to its first error. A command's arguments may repeat without the letter: "L 1
// 1 2 2" draws two lines.
void svg_path_data(SvgBuilder& builder, std::string_view path_data) {
  PathState s;
  std::size_t p = 0;
  char cmd = 0;
  for (;;) {
    while (p < path_data.size() && is_separator(path_data[p])) ++p;
    if (p >= path_data.size()) return;
    if (is_command(path_data[p])) {
      cmd = path_data[p++];
    } else if (cmd == 0 || cmd == 'Z' || cmd == 'z') {
      return;
    }
    if (!run_command(builder, path_data, p, cmd, s)) return;
    // Further pairs after a move are lines: "M0 0 10 10" moves to (0, 0) and then draws to (10,
    // 10).
    if (cmd == 'M') cmd = 'L';
    if (cmd == 'm') cmd = 'l';
  }
}

// A negative radius counts as absent and takes the value of the other; with both absent the
// corners are square. Each is then limited to half its side: a 10 by 6 rectangle with rx 4 and no
// ry gets 4 and 3.
void svg_rect(SvgBuilder& builder, float x, float y, float w, float h, float rx, float ry) {
  // Written as a negated comparison so that a NaN size is rejected as well.
  if (!(w > 0) || !(h > 0)) return;
  if (rx < 0 && ry < 0) rx = ry = 0;
  if (rx < 0) rx = ry;
  if (ry < 0) ry = rx;
  rx = std::min(rx, w / 2);
  ry = std::min(ry, h / 2);
  if (rx == 0 || ry == 0) {
    (void)(builder.move(x, y) && builder.line(x + w, y) && builder.line(x + w, y + h) && builder.line(x, y + h) &&
           builder.close());
    return;
  }
  const float kx = rx * KAPPA;
  const float ky = ry * KAPPA;
  const float r = x + w;
  const float bt = y + h;
  (void)(builder.move(x + rx, y) && builder.line(r - rx, y) &&
         builder.cubic(r - rx + kx, y, r, y + ry - ky, r, y + ry) && builder.line(r, bt - ry) &&
         builder.cubic(r, bt - ry + ky, r - rx + kx, bt, r - rx, bt) && builder.line(x + rx, bt) &&
         builder.cubic(x + rx - kx, bt, x, bt - ry + ky, x, bt - ry) && builder.line(x, y + ry) &&
         builder.cubic(x, y + ry - ky, x + rx - kx, y, x + rx, y) && builder.close());
}

// Four quarter curves starting at the right-most point and passing through (cx, cy + ry) first.
void svg_ellipse(SvgBuilder& builder, float cx, float cy, float rx, float ry) {
  if (!(rx > 0) || !(ry > 0)) return;
  const float kx = rx * KAPPA;
  const float ky = ry * KAPPA;
  (void)(builder.move(cx + rx, cy) && builder.cubic(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry) &&
         builder.cubic(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy) &&
         builder.cubic(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry) &&
         builder.cubic(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy) && builder.close());
}

// Points are used in pairs, so a lone last coordinate is dropped, and reading stops at the first
// thing that is not a number. A polygon is closed only once it has a line; a single point leaves
// just a move.
void svg_points(SvgBuilder& builder, std::string_view points, bool close) {
  std::size_t p = 0;
  float x = 0, y = 0;
  bool first = true;
  bool drew_line = false;
  while (svg_read_number(points, p, x) && svg_read_number(points, p, y)) {
    if (!(first ? builder.move(x, y) : builder.line(x, y))) return;
    drew_line |= !first;
    first = false;
  }
  if (close && drew_line) builder.close();
}

}  // namespace tui
