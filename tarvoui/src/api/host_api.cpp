// C entry points over host/host.
#include "host/host.hpp"

extern "C" {

// The functions here add no checks: arguments, null included, reach the tui:: functions as given,
// and results come back unchanged.
tui_host* tui_host_create(void) { return tui::host_create(); }
void tui_host_retain(tui_host* host) { tui::host_retain(host); }
void tui_host_release(tui_host* host) { tui::host_release(host); }
void tui_host_destroy(tui_host* host) { tui::host_destroy(host); }
void tui_host_detach(tui_host* host) { tui::host_detach(host); }
// The window handle crosses the C boundary as an untyped pointer and is not checked here.
int32_t tui_attach(tui_host* host, void* parent_window) { return tui::attach(host, parent_window); }
tui_document* tui_host_document(tui_host* host) { return tui::host_document(host); }
int32_t tui_load_css(tui_host* host, const char* text, size_t length) { return tui::load_css(host, text, length); }
// The status is handed straight back, so callers have to test it; nothing is reported at this
// level.
int32_t tui_load_html(tui_host* host, const char* text, size_t length) { return tui::load_html(host, text, length); }
void tui_host_set_viewport(tui_host* host, float width, float height) { tui::host_set_viewport(host, width, height); }
float tui_host_scale(tui_host* host) { return tui::host_scale(host); }
void tui_host_sync_size(tui_host* host) { tui::host_sync_size(host); }
// Bounds are whole numbers while tui_host_set_viewport takes floats, and neither wrapper rounds or
// scales.
void tui_host_set_bounds(tui_host* host, int32_t x, int32_t y, int32_t width, int32_t height) { tui::host_set_bounds(host, x, y, width, height); }
void tui_host_stamp_clock(tui_host* host) { tui::host_stamp_clock(host); }

}  // extern "C"
