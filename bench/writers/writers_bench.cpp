// Times our still-image writers against the command-line tools a user would reach for, on one
// generated 24-megapixel image, and prints each ratio (ours / theirs) beside its target.
// Run from a Release build: bench_writers [width height]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ppm.hpp"
#include "writers.hpp"

// POSIX leaves this declaration to the program; run_tool passes it on so that the tools inherit
// this process's environment, PATH included.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using tlib::image::Bytes;
using tlib::image::RgbaBuffer;
using Clock = std::chrono::steady_clock;

constexpr int RUNS = 3;  // best of, on both sides

// Smooth gradients, soft shapes and fine grain: closer to a photograph than noise or flat fields.
RgbaBuffer generate(std::uint32_t w, std::uint32_t h) {
  // The size_t factor comes first so that the product can't wrap in 32 bits; the default 6000 x
  // 4000 image takes 96,000,000 bytes.
  RgbaBuffer b{Bytes(std::size_t{w} * h * 4), w, h};
  // A fixed, nonzero start makes the xorshift sequence, and so the image, the same in each run;
  // from zero it would stay zero.
  std::uint32_t seed = 2463534242u;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
      const double fx = double(x) / w, fy = double(y) / h;
      const double wave = std::sin(fx * 23.0 + std::cos(fy * 7.0) * 3.0) * 0.5 + 0.5;
      const double disc = std::hypot(fx - 0.6, fy - 0.4) < 0.2 ? 1.0 : 0.0;
      // The remainder 0 to 8 becomes grain of -4 to 4, shared by the three colour channels. At the
      // top-left pixel red is 51 before grain, so it lands between 47 and 55.
      const int grain = int(seed % 9) - 4;
      std::uint8_t* p = &b.pixels[(std::size_t{y} * w + x) * 4];
      p[0] = std::uint8_t(std::clamp(int(255 * (0.2 + 0.6 * fx * wave) + 40 * disc) + grain, 0, 255));
      p[1] = std::uint8_t(std::clamp(int(255 * (0.3 + 0.5 * fy) * (0.7 + 0.3 * wave)) + grain, 0, 255));
      p[2] = std::uint8_t(std::clamp(int(255 * (0.8 - 0.6 * fx * fy) - 60 * disc) + grain, 0, 255));
      p[3] = 255;
    }
  }
  return b;
}

// Writes the input for tiffcp: RGB with alpha dropped, and uncompressed so that the tool spends
// little of its time decoding. False means that the file could not be opened or a row failed.
bool write_plain_tiff(const fs::path& path, const RgbaBuffer& b) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, b.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, b.height);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
  std::vector<std::uint8_t> row(std::size_t{b.width} * 3);
  bool ok = true;
  for (std::uint32_t y = 0; y < b.height && ok; ++y) {
    for (std::uint32_t x = 0; x < b.width; ++x) {
      for (int c = 0; c < 3; ++c) row[x * 3 + c] = b.pixels[(std::size_t{y} * b.width + x) * 4 + c];
    }
    ok = TIFFWriteScanline(tif, row.data(), y, 0) >= 0;
  }
  TIFFClose(tif);
  return ok;
}

// Seconds for one run of the tool, or a negative value when it failed.
double run_tool(const std::vector<std::string>& argv, const fs::path& stdout_path) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The tool gets no input from our terminal, and what it prints to standard output stays out of
  // the report; standard error is still inherited.
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The time covers process start, reading the input and writing the output, while time_ours
  // covers only the encode call.
  const auto start = Clock::now();
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// Gives the smallest of RUNS timings, the one least disturbed by other load. One negative result
// ends the series at once and comes back as -1.
template <class F>
double best_of(F&& f) {
  double best = 1e300;
  for (int i = 0; i < RUNS; ++i) {
    const double s = f();
    if (s < 0) return -1;
    best = std::min(best, s);
  }
  return best;
}

template <class Encode>
double time_ours(Encode&& encode, std::size_t& size) {
  return best_of([&] {
    const auto start = Clock::now();
    auto r = encode();
    // The clock is read while r is still alive, so releasing the encoded bytes is not timed.
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    // Written -1.0 rather than -1 because both returns must be double for the lambda's return type
    // to be deduced.
    if (!r) return -1.0;
    size = r->size();
    return s;
  });
}

// to_chars ignores the locale, so the decimal separator is a dot: fixed(24, 1) gives 24.0.
std::string fixed(double v, int decimals) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, res.ptr);
}

bool report(const char* name, double ours, std::size_t our_size, double theirs, const fs::path& their_file,
            double target) {
  // Checked before file_size, which throws when the tool left no file. If both sides failed, our
  // writer is the one named.
  if (ours < 0 || theirs < 0) {
    std::printf("%-6s failed (%s)\n", name, ours < 0 ? "our writer" : "the tool");
    return false;
  }
  const double ratio = ours / theirs;
  const auto their_size = fs::file_size(their_file);
  std::printf("%-6s ours %s s (%zu bytes)  tool %s s (%ju bytes)  ratio %s  target <= %s  %s\n", name,
              fixed(ours, 3).c_str(), our_size, fixed(theirs, 3).c_str(), std::uintmax_t(their_size),
              fixed(ratio, 3).c_str(), fixed(target, 2).c_str(), ratio <= target ? "ok" : "SLOWER");
  // The unrounded ratio decides: 1.1004 against 1.10 prints as 1.100 and is still SLOWER.
  return ratio <= target;
}

std::uint32_t arg_or(int argc, char** argv, int i, std::uint32_t fallback) {
  if (argc <= i) return fallback;
  std::uint32_t v = 0;
  const std::string_view s = argv[i];
  // Zero, a value past 32 bits or text that doesn't start with a digit gives the fallback.
  return std::from_chars(s.data(), s.data() + s.size(), v).ec == std::errc() && v > 0 ? v : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint32_t w = arg_or(argc, argv, 1, 6000), h = arg_or(argc, argv, 2, 4000);
  std::printf("image %ux%u (%s megapixels), best of %d runs each\n", w, h, fixed(w * double(h) / 1e6, 1).c_str(),
              RUNS);
  const RgbaBuffer image = generate(w, h);
  // The process id keeps concurrent runs out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("qv-bench-writers-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path ppm = dir / "in.ppm", tif = dir / "in.tif";
  qv_bench::write_ppm(ppm, image);
  if (!write_plain_tiff(tif, image)) {
    std::fprintf(stderr, "cannot write %s\n", tif.c_str());
    return 2;
  }
  bool all_ok = true;
  std::size_t size = 0;

  const double jpeg_ours = time_ours([&] { return tlib::image::encode_jpeg(image, 85, {}, {}); }, size);
  const fs::path jpg = dir / "tool.jpg";
  const double jpeg_tool = best_of([&] {
    return run_tool({"cjpeg", "-quality", "85", "-progressive", "-optimize", "-outfile", jpg.string(), ppm.string()},
                    dir / "stdout");
  });
  // A miss here still lets the other formats run, as &= does not short-circuit. size is shared, so
  // report must read it before the next time_ours overwrites it.
  all_ok &= report("JPEG", jpeg_ours, size, jpeg_tool, jpg, 1.10);

  const double webp_ours = time_ours([&] { return tlib::image::encode_webp(image, false, 80, {}); }, size);
  const fs::path webp = dir / "tool.webp";
  const double webp_tool = best_of(
      [&] { return run_tool({"cwebp", "-quiet", "-q", "80", ppm.string(), "-o", webp.string()}, dir / "stdout"); });
  all_ok &= report("WebP", webp_ours, size, webp_tool, webp, 1.05);

  const double tiff_ours = time_ours([&] { return tlib::image::encode_tiff(image, {}, {}); }, size);
  const fs::path lzw = dir / "tool.tif";
  const double tiff_tool =
      best_of([&] { return run_tool({"tiffcp", "-c", "lzw:2", tif.string(), lzw.string()}, dir / "stdout"); });
  all_ok &= report("TIFF", tiff_ours, size, tiff_tool, lzw, 1.5);

  // With an error code passed in, a failed cleanup neither throws nor changes the exit status.
  std::error_code ec;
  fs::remove_all(dir, ec);
  return all_ok ? 0 : 1;
}
