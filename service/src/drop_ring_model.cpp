#include "service/drop_ring_model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace service {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double HIGHLIGHT_RATE = 20.0;
constexpr double PROGRESS_RATE = 9.0;
constexpr float SETTLED = 0.003f;
constexpr double SECTOR_EDGE_NUDGE = 1e-9;

}  // namespace

const Palette LIGHT_PALETTE = {0xffffff, 0xd0d0d0, 0x1a1a1a, 0x3d84dd, 0xffffff, 0xf5f5f7, 0xe3e3e6, 0x2e9d57, 0xd98e04};
const Palette DARK_PALETTE = {0x2d2d2e, 0x454545, 0xe0e0e0, 0x3d84dd, 0xffffff, 0x252526, 0x3a3a3c, 0x3fb46a, 0xe8a33a};

RingActions& RingActions::operator|=(const RingActions& o) {
  show_window |= o.show_window;
  hide_window |= o.hide_window;
  render |= o.render;
  start_animation |= o.start_animation;
  start_poll |= o.start_poll;
  stop_poll |= o.stop_poll;
  start_idle_trim |= o.start_idle_trim;
  close_child |= o.close_child;
  return *this;
}

RingKey hold_key_from_setting(int value) {
  return value >= 0 && value <= 3 ? static_cast<RingKey>(value) : RingKey::None;
}

RingKey tap_key_from_setting(int value) {
  return value >= 0 && value <= 3 ? static_cast<RingKey>(value) : RingKey::Alt;
}

RingPlacement place_ring(int cursor_x, int cursor_y, const Rect& work, float scale) {
  RingPlacement p;
  p.scale = scale;
  p.size = static_cast<int>(std::ceil(scale * BASE_RING_PIXELS)) + 2;
  const auto keep_inside = [&](int v, int low, int high) { return v >= low ? std::min(v, std::max(high - p.size, low)) : low; };
  p.x = keep_inside(cursor_x - p.size / 2, work.left, work.right);
  p.y = keep_inside(cursor_y - p.size / 2, work.top, work.bottom);
  return p;
}

int ring_hit_test(const RingPlacement& ring, double x, double y) {
  const double dx = x - (ring.x + ring.size / 2.0);
  const double dy = y - (ring.y + ring.size / 2.0);
  const double r = std::hypot(dx, dy);
  if (r < INNER_RADIUS * ring.scale || r > OUTER_RADIUS * ring.scale + 1) return NO_SECTOR;
  double angle = std::atan2(dx, -dy);
  if (angle < 0) angle += 2 * PI;
  // The nudge keeps a point exactly on a sector's start edge (30 degrees right of up is "PNG")
  // from falling back by one rounding step of the angle.
  return static_cast<int>((angle + PI / 6) / (PI / 3) + SECTOR_EDGE_NUDGE) % 6;
}

RingActions DropRingModel::drag_started(const KeySample& keys, RingKey hold, RingKey tap, double now,
                                        const RingShowParams& show_params) {
  RingActions a;
  if (!keys.button || gesture_) return a;
  if (hold == RingKey::None && tap == RingKey::None) return a;
  gesture_ = true;
  tap_key_ = tap;
  if (!polling_) {
    prev_tap_ = tap != RingKey::None && keys.tap;
    prev_escape_ = keys.escape;
    prev_button_ = true;
    polling_ = true;
    a.start_poll = true;
  }
  if (hold != RingKey::None && keys.hold && phase_ == RingPhase::Hidden) {
    prev_tap_ = true;
    a |= show(now, show_params);
  }
  return a;
}

RingActions DropRingModel::poll(const KeySample& keys, double now, const RingShowParams& show_params) {
  RingActions a;
  const bool tap = tap_key_ != RingKey::None && keys.tap;
  if (tap && gesture_ && keys.button && !prev_tap_ && phase_ == RingPhase::Hidden) a |= show(now, show_params);
  if (keys.escape && !prev_escape_ && accepting()) a |= fade_out(now);
  if (!keys.button && prev_button_) {
    gesture_ = false;
    if (phase_ == RingPhase::Accepting) release_deadline_ = now + RELEASE_GRACE_S;
  }
  if (release_deadline_ >= 0 && now >= release_deadline_) {
    release_deadline_ = -1;
    a |= fade_out(now);
  }
  prev_tap_ = tap;
  prev_button_ = keys.button;
  prev_escape_ = keys.escape;
  if (!keys.button && !gesture_ && phase_ != RingPhase::Accepting) {
    polling_ = false;
    a.stop_poll = true;
    a.start_idle_trim = true;
  }
  return a;
}

RingActions DropRingModel::show(double now, const RingShowParams& params) {
  placement_ = params.placement;
  palette_ = params.palette;
  animations_ = params.animations;
  phase_ = RingPhase::Accepting;
  levels_.fill(0);
  show_time_ = now;
  file_count_ = 0;
  fade_start_ = release_deadline_ = -1;
  hot_ = NO_SECTOR;
  RingActions a;
  a.render = a.show_window = a.start_animation = true;
  return a;
}

RingActions DropRingModel::fade_out(double now) {
  if (phase_ == RingPhase::Hidden || fade_start_ >= 0) return {};
  if (!animations_) return hide();
  fade_start_ = now;
  RingActions a;
  a.start_animation = true;
  return a;
}

RingActions DropRingModel::hide() {
  RingActions a;
  a.hide_window = a.start_idle_trim = true;
  a.close_child = progress_active_;
  phase_ = RingPhase::Hidden;
  levels_.fill(0);
  hot_ = NO_SECTOR;
  fade_start_ = release_deadline_ = -1;
  progress_active_ = false;
  return a;
}

RingActions DropRingModel::cancel_conversion(double now) {
  RingActions a;
  a.close_child = progress_active_;
  a |= fade_out(now);
  return a;
}

bool DropRingModel::grants_copy(bool source_offers_copy) const {
  return accepting() && file_count_ > 0 && hot_ != NO_SECTOR && source_offers_copy;
}

RingActions DropRingModel::set_hot(int sector) {
  RingActions a;
  if (sector != hot_) {
    hot_ = sector;
    a.start_animation = true;
  }
  return a;
}

RingActions DropRingModel::drag_enter(int file_count, double x, double y, double) {
  RingActions a;
  if (!accepting()) return a;
  file_count_ = file_count;
  release_deadline_ = -1;
  hot_ = ring_hit_test(placement_, x, y);
  a.render = a.start_animation = true;
  return a;
}

RingActions DropRingModel::drag_over(double x, double y) {
  if (!accepting()) return {};
  return set_hot(ring_hit_test(placement_, x, y));
}

RingActions DropRingModel::drag_leave(bool button_down, double now) {
  RingActions a;
  if (!accepting()) return a;
  a |= set_hot(NO_SECTOR);
  if (!button_down) a |= fade_out(now);
  return a;
}

RingActions DropRingModel::drop(int file_count, double x, double y, double now, bool& start) {
  start = false;
  if (!accepting()) return {};
  file_count_ = file_count;
  hot_ = ring_hit_test(placement_, x, y);
  if (hot_ == NO_SECTOR || file_count_ <= 0) return fade_out(now);
  phase_ = RingPhase::Converting;
  chosen_ = hot_;
  hot_ = NO_SECTOR;
  generation_ = static_cast<std::uint16_t>(generation_ + 1);
  release_deadline_ = -1;
  total_ = done_ = 0;
  progress_active_ = true;
  shown_ = 0;
  result_ = RingResult::Running;
  drop_time_ = now;
  done_time_ = -1;
  start = true;
  RingActions a;
  a.start_animation = true;
  return a;
}

void DropRingModel::set_done_time(double now) {
  // The result waits until the ring has finished turning into the progress ring.
  done_time_ = animations_ ? std::max(now, drop_time_ + MORPH_S) : now;
}

RingActions DropRingModel::conversion_failed(double now) {
  result_ = RingResult::Failure;
  set_done_time(now);
  RingActions a;
  a.start_animation = true;
  return a;
}

RingActions DropRingModel::progress_total(std::uint16_t generation, std::int32_t total) {
  if (!progress_active_ || generation != generation_) return {};
  total_ = total;
  RingActions a;
  a.start_animation = true;
  return a;
}

RingActions DropRingModel::progress_file_done(std::uint16_t generation) {
  if (!progress_active_ || generation != generation_) return {};
  if (done_ < INT32_MAX) ++done_;
  RingActions a;
  a.start_animation = true;
  return a;
}

RingActions DropRingModel::progress_finished(std::uint16_t generation, int outcome, double now) {
  if (!progress_active_ || generation != generation_) return {};
  if (outcome == 2) return fade_out(now);
  result_ = outcome == 0 ? RingResult::Success : RingResult::Failure;
  set_done_time(now);
  RingActions a;
  a.start_animation = true;
  return a;
}

RingActions DropRingModel::animation_tick(double now, bool escape_down, bool& running) {
  RingActions a;
  if (escape_down && !prev_anim_escape_ && phase_ == RingPhase::Converting) a |= cancel_conversion(now);
  prev_anim_escape_ = escape_down;
  const double dt = last_tick_ < 0 || now < last_tick_ ? 0.0 : now - last_tick_;
  last_tick_ = now;
  const float ha = animations_ ? static_cast<float>(1 - std::exp(-HIGHLIGHT_RATE * dt)) : 1.0f;
  const float pb = animations_ ? static_cast<float>(1 - std::exp(-PROGRESS_RATE * dt)) : 1.0f;
  bool unsettled = false;
  for (int i = 0; i < 6; ++i) {
    const float target = i == hot_ ? 1.0f : 0.0f;
    levels_[i] += (target - levels_[i]) * ha;
    unsettled |= std::fabs(target - levels_[i]) > SETTLED;
  }
  if (progress_active_) {
    const float target = total_ > 0 ? static_cast<float>(done_) / static_cast<float>(total_) : 0.0f;
    shown_ += (target - shown_) * pb;
    if (result_ != RingResult::Running && now - done_time_ >= RESULT_HOLD_S) a |= fade_out(now);
  }
  if (fade_start_ >= 0 && now - fade_start_ >= FADE_S) a |= hide();
  if (phase_ == RingPhase::Hidden) {
    running = false;
    last_tick_ = -1;
    return a;
  }
  a.render = true;
  running = phase_ == RingPhase::Converting || fade_start_ >= 0 || (animations_ && now - show_time_ < OPEN_S) ||
            unsettled;
  if (!running) last_tick_ = -1;
  return a;
}

}  // namespace service
