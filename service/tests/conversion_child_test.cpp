// The conversion child against a fake main program that records what it reads and answers
// with scripted lines.
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include "service/conversion_child.hpp"
#include "support/program_dir.hpp"
#include "support/qt_test_app.hpp"

namespace {

using namespace service;
namespace fs = std::filesystem;

// Runs a ConversionChild against the fake main program and checks what both ends saw. The fixture
// scripts that program through environment variables, which have to be set before start(), and a
// temporary folder holds its reply and the input it recorded. The callbacks fill a ChildRun while
// the tests turn the event loop, and a set outcome marks the end of a run.
struct ChildRun {
  std::vector<std::int32_t> totals;
  int files_done = 0;
  std::optional<Outcome> outcome;
};

class ConversionChildTest : public ::testing::Test {
 protected:
  // The environment belongs to the whole test process, so a reply, exit or hold set by one test
  // would reach the next one's child if it were not cleared here.
  void SetUp() override {
    service_test::test_app<QCoreApplication>();
    setenv("QV_FAKE_MAIN_INPUT", (dir_ / "input").c_str(), 1);
    unsetenv("QV_FAKE_MAIN_REPLY");
    unsetenv("QV_FAKE_MAIN_EXIT");
    unsetenv("QV_FAKE_MAIN_HOLD");
  }
  void reply(const std::string& text) {
    qv::test::write_bytes(dir_ / "reply", text);
    setenv("QV_FAKE_MAIN_REPLY", (dir_ / "reply").c_str(), 1);
  }
  // The callbacks keep a reference to run, so run must outlive the returned child; callers declare
  // it first.
  std::unique_ptr<ConversionChild> child(ChildRun& run, const std::vector<std::string>& names,
                                         fs::path program = QV_FAKE_MAIN_BINARY) {
    ConversionCallbacks cb;
    cb.total = [&run](std::int32_t t) { run.totals.push_back(t); };
    cb.file_done = [&run] { ++run.files_done; };
    cb.finished = [&run](Outcome o) { run.outcome = o; };
    return std::make_unique<ConversionChild>(program, "JPG", build_path_list(names), std::move(cb));
  }
  ChildRun run_to_end(const std::vector<std::string>& names) {
    ChildRun run;
    auto c = child(run, names);
    EXPECT_TRUE(c->start());
    EXPECT_TRUE(service_test::spin_until([&] { return run.outcome.has_value(); }, 10000));
    return run;
  }
  std::string input() const { return qv::test::read_text(dir_ / "input"); }
  qv::test::TempDir dir_;
};

TEST_F(ConversionChildTest, OutcomesFromTheReply) {
  struct Case {
    std::string reply;
    Outcome outcome;
    std::vector<std::int32_t> totals;
    int done;
  };
  // The outcome comes from the DONE line, not from counting OK lines: the sixth case has a single
  // OK, yet "DONE 3 0 0" makes it a success, even without a newline after it. Without a DONE line
  // the run is a failure.
  const std::vector<Case> cases = {
      {"TOTAL 3\nOK 1\nOK 2\nOK 3\nDONE 3 0 0\n", Outcome::Success, {3}, 3},
      {"TOTAL 3\nOK 1\nFAIL 2\nOK 3\nDONE 2 1 0\n", Outcome::Failure, {3}, 3},
      {"TOTAL 3\nDONE 0 0 0\n", Outcome::Failure, {3}, 0},
      {"TOTAL 3\nOK 1\nDONE 1 0 1\n", Outcome::Cancelled, {3}, 1},
      {"TOTAL 12a\nOK 1 2\n", Outcome::Failure, {0}, 0},
      {"TOTAL 3\r\nOK 1\r\n" + std::string(300, 'x') + "\nDONE 3 0 0", Outcome::Success, {3}, 1},
      {"", Outcome::Failure, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.substr(0, 40));
    reply(c.reply);
    const ChildRun run = run_to_end({"/a/1.png", "/a/2.png", "/a/3.png"});
    EXPECT_EQ(run.outcome, c.outcome);
    EXPECT_EQ(run.totals, c.totals);
    EXPECT_EQ(run.files_done, c.done);
  }
  EXPECT_EQ(input(), "/a/1.png\n/a/2.png\n/a/3.png\n");
}

TEST_F(ConversionChildTest, ACrashBeforeAnyLineIsAFailure) {
  reply("DONE 1 0 0\n");  // never written: the child dies first
  setenv("QV_FAKE_MAIN_CRASH", "1", 1);
  const ChildRun run = run_to_end({"/a/1.png"});
  // SetUp does not clear this variable, so it has to go before another test starts a child.
  unsetenv("QV_FAKE_MAIN_CRASH");
  EXPECT_EQ(run.outcome, Outcome::Failure);
  EXPECT_TRUE(run.totals.empty());
  // And a program that cannot start at all.
  ChildRun never;
  auto c = child(never, {"/a/1.png"}, dir_ / "missing");
  EXPECT_FALSE(c->start());
}

// Skipped names are added to what the child reports: its TOTAL 1 plus two skipped names gives 3,
// and its one OK plus the same two gives 3 files done. They also turn the child's clean "DONE 1 0
// 0" into a failure.
TEST_F(ConversionChildTest, NamesThatCannotBeWrittenCountAsFailed) {
  reply("TOTAL 1\nOK 1\nDONE 1 0 0\n");
  const ChildRun run = run_to_end({"/a/ok.png", "/a/two\nlines.png", "/a/bad\xFF.png"});
  EXPECT_EQ(input(), "/a/ok.png\n") << "only the good name reaches the child";
  EXPECT_EQ(run.totals, std::vector<std::int32_t>{3});
  EXPECT_EQ(run.files_done, 3);
  EXPECT_EQ(run.outcome, Outcome::Failure);
  ChildRun none;
  EXPECT_FALSE(child(none, {"/a/x\n"})->start()) << "nothing left to convert";
}

TEST_F(ConversionChildTest, ALongListDoesNotStallTheEventLoop) {
  std::vector<std::string> names;
  // Counting 40 bytes a name, the loop stops at 5120 names, about 194 KiB with newlines. That is
  // well above the 64 KiB a Linux pipe holds by default, so the list cannot fit in the pipe alone.
  for (int i = 0; names.size() * 40 < 200 * 1024; ++i) names.push_back("/some/folder/with/a/long/name/" + std::to_string(i) + ".png");
  // The fake child reads nothing until told: the list must wait in the pipe and our buffer.
  setenv("QV_FAKE_MAIN_HOLD", "1", 1);
  ChildRun run;
  auto c = child(run, names);
  QElapsedTimer since;
  int ticks = 0;
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(15);
  since.start();
  ASSERT_TRUE(c->start());
  EXPECT_LT(since.elapsed(), 500) << "start returns without writing the list through";
  // The ticks come only while the event loop is free. Five of them need about 75 ms, so a write
  // that blocked on the full pipe would show up here.
  service_test::spin_until([&] { return ticks >= 5; }, 3000);
  EXPECT_GE(ticks, 5);
  EXPECT_LT(since.elapsed(), 1000);
  // Cancel: the child sees the end of its input after the whole list.
  c->cancel();
  ASSERT_TRUE(service_test::spin_until([&] { return run.outcome.has_value(); }, 10000));
  const std::string got = input();
  EXPECT_TRUE(got.ends_with("EOF\n"));
  // One line for each name and one for the EOF mark: cancelling must not drop the part of the list
  // still buffered.
  EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), static_cast<long>(names.size()) + 1);
}

TEST_F(ConversionChildTest, CancelClosesTheInputAtOnce) {
  setenv("QV_FAKE_MAIN_HOLD", "1", 1);
  reply("DONE 0 0 1\n");
  ChildRun run;
  auto c = child(run, {"/a/1.png"});
  ASSERT_TRUE(c->start());
  // The recorded file shows that the child is up, so the cancel meets a running program and not
  // one still starting.
  service_test::spin_until([&] { return fs::exists(dir_ / "input"); });
  c->cancel();
  ASSERT_TRUE(service_test::spin_until([&] { return run.outcome.has_value(); }));
  EXPECT_EQ(run.outcome, Outcome::Cancelled);
  EXPECT_EQ(input(), "/a/1.png\nEOF\n");
}

}  // namespace
