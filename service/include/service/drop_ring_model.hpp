// The drop ring's state: the drag gesture that shows it, the ring's phases, sector hit test,
// highlight and progress smoothing, fades and their timing. Pure: every call takes the time
// (seconds on a monotonic clock) and returns what the window and timers must do.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace service {

enum class RingPhase { Hidden = 0, Accepting = 1, Converting = 2 };
enum class RingKey { None = 0, Ctrl = 1, Shift = 2, Alt = 3 };
enum class RingResult { Running = -1, Failure = 0, Success = 1 };

inline constexpr std::array<std::string_view, 6> SECTOR_LABELS = {"JPG", "PNG", "GIF", "WEBP", "TIFF", "PDF"};
inline constexpr int NO_SECTOR = -1;

inline constexpr double POLL_INTERVAL_S = 0.015;
inline constexpr double ANIM_INTERVAL_S = 0.016;
inline constexpr double IDLE_TRIM_S = 2.0;
inline constexpr double RELEASE_GRACE_S = 0.4;  // a drop this soon after the release still counts
inline constexpr double FADE_S = 0.16;
inline constexpr double OPEN_S = 0.3;
inline constexpr double MORPH_S = 0.34;
inline constexpr double RESULT_HOLD_S = 1.0;
inline constexpr float BASE_RING_PIXELS = 236.0f;
inline constexpr float INNER_RADIUS = 40.0f;
inline constexpr float OUTER_RADIUS = 100.0f;

// "draghold" outside 0..3 is none; "dragtap" outside 0..3 is Alt.
RingKey hold_key_from_setting(int value);
RingKey tap_key_from_setting(int value);

// Colours 0xRRGGBB in their roles: sector fill, rim, text, accent, text on the accent, centre
// disc, track during conversion, success, failure.
using Palette = std::array<std::uint32_t, 9>;
extern const Palette LIGHT_PALETTE;
extern const Palette DARK_PALETTE;
enum PaletteSlot { FILL, RIM, TEXT, ACCENT, ACCENT_TEXT, DISC, TRACK, SUCCESS, FAILURE };

struct RingPlacement {
  int x = 0, y = 0;  // top-left corner on the screen
  int size = 0;      // square side in pixels
  float scale = 1.0f;
};
struct Rect {
  int left, top, right, bottom;  // right and bottom exclusive
};
// Centred on the cursor and kept inside the work area (its left and top edges win when it
// does not fit).
RingPlacement place_ring(int cursor_x, int cursor_y, const Rect& work_area, float scale);
// The sector under a screen point, or NO_SECTOR inside the hole and outside the ring.
int ring_hit_test(const RingPlacement& ring, double x, double y);

// What the caller must do after a call; several may be set.
struct RingActions {
  bool show_window = false;
  bool hide_window = false;
  bool render = false;
  bool start_animation = false;
  bool start_poll = false;
  bool stop_poll = false;
  bool start_idle_trim = false;
  bool close_child = false;  // the conversion's input closes: cancel, or the ring went away
  RingActions& operator|=(const RingActions& o);
};

struct KeySample {
  bool button = false;  // primary button
  bool escape = false;
  bool tap = false;     // the gesture's tap key
  bool hold = false;    // the hold key
};

struct RingShowParams {
  RingPlacement placement;
  Palette palette = LIGHT_PALETTE;
  bool animations = true;
};

class DropRingModel {
 public:
  // A drag began elsewhere on the desktop. `hold`/`tap` come from the settings, read at every
  // drag start. The ring shows at once when the hold key is down.
  RingActions drag_started(const KeySample& now_keys, RingKey hold, RingKey tap, double now,
                           const RingShowParams& show);
  // The 15 ms poll during a gesture.
  RingActions poll(const KeySample& keys, double now, const RingShowParams& show);

  RingActions show(double now, const RingShowParams& params);
  RingActions fade_out(double now);
  RingActions hide();
  RingActions cancel_conversion(double now);

  bool accepting() const { return phase_ == RingPhase::Accepting && fade_start_ < 0; }
  // Copy when the ring accepts, files were counted, a sector is hot and the source offers
  // copy; nothing otherwise (a move is never granted).
  bool grants_copy(bool source_offers_copy) const;

  RingActions drag_enter(int file_count, double x, double y, double now);
  RingActions drag_over(double x, double y);
  RingActions drag_leave(bool button_down, double now);
  // A drop: true in `start` when the conversion for `chosen_sector()` must start.
  RingActions drop(int file_count, double x, double y, double now, bool& start);
  // The child could not be started.
  RingActions conversion_failed(double now);

  // Progress of the conversion of generation `generation`; older generations are ignored.
  RingActions progress_total(std::uint16_t generation, std::int32_t total);
  RingActions progress_file_done(std::uint16_t generation);
  RingActions progress_finished(std::uint16_t generation, int outcome, double now);  // 0 ok, 1 fail, 2 cancelled

  // The caller's animation timer has just started.
  void animation_started(double now) { last_tick_ = now; }
  // The 16 ms animation tick; `running` tells the caller whether to keep its timer.
  RingActions animation_tick(double now, bool escape_down, bool& running);

  // What the renderer reads.
  RingPhase phase() const { return phase_; }
  bool animations() const { return animations_; }
  double show_time() const { return show_time_; }
  double fade_start() const { return fade_start_; }
  double drop_time() const { return drop_time_; }
  double done_time() const { return done_time_; }
  double release_deadline() const { return release_deadline_; }
  int hot_sector() const { return hot_; }
  const std::array<float, 6>& levels() const { return levels_; }
  int file_count() const { return file_count_; }
  const Palette& palette() const { return palette_; }
  bool progress_active() const { return progress_active_; }
  int chosen_sector() const { return chosen_; }
  RingResult result() const { return result_; }
  std::uint16_t generation() const { return generation_; }
  std::int32_t total() const { return total_; }
  std::int32_t done() const { return done_; }
  float shown_fraction() const { return shown_; }
  const RingPlacement& placement() const { return placement_; }
  bool gesture_active() const { return gesture_; }

 private:
  RingActions set_hot(int sector);
  void set_done_time(double now);

  // gesture
  bool gesture_ = false;
  bool polling_ = false;
  RingKey tap_key_ = RingKey::None;
  bool prev_tap_ = false, prev_button_ = false, prev_escape_ = false, prev_anim_escape_ = false;
  // ring
  RingPhase phase_ = RingPhase::Hidden;
  bool animations_ = true;
  double show_time_ = -1, fade_start_ = -1, last_tick_ = -1, release_deadline_ = -1, drop_time_ = -1, done_time_ = -1;
  int hot_ = NO_SECTOR;
  std::array<float, 6> levels_{};
  int file_count_ = 0;
  Palette palette_ = LIGHT_PALETTE;
  bool progress_active_ = false;
  int chosen_ = NO_SECTOR;
  RingResult result_ = RingResult::Running;
  std::uint16_t generation_ = 0;
  std::int32_t total_ = 0, done_ = 0;
  float shown_ = 0;
  RingPlacement placement_;
};

}  // namespace service
