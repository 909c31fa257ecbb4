// Renders drop-ring frames at scale 1.5 (a 356-pixel square) in the states a user sees: the
// opening ring with a hot sector, a conversion with its spinning arc, and the result. Prints
// each state's mean frame time and its ratio to the 4 ms budget.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "service/drop_ring_model.hpp"
#include "service/ring_renderer.hpp"

namespace {

using namespace service;
constexpr double BUDGET_MS = 4.0;
constexpr float SCALE = 1.5f;

DropRingModel ring_in(int state) {
  DropRingModel m;
  RingShowParams p;
  p.placement = place_ring(640, 512, {0, 0, 1280, 1024}, SCALE);
  m.show(0.0, p);
  const double c = p.placement.size / 2.0;
  m.drag_enter(3, p.placement.x + c + 60, p.placement.y + c - 60, 0.1);
  bool running = true;
  for (double t = 0.1; t < 1.0; t += 0.016) m.animation_tick(t, false, running);
  if (state == 0) return m;
  bool start = false;
  m.drop(3, p.placement.x + c, p.placement.y + c - 100, 1.0, start);
  m.progress_total(m.generation(), 3);
  if (state == 2) {
    for (int i = 0; i < 3; ++i) m.progress_file_done(m.generation());
    m.progress_finished(m.generation(), 0, 1.5);
  }
  for (double t = 1.0; t < 1.8; t += 0.016) m.animation_tick(t, false, running);
  return m;
}

void frame(benchmark::State& state) {
  const DropRingModel m = ring_in(static_cast<int>(state.range(0)));
  double now = 1.8;
  for (auto _ : state) {
    QImage img = render_drop_ring(m, now);
    benchmark::DoNotOptimize(img.constBits());
    now += 0.016;
  }
}
BENCHMARK(frame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void print_budget() {
  const char* names[] = {"opened, hot sector", "converting", "result"};
  for (int s = 0; s < 3; ++s) {
    const DropRingModel m = ring_in(s);
    constexpr int FRAMES = 60;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < FRAMES; ++i) benchmark::DoNotOptimize(render_drop_ring(m, 1.8 + i * 0.016).constBits());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / FRAMES;
    std::printf("drop ring %-20s %dx%d: %.2f ms per frame, %.2f of the %.0f ms budget\n", names[s], m.placement().size,
                m.placement().size, ms, ms / BUDGET_MS, BUDGET_MS);
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  print_budget();
  return 0;
}
