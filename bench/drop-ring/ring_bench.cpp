// Renders drop-ring frames at scale 1.5 (a 356-pixel square) in every state a user sees, with
// the renderer and with the plain pixel-by-pixel reference it must match, frame for frame and
// interleaved so both see the same load. Prints each state's median and worst frame time, the
// CPU time of all threads per frame, the ratio to the reference and to the 4 ms budget, and
// fails when a frame differs from the reference.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "service/drop_ring_model.hpp"
#include "service/ring_renderer.hpp"
#include "support/ring_reference.hpp"

namespace {

using namespace service;
constexpr double BUDGET_MS = 4.0;
constexpr float SCALE = 1.5f;
constexpr int ROUNDS = 40;

const std::vector<ring_reference::State>& states() { return ring_reference::states(); }

DropRingModel ring_in(const ring_reference::State& state) { return ring_reference::ring_in(state, SCALE, LIGHT_PALETTE, true); }

void frame(benchmark::State& bench) {
  const auto& state = states()[static_cast<std::size_t>(bench.range(0))];
  const DropRingModel m = ring_in(state);
  std::size_t i = 0;
  for (auto _ : bench) {
    QImage img = render_drop_ring(m, state.times[i++ % state.times.size()]);
    benchmark::DoNotOptimize(img.constBits());
  }
  bench.SetLabel(state.name);
}
BENCHMARK(frame)->DenseRange(0, static_cast<int>(ring_reference::states().size()) - 1)->Unit(benchmark::kMillisecond);

double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

struct Timing {
  std::vector<double> wall, cpu;
  double median() { return at(wall, 0.5); }
  double worst() { return at(wall, 1.0); }
  double cpu_median() { return at(cpu, 0.5); }
  static double at(std::vector<double>& v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
  }
};

template <typename Render>
QImage timed(Timing& t, Render render) {
  const double cpu0 = process_cpu_ms();
  const auto t0 = std::chrono::steady_clock::now();
  QImage img = render();
  t.wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  t.cpu.push_back(process_cpu_ms() - cpu0);
  return img;
}

// Every state's frames, renderer and reference in turn; false when a frame differs.
bool compare_with_reference() {
  std::printf("load average before: %s\n", load_average().c_str());
  std::printf("%-16s %10s %10s %10s %10s %10s %8s %8s\n", "state (356x356)", "median ms", "worst ms", "cpu ms", "ref ms",
              "ref cpu", "speedup", "budget");
  bool same = true;
  for (const auto& state : states()) {
    const DropRingModel m = ring_in(state);
    Timing fast_timing, plain_timing;
    // Round 0 checks the frames and warms caches (fonts, laid-out labels, the pool) untimed.
    Timing warm_up;
    for (int round = 0; round <= ROUNDS; ++round) {
      Timing& fast = round == 0 ? warm_up : fast_timing;
      Timing& plain = round == 0 ? warm_up : plain_timing;
      for (const double now : state.times) {
        const QImage a = timed(fast, [&] { return render_drop_ring(m, now); });
        const QImage b = timed(plain, [&] { return ring_reference::render(m, now); });
        if (round == 0 && a != b) {
          std::printf("%s at %.3f: the frame differs from the reference\n", state.name.c_str(), now);
          same = false;
        }
      }
    }
    const double median = fast_timing.median();
    std::printf("%-16s %10.3f %10.3f %10.3f %10.3f %10.3f %7.1fx %7.2f\n", state.name.c_str(), median, fast_timing.worst(),
                fast_timing.cpu_median(), plain_timing.median(), plain_timing.cpu_median(), plain_timing.median() / median,
                median / BUDGET_MS);
  }
  std::printf("load average after: %s\n", load_average().c_str());
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return compare_with_reference() ? 0 : 1;
}
