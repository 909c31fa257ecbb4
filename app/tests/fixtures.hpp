// Test images made with ImageMagick, and checks of outputs with outside tools.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "qv/test_support.hpp"

namespace app_test {

namespace fs = std::filesystem;

// `convert ARGS... OUT`; fails the test when ImageMagick does.
inline fs::path make_image(const fs::path& out, std::vector<std::string> args) {
  args.insert(args.begin(), "convert");
  args.push_back(out.string());
  const auto r = qv::test::run(args);
  EXPECT_TRUE(r.ok()) << r.err;
  return out;
}

// A small opaque picture with smooth gradients and a few hard edges.
inline fs::path make_photo(const fs::path& out, const std::string& size = "64x48") {
  return make_image(out, {"-size", size, "gradient:#d04020-#2050c0", "(", "-size", size, "gradient:#ffffff-#000000",
                          "-rotate", "90", ")", "-compose", "multiply", "-composite", "-fill", "#30a050", "-draw",
                          "rectangle 8,8 20,20", "-depth", "8"});
}

struct Identity {
  std::string format;
  int width = 0;
  int height = 0;
};

// identify's view of the first frame: "FORMAT WIDTH HEIGHT".
inline Identity identify(const fs::path& file) {
  const auto r = qv::test::run({"identify", "-format", "%m %w %h\n", file.string() + "[0]"});
  Identity id;
  if (!r.ok()) return id;
  const auto a = r.out.find(' '), b = r.out.find(' ', a + 1);
  if (a == std::string::npos || b == std::string::npos) return id;
  id.format = r.out.substr(0, a);
  id.width = std::stoi(r.out.substr(a + 1, b - a - 1));
  id.height = std::stoi(r.out.substr(b + 1));
  return id;
}

// The first frame as 8-bit RGBA through ImageMagick.
inline std::vector<std::uint8_t> rgba_of(const fs::path& file, const fs::path& scratch) {
  const auto r = qv::test::run({"convert", file.string() + "[0]", "-depth", "8", "rgba:" + scratch.string()});
  EXPECT_TRUE(r.ok()) << r.err;
  return qv::test::read_bytes(scratch);
}

using qv::test::psnr_rgb;

inline int pdf_pages(const fs::path& pdf) {
  const auto r = qv::test::run({"pdfinfo", pdf.string()});
  if (!r.ok()) return -1;
  const auto at = r.out.find("Pages:");
  if (at == std::string::npos) return -1;
  return std::stoi(r.out.substr(at + 6));
}

inline bool have_pdfium() { return fs::exists(fs::path(QV_APP_BINARY).parent_path() / "vendor" / "libpdfium.so"); }

// Files directly in `folder` other than those listed.
inline std::vector<fs::path> new_files(const fs::path& folder, const std::vector<fs::path>& known) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    bool seen = false;
    for (const auto& k : known) seen = seen || k == e.path();
    if (!seen && e.is_regular_file()) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace app_test
