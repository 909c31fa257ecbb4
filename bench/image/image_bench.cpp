// Times the image layer against the tools and libraries it stands beside, on one generated
// 24-megapixel image, and prints each ratio (ours / theirs) with its target.
// Run from a Release build: bench_image [width height]
#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ppm.hpp"
#include "writers.hpp"

// Generates a synthetic picture, writes it as PPM and JPEG to a temporary folder, then times JPEG
// decoding, ICC conversion and PNG encoding, the first and last against command-line tools or bare
// libpng. Wall times come from best_wall, whose -1 for a failed run travels on to report. The
// steps in main build on each other: cjpeg needs the PPM, the decode needs the JPEG, and the ICC
// pass works on the pixels the decode leaves behind. Targets are only printed beside the ratios,
// so missing one does not change the exit code.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace tlib::image;
using Clock = std::chrono::steady_clock;

constexpr int RUNS = 3;  // best of, on both sides

// Smooth gradients, soft shapes and fine grain: closer to a photograph than noise or flat fields.
RgbaBuffer generate(std::uint32_t w, std::uint32_t h) {
  RgbaBuffer b{Bytes(std::size_t{w} * h * 4), w, h};
  std::uint32_t seed = 88172645u;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      // A xorshift step from a fixed nonzero seed: the same size gives the same grain on each run,
      // and the state can never fall to zero and stick there.
      seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
      const double fx = double(x) / w, fy = double(y) / h;
      const double wave = std::sin(fx * 19.0 + std::cos(fy * 5.0) * 3.0) * 0.5 + 0.5;
      // The remainder 0 to 6 becomes a grain of -3 to 3, shared by all three channels, so it
      // varies brightness rather than hue.
      const int grain = int(seed % 7) - 3;
      std::uint8_t* p = &b.pixels[(std::size_t{y} * w + x) * 4];
      p[0] = std::uint8_t(std::clamp(int(255 * (0.15 + 0.7 * fx * wave)) + grain, 0, 255));
      p[1] = std::uint8_t(std::clamp(int(255 * (0.3 + 0.5 * fy) * (0.6 + 0.4 * wave)) + grain, 0, 255));
      p[2] = std::uint8_t(std::clamp(int(255 * (0.85 - 0.6 * fx * fy)) + grain, 0, 255));
      p[3] = 255;
    }
  }
  return b;
}

// Runs a tool from an argument vector with stdout to a file (or /dev/null); returns success.
bool run_tool(const std::vector<std::string>& argv, const std::string& stdout_path = "/dev/null") {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  // posix_spawnp wants mutable char pointers; they point into argv's strings, which must stay
  // alive and unchanged until the spawn returns.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // Looks the tool up on PATH and returns an error number directly instead of setting errno.
  const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return false;
  int status = 0;
  // A signal can interrupt the wait, so EINTR means wait again.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Keeps the fastest of RUNS runs, since other load can only add time. One failed run gives up the
// whole measurement with -1.
double best_wall(const std::function<bool()>& f) {
  double best = 1e30;
  for (int i = 0; i < RUNS; ++i) {
    const auto t0 = Clock::now();
    if (!f()) return -1;
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return best;
}

// CPU time of all threads of this process; spawned tools are not counted.
double cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// libpng alone, with the writer's filters and level, over the same RGB rows.
bool plain_libpng(const RgbaBuffer& b, const Bytes& rgb, Bytes& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here with a nonzero value. png and info are set before
  // this point and not reassigned after it, so they are still valid for the cleanup.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  // The timed runs share one buffer; without this, each would append to the last one's PNG and
  // inflate the size printed at the end.
  out.clear();
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep d, png_size_t n) {
        auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
        o->insert(o->end(), d, d + n);
      },
      nullptr);
  png_set_compression_level(png, 6);
  // With several filters allowed, libpng chooses one for each row, which costs time; the peers
  // must allow the same set for the ratio to mean anything.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP | PNG_FILTER_AVG | PNG_FILTER_PAETH);
  png_set_IHDR(png, info, b.width, b.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  for (std::uint32_t y = 0; y < b.height; ++y) {
    // Widening y first keeps the byte offset out of 32-bit arithmetic, which would wrap on very
    // large images.
    png_write_row(png, const_cast<png_bytep>(rgb.data() + std::size_t{y} * b.width * 3));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// A ratio below 1 means ours is faster. A negative time is best_wall's failure mark, so no ratio
// is worked out from it.
void report(const char* what, double ours, double theirs, const char* target) {
  if (ours < 0 || theirs < 0) {
    std::printf("%-34s failed to run\n", what);
    return;
  }
  std::printf("%-34s ours %7.3f s  theirs %7.3f s  ratio %5.2f  (target %s)\n", what, ours, theirs, ours / theirs,
              target);
}

// A missing, zero, negative, non-numeric or too large argument gives the fallback. Parsing stops
// at the first non-digit, so "12x" counts as 12.
std::uint32_t arg_or(int argc, char** argv, int i, std::uint32_t fallback) {
  if (argc <= i) return fallback;
  std::uint32_t v = 0;
  const char* s = argv[i];
  return std::from_chars(s, s + std::strlen(s), v).ec == std::errc{} && v > 0 ? v : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint32_t w = arg_or(argc, argv, 1, 6000), h = arg_or(argc, argv, 2, 4000);
  const fs::path dir = fs::temp_directory_path() / ("qv-bench-image-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::printf("generating %ux%u (%.1f MP)\n", w, h, double(w) * h / 1e6);
  const RgbaBuffer source = generate(w, h);
  const fs::path ppm = dir / "in.ppm", jpeg = dir / "in.jpg";
  qv_bench::write_ppm(ppm, source);
  if (!run_tool({"cjpeg", "-quality", "90", "-outfile", jpeg.string(), ppm.string()})) {
    std::fprintf(stderr, "cjpeg failed\n");
    return 1;
  }

  // JPEG decode: our whole load (read, decode to RGBA, metadata) beside djpeg reading the same file.
  DecodedImage decoded;
  const double ours_decode = best_wall([&] {
    auto r = load_image(jpeg, DecodeOptions{});
    if (!r) return false;
    decoded = std::move(*r);
    return true;
  });
  // The tool's time includes starting its process, which our in-process load does not pay.
  const double djpeg = best_wall([&] { return run_tool({"djpeg", "-outfile", "/dev/null", jpeg.string()}); });
  report("JPEG decode vs djpeg", ours_decode, djpeg, "<= 1.10");

  // ICC: Adobe RGB to sRGB over the decoded pixels, CPU time of one pass.
  std::ifstream icc_in("/usr/share/color/icc/ghostscript/a98.icc", std::ios::binary);
  const Bytes a98((std::istreambuf_iterator<char>(icc_in)), std::istreambuf_iterator<char>());
  double icc_cpu = 1e30;
  for (int i = 0; i < RUNS; ++i) {
    // Each pass needs unconverted pixels; the copy is taken before the clock is read, so it is not
    // counted.
    Bytes pixels = decoded.pixels;
    const double t0 = cpu_seconds();
    convert_icc_to_srgb(pixels, a98);
    icc_cpu = std::min(icc_cpu, cpu_seconds() - t0);
  }
  std::printf("%-34s ours %7.3f s CPU                                (target <= 0.150)\n", "ICC transform (a98 to sRGB)",
              icc_cpu);

  // PNG encode: encode_image beside libpng alone and pnmtopng, same filters and zlib level 6.
  Bytes ours_png;
  const double ours_encode = best_wall([&] {
    auto r = encode_image(source, EncodeFormat::make(EncodeTag::Png), EncodeOptions{});
    if (!r) return false;
    ours_png = std::move(*r);
    return true;
  });
  // Packed once outside the clock, so libpng's time leaves out the step from RGBA to RGB, while
  // encode_image starts from the RGBA source.
  const PackedPixels rgb = pack_pixels(source.pixels, false, false);
  Bytes plain_png;
  const double libpng = best_wall([&] { return plain_libpng(source, rgb.bytes, plain_png); });
  const double pnmtopng = best_wall([&] {
    return run_tool({"pnmtopng", "-sub", "-up", "-avg", "-paeth", "-compression=6", ppm.string()},
                    (dir / "pnm.png").string());
  });
  report("PNG encode vs libpng", ours_encode, libpng, "<= 1.15");
  report("PNG encode vs pnmtopng", ours_encode, pnmtopng, "<= 1.15");
  std::printf("PNG sizes: ours %zu, libpng %zu bytes\n", ours_png.size(), plain_png.size());

  // The error_code overload keeps a failed cleanup from throwing after the results are printed.
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
