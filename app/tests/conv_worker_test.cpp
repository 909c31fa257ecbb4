// The window's conversion worker, run in this process: the messages it sends per file, the PDF
// road, cancellation and recycling.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "app/conv_job.hpp"
#include "app/headless.hpp"
#include "child_program.hpp"
#include "core/pdf_route.hpp"
#include "fixtures.hpp"

namespace app {
// Runs conversion jobs on small generated pictures and compares the whole sequence of messages
// sent with an expected list. The fixture calls the job on the test's own thread: each wake-up
// drains the channel into a vector, so a test can also act on a message at the moment it arrives,
// for example by requesting cancellation. Later tests follow the PDF road, where all entries go
// into one output and so succeed, fail or are set back together. The last two do without the
// fixture: one starts the worker on its own thread after its receiver is gone, the other exercises
// the channel alone.
inline void PrintTo(const WorkerMsg& m, std::ostream* os) {
  *os << "{kind " << int(m.kind) << " state " << int(m.state) << " index " << m.index << " done " << m.done << "}";
}
}  // namespace app

namespace app_test {
namespace {

using app::RowState;
using app::WorkerMsg;
using Kind = WorkerMsg::Kind;

// Leaves the message's reason empty, so a failure that carries one does not compare equal until
// its reason is cleared.
WorkerMsg progress(RowState state, std::uint64_t index, std::uint64_t done) {
  return {Kind::Progress, state, index, done};
}
const WorkerMsg FINISHED{Kind::Finished, RowState::Ready, 0, 0};

class Worker : public ::testing::Test {
 protected:
  // The cancel flag is global to the process, so a request left over from one test would stop the
  // next job. It is cleared on both sides of each fixture test, and TearDown runs even after a
  // failed ASSERT.
  void SetUp() override { core::CANCEL_REQUESTED.store(0); }
  void TearDown() override { core::CANCEL_REQUESTED.store(0); }

  // Runs the job on this thread; `on_wake` sees every message as it is posted.
  std::vector<WorkerMsg> run(std::vector<app::JobEntry> entries, const std::string& format,
                             std::function<void(const WorkerMsg&)> on_wake = {}, bool recycle = false) {
    auto [sender, receiver] = app::make_worker_channel();
    std::vector<WorkerMsg> seen;
    app::ConvJob job;
    job.sender = sender;
    job.options.format = format;
    job.entries = std::move(entries);
    job.recycle = recycle;
    // Captures the locals by reference, which holds only because run_conversion_jobs calls it on
    // this thread and returns before they go out of scope.
    job.wake_window = [&] {
      for (const auto& m : receiver.take_all()) {
        seen.push_back(m);
        if (on_wake) on_wake(m);
      }
    };
    app::run_conversion_jobs(std::move(job));
    return seen;
  }

  fs::path photo(const std::string& name) { return make_photo(dir.path() / name); }
  qv::test::TempDir dir;
};

// The middle entry has an empty kind: it goes straight to Failed with no Converting before it and
// with no reason. It still counts as done, so the third file starts at 2, and the failure does not
// stop the files after it.
TEST_F(Worker, EntryWithoutKindFailsWithoutTheEngine) {
  const auto a = photo("a.png"), c = photo("c.png");
  const auto seen = run({app::make_job_entry(a, "PNG", 0), app::make_job_entry(dir / "b.xyz", "", 1),
                         app::make_job_entry(c, "PNG", 2)},
                        "JPG");
  EXPECT_EQ(seen, (std::vector<WorkerMsg>{progress(RowState::Converting, 0, 0), progress(RowState::Succeeded, 0, 1),
                                          progress(RowState::Failed, 1, 2), progress(RowState::Converting, 2, 2),
                                          progress(RowState::Succeeded, 2, 3), FINISHED}));
  EXPECT_TRUE(fs::exists(dir / "a.jpg"));
  EXPECT_TRUE(fs::exists(dir / "c.jpg"));
}

TEST_F(Worker, CancelDuringTheSecondFileLeavesTheThirdOut) {
  std::vector<app::JobEntry> entries;
  // Indexes start at 10 to show that a message carries the entry's own index and not its position
  // in the list, while done still counts from 0.
  for (int i = 0; i < 3; ++i)
    entries.push_back(app::make_job_entry(photo("p" + std::to_string(i) + ".png"), "PNG", 10 + i));
  // Runs inside the wake-up, so the flag is already set when the worker goes on from announcing
  // the second file.
  const auto seen = run(std::move(entries), "WEBP", [](const WorkerMsg& m) {
    if (m.index == 11 && m.state == RowState::Converting) core::CANCEL_REQUESTED.exchange(1);
  });
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], progress(RowState::Converting, 10, 0));
  EXPECT_EQ(seen[1], progress(RowState::Succeeded, 10, 1));
  EXPECT_EQ(seen[2], progress(RowState::Converting, 11, 1));
  // The second file's end state is left open; what matters is that it is reported, that it counts
  // as done, and that nothing but Finished follows.
  EXPECT_EQ(seen[3].index, 11u);
  EXPECT_EQ(seen[3].done, 2u);
  EXPECT_EQ(seen[4], FINISHED);
  EXPECT_FALSE(fs::exists(dir / "p2.webp"));
}

TEST_F(Worker, RecycleLeavesASourceWhoseConversionFailed) {
  const auto bad = dir / "bad.png";
  qv::test::write_bytes(bad, std::string("not a picture"));
  // Recycling is on here, so the source would be at risk if a failed conversion were treated like
  // a successful one.
  auto seen = run({app::make_job_entry(bad, "PNG", 0)}, "JPG", {}, true);
  // The window shows the engine's reason on the failed row.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_FALSE(seen[1].reason.empty());
  seen[1].reason.clear();
  EXPECT_EQ(seen, (std::vector<WorkerMsg>{progress(RowState::Converting, 0, 0), progress(RowState::Failed, 0, 1),
                                          FINISHED}));
  EXPECT_TRUE(fs::exists(bad));
}

// One entry without a kind fails the whole document: the good picture's row is set to Failed too,
// no row is reported as converting, and no PDF is written. The lower-case format name takes the
// same road as "PDF".
TEST_F(Worker, PdfRoadWithAnEntryOfNoKindAssemblesNothing) {
  const auto a = photo("a.png");
  const auto seen = run({app::make_job_entry(a, "PNG", 0), app::make_job_entry(dir / "b", "", 1)}, "pdf");
  EXPECT_EQ(seen, (std::vector<WorkerMsg>{progress(RowState::Failed, 0, 1), progress(RowState::Failed, 1, 2),
                                          FINISHED}));
  EXPECT_EQ(new_files(dir.path(), {a}).size(), 0u);
}

TEST_F(Worker, PdfRoadCancelledSetsEveryRowBackToReady) {
  const auto a = photo("a.png"), b = photo("b.png");
  // Set after SetUp and before the run, so the job has to honour a request that is already pending
  // when it starts and not clear it.
  core::CANCEL_REQUESTED.store(1);
  const auto seen = run({app::make_job_entry(a, "PNG", 0), app::make_job_entry(b, "PNG", 1)}, "PDF");
  // Cancelled before the first page: no row was ever converting.
  EXPECT_EQ(seen, (std::vector<WorkerMsg>{progress(RowState::Ready, 0, 1), progress(RowState::Ready, 1, 2), FINISHED}));
  EXPECT_EQ(new_files(dir.path(), {a, b}).size(), 0u);
}

TEST_F(Worker, PdfRoadReportsEachPageAsItsTurnComes) {
  if (!have_pdfium()) GTEST_SKIP() << "vendor/libpdfium.so is not beside the program";
  const auto a = photo("a.png"), b = photo("b.png"), c = photo("c.png");
  // Cancelling while the first page is added stops the assembly before the second page, so the
  // second row must never have been reported as converting.
  const auto seen = run({app::make_job_entry(a, "PNG", 0), app::make_job_entry(b, "PNG", 1),
                         app::make_job_entry(c, "PNG", 2)},
                        "PDF", [](const WorkerMsg& m) {
                          if (m.index == 0 && m.state == RowState::Converting) core::CANCEL_REQUESTED.exchange(1);
                        });
  // The first row goes back from Converting to Ready, since its page ends up in no output. Done
  // still runs from 1 to 3 over the rows being set back.
  EXPECT_EQ(seen, (std::vector<WorkerMsg>{progress(RowState::Converting, 0, 0), progress(RowState::Ready, 0, 1),
                                          progress(RowState::Ready, 1, 2), progress(RowState::Ready, 2, 3),
                                          FINISHED}));
  EXPECT_EQ(new_files(dir.path(), {a, b, c}).size(), 0u);
}

TEST_F(Worker, PdfRoadAppendsAllPagesOfAPdfInput) {
  if (!have_pdfium()) GTEST_SKIP() << "vendor/libpdfium.so is not beside the program";
  // A three-page document made by the program itself.
  ConvSandbox box;
  std::vector<fs::path> pages = {make_photo(box.src_dir() / "doc.png"), make_photo(box.src_dir() / "p2.png"),
                                 make_photo(box.src_dir() / "p3.png")};
  // Joins the three pictures into doc.pdf, named after the first one, inside the sandbox's source
  // folder.
  ASSERT_EQ(run_conv({"/conv", "PDF"}, path_lines(pages) + "\n", box.options()).exit.exit_code, 0);
  const fs::path doc = dir / "doc.pdf";
  fs::copy_file(box.src_dir() / "doc.pdf", doc);
  ASSERT_EQ(pdf_pages(doc), 3);
  const auto jpg = make_photo(dir / "last.jpg");

  const auto seen = run({app::make_job_entry(doc, "PDF", 0), app::make_job_entry(jpg, "JPG", 1)}, "PDF");
  // Both rows are reported as converting before either succeeds, because success depends on the
  // one shared document. Done is 1 when the second row starts, then counts 1 and 2 again as the
  // rows succeed.
  EXPECT_EQ(seen, (std::vector<WorkerMsg>{progress(RowState::Converting, 0, 0), progress(RowState::Converting, 1, 1),
                                          progress(RowState::Succeeded, 0, 1), progress(RowState::Succeeded, 1, 2),
                                          FINISHED}));
  const auto made = new_files(dir.path(), {doc, jpg});
  ASSERT_EQ(made.size(), 1u);
  // The name doc.pdf is already taken by the source in this folder, so the output must get another
  // name that still begins with "doc".
  EXPECT_TRUE(made[0].filename().string().starts_with("doc")) << made[0];
  EXPECT_EQ(made[0].extension(), ".pdf");
  // Three pages from the document plus one for the picture make 4; a road that took only the first
  // page of a PDF would give 2.
  EXPECT_EQ(pdf_pages(made[0]), 4);
}

TEST(WorkerThread, RunsOnItsOwnThreadAndOutlivesItsReceiver) {
  core::CANCEL_REQUESTED.store(0);
  qv::test::TempDir dir;
  const auto a = make_photo(dir / "a.png");
  // Shared with the worker, which may still be returning from its last wake-up when we leave.
  struct Wakes {
    std::mutex m;
    std::condition_variable cv;
    int count = 0;
  };
  auto wakes = std::make_shared<Wakes>();
  auto [sender, receiver] = app::make_worker_channel();
  app::ConvJob job;
  job.sender = sender;
  job.options.format = "GIF";
  // The same source twice: the two outputs counted at the end show that the second conversion does
  // not overwrite the first.
  job.entries = {app::make_job_entry(a, "PNG", 0), app::make_job_entry(a, "PNG", 1)};
  job.wake_window = [wakes] {
    std::lock_guard lock(wakes->m);
    ++wakes->count;
    wakes->cv.notify_all();
  };
  {
    // The window goes away before the worker has said anything.
    app::WorkerReceiver gone = std::move(receiver);
  }
  ASSERT_TRUE(app::start_conversion_worker(std::move(job)).has_value());
  std::unique_lock lock(wakes->m);
  // Two files with a start and an end message each, plus Finished, give 2 * 2 + 1 = 5 wake-ups,
  // which come even though no receiver is left. The predicate reads the count under the lock, so
  // wake-ups made before the wait are not lost.
  EXPECT_TRUE(wakes->cv.wait_for(lock, std::chrono::seconds(60), [&] { return wakes->count == 5; }));
  EXPECT_EQ(new_files(dir.path(), {a}).size(), 2u);
}

TEST(WorkerChannel, DeliversInOrderAndDropsOnceTheReceiverIsGone) {
  auto [sender, receiver] = app::make_worker_channel();
  EXPECT_TRUE(sender.send(progress(RowState::Converting, 1, 0)));
  EXPECT_TRUE(sender.send(progress(RowState::Succeeded, 1, 1)));
  EXPECT_EQ(receiver.take_all(),
            (std::vector<WorkerMsg>{progress(RowState::Converting, 1, 0), progress(RowState::Succeeded, 1, 1)}));
  // The first take emptied the queue, so messages are not delivered twice.
  EXPECT_TRUE(receiver.take_all().empty());
  { app::WorkerReceiver dropped = std::move(receiver); }
  EXPECT_FALSE(sender.send(FINISHED));
}

}  // namespace
}  // namespace app_test
