// The host joins one document to one view window and runs its frames.
#pragma once

#include <cstdint>

#include "dom/document.hpp"
#include "paint/display_list.hpp"
#include "services/services.hpp"

inline constexpr std::int32_t HOST_INITIAL_WIDTH = 320;
inline constexpr std::int32_t HOST_INITIAL_HEIGHT = 240;

struct tui_host {
  tui_document* document;
  tui::View* view;
  tui::DisplayList current;
  tui::DisplayList previous;
  bool previous_valid;
  bool force_full;
  std::int32_t x, y, width, height;
  float scale_override;
  bool show;
  bool composition;
  bool attached_with_composition;
  bool dirty;
  bool in_frame;
  std::int32_t reference_count;
  bool destroyed;
};

namespace tui {

using Host = ::tui_host;

// The document's change callback: the next frame has work to do.
void host_on_invalidate(tui_document* document, void* host);
// Forgets the cached TARVO_FULLPAINT / TARVO_FRAMELOG flags so tests can change them.
void reset_frame_environment();
// One frame: animations, layout, display list and damage, paint, then the view timers.
void host_frame(Host* host);
// Lays the document out at the given logical size with the document's measurer.
void host_layout(Document* document, float width, float height);

// Behind the C entry points of the same names.
tui_host* host_create(void);
void host_retain(tui_host* host);
void host_release(tui_host* host);
void host_destroy(tui_host* host);
void host_detach(tui_host* host);
int32_t attach(tui_host* host, void* parent_window);
tui_document* host_document(tui_host* host);
int32_t load_css(tui_host* host, const char* text, size_t length);
int32_t load_html(tui_host* host, const char* text, size_t length);
void host_set_viewport(tui_host* host, float width, float height);
float host_scale(tui_host* host);
void host_sync_size(tui_host* host);
void host_set_bounds(tui_host* host, int32_t x, int32_t y, int32_t width, int32_t height);
void host_stamp_clock(tui_host* host);

}  // namespace tui
