// Times our resizer on one core against `vips resize` (libvips-tools) on the same pixels.
// Usage: bench_resize [repetitions]. Prints seconds per run and the ratio.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/resize.hpp"

// Times one downscale of a generated 6000 x 4000 RGBA image, first through the in-process
// resampler and then through the vips command run as a child process. The image and the resize
// plan are prepared outside the clock, and both sides go through the same best-of loop, which
// keeps the fastest run. The vips times therefore include process start and file reading and
// writing, while ours cover the resample call alone. A failed vips conversion skips the
// comparison, and the exit status depends on our own time against the target.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t SRC_W = 6000, SRC_H = 4000, DST_W = 1920;
constexpr double TARGET_SECONDS = 0.3;

// A photograph-like image: smooth gradients with fine noise, so the Lanczos3 route is taken.
std::vector<std::uint8_t> make_image() {
  std::vector<std::uint8_t> px(std::size_t{SRC_W} * SRC_H * 4);
  std::uint32_t seed = 1;
  for (std::uint32_t y = 0; y < SRC_H; ++y)
    for (std::uint32_t x = 0; x < SRC_W; ++x) {
      // A linear congruential step that relies on unsigned wraparound modulo 2^32. The fixed seed
      // gives the same image on each run, so times can be compared between runs.
      seed = seed * 1664525u + 1013904223u;
      std::uint8_t* p = &px[(std::size_t{y} * SRC_W + x) * 4];
      // The product peaks at 5999 * 255 = 1,529,745, well inside 32 bits, and the quotient runs
      // from 0 to 254.
      p[0] = static_cast<std::uint8_t>((x * 255u) / SRC_W);
      p[1] = static_cast<std::uint8_t>((y * 255u) / SRC_H);
      // The pattern gives 0 to 127 and the top five bits of the seed add 0 to 31, so the sum is at
      // most 158 and cannot wrap the byte.
      p[2] = static_cast<std::uint8_t>(((x ^ y) & 0x7F) + (seed >> 27));
      p[3] = 255;
    }
  return px;
}

// Returns the child's exit code, or -1 when it could not be spawned or did not exit normally. The
// list must hold at least the program name, which is looked up in PATH.
int run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The pointers borrow from argv, so its strings must stay unchanged until the spawn returns.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  // A wait interrupted by a signal returns -1 and is repeated.
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

template <class F>
double best_of(int reps, F&& f) {
  // The minimum is kept because disturbance from other processes can only lengthen a run.
  double best = 1e9;
  for (int i = 0; i < reps; ++i) {
    const auto t0 = Clock::now();
    if (!f()) return -1;
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number becomes 0 in atoi and is raised to one repetition.
  const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const auto pixels = make_image();
  // Adding half the divisor rounds to the nearest row: (4000 * 1920 + 3000) / 6000 = 1280.
  const core::ResizeTarget target{DST_W, static_cast<std::uint32_t>((SRC_H * DST_W + SRC_W / 2) / SRC_W)};
  const auto plan = core::choose_resize_plan(pixels, SRC_W, SRC_H, target);
  std::printf("input %ux%u RGBA -> %ux%u, filter %s\n", SRC_W, SRC_H, target.width, target.height,
              plan.filter == core::ResizeFilter::Lanczos3 ? "Lanczos3" : "Mitchell");

  const double ours = best_of(reps, [&] {
    auto out = core::resample_rgba(pixels, SRC_W, SRC_H, target, plan);
    return out.has_value();
  });
  std::printf("quorvantix resample (1 thread): %.3f s  [target <= %.1f s: %s]\n", ours, TARGET_SECONDS,
              ours <= TARGET_SECONDS ? "met" : "MISSED");

  // libvips on the same pixels, from its own native format so that no codec is timed.
  const fs::path dir = fs::temp_directory_path() / ("qv-bench-resize-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path raw = dir / "in.raw", native = dir / "in.v", out = dir / "out.v";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // vips opens the file.
  std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(pixels.data()),
                                             static_cast<std::streamsize>(pixels.size()));
  const double scale = static_cast<double>(DST_W) / SRC_W;
  char scale_text[32];
  std::snprintf(scale_text, sizeof scale_text, "%.6f", scale);
  // This untimed conversion also serves as the test for whether vips can be run.
  if (run({"vips", "rawload", raw.string(), native.string(), std::to_string(SRC_W), std::to_string(SRC_H), "4"}) != 0) {
    std::printf("vips: not available (install libvips-tools)\n");
  } else {
    const auto vips_run = [&](bool one_thread) {
      return best_of(reps, [&] {
        std::vector<std::string> args = {"vips"};
        if (one_thread) args.push_back("--vips-concurrency=1");
        for (const std::string& a : {std::string("resize"), native.string(), out.string(), std::string(scale_text),
                                     std::string("--kernel"), std::string("lanczos3")})
          args.push_back(a);
        return run(args) == 0;
      });
    };
    const double vips1 = vips_run(true);
    const double vipsn = vips_run(false);
    std::printf("vips resize (1 thread, whole process): %.3f s  ratio ours/vips %.2f\n", vips1, ours / vips1);
    std::printf("vips resize (all threads, whole process): %.3f s  ratio ours/vips %.2f\n", vipsn, ours / vipsn);
  }
  // The error_code overload keeps a failed clean-up from throwing and changing the result.
  std::error_code ec;
  fs::remove_all(dir, ec);
  return ours <= TARGET_SECONDS ? 0 : 1;
}
