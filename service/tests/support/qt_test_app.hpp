// One Qt application object per test program, made on first use, and an event loop that runs
// until a condition holds.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>

namespace service_test {

template <class App>
App& test_app() {
  static int argc = 1;
  static char name[] = "service_test";
  static char* argv[] = {name, nullptr};
  static App application(argc, argv);
  return application;
}

// Long enough for a step on a loaded machine under the sanitizers; a passing test never waits
// it out.
inline constexpr int WAIT_LIMIT_MS = 30000;

template <class Pred>
bool spin_until(Pred done, int limit_ms = WAIT_LIMIT_MS) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < limit_ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

}  // namespace service_test
