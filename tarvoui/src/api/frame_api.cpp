// C entry point of the frame.
#include "host/host.hpp"

extern "C" void tui_host_frame(tui_host* host) { tui::host_frame(host); }
