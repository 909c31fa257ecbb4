// Hostile inputs met through the real program: SVG drawings that name local files, a drawing that
// aborts the SVG library, an element bomb, special files and oversized files, a program killed
// while ImageMagick works for it, and work folders a killed run left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "child_program.hpp"
#include "fixtures.hpp"

namespace app_test {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

class ConvContainment : public ::testing::Test {
 protected:
  ConvSandbox box;
  fs::path src() const { return box.src_dir(); }
};

std::string svg_text(const std::string& body, int w = 40, int h = 30) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
         std::to_string(w) + "\" height=\"" + std::to_string(h) + "\">" + body + "</svg>";
}

// "R G B A" of one pixel, 0..255, through ImageMagick.
std::string pixel(const fs::path& file, int x, int y) {
  const std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
  const auto r = qv::test::run({"convert", file.string() + "[0]", "-format",
                                "%[fx:int(255*" + at + ".r)] %[fx:int(255*" + at + ".g)] %[fx:int(255*" + at +
                                    ".b)] %[fx:int(255*" + at + ".a)]",
                                "info:"});
  return r.ok() ? r.out : "convert failed: " + r.err;
}

// A drawing that names a local picture shows nothing of it, whichever road the output takes:
// a target without a built-in writer, and a drawing our renderer refuses (Latin-1 text).
TEST_F(ConvContainment, SvgNeverShowsLocalFiles) {
  const fs::path secret = make_image(src() / "secret.png", {"-size", "40x30", "xc:#ff00ff"});
  const std::string image = "<image x=\"0\" y=\"0\" width=\"40\" height=\"30\" href=\"" + secret.string() +
                            "\" xlink:href=\"" + secret.string() + "\"/>";
  qv::test::write_bytes(src() / "plain.svg", svg_text(image));
  qv::test::write_bytes(src() / "latin1.svg", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!-- caf\xE9 -->" +
                                                  svg_text(image));
  for (const std::string format : {"BMP", "TGA", "PNG"}) {
    SCOPED_TRACE(format);
    const auto r = run_conv({"/conv", format}, path_lines({src() / "plain.svg", src() / "latin1.svg"}) + "\n",
                            box.options());
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines.back().substr(0, 5), "DONE ") << r.err;
    for (const char* stem : {"plain", "latin1"}) {
      std::string ext = format;
      for (char& c : ext) c = static_cast<char>(std::tolower(c));
      const fs::path out = src() / (std::string(stem) + "." + ext);
      if (!fs::exists(out)) continue;  // failing the file is fine; showing the secret is not
      EXPECT_NE(pixel(out, 20, 15).substr(0, 8), "255 0 25") << out;
    }
  }
}

// librsvg 2.54 panics on an feTile whose input region is empty (a flood outside the filter
// region); a panic aborts. The file fails,
// the four others convert and the run ends with its DONE line.
TEST_F(ConvContainment, LibraryAbortFailsOneFileOfABatch) {
  const std::string tile = svg_text(
      "<filter id=\"f\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"><feFlood x=\"50\" y=\"50\" width=\"4\" "
      "height=\"4\"/><feTile/></filter>"
      "<rect width=\"40\" height=\"30\" filter=\"url(#f)\"/>");
  std::vector<fs::path> inputs;
  for (int i = 0; i < 5; ++i) {
    const fs::path p = src() / ("d" + std::to_string(i) + ".svg");
    qv::test::write_bytes(p, i == 2 ? tile : svg_text("<rect width=\"20\" height=\"30\" fill=\"red\"/>"));
    inputs.push_back(p);
  }
  const auto r = run_conv({"/conv", "PNG"}, path_lines(inputs) + "\n", box.options());
  EXPECT_EQ(r.lines, (Lines{"TOTAL 5", "OK 0", "OK 1", "FAIL 2", "OK 3", "OK 4", "DONE 4 1 0"})) << r.err;
  EXPECT_EQ(r.exit.exit_code, 1);
  EXPECT_NE(r.err.find("d2.svg: "), std::string::npos) << r.err;
  EXPECT_TRUE(box.leftovers().empty());
}

// 1,100,000 elements: refused by our renderer at once, and never handed to ImageMagick, whose
// own renderer would work on it for minutes.
TEST_F(ConvContainment, ElementBombFailsQuickly) {
  std::string body;
  body.reserve(1'100'000 * 8);
  for (int i = 0; i < 1'100'000; ++i) body += "<g/>";
  qv::test::write_bytes(src() / "bomb.svg", svg_text(body));
  const auto started = std::chrono::steady_clock::now();
  const auto r = run_conv({"/conv", "BMP"}, path_lines({src() / "bomb.svg"}) + "\n", box.options());
  EXPECT_EQ(r.lines, (Lines{"TOTAL 1", "FAIL 0", "DONE 0 1 0"})) << r.err;
  EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);
}

// Named pipes and devices fail at once with a reason, and so does a file far larger than any
// picture within the limits; nothing hangs before TOTAL.
TEST_F(ConvContainment, SpecialAndOversizedFilesFailAtOnce) {
  const fs::path fifo = src() / "pipe.png", zero = src() / "zero.png", sparse = src() / "sparse.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", zero);
  {
    std::ofstream f(sparse, std::ios::binary);
    f << "\x89PNG\r\n\x1A\n";
  }
  fs::resize_file(sparse, 3ull << 30);  // a hole: no disk taken
  const fs::path good = make_photo(src() / "good.png");
  const auto started = std::chrono::steady_clock::now();
  const auto r = run_conv({"/conv", "WEBP"}, path_lines({fifo, zero, sparse, good}) + "\n", box.options());
  EXPECT_EQ(r.lines, (Lines{"TOTAL 4", "FAIL 0", "FAIL 1", "FAIL 2", "OK 3", "DONE 1 3 0"})) << r.err;
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
  EXPECT_NE(r.err.find("pipe.png: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("named pipe"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("device"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("too large"), std::string::npos) << r.err;
}

std::vector<pid_t> processes_working_in(const fs::path& folder) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code link_ec;
    const fs::path cwd = fs::read_symlink(e.path() / "cwd", link_ec);
    if (!link_ec && cwd.string().starts_with(folder.string())) found.push_back(std::stoi(name));
  }
  return found;
}

// Killed without warning while ImageMagick works for it, the program takes ImageMagick along.
TEST_F(ConvContainment, KilledProgramLeavesNoToolRunning) {
  // A large picture to a format without a built-in writer keeps convert busy for a while.
  const fs::path big = make_image(src() / "big.png", {"-size", "2500x2500", "plasma:"});
  ChildProgram child({"/conv", "TGA"}, box.options());
  child.write_input(big.string() + "\n\n");
  ASSERT_EQ(child.read_line(), "TOTAL 1");
  std::vector<pid_t> tools;
  for (int i = 0; i < 2000 && tools.empty(); ++i) {
    std::this_thread::sleep_for(5ms);
    for (pid_t p : processes_working_in(box.tmp_dir()))
      if (p != child.pid()) tools.push_back(p);
  }
  ASSERT_FALSE(tools.empty()) << "no tool seen at work";
  kill(child.pid(), SIGKILL);
  child.wait();
  bool gone = false;
  for (int i = 0; i < 200 && !gone; ++i) {
    gone = true;
    for (pid_t p : tools) gone = gone && (kill(p, 0) != 0 || qv::test::read_text_if_there(
                                                                  "/proc/" + std::to_string(p) + "/stat")
                                                                  .find(") Z") != std::string::npos);
    if (!gone) std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(gone) << "a tool outlived the program";
}

// A work folder whose owner is gone is removed when the next run starts; one of a live owner
// stays.
TEST_F(ConvContainment, WorkFoldersOfDeadRunsAreSwept) {
  const fs::path root = box.tmp_dir() / ("Quorvantix-" + std::to_string(geteuid()));
  fs::create_directories(root);
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::replace);
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  const fs::path stale = root / "{0F8FAD5B-D9CB-469F-A165-70867728950E}";
  const fs::path alive = root / "{1F8FAD5B-D9CB-469F-A165-70867728950E}";
  const fs::path other = root / "not-a-work-folder";
  for (const auto& d : {stale, alive, other}) fs::create_directories(d);
  qv::test::write_bytes(stale / "owner", std::to_string(dead) + " 1\n");
  qv::test::write_bytes(stale / "stage.png", std::string("half written"));
  // Our own mark: field 22 of /proc/self/stat after the command name.
  const std::string stat = qv::test::read_text("/proc/self/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22; ++i) fields >> field;
  qv::test::write_bytes(alive / "owner", std::to_string(getpid()) + " " + field + "\n");

  const auto r = run_conv({"/conv", "PNG"}, "\n", box.options());
  EXPECT_EQ(r.lines, (Lines{"TOTAL 0", "DONE 0 0 0"}));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(alive));
  EXPECT_TRUE(fs::exists(other));
}

}  // namespace
}  // namespace app_test
