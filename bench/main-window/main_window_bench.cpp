// Run under an X server (testsupport/scripts/x11-run.sh) from a Release tree. Prints:
// - from the start of a process to the first presented frame of the main window (target 150 ms),
//   median of fresh processes after a first warm-up one, next to a bare Qt window with a label;
// - from a drop of 1,000 files to the presented list (target 100 ms), next to the engine's list
//   taking the same paths without a window;
// - while a real run converts: the gaps between the ticks of a 5 ms timer on the GUI thread, the
//   longest wait a frame or an input event could meet (target 20 ms), and the intervals of the
//   frames presented (the page changes once per file report).
// "Presented" is the first moment after the view's paint (and its flush) returns.
#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QOpenGLWidget>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.hpp"
#include "core/input_list.hpp"
#include "core/translate.hpp"
#include "present_watch.hpp"
#include "tarvoui_view/view.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int START_ROUNDS = 11;
constexpr int DROP_FILES = 1000;
constexpr int DROP_ROUNDS = 7;
constexpr int RUN_FILES = 60;
constexpr int TICK_MS = 5;
constexpr int TIMEOUT_MS = 60000;

double monotonic_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

bool wait_until(const std::function<bool()>& condition, int timeout_ms = TIMEOUT_MS) {
  return qv_bench::wait_until(condition, timeout_ms);
}

using qv_bench::median;

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
}

struct PresentWatch : qv_bench::PresentWatch {
  PresentWatch() : qv_bench::PresentWatch(monotonic_ms) {}
};

// The document's view is the window's child over the client area; a GL presenter covers it with
// a widget of its own, whose paints are then the frames.
void watch_view(app::MainWindow& window, PresentWatch& watch) {
  for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->geometry() != window.client_rect()) continue;
    child->installEventFilter(&watch);
    for (QOpenGLWidget* gl : child->findChildren<QOpenGLWidget*>()) gl->installEventFilter(&watch);
  }
}

// One scratch folder for the run, handed to the start children through the environment.
fs::path scratch_root() {
  static const fs::path root = [] {
    if (const char* given = std::getenv("QV_BENCH_SCRATCH")) return fs::path(given);
    const fs::path made = fs::temp_directory_path() / ("qv-main-window-bench-" + std::to_string(getpid()));
    setenv("QV_BENCH_SCRATCH", made.c_str(), 1);
    return made;
  }();
  return root;
}

fs::path scratch_dir(const char* name) {
  const fs::path dir = scratch_root() / name;
  fs::create_directories(dir);
  return dir;
}

// The window's settings and instance socket stay in the scratch folder.
void private_environment() {
  const fs::path root = scratch_dir("env");
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  fs::create_directories(root / "run");
  fs::permissions(root / "run", fs::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
  setenv("QUORVANTIX_COLOR_SCHEME", "light", 1);
}

// A child: the window road's steps up to the first presented frame; prints its time.
int start_child(int argc, char** argv, bool bare) {
  QApplication application(argc, argv);
  tarvoui_view::install_qt_services();
  PresentWatch watch;
  if (bare) {
    QLabel label(QStringLiteral("Quorvantix"));
    label.resize(app::MAIN_CLIENT_WIDTH, app::MAIN_CLIENT_HEIGHT);
    label.installEventFilter(&watch);
    label.show();
    if (!wait_until([&] { return !watch.presented_ms.empty(); }, 5000)) return 1;
  } else {
    const double t_app = monotonic_ms();
    core::set_language("en");
    app::MainState state;
    app::MainWindow window(std::move(state), false);
    if (!window.ready()) return 1;
    const double t_window = monotonic_ms();
    watch_view(window, watch);
    (void)window.listen_for_instances();
    window.show();
    if (!wait_until([&] { return !watch.presented_ms.empty(); }, 5000)) return 1;
    // Where the time goes: to the application, to the built window, to its first frame.
    std::fprintf(stderr, "%.3f %.3f\n", t_app, t_window);
  }
  std::printf("%.3f\n", watch.presented_ms.front());
  return 0;
}

enum class StartKind { main_window, main_window_software, bare };

void bench_start(const char* self) {
  for (const StartKind kind : {StartKind::main_window, StartKind::main_window_software, StartKind::bare}) {
    const bool bare = kind == StartKind::bare;
    std::vector<double> starts, to_app, to_window;
    for (int i = 0; i < START_ROUNDS; ++i) {
      QProcess child;
      // The software presenter skips the GL check altogether: the peer for what that check costs.
      if (kind == StartKind::main_window_software) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVOUI_SOFTWARE"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
      }
      const double t0 = monotonic_ms();
      child.start(QString::fromLocal8Bit(self), {bare ? QStringLiteral("--bare-child") : QStringLiteral("--start-child")});
      if (!child.waitForFinished(10000) || child.exitCode() != 0) {
        std::printf("start: the child failed: %s\n", child.readAllStandardError().constData());
        return;
      }
      starts.push_back(child.readAllStandardOutput().trimmed().toDouble() - t0);
      const QList<QByteArray> marks = child.readAllStandardError().trimmed().split('\n').back().split(' ');
      if (!bare && marks.size() == 2) {
        to_app.push_back(marks[0].toDouble() - t0);
        to_window.push_back(marks[1].toDouble() - t0);
      }
    }
    const double first = starts.front();
    starts.erase(starts.begin());
    std::printf("start to first presented frame, %s: first process %.1f ms, then median %.1f ms, best %.1f ms, "
                "worst %.1f ms%s\n",
                kind == StartKind::bare                   ? "bare Qt window with a label"
                : kind == StartKind::main_window_software ? "main window, software presenter (TARVOUI_SOFTWARE=1)"
                                                          : "main window",
                first, median(starts),
                *std::min_element(starts.begin(), starts.end()), *std::max_element(starts.begin(), starts.end()),
                bare ? "" : " (target <= 150)");
    if (!bare)
      std::printf("  of which: to the application %.1f ms, to the built window %.1f ms (medians)\n", median(to_app),
                  median(to_window));
  }
}

void bench_drop() {
  const fs::path dir = scratch_dir("drop");
  std::vector<fs::path> paths;
  QList<QUrl> urls;
  for (int i = 0; i < DROP_FILES; ++i) {
    paths.push_back(dir / ("photo-" + std::to_string(i) + ".png"));
    if (FILE* f = std::fopen(paths.back().c_str(), "wb")) {
      std::fwrite("\x89PNG\r\n\x1a\n", 1, 8, f);
      std::fclose(f);
    }
    urls.push_back(QUrl::fromLocalFile(QString::fromStdString(paths.back().string())));
  }
  // The peer: the engine's list alone takes the same paths.
  std::vector<double> engine;
  for (int r = 0; r < DROP_ROUNDS; ++r) {
    core::InputList list;
    const double t0 = monotonic_ms();
    for (const auto& p : paths) core::add_input_path(list, p, false);
    engine.push_back(monotonic_ms() - t0);
    if (list.entries.size() != static_cast<std::size_t>(DROP_FILES)) std::printf("drop: the engine listed %zu\n", list.entries.size());
  }

  app::MainWindow window(app::MainState{}, false);
  PresentWatch watch;
  watch_view(window, watch);
  window.show();
  wait_until([&] { return !watch.presented_ms.empty(); });
  QMimeData mime;
  mime.setUrls(urls);
  std::vector<double> listed, presented;
  for (int r = 0; r < DROP_ROUNDS; ++r) {
    window.remove_from_list(true);
    wait_until([] { return false; }, 100);
    const std::size_t frames = watch.presented_ms.size();
    const double t0 = monotonic_ms();
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    listed.push_back(monotonic_ms() - t0);
    if (!wait_until([&] { return watch.presented_ms.size() > frames; }, 5000)) {
      std::printf("drop: no frame after the drop\n");
      return;
    }
    presented.push_back(watch.presented_ms[frames] - t0);
    if (window.state().list.entries.size() != static_cast<std::size_t>(DROP_FILES))
      std::printf("drop: the window listed %zu of %d\n", window.state().list.entries.size(), DROP_FILES);
  }
  std::printf("drop of %d files to the presented list: median %.1f ms (rows built in %.1f ms), worst %.1f ms "
              "(target <= 100); the engine's list alone %.1f ms, window / engine %.1f\n",
              DROP_FILES, median(presented), median(listed), *std::max_element(presented.begin(), presented.end()),
              median(engine), median(engine) > 0 ? median(presented) / median(engine) : 0.0);
}

void bench_run() {
  const fs::path dir = scratch_dir("run");
  QImage picture(1600, 1200, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
  app::MainState state;
  state.format = "JPG";
  for (int i = 0; i < RUN_FILES; ++i) {
    const fs::path p = dir / ("source-" + std::to_string(i) + ".png");
    picture.save(QString::fromStdString(p.string()));
    core::add_input_path(state.list, p, false);
  }
  app::MainWindow window(std::move(state), false);
  PresentWatch watch;
  watch_view(window, watch);
  window.show();
  wait_until([&] { return !watch.presented_ms.empty(); });
  wait_until([] { return false; }, 200);

  std::vector<double> ticks;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, [&] { ticks.push_back(monotonic_ms()); });
  const std::size_t frames_before = watch.presented_ms.size();
  tick.start(TICK_MS);
  const double t0 = monotonic_ms();
  window.start_run();
  wait_until([&] { return !window.state().converting; });
  const double seconds = (monotonic_ms() - t0) / 1e3;
  tick.stop();

  std::vector<double> gaps, intervals;
  for (std::size_t i = 1; i < ticks.size(); ++i) gaps.push_back(ticks[i] - ticks[i - 1]);
  const auto& p = watch.presented_ms;
  for (std::size_t i = frames_before + 1; i < p.size(); ++i) intervals.push_back(p[i] - p[i - 1]);
  int converted = 0;
  for (int i = 0; i < RUN_FILES; ++i) {
    const QImage out(QString::fromStdString((dir / ("source-" + std::to_string(i) + ".jpg")).string()));
    if (out.size() == picture.size()) ++converted;
  }
  std::printf("run of %d files (%dx%d PNG to JPG) in %.2f s, %d outputs of the source's size: event loop tick "
              "gaps (a tick every %d ms) median %.2f ms, 95th %.2f ms, worst %.2f ms (target <= 20); %zu presented "
              "frames, one per file report, interval median %.2f ms, 95th %.2f ms\n",
              RUN_FILES, picture.width(), picture.height(), seconds, converted, TICK_MS, median(gaps),
              percentile(gaps, 0.95), gaps.empty() ? 0 : *std::max_element(gaps.begin(), gaps.end()),
              intervals.size(), median(intervals), percentile(intervals, 0.95));
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("DISPLAY")) {
    std::fprintf(stderr, "needs an X server: run it through testsupport/scripts/x11-run.sh\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  private_environment();
  if (argc > 1 && std::strcmp(argv[1], "--start-child") == 0) return start_child(argc, argv, false);
  if (argc > 1 && std::strcmp(argv[1], "--bare-child") == 0) return start_child(argc, argv, true);
  bench_start(argv[0]);
  QApplication application(argc, argv);
  tarvoui_view::install_qt_services();
  core::set_language("en");
  bench_drop();
  bench_run();
  std::error_code ec;
  fs::remove_all(scratch_root(), ec);
  return 0;
}
