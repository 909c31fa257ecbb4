// Everything that touches a window, the clock, the clipboard, text measurement or image
// decoding goes through this table. The default backend is headless; the Qt view installs its
// own table. Model, CSS and layout code never see the backend, only these entry points.
#pragma once

#include <cstdint>

#include "atoms/atom.hpp"
#include "dom/document.hpp"
#include "paint/display_list.hpp"
#include "tarvoui/tarvoui.h"
#include "text/measurer.hpp"

namespace tui {

struct View;  // the backend's window record

struct PlatformServices {
  // View window. attach returns null on failure after leaving a message in the last error.
  View* (*win_attach)(tui_host* host, void* parent_window, bool composition);
  void (*win_destroy)(View* view);
  void (*win_show)(View* view, bool show);
  void (*win_set_bounds)(View* view, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  void (*win_set_scale)(View* view, float scale);
  void (*win_invalidate)(View* view);
  void (*win_bring_to_top)(View* view);
  // Client size in logical pixels (device pixels divided by the scale).
  void (*win_client_size)(View* view, float* width, float* height);
  float (*win_scale_override)(View* view);  // 0 when none
  float (*win_dpi_scale)(View* view);
  bool (*win_has_keyboard_focus)(View* view);
  // damage is null for a full repaint; item_bounds has one rectangle per item of the list.
  void (*win_paint)(View* view, const DisplayList* list, const AtomTable* atoms, std::uint32_t clear_colour,
                    const tui_rect* damage, const tui_rect* item_bounds);
  void (*win_request_frames)(View* view, bool animations_running, float next_delay_ms);
  void (*win_set_caret_blink)(View* view, bool on);
  void (*win_set_tooltip_timer)(View* view, bool pending);
  // Clock, milliseconds.
  double (*now_ms)();
  // Clipboard, in the document callback shapes.
  ClipboardRead clipboard_get_text;
  ClipboardWrite clipboard_set_text;
  // Text measurement and image probing handed to each new document.
  TextMeasurer (*text_measurer)();
  ImageDecoder (*image_decoder)();
};

const PlatformServices& platform_services();
// Installs another backend; null restores the headless one. UI thread, before hosts exist.
void set_platform_services(const PlatformServices* services);
const PlatformServices& headless_services();

inline double now_ms() { return platform_services().now_ms(); }

}  // namespace tui
