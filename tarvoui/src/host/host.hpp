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
  std::int32_t previous_valid;
  std::int32_t force_full;
  std::int32_t x, y, width, height;
  float scale_override;
  std::int32_t show;
  std::int32_t composition;
  std::int32_t attached_with_composition;
  std::int32_t dirty;
  std::int32_t in_frame;
  std::int32_t reference_count;
  std::int32_t destroyed;
};

namespace tui {

using Host = ::tui_host;

// The document's change callback: the next frame has work to do.
void host_on_invalidate(tui_document* document, void* host);
// Forgets the cached TARVO_FULLPAINT / TARVO_FRAMELOG flags so tests can change them.
void reset_frame_environment();

}  // namespace tui
