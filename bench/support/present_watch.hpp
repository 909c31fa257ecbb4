// Frames as a window presents them, for the benchmarks of windows under an X server: a paint of
// the presenting widget is followed by its flush in the same pass of the event loop, so the next
// posted call runs after it and stamps the frame.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace qv_bench {

class PresentWatch : public QObject {
 public:
  // `now` gives the time in milliseconds on the caller's clock.
  explicit PresentWatch(std::function<double()> now) : now_(std::move(now)) {}
  std::vector<double> presented_ms;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Paint && !pending_) {
      pending_ = true;
      QTimer::singleShot(0, this, [this] {
        pending_ = false;
        presented_ms.push_back(now_());
      });
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  std::function<double()> now_;
  bool pending_ = false;
};

// Runs the event loop until the condition holds; false when the time ran out.
inline bool wait_until(const std::function<bool()>& condition, int timeout_ms) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > timeout_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace qv_bench
