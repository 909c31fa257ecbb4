// Carrying calls to the GUI thread: widgets live there only.
#pragma once

#include <QApplication>
#include <QMetaObject>
#include <QThread>
#include <optional>
#include <type_traits>
#include <utility>

namespace tlib::dialog::detail {

// The widget application, or null when the program has none (or only a GUI without widgets).
inline QApplication* widget_application() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

// Runs `f` on the GUI thread and waits for it; directly when already there. None when there is
// no widget application or the call could not be delivered.
template <class F>
auto run_on_gui_thread(F&& f) -> std::optional<std::invoke_result_t<F>> {
  using R = std::invoke_result_t<F>;
  QApplication* app = widget_application();
  if (!app) return std::nullopt;
  if (QThread::currentThread() == app->thread()) return std::optional<R>(f());
  std::optional<R> result;
  const bool delivered = QMetaObject::invokeMethod(
      app, [&] { result.emplace(f()); }, Qt::BlockingQueuedConnection);
  if (!delivered) return std::nullopt;
  return result;
}

// Queues `f` for the GUI thread and returns at once (runs it now when already there).
template <class F>
bool post_to_gui_thread(F&& f) {
  QApplication* app = widget_application();
  if (!app) return false;
  if (QThread::currentThread() == app->thread()) {
    f();
    return true;
  }
  return QMetaObject::invokeMethod(app, std::forward<F>(f), Qt::QueuedConnection);
}

}  // namespace tlib::dialog::detail
