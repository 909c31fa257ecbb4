// Shared pieces of the dialog library: the trace switch and the one-time set-up of what the
// message boxes need.
#pragma once

#include <string_view>

namespace tlib::dialog {

// One line "[tlib-dialog] " text on standard error when TLIB_DIALOG_DEBUG exists in the
// environment (any value, empty too); looked up on every call.
void debug_log(std::string_view text);

// Once per process (concurrent first callers wait for the one that runs it): checks that a
// widget application exists and that its style can draw the boxes, tracing each step. True when
// links can be shown; later calls return the first result at once.
bool init_common_controls();

// True on the thread that runs the widget application's event loop.
bool on_gui_thread();

// The desktop's light/dark choice for both programs: QUORVANTIX_COLOR_SCHEME=dark|light first
// (tests, users who want one), then the settings portal's colour scheme (colour_scheme.hpp),
// then a dark GTK_THEME, then the palette Qt was given.
bool system_prefers_dark();

}  // namespace tlib::dialog
