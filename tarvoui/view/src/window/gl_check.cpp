#include "window/gl_check.hpp"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <future>
#include <system_error>
#include <thread>

#include "window/gl_presenter.hpp"

namespace tui {
namespace {

// GUI-thread state; the worker runs the check, asks for the surface and posts the answer.
struct CheckState {
  HardwareCheck check = hardware_gl_available;
  QOffscreenSurface* surface = nullptr;
  std::promise<QOffscreenSurface*> surface_made;
  bool surface_given = false;
  std::thread worker;
  std::function<void(bool)> on_answer;
  bool running = false;
  // An application that is never destroyed still joins the worker at the process's end; the
  // surface is left alone then, since Qt may be gone.
  ~CheckState() {
    give_surface(nullptr);
    if (worker.joinable()) worker.join();
  }
  void give_surface(QOffscreenSurface* made) {
    if (surface_given) return;
    surface_given = true;
    surface_made.set_value(made);
  }
};

CheckState& state() {
  // Qt's per-thread GL state is made first so that it outlives this state at the process's end,
  // when the worker may still be destroying its context.
  static CheckState s = (static_cast<void>(QOpenGLContext::currentContext()), CheckState{});
  return s;
}

void make_surface() {
  CheckState& s = state();
  if (!s.running || s.surface_given) return;
  s.surface = new QOffscreenSurface;
  s.surface->create();
  s.give_surface(s.surface);
}

void end_check() {
  CheckState& s = state();
  s.give_surface(nullptr);
  if (s.worker.joinable()) s.worker.join();
  delete s.surface;
  s.surface = nullptr;
  s.running = false;
}

void deliver(bool hardware) {
  CheckState& s = state();
  if (!s.running) return;  // finished without an answer
  end_check();
  const std::function<void(bool)> on_answer = std::move(s.on_answer);
  if (on_answer) on_answer(hardware);
}

void post_to_gui(std::function<void()> call) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}

}  // namespace

void start_hardware_check(std::function<void(bool hardware)> on_answer) {
  CheckState& s = state();
  if (s.running || s.worker.joinable()) return;
  s.on_answer = std::move(on_answer);
  s.surface_made = {};
  s.surface_given = false;
  s.running = true;
  // The surface is asked for only once the driver runs: made first, it would start the driver
  // here on the GUI thread.
  const SurfaceSource surface = [made = s.surface_made.get_future().share()] {
    post_to_gui(make_surface);
    return made.get();
  };
  const auto run = [surface, check = s.check] {
    const bool hardware = check(surface);
    post_to_gui([hardware] { deliver(hardware); });
  };
  // The application joins the worker as it ends, before the platform goes away. Without a
  // thread the check would wait for itself, so it is given up.
  try {
    s.worker = std::thread(run);
  } catch (const std::system_error&) {
    s.give_surface(nullptr);
    post_to_gui([] { deliver(false); });
  }
}

bool hardware_check_running() { return state().running; }

void finish_hardware_check() { end_check(); }

void set_hardware_check(HardwareCheck check) { state().check = std::move(check); }

}  // namespace tui
