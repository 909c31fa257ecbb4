// Run under an X server (testsupport/scripts/x11-run.sh). Prints, for each presenter:
// - from show() to the first presented frame of a 1000 x 700 main-window-like document
//   (target 60 ms), the first window of the run apart since it pays for cold caches;
// - the frame interval measured while an animation runs;
// - from a pointer move (a real X pointer warp) to the presented frame of the changed hover
//   (target one frame interval + 4 ms).
// "Presented" is the first moment after the paint's backing-store flush (or GL swap) returns.
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QOpenGLWidget>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "main_window_document.hpp"
#include "present_watch.hpp"
#include "tarvoui_view/view.hpp"
#include "window/gl_presenter.hpp"
#include "window/view_widget.hpp"

namespace {

constexpr int WIDTH = 1000, HEIGHT = 700;
constexpr int SHOW_ROUNDS = 11;
constexpr int HOVER_ROUNDS = 40;
constexpr int TIMEOUT_MS = 5000;

using qv_bench::median;

struct PresentWatch : qv_bench::PresentWatch {
  explicit PresentWatch(QElapsedTimer& clock) : qv_bench::PresentWatch([&clock] { return clock.nsecsElapsed() / 1e6; }) {}
};

bool wait_until(const std::function<bool()>& condition) { return qv_bench::wait_until(condition, TIMEOUT_MS); }

struct Window {
  QWidget top;
  tui_host* host = nullptr;
  QElapsedTimer clock;
  PresentWatch watch{clock};

  explicit Window(const std::string& extra_css) {
    top.resize(WIDTH, HEIGHT);
    host = tui_host_create();
    const std::string css = view_bench::CSS + extra_css;
    const std::string html = view_bench::main_window_document();
    tui_load_css(host, css.data(), css.size());
    tui_load_html(host, html.data(), html.size());
    if (tui_attach(host, &top) != 0) {
      std::fprintf(stderr, "attach failed: %s\n", tui_last_error());
      std::exit(1);
    }
    tui_host_set_bounds(host, 0, 0, WIDTH, HEIGHT);
    tui::ViewWidget& w = *tui::qt_view(host->view).widget;
    // The GL presenter covers the view with its own widget; that one's paints are the frames.
    QWidget* presenting = w.presents_with_gl() ? static_cast<QWidget*>(w.findChild<QOpenGLWidget*>()) : &w;
    presenting->installEventFilter(&watch);
    clock.start();
  }
  ~Window() { tui_host_destroy(host); }
  tui::ViewWidget& widget() { return *tui::qt_view(host->view).widget; }
  bool presented_after(std::size_t count) {
    return wait_until([&] { return watch.presented_ms.size() > count; });
  }
};

// Milliseconds from show() to the first presented frame, or a negative number when none came.
double show_to_first_frame() {
  Window w("");
  const double t0 = w.clock.nsecsElapsed() / 1e6;
  w.top.show();
  if (!w.presented_after(0)) return -1;
  return w.watch.presented_ms.front() - t0;
}

void run(tui::PresenterKind kind, const char* name) {
  tui::force_presenter(kind);
  std::vector<double> shows;
  for (int i = 0; i < SHOW_ROUNDS; ++i) shows.push_back(show_to_first_frame());
  if (std::any_of(shows.begin(), shows.end(), [](double ms) { return ms < 0; })) {
    std::printf("%s: no frame was presented after show()\n", name);
    return;
  }
  const double first = shows.front();
  shows.erase(shows.begin());
  std::printf("%s: show() to first presented frame of 1000x700: first window %.1f ms, then median %.1f ms, "
              "best %.1f ms, worst %.1f ms (target <= 60)\n",
              name, first, median(shows), *std::min_element(shows.begin(), shows.end()),
              *std::max_element(shows.begin(), shows.end()));

  // The frame interval, from presented frames while an animation runs.
  Window w("@keyframes pulse{from{opacity:0.3}to{opacity:1}}#bar{animation:pulse 0.5s infinite alternate}");
  w.top.show();
  w.top.activateWindow();
  if (!w.presented_after(0)) return;
  QElapsedTimer settle;
  settle.start();
  wait_until([&] { return settle.elapsed() > 300; });
  const std::size_t from = w.watch.presented_ms.size();
  QElapsedTimer span;
  span.start();
  wait_until([&] { return span.elapsed() > 1000; });
  const std::vector<double>& p = w.watch.presented_ms;
  const std::size_t frames = p.size() - from;
  const double interval = frames > 1 ? (p.back() - p[from]) / static_cast<double>(frames - 1) : 0;

  // Hover latency on a still document: a second window without the animation.
  Window still("");
  still.top.show();
  still.top.activateWindow();
  if (!still.presented_after(0)) return;
  wait_until([&] { return still.watch.presented_ms.size() > 0 && still.clock.elapsed() > 300; });
  const QPoint rows[] = {still.widget().mapToGlobal(QPoint(500, 140)), still.widget().mapToGlobal(QPoint(500, 290))};
  QCursor::setPos(rows[1]);
  wait_until([&] { return tui_host_document(still.host)->hovered != nullptr; });
  std::vector<double> latencies;
  int missed = 0;
  for (int i = 0; i < HOVER_ROUNDS; ++i) {
    const tui_node* before = tui_host_document(still.host)->hovered;
    const std::size_t count = still.watch.presented_ms.size();
    const double t0 = still.clock.nsecsElapsed() / 1e6;
    QCursor::setPos(rows[i % 2]);
    if (!still.presented_after(count) || tui_host_document(still.host)->hovered == before) {
      ++missed;
      continue;
    }
    latencies.push_back(still.watch.presented_ms[count] - t0);
    // Let the frame's trailing work (and any second paint) settle before the next move.
    QElapsedTimer gap;
    gap.start();
    wait_until([&] { return gap.elapsed() > 50; });
  }
  if (latencies.empty()) {
    std::printf("%s: no hover change was presented\n", name);
    return;
  }
  std::printf("%s: frame interval %.2f ms over %zu animated frames; pointer move to presented hover frame: "
              "median %.2f ms, best %.2f ms, worst %.2f ms, missed %d of %d (target <= interval + 4 = %.2f ms)\n",
              name, interval, frames, median(latencies), *std::min_element(latencies.begin(), latencies.end()),
              *std::max_element(latencies.begin(), latencies.end()), missed, HOVER_ROUNDS, interval + 4);
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("DISPLAY")) {
    std::fprintf(stderr, "needs an X server: run it through testsupport/scripts/x11-run.sh\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  tarvoui_view::install_qt_services();
  run(tui::PresenterKind::Raster, "raster");
  // Under Xvfb this is Mesa's software GL, slower than on hardware.
  run(tui::PresenterKind::OpenGl, "opengl");
  return 0;
}
