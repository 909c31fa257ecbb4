// Real input for the app's window tests under an X server: xdotool steps with the event loop run
// between them, and where the caption's buttons and the page's elements lie on the screen.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QWindow>

#include <functional>

#include "app/main_window.hpp"
#include "bindings/tarvoui.hpp"
#include "tarvoui_view/view.hpp"
#include "tlib/caption.hpp"

namespace app_test {

inline bool spin_until(const std::function<bool()>& done, int timeout_ms = 10000) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > timeout_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Time for the window and the window manager to take in one input step.
inline constexpr int SETTLE_MS = 100;

inline void xdotool(const QStringList& args) {
  ASSERT_EQ(QProcess::execute("xdotool", args), 0) << args.join(' ').toStdString();
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < SETTLE_MS) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

inline void pointer_to(QPoint global) { xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())}); }

inline void click_at(QPoint global) {
  pointer_to(global);
  xdotool({"click", "1"});
}

inline bool exposed(const QWidget& w) { return w.isVisible() && w.windowHandle() && w.windowHandle()->isExposed(); }

// The centre of a caption button, on the screen.
inline QPoint caption_button_on_screen(const tlib::Caption& caption, tlib::CaptionButtonKind kind) {
  const qreal s = caption.dpi() / 96.0;
  for (const auto& b : caption.geometry_now().buttons)
    if (b.kind == kind)
      return caption.mapToGlobal(QPoint(int((b.rect.left + b.rect.right) / 2 / s), int(b.rect.bottom / 2 / s)));
  ADD_FAILURE() << "no such caption button";
  return {};
}

// The centre of an element of a page whose view lies at `origin` in `window`, on the screen.
inline QPoint element_on_screen(const QWidget& window, QPoint origin, const ui::Element& element) {
  const tui_rect r = element.rect();
  return window.mapToGlobal(origin + QPoint(int(r.x + r.width / 2), int(r.y + r.height / 2)));
}

// The test program's main: listing needs no display; the application is kept to the end of the
// process, since unloading the platform plugin at exit hides what it still holds from the leak
// check.
inline int run_window_tests(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  static int qt_argc = argc;
  static QApplication* application = new QApplication(qt_argc, argv);
  (void)application;
  tarvoui_view::install_qt_services();
  return RUN_ALL_TESTS();
}

}  // namespace app_test
