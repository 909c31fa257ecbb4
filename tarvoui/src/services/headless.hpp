// Headless backend: a recorder view whose size is the host bounds, a manual clock, an
// in-memory clipboard, the fallback measurer and the built-in size probe. Tests inspect the
// recorder to see what a frame asked of the window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/services.hpp"

namespace tui {

struct PaintRecord {
  std::uint32_t clear_colour;
  bool full;  // no damaged rectangle given
  tui_rect damage;
  std::uint32_t item_count;
};

struct HeadlessView {
  tui_host* host;
  void* parent;
  bool composition;
  bool visible;
  std::int32_t x, y, width, height;
  float scale_override;
  float dpi_scale;
  bool keyboard_focus;
  int invalidations;
  int raised;
  std::vector<PaintRecord> paints;
  int frames_requested;  // calls of request_frames
  bool animations_running;
  float next_delay;
  bool caret_blink;
  bool tooltip_timer;
};

// The recorder behind a view made by the headless backend.
HeadlessView* headless_view(View* view);
// Makes the next attach fail with the given message (as a real window system might).
void headless_fail_next_attach(const char* message);
void headless_set_now(double milliseconds);
// The in-memory clipboard's text.
std::string& headless_clipboard();

}  // namespace tui
