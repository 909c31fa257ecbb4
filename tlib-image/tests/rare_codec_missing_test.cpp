// Decoders of rare kinds are loaded with their libraries when first met; one that cannot be
// loaded fails its file with a reason that names the decoder and what the loader found wrong.
#include <gtest/gtest.h>

#include "image_test_support.hpp"
#include "rare_codecs.hpp"

namespace tlib::image {
namespace {

namespace fs = std::filesystem;

struct RestoreModules {
  ~RestoreModules() { set_rare_codec_dir_for_tests({}); }
};

TEST(RareCodecs, LoadedOnFirstUseAndAMissingOneFailsItsFile) {
  qv::test::TempDir dir;
  const fs::path exr = dir / "a.exr";
  testing::must_run({"convert", "-size", "8x6", "xc:orange", exr.string()});
  const Bytes bytes = qv::test::read_bytes(exr);
  ASSERT_TRUE(decode_bytes(bytes, DecodeOptions{}).has_value());  // from the build's modules

  RestoreModules restore;
  const fs::path modules = dir / "modules";
  fs::create_directory(modules);
  qv::test::write_bytes(modules / "libqv_codec_j2k.so", std::string("not a library"));
  fs::copy_file("/usr/lib/x86_64-linux-gnu/libz.so.1", modules / "libqv_codec_jxl.so");
  set_rare_codec_dir_for_tests(modules);
  struct Case {
    const char* module;
    const char* what;
    const char* reason;
  };
  const Case cases[] = {
      {"exr", "OpenEXR", "libqv_codec_exr.so not found"},
      {"j2k", "JPEG 2000", "libqv_codec_j2k.so"},  // the loader's own text follows
      {"jxl", "JPEG XL", "is not a codec module of this build"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module);
    const auto codec = rare_codec(c.module, c.what);
    ASSERT_FALSE(codec.has_value());
    EXPECT_EQ(codec.error().tag, ImageError::Tag::Unsupported);
    EXPECT_NE(codec.error().message.find(std::string(c.what) + " decoder not available: "), std::string::npos)
        << codec.error().message;
    EXPECT_NE(codec.error().message.find(c.reason), std::string::npos) << codec.error().message;
  }
  const auto image = decode_bytes(bytes, DecodeOptions{});
  ASSERT_FALSE(image.has_value());
  EXPECT_EQ(image.error().tag, ImageError::Tag::Unsupported);
  EXPECT_NE(image.error().message.find("OpenEXR decoder not available"), std::string::npos) << image.error().message;
}

}  // namespace
}  // namespace tlib::image
