// Damage between two frames' lists, and the per-item bounds the painter uses to skip items
// outside the damaged area.
#include <cmath>
#include <cstring>

#include "memory/memory.hpp"
#include "paint/display_list.hpp"

namespace tui {
namespace {

// Finds one rectangle that covers everything that differs between two display lists, and the
// view-space bounds of each item in the newer one. The bounds come from a single forward pass that
// follows the current transform and keeps a stack of open groups, each widened by what is inside
// it. The comparison pairs items by index, so lists whose item kinds do not line up return false
// with no damage reported. Pixel snapping is independent of this and adjusts a rectangle in place
// for a given matrix.
constexpr int MAX_DEPTH = 64;

// The negated tests make a NaN size count as empty.
bool empty(const tui_rect& rect) { return !(rect.width > 0) || !(rect.height > 0); }

void unite(tui_rect* into, const tui_rect& rect) {
  if (empty(rect)) return;
  // Replaces an empty accumulator instead of extending it: uniting {0, 0, 0, 0} with {50, 50, 10,
  // 10} must not stretch back to the origin.
  if (empty(*into)) {
    *into = rect;
    return;
  }
  const float x0 = std::fmin(into->x, rect.x);
  const float y0 = std::fmin(into->y, rect.y);
  const float x1 = std::fmax(into->x + into->width, rect.x + rect.width);
  const float y1 = std::fmax(into->y + into->height, rect.y + rect.height);
  *into = tui_rect{x0, y0, x1 - x0, y1 - y0};
}

void multiply(const float a[6], const float b[6], float out[6]) {
  // The result applies b first, then a. It is built in a local array because callers pass the same
  // matrix as input and output.
  const float r[6] = {a[0] * b[0] + a[2] * b[1], a[1] * b[0] + a[3] * b[1], a[0] * b[2] + a[2] * b[3],
                      a[1] * b[2] + a[3] * b[3], a[0] * b[4] + a[2] * b[5] + a[4], a[1] * b[4] + a[3] * b[5] + a[5]};
  std::memcpy(out, r, sizeof r);
}

tui_rect mapped(const float matrix[6], float x, float y, float w, float h, float grow) {
  const float xs[4] = {x, x + w, x, x + w};
  const float ys[4] = {y, y, y + h, y + h};
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (int i = 0; i < 4; ++i) {
    const float mx = matrix[0] * xs[i] + matrix[2] * ys[i] + matrix[4];
    const float my = matrix[1] * xs[i] + matrix[3] * ys[i] + matrix[5];
    x0 = std::fmin(x0, mx);
    y0 = std::fmin(y0, my);
    x1 = std::fmax(x1, mx);
    y1 = std::fmax(y1, my);
  }
  // The margin is added after mapping, so it is in view units whatever the scale.
  return tui_rect{x0 - grow, y0 - grow, x1 - x0 + 2 * grow, y1 - y0 + 2 * grow};
}

tui_rect of_bounds(const float matrix[6], const ItemBounds& bounds, float grow) {
  return mapped(matrix, bounds.x, bounds.y, bounds.width, bounds.height, grow);
}

bool is_pop(std::uint8_t kind) {
  return kind == DL_POP_CLIP || kind == DL_POP_TRANSFORM || kind == DL_POP_OPACITY || kind == DL_END_FILTER;
}

}  // namespace

// Bounds of every item in view coordinates (see display_list_diff).
void display_item_bounds(const DisplayList* list, tui_rect* out) {
  float m[6] = {1, 0, 0, 1, 0, 0};
  float saved[MAX_DEPTH][6];
  int saved_count = 0;
  std::uint32_t open[MAX_DEPTH];
  bool open_is_transform[MAX_DEPTH];
  bool transform_saved[MAX_DEPTH];
  int open_count = 0;
  for (std::uint32_t i = 0; i < list->count; ++i) {
    const DisplayItem& it = list->items[i];
    tui_rect r{0, 0, 0, 0};
    bool opens = false;
    switch (it.kind) {
      case DL_RECT: r = of_bounds(m, it.rect.bounds, 1); break;
      case DL_BORDER: r = of_bounds(m, it.border.bounds, 1); break;
      case DL_GRADIENT: r = of_bounds(m, it.gradient.bounds, 1); break;
      case DL_BACKDROP: r = of_bounds(m, it.backdrop.bounds, 1); break;
      case DL_TEXT: r = mapped(m, it.text.x, it.text.y, it.text.width, it.text.height, 3); break;
      case DL_IMAGE:
        // A repeated image may fill its whole area, a single one just its tile.
        r = of_bounds(m, (it.image.repeat_x || it.image.repeat_y) ? it.image.area : it.image.tile, 1);
        break;
      case DL_PUSH_TRANSFORM:
        opens = true;
        break;
      case DL_PUSH_CLIP: case DL_PUSH_OPACITY: opens = true; break;
      case DL_BEGIN_FILTER:
        r = of_bounds(m, it.filter.bounds, 1);
        opens = true;
        break;
      default: break;
    }
    if (is_pop(it.kind)) {
      if (open_count > 0) {
        --open_count;
        // A pop takes the bounds of its push, by now widened over the content. With a push, a
        // rectangle and a pop, all three end up with the rectangle's bounds.
        r = out[open[open_count]];
        if (open_is_transform[open_count] && transform_saved[open_count] && saved_count > 0) {
          --saved_count;
          std::memcpy(m, saved[saved_count], sizeof m);
        }
      }
      out[i] = r;
      continue;
    }
    out[i] = r;
    // Every open group is widened here, not just the innermost, because a pop passes nothing on to
    // the outer groups.
    for (int k = 0; k < open_count; ++k) unite(&out[open[k]], r);
    if (opens && open_count < MAX_DEPTH) {
      open[open_count] = i;
      open_is_transform[open_count] = it.kind == DL_PUSH_TRANSFORM;
      transform_saved[open_count] = false;
      if (it.kind == DL_PUSH_TRANSFORM && saved_count < MAX_DEPTH) {
        std::memcpy(saved[saved_count++], m, sizeof m);
        multiply(m, it.transform.m, m);
        transform_saved[open_count] = true;
      }
      ++open_count;
    }
  }
}

bool display_list_diff(const DisplayList* previous, const DisplayList* current, tui_rect* damage,
                      tui_rect** item_bounds) {
  *damage = tui_rect{0, 0, 0, 0};
  *item_bounds = nullptr;
  if (previous->count != current->count) return false;
  // Two empty lists match: no damage, and the bounds pointer stays null.
  if (current->count == 0) return true;
  for (std::uint32_t i = 0; i < current->count; ++i) {
    if (previous->items[i].kind != current->items[i].kind) return false;
  }
  const std::size_t n = current->count;
  auto* before = static_cast<tui_rect*>(mem_alloc(sizeof(tui_rect) * n));
  auto* after = static_cast<tui_rect*>(mem_alloc(sizeof(tui_rect) * n));
  if (!before || !after) {
    mem_free(before);
    mem_free(after);
    return false;
  }
  display_item_bounds(previous, before);
  display_item_bounds(current, after);
  for (std::size_t i = 0; i < n; ++i) {
    // A bytewise comparison, which relies on items being zero-filled when emitted. Text items
    // carry a hash of their characters, so text edited at the same address still differs.
    if (std::memcmp(&previous->items[i], &current->items[i], sizeof(DisplayItem)) != 0) {
      // Both places count: the old one has to be erased and the new one drawn.
      unite(damage, before[i]);
      unite(damage, after[i]);
    }
  }
  // Just the older bounds are freed; the newer array passes to the caller, who has to free it.
  mem_free(before);
  *item_bounds = after;
  return true;
}

int snap_rect_to_pixels(float rect[4], float* widths, const float matrix[6]) {
  const float a = matrix[0], b = matrix[1], c = matrix[2], d = matrix[3], e = matrix[4], f = matrix[5];
  // Rotated or skewed rectangles cannot sit on the pixel grid, and a zero scale could not be
  // divided out below. The inputs are left untouched.
  if (b != 0 || c != 0 || a == 0 || d == 0) return 0;
  auto round_half_up = [](float value) { return std::floor(value + 0.5f); };
  // Edges are rounded rather than position and size, so rectangles that share an edge still do. At
  // scale 1.5, x 1 and width 1 have edges 1.5 and 3, which become 2 and 3, or x 1.33 and width
  // 0.67.
  const float l = round_half_up(a * rect[0] + e);
  const float r = round_half_up(a * (rect[0] + rect[2]) + e);
  const float t = round_half_up(d * rect[1] + f);
  const float bo = round_half_up(d * (rect[1] + rect[3]) + f);
  const float x0 = (l - e) / a, x1 = (r - e) / a;
  const float y0 = (t - f) / d, y1 = (bo - f) / d;
  // A negative scale swaps the edges, hence the minimum and the absolute size.
  rect[0] = std::fmin(x0, x1);
  rect[2] = std::fabs(x1 - x0);
  rect[1] = std::fmin(y0, y1);
  rect[3] = std::fabs(y1 - y0);
  if (widths) {
    const float sy = std::fabs(d);
    const float sx = std::fabs(a);
    const float scales[4] = {sy, sx, sy, sx};
    for (int i = 0; i < 4; ++i) {
      // A visible border keeps at least one device pixel: 0.4 at scale 1 becomes 1, and 1 at scale
      // 1.5 becomes 2 pixels, stored as 1.33. Zero stays zero.
      if (widths[i] > 0) widths[i] = std::fmax(1.0f, round_half_up(scales[i] * widths[i])) / scales[i];
    }
  }
  return 1;
}

}  // namespace tui
