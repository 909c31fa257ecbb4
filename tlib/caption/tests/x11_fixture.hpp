// Real pointer input for the caption under an X server: xdotool steps, with the event loop run
// between them so that the window answers each step before the next arrives.
#pragma once

#include <QProcess>
#include <QStringList>

#include "caption_fixture.hpp"

namespace caption_test {

// Time given to the window and the window manager to take in one input step.
inline constexpr int SETTLE_MS = 120;

inline void xdo(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("xdotool"), arguments);
  ASSERT_TRUE(process.waitForFinished(5000)) << arguments.join(' ').toStdString();
  ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < SETTLE_MS) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

inline void pointer_to(QPoint global) {
  xdo({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

// Press at the start, travel to the end in steps, release.
inline void drag(QPoint from, QPoint to, int steps = 5) {
  pointer_to(from);
  xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
  for (int i = 1; i <= steps; ++i) pointer_to(from + (to - from) * i / steps);
  xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
}

inline bool near(QRect actual, QRect expected, int tolerance = 2) {
  return std::abs(actual.x() - expected.x()) <= tolerance && std::abs(actual.y() - expected.y()) <= tolerance &&
         std::abs(actual.width() - expected.width()) <= tolerance &&
         std::abs(actual.height() - expected.height()) <= tolerance;
}

struct X11CaptionFixture : CaptionFixture {
  // Waits until the window manager has placed the window, and returns its geometry.
  QRect settled_geometry() {
    QRect last;
    wait_until(
        [&] {
          const QRect now = window->geometry();
          const bool same = now == last;
          last = now;
          return same && window->isVisible();
        },
        2000);
    return last;
  }
};

}  // namespace caption_test
