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

using qv::test::psnr_rgb;

}  // namespace core_test
