#include "tlib/dialog/common.hpp"

#include <QStyle>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "gui_thread.hpp"

namespace tlib::dialog {

namespace {
std::once_flag g_controls_once;
bool g_link_ready = false;
}  // namespace

void debug_log(std::string_view text) {
  if (!std::getenv("TLIB_DIALOG_DEBUG")) return;
  std::string line = "[tlib-dialog] ";
  line.append(text);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

namespace detail {
// The style the boxes are drawn in stands where a visual-style context would; traced per box.
bool trace_style() {
  QApplication* app = widget_application();
  QStyle* style = app ? QApplication::style() : nullptr;
  debug_log(style ? "style: " + style->name().toStdString() : std::string("style: none (no widget application)"));
  return style != nullptr;
}
}  // namespace detail

bool init_common_controls() {
  std::call_once(g_controls_once, [] {
    const bool styled = detail::trace_style();
    debug_log(std::string("활성화 컨텍스트: ") + (styled ? "성공" : "실패"));
    const bool widgets = detail::widget_application() != nullptr;
    debug_log(std::string("Qt Widgets: ") + (widgets ? std::string(qVersion()) : std::string("no widget application")));
    // A rich-text label carries the link; it needs nothing beyond the widget application.
    g_link_ready = widgets;
    debug_log(std::string("SysLink 등록: ") + (g_link_ready ? "성공" : "실패"));
  });
  return g_link_ready;
}

bool on_gui_thread() {
  QApplication* app = detail::widget_application();
  return app && QThread::currentThread() == app->thread();
}

}  // namespace tlib::dialog
