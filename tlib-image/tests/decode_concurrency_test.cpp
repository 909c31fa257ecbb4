// Conversion workers decode and encode at the same time: results must match a lone call.
#include <gtest/gtest.h>

#include <thread>

#include "image_test_support.hpp"

namespace tlib::image {
namespace {

namespace fs = std::filesystem;

// Each file is loaded once on this thread to set the expected result, then eight threads load the
// same files six times over and compare. The threads only count differences, each in its own
// element of mismatches, so no lock is needed and the expectations run after the join.
TEST(DecodeConcurrency, ParallelCallsMatchSerialOnes) {
  qv::test::TempDir dir;
  const std::string a98 = "/usr/share/color/icc/ghostscript/a98.icc";
  std::vector<fs::path> files;
  for (const char* name : {"a.jpg", "b.png", "c.tif", "d.gif", "e.bmp"}) {
    files.push_back(dir / name);
    testing::must_run({"convert", "-size", "90x70", "xc:", "-sparse-color", "bilinear",
                       "0,0 red 89,0 yellow 0,69 blue 89,69 lime", files.back().string()});
  }
  // Damaged TIFFs exercise libtiff's error reporting from several threads.
  files.push_back(dir / "bad.tif");
  // The damaged file is the first half of c.tif and comes last in the list, which the final check
  // relies on.
  Bytes bad = qv::test::read_bytes(files[2]);
  bad.resize(bad.size() / 2);
  qv::test::write_bytes(files.back(), bad);
  testing::must_run({"exiftool", "-q", "-overwrite_original", "-ICC_Profile<=" + a98, files[0].string()});

  std::vector<ImageResult<DecodedImage>> serial;
  for (const auto& f : files) serial.push_back(load_image(f, DecodeOptions{}));
  std::vector<Bytes> serial_png;
  for (const auto& r : serial) {
    // A failed load still gets an empty entry, so serial_png keeps the same indexes as files.
    if (r) serial_png.push_back(*encode_image({r->pixels, r->width, r->height}, EncodeFormat::make(EncodeTag::Png), {}));
    else serial_png.push_back({});
  }

  constexpr int THREADS = 8, ROUNDS = 6;
  std::vector<int> mismatches(THREADS, 0);
  std::vector<std::thread> pool;
  for (int t = 0; t < THREADS; ++t) {
    pool.emplace_back([&, t] {
      for (int round = 0; round < ROUNDS; ++round) {
        for (std::size_t i = 0; i < files.size(); ++i) {
          // The offset by t makes threads start on different files, so different decoders overlap:
          // of six files, thread 2 starts at index 2 and thread 7 at index 1.
          auto r = load_image(files[(i + t) % files.size()], DecodeOptions{});
          const auto& want = serial[(i + t) % files.size()];
          if (r.has_value() != want.has_value()) {
            ++mismatches[t];
          } else if (r) {
            if (r->pixels != want->pixels) ++mismatches[t];
            auto png = encode_image({r->pixels, r->width, r->height}, EncodeFormat::make(EncodeTag::Png), {});
            // The PNG made from the pixels must match byte for byte too, which covers encoding
            // under the same load.
            if (!png || *png != serial_png[(i + t) % files.size()]) ++mismatches[t];
          } else if (r.error().message != want.error().message) {
            ++mismatches[t];
          }
        }
      }
    });
  }
  for (auto& th : pool) th.join();
  for (int t = 0; t < THREADS; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
  // Had the cut TIFF loaded, the comparison of error messages above would never have run.
  EXPECT_FALSE(serial.back().has_value());
}

}  // namespace
}  // namespace tlib::image
