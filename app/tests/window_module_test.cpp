// The program runs headless without Qt or libcurl; the roads that open a window come from the
// window module beside it.
#include <gtest/gtest.h>

#include "qv/test_support.hpp"

namespace {

namespace fs = std::filesystem;

TEST(WindowModule, TheProgramNeedsNeitherQtNorLibcurl) {
  const auto r = qv::test::run({"ldd", QV_APP_BINARY});
  ASSERT_TRUE(r.ok()) << r.err;
  EXPECT_EQ(r.out.find("libQt6"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("libcurl"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("libjpeg"), std::string::npos) << r.out;
}

TEST(WindowModule, AProgramWithoutItsModuleSaysSoForEveryWindowRoad) {
  qv::test::TempDir tmp;
  const fs::path program = tmp / "Quorvantix";
  fs::copy_file(QV_APP_BINARY, program);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"/auto", "PNG", "x.jpg"}, {"/uninst"}, {"/crashbox", "report.txt"}}) {
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto r = qv::test::run(argv);
    EXPECT_EQ(r.exit_code, 1) << argv.size();
    EXPECT_NE(r.err.find("the window module cannot be loaded"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("QuorvantixWindow.so"), std::string::npos) << r.err;
  }
  // The headless road needs nothing beside the program.
  const auto r = qv::test::run({program.string(), "/conv", "PNG"}, "\n");
  EXPECT_NE(r.out.find("TOTAL 0"), std::string::npos) << r.err;
}

}  // namespace
