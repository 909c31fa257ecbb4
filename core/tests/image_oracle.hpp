// Raw RGBA through ImageMagick, so that pixel checks do not depend on our own decoders.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "qv/test_support.hpp"

namespace core_test {

// Runs `convert ARGS... -depth 8 rgba:OUT` and returns the bytes.
inline std::vector<std::uint8_t> magick_rgba(std::vector<std::string> args, const std::filesystem::path& out) {
  args.insert(args.begin(), "convert");
  args.push_back("-depth");
  args.push_back("8");
  args.push_back("rgba:" + out.string());
  const auto r = qv::test::run(args);
  EXPECT_TRUE(r.ok()) << r.err;
  return qv::test::read_bytes(out);
}

// PSNR over the colour channels of two RGBA buffers of the same size.
inline double psnr_rgb(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double se = 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (i % 4 == 3) continue;
    const double d = double(a[i]) - double(b[i]);
    se += d * d;
    ++n;
  }
  if (se == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 / (se / n));
}

}  // namespace core_test
