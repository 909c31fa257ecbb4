// The trace switch: TLIB_DIALOG_DEBUG, looked up on every call, and the one-time set-up traced
// at the first box with a link only.
#include <fcntl.h>

#include <regex>

#include "dialog_test_support.hpp"
#include "tlib/dialog/common.hpp"

using namespace dialog_test;

namespace {

// Standard error into a file while it lives.
class StderrCapture {
 public:
  StderrCapture() : saved_(dup(2)) {
    const int fd = open((dir_ / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
  }
  ~StderrCapture() { restore(); }
  std::string text() {
    restore();
    return qv::test::read_text(dir_ / "err.txt");
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  qv::test::TempDir dir_;
  int saved_;
};

std::vector<std::string> trace_lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find('\n', pos);
    const std::string line = text.substr(pos, end - pos);
    if (line.starts_with("[tlib-dialog] ")) out.push_back(line.substr(14));
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return out;
}

void show_link_box() {
  when_box_opens([](QDialog* box) { box->accept(); });
  tlib::dialog::MessageBoxRequest r;
  r.title = "T";
  r.text = "with a link";
  r.link_text = "notes";
  r.link_url = "https://example.org/";
  ASSERT_TRUE(tlib::dialog::show_message_box(r).has_value());
}

TEST(DebugLog, EmptyValueSwitchesTracingOnAndSetUpRunsOnce) {
  setenv("TLIB_DIALOG_DEBUG", "", 1);
  StderrCapture capture;
  show_link_box();
  show_link_box();
  const auto lines = trace_lines(capture.text());
  ASSERT_EQ(lines.size(), 8u) << capture.text();
  // The first box: the set-up's four lines, then the box's own style and the box itself.
  EXPECT_TRUE(lines[0].starts_with("style: ")) << lines[0];
  EXPECT_EQ(lines[1], "활성화 컨텍스트: 성공");
  EXPECT_TRUE(lines[2].starts_with("Qt Widgets: 6.")) << lines[2];
  EXPECT_EQ(lines[3], "SysLink 등록: 성공");
  EXPECT_TRUE(lines[4].starts_with("style: ")) << lines[4];
  EXPECT_EQ(lines[5], "message box \"T\": with a link");
  // The second: no set-up again.
  EXPECT_TRUE(lines[6].starts_with("style: ")) << lines[6];
  EXPECT_EQ(lines[7], "message box \"T\": with a link");
}

TEST(DebugLog, NothingWithoutTheVariable) {
  unsetenv("TLIB_DIALOG_DEBUG");
  StderrCapture capture;
  show_link_box();
  tlib::dialog::debug_log("never shown");
  setenv("TLIB_DIALOG_DEBUG", "1", 1);
  tlib::dialog::debug_log("shown");  // read on every call
  unsetenv("TLIB_DIALOG_DEBUG");
  EXPECT_EQ(trace_lines(capture.text()), std::vector<std::string>{"shown"});
}

}  // namespace

QV_DIALOG_TEST_MAIN()
