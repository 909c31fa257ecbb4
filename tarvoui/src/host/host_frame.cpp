// One frame: animations, layout, display list, damage, paint, then the view's timers.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "memory/memory.hpp"
#include "dom/tags.hpp"
#include "dom/dom.hpp"
#include "host/host.hpp"
#include "layout/layout.hpp"
#include "style/animations.hpp"
#include "style/computed_style.hpp"
#include "host/host.hpp"
#include "images/image_registry.hpp"

namespace tui {
namespace {

constexpr int ENV_FULLPAINT = 1;
constexpr int ENV_FRAMELOG = 2;
constexpr std::uint32_t OPAQUE_WHITE = 0xFFFFFFFFu;

// Any negative value means not read yet; reset_frame_environment restores it.
int g_env_flags = -1;  // read on the first frame of the process
double g_previous_logged_frame = 0.0;

// Frame timings are wall-clock measurements, apart from the view's animation clock.
double wall_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

int environment_flags() {
  if (g_env_flags < 0) {
    // Only the presence of a variable counts, so even an empty or "0" value switches its flag on.
    g_env_flags = (std::getenv("TARVO_FULLPAINT") ? ENV_FULLPAINT : 0) |
                  (std::getenv("TARVO_FRAMELOG") ? ENV_FRAMELOG : 0);
  }
  return g_env_flags;
}

std::uint32_t clear_colour(const Host* host) {
  // A composited view is cleared to fully transparent.
  if (host->attached_with_composition) return 0;
  const Document* d = host->document;
  std::uint32_t colour = d->html ? computed_background(d->html) : 0;
  // A root background with zero alpha gives way to the body's, provided the body has a computed
  // style.
  if ((colour >> 24) == 0 && d->body && has_computed_style(d->body)) colour = computed_background(d->body);
  // Only a fully opaque colour is used: 0xFF202020 passes, while 0x80202020 falls back to white.
  return (colour >> 24) == 0xFF ? colour : OPAQUE_WHITE;
}

// The previous list keeps a copy in a reused buffer; a failed growth only costs a full repaint.
void keep_previous(Host* host) {
  DisplayList& prev = host->previous;
  const DisplayList& cur = host->current;
  if (prev.capacity < cur.count) {
    // Growing to the current list's capacity, not its count, avoids a reallocation for each added
    // item. On failure the old buffer stays valid and in place.
    void* grown = mem_realloc(prev.items, sizeof(DisplayItem) * cur.capacity);
    if (grown) {
      prev.items = static_cast<DisplayItem*>(grown);
      prev.capacity = cur.capacity;
    }
  }
  if (prev.capacity >= cur.count) {
    for (std::uint32_t i = 0; i < cur.count; ++i) prev.items[i] = cur.items[i];
    prev.count = cur.count;
    host->previous_valid = true;
  } else {
    // With no usable copy to compare against, the next host_frame repaints in full.
    host->previous_valid = false;
  }
}

bool focused_enabled_text_control(const Document* document) {
  const Node* f = document->focused;
  if (!f || !(f->tag_id == TAG_TEXTAREA || (f->tag_id == TAG_INPUT && f->control_kind == CONTROL_TEXT))) {
    return false;
  }
  // A disabled ancestor disables the control too, so the whole parent chain is checked.
  for (const Node* n = f; n; n = n->parent) {
    if (n->state & STATE_DISABLED) return false;
  }
  return true;
}

// Locale-independent fixed-point text (the UI toolkit may have switched LC_NUMERIC).
void append_fixed(std::string& out, double value, int precision) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  // A failed conversion appends nothing.
  out.append(buffer, r.ec == std::errc{} ? r.ptr : buffer);
}

// "%.1f %s %.0fx%.0f n=%u  layout %.1f paint %.1f diff %.1f render %.1f"
void log_frame(double since_previous, bool full, const tui_rect& damage, std::uint32_t items, double layout,
               double list, double diff, double render) {
  std::string line;
  append_fixed(line, since_previous, 1);
  line += full ? " FULL " : " part ";
  // A full frame has no damage rectangle and is logged as 0x0.
  append_fixed(line, full ? 0.0 : damage.width, 0);
  line += 'x';
  append_fixed(line, full ? 0.0 : damage.height, 0);
  line += " n=" + std::to_string(items) + "  layout ";
  append_fixed(line, layout, 1);
  line += " paint ";
  append_fixed(line, list, 1);
  line += " diff ";
  append_fixed(line, diff, 1);
  line += " render ";
  append_fixed(line, render, 1);
  line += '\n';
  std::fputs(line.c_str(), stderr);
}

}  // namespace

void reset_frame_environment() {
  g_env_flags = -1;
  g_previous_logged_frame = 0.0;
}

void host_layout(Document* document, float width, float height) {
  document_layout(document, width, height, &document->measurer);
}

void host_frame(Host* host) {
  // A host marked destroyed may still be held by a running dispatch, but it paints no more frames.
  if (!host || !host->view || host->destroyed) return;
  const PlatformServices& s = platform_services();
  Document* d = host->document;
  View* view = host->view;

  host->in_frame = true;
  // Animations advance before layout, so this frame already shows their new values.
  const bool animations_running = animations_tick(d, now_ms()) > 0;

  // Read after the animation tick, which may add work, and before layout, which consumes the dirty
  // flags. Any one of these conditions rules out a partial repaint.
  bool full = host->force_full || !host->previous_valid || d->needs_restyle_or_relayout || d->repaint_all;
  d->repaint_all = false;

  const double t_start = wall_ms();
  float width = static_cast<float>(host->width);
  float height = static_cast<float>(host->height);
  // The bounds serve as starting values; the client size reported by the view is what layout uses.
  s.win_client_size(view, &width, &height);
  host_layout(d, width, height);
  const double t_layout = wall_ms();
  build_display_list(d, &host->current);
  const double t_list = wall_ms();
  host->dirty = false;

  const int env = environment_flags();
  if (env & ENV_FULLPAINT) full = true;

  tui_rect damage{0, 0, 0, 0};
  tui_rect* item_bounds = nullptr;
  // The diff runs only when a partial paint is still possible, and its failure turns the frame
  // into a full one.
  if (!full && !display_list_diff(&host->previous, &host->current, &damage, &item_bounds)) full = true;
  const double t_diff = wall_ms();

  // A null damage pointer asks for a full paint. item_bounds comes from the diff and stays null if
  // that did not run.
  s.win_paint(view, &host->current, &d->atoms, clear_colour(host), full ? nullptr : &damage, item_bounds);
  const double t_paint = wall_ms();

  if (env & ENV_FRAMELOG) {
    // The first logged frame has no predecessor and reports 0. For starts at 1000 and 1016 the
    // second reports 16.
    const double since_previous = g_previous_logged_frame > 0 ? t_start - g_previous_logged_frame : 0.0;
    log_frame(since_previous, full, damage, host->current.count, t_layout - t_start, t_list - t_layout,
              t_diff - t_list, t_paint - t_diff);
    g_previous_logged_frame = t_start;
  }

  // Freed only after painting, which still reads the bounds.
  mem_free(item_bounds);
  // The copy replaces the list the diff compared against, so it must wait until diff and paint are
  // done.
  keep_previous(host);
  host->force_full = false;
  host->in_frame = false;

  s.win_request_frames(view, animations_running, d->next_animation_delay);
  // Switching the blink off here and letting the call below switch it on again restarts its phase.
  if (d->caret_restart) {
    d->caret_restart = false;
    s.win_set_caret_blink(view, false);
  }
  // The caret blinks only if the focused text control is enabled and the view's window holds the
  // keyboard focus.
  s.win_set_caret_blink(view, focused_enabled_text_control(d) && s.win_has_keyboard_focus(view));
  s.win_set_tooltip_timer(view, d->tooltip_pending);
  request_missing_images(d);
}

}  // namespace tui
