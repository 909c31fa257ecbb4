// Closing standard input during a run cancels it, down to a running ImageMagick child.
#include <gtest/gtest.h>

#include <thread>

#include "child_program.hpp"
#include "fixtures.hpp"

namespace app_test {
namespace {

using namespace std::chrono_literals;

// Processes whose command line mentions `text` (our sandbox path: only our children do).
std::vector<pid_t> processes_mentioning(const std::string& text) {
  std::vector<pid_t> found;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    // Only folders with numeric names in /proc are processes.
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    const std::string cmdline = qv::test::read_text_if_there(e.path() / "cmdline");
    // The arguments in cmdline are separated by NUL bytes, so the text must lie within a single
    // argument to be found.
    if (cmdline.find(text) != std::string::npos) found.push_back(std::stoi(name));
  }
  return found;
}

bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(20ms);
  }
  // One last check, so that a condition that came true during the final sleep still counts.
  return condition();
}

TEST(ConvCancel, ClosingInputStopsTheRunningImageMagickChild) {
  ConvSandbox box;
  // JPEG 2000 has no built-in encoder: ImageMagick writes it, slowly for a noisy picture.
  const auto first = make_image(box.src_dir() / "noise1.png", {"-size", "2000x2000", "xc:", "+noise", "Random"});
  const auto second = make_image(box.src_dir() / "noise2.png", {"-size", "64x64", "xc:red"});
  ChildProgram child({"/conv", "JP2"}, box.options());
  // The empty line ends the list while the pipe stays open, since closing it would already cancel
  // the run.
  child.write_input(first.string() + "\n" + second.string() + "\n\n");
  ASSERT_EQ(child.read_line(), "TOTAL 2");
  const pid_t own = child.pid();
  // The program gets this path through the pipe, not as an argument, so a command line that holds
  // it belongs to a child working on the first picture.
  const std::string marker = first.string();
  ASSERT_TRUE(wait_for(
      [&] {
        for (pid_t p : processes_mentioning(marker))
          if (p != own) return true;
        return false;
      },
      60s))
      << "ImageMagick never started";

  const auto closed_at = std::chrono::steady_clock::now();
  child.close_stdin();
  child.read_until_done(30s);
  const auto exit = child.wait();
  EXPECT_LT(std::chrono::steady_clock::now() - closed_at, 10s);
  // The interrupted picture is reported as failed and the second never gets a line. DONE then
  // reads 0 converted, 1 failed and 1 for cancelled.
  EXPECT_EQ(child.lines(), (std::vector<std::string>{"TOTAL 2", "FAIL 0", "DONE 0 1 1"}));
  EXPECT_EQ(exit.exit_code, 1);
  EXPECT_TRUE(processes_mentioning(marker).empty());
  EXPECT_EQ(new_files(box.src_dir(), {first, second}).size(), 0u);
  EXPECT_TRUE(box.leftovers().empty());
}

// How many files finish before the cancel takes effect depends on timing, so the expected numbers
// are worked out from the output and the folder.
TEST(ConvCancel, ClosingInputBetweenFilesLeavesTheRestOut) {
  ConvSandbox box;
  std::vector<fs::path> inputs;
  for (int i = 0; i < 12; ++i) inputs.push_back(make_photo(box.src_dir() / ("p" + std::to_string(i) + ".png"), "400x300"));
  ChildProgram child({"/conv", "JPG"}, box.options());
  child.write_input(path_lines(inputs) + "\n");
  ASSERT_EQ(child.read_line(), "TOTAL 12");
  ASSERT_EQ(child.read_line(), "OK 0");
  child.close_stdin();
  child.read_until_done();
  const auto exit = child.wait();
  const auto& lines = child.lines();
  ASSERT_GE(lines.size(), 3u);
  // All lines except TOTAL and DONE stand for one file each.
  const std::size_t finished = lines.size() - 2;
  EXPECT_LT(finished, inputs.size());
  // With 5 lines, 3 files finished; if 3 new files exist, the last line must be "DONE 3 0 1".
  EXPECT_EQ(lines.back(), "DONE " + std::to_string(new_files(box.src_dir(), inputs).size()) + " " +
                              std::to_string(finished - new_files(box.src_dir(), inputs).size()) + " 1");
  EXPECT_EQ(exit.exit_code, 1);
  EXPECT_TRUE(box.leftovers().empty());
}

}  // namespace
}  // namespace app_test
