// The update-notice bar on the offscreen platform: its errors, its place under or above the
// host, following the host, one bar at a time, and a click.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <thread>

#include "dialog_test_support.hpp"
#include "tlib/dialog/common.hpp"
#include "update_bar_geometry.hpp"
#include "update_bar_support.hpp"

using namespace dialog_test;
using tlib::dialog::open_update_bar;

namespace {

// Checks the size and place arithmetic and the refused calls without a bar, then drives real bars
// through the UpdateBar fixture. Fixture tests open a bar, act on the host or the bar, and pump
// the event loop until the effect shows. the_update_bar() gives null unless exactly one bar
// exists, so a bar left over from one test would spoil the next.
constexpr const char* URL = "https://example.org/update";

class UpdateBar : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.setGeometry(100, 100, 400, 300);
    host_.show();
    ASSERT_TRUE(pump_until([&] { return host_.isVisible(); }));
  }
  // Closing may finish only in the event loop, so this pumps until no bar is left, while host_ is
  // still alive.
  void TearDown() override {
    tlib::dialog::close_update_bar();
    pump_until([] { return update_bars().empty(); });
  }
  // Returns null when there is not exactly one bar, so callers check the pointer before use.
  // EXPECT is used because ASSERT macros cannot return from a function with a result.
  QWidget* open_bar(const char* label = "Update available") {
    EXPECT_TRUE(open_update_bar(&host_, label, URL).has_value());
    pump_until([] { return the_update_bar() && the_update_bar()->isVisible(); });
    return the_update_bar();
  }
  QWidget host_;
};

TEST(UpdateBarGeometry, MetricsFollowTheScaleInWholeDevicePixels) {
  struct Case {
    double ratio;
    int height_px;  // device pixels
    // Ratios below 1 count as 1: at 0.75 the bar still has 28 device pixels.
    int gap_px;
  } cases[] = {{1.0, 28, 6}, {1.25, 35, 7}, {1.5, 42, 9}, {2.0, 56, 12}, {0.75, 28, 6}};
  for (const Case& c : cases) {
    const auto m = tlib::dialog::detail::bar_metrics(c.ratio);
    EXPECT_EQ(std::lround(m.height * c.ratio), c.height_px) << c.ratio;
    // The tolerance is half a logical pixel in device pixels. At 1.25 a gap of 6 gives 7.5, within
    // 0.635 of 7, while 5 gives 6.25 and fails.
    EXPECT_NEAR(m.gap * c.ratio, c.gap_px, 0.5 * c.ratio + 0.01) << c.ratio;
  }
}

// Below needs host bottom + 6 + 28 to stay within 800. A host at y 466 gives 766 + 34 = 800 and
// fits; at 467 it gives 801, so the bar goes to 467 - 34 = 433. The last case shows that a
// negative x is kept, not moved into the work area.
TEST(UpdateBarGeometry, BelowTheHostUnlessTheWorkAreaEndsFirst) {
  const QRect work(0, 0, 1000, 800);
  struct Case {
    QRect host;
    QRect bar;
  } cases[] = {
      {{50, 100, 400, 300}, {50, 406, 400, 28}},
      {{50, 466, 400, 300}, {50, 772, 400, 28}},  // ends exactly at the bottom: still below
      {{50, 467, 400, 300}, {50, 433, 400, 28}},  // one pixel further: above
      {{-20, 700, 300, 100}, {-20, 666, 300, 28}},
  };
  for (const Case& c : cases) EXPECT_EQ(tlib::dialog::detail::bar_geometry(c.host, work, 1.0), c.bar) << c.host.y();
}

TEST(UpdateBarErrors, EmptyUrlAndMissingHostStartNothing) {
  // Both arguments are bad here, which pins the order of the checks: the URL comes before the
  // host.
  const auto empty = open_update_bar(nullptr, "x", "");
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error().kind, "empty_url");
  EXPECT_EQ(empty.error().message, "알림 바에 URL 이 없습니다.");
  const auto none = open_update_bar(nullptr, "x", URL);
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().kind, "no_host");
  EXPECT_EQ(none.error().message, "알림 바는 호스트 창 핸들을 요구합니다.");
  // QPointer turns null when its widget is deleted, so a destroyed host must give the same error
  // as none.
  QPointer<QWidget> gone = new QWidget;
  delete gone.data();
  const auto destroyed = open_update_bar(gone, "x", URL);
  ASSERT_FALSE(destroyed.has_value());
  EXPECT_EQ(destroyed.error().kind, "no_host");
  // Gives a bar that was wrongly queued the chance to appear before the count.
  QCoreApplication::processEvents();
  EXPECT_TRUE(update_bars().empty());
}

TEST_F(UpdateBar, SitsUnderTheHostAndFollowsIt) {
  QWidget* bar = open_bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->windowFlags() & Qt::Tool);
  EXPECT_TRUE(bar->windowFlags() & Qt::WindowDoesNotAcceptFocus);
  EXPECT_TRUE(bar->testAttribute(Qt::WA_ShowWithoutActivating));
  const QRect frame = host_.frameGeometry();
  EXPECT_EQ(bar->geometry(), QRect(frame.left(), frame.bottom() + 1 + 6, frame.width(), 28));
  host_.move(150, 40);
  // The move changes left and top together; waiting on left makes sure the bar has reacted before
  // top is compared.
  ASSERT_TRUE(pump_until([&] { return bar->geometry().left() == host_.frameGeometry().left(); }));
  EXPECT_EQ(bar->geometry().top(), host_.frameGeometry().bottom() + 1 + 6);
  host_.resize(500, 200);
  ASSERT_TRUE(pump_until([&] { return bar->width() == host_.frameGeometry().width(); }));
  EXPECT_EQ(bar->geometry().top(), host_.frameGeometry().bottom() + 1 + 6);
  EXPECT_NE(QApplication::activeWindow(), bar);
}

TEST_F(UpdateBar, GoesAboveAHostNearTheBottomOfTheScreen) {
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  // Only 10 pixels remain under the frame, too few for the 34 needed.
  host_.move(100, work.bottom() + 1 - host_.frameGeometry().height() - 10);
  QWidget* bar = open_bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->geometry().bottom() + 1, host_.frameGeometry().top() - 6);
}

// The same pointer is used throughout, so the bar must be hidden and shown again, not destroyed
// and rebuilt.
TEST_F(UpdateBar, HiddenWhileTheHostIsMinimisedOrHidden) {
  QWidget* bar = open_bar();
  ASSERT_NE(bar, nullptr);
  host_.showMinimized();
  ASSERT_TRUE(pump_until([&] { return !bar->isVisible(); }));
  host_.showNormal();
  ASSERT_TRUE(pump_until([&] { return bar->isVisible(); }));
  host_.hide();
  ASSERT_TRUE(pump_until([&] { return !bar->isVisible(); }));
  host_.show();
  ASSERT_TRUE(pump_until([&] { return bar->isVisible(); }));
}

TEST_F(UpdateBar, ASecondBarClosesTheFirst) {
  QPointer<QWidget> first = open_bar("first");
  ASSERT_TRUE(first);
  ASSERT_TRUE(open_update_bar(&host_, "second", URL).has_value());
  // The QPointer clears once the first bar is destroyed; counting earlier could still find both.
  ASSERT_TRUE(pump_until([&] { return !first; }));
  ASSERT_EQ(update_bars().size(), 1u);
}

TEST_F(UpdateBar, ClickOpensTheUrlAndClosesTheBar) {
  FakeOpener opener;
  const std::string uid = expected_opener_uid();
  QPointer<QWidget> bar = open_bar();
  ASSERT_TRUE(bar);
  QTest::mouseClick(bar.data(), Qt::LeftButton, {}, bar->rect().center());
  // The click must destroy the bar, not just hide it, for the QPointer to clear.
  ASSERT_TRUE(pump_until([&] { return !bar; }));
  ASSERT_TRUE(opener.wait_for_calls(1));
  EXPECT_EQ(opener.calls()[0].uid, uid);
  EXPECT_EQ(opener.calls()[0].args, std::vector<std::string>{URL});
  unsetenv("SUDO_UID");
}

TEST_F(UpdateBar, HostGoneTakesTheBarWithIt) {
  auto* host = new QWidget;
  host->setGeometry(10, 10, 200, 100);
  host->show();
  ASSERT_TRUE(open_update_bar(host, "x", URL).has_value());
  QPointer<QWidget> bar;
  ASSERT_TRUE(pump_until([&] { return (bar = the_update_bar()) != nullptr; }));
  delete host;
  // No events are pumped after the delete, so the bar has to go during the host's own destruction.
  EXPECT_FALSE(bar);
}

TEST_F(UpdateBar, OpenedFromAWorkerThreadLivesOnTheGuiThread) {
  QPointer<QWidget> host = &host_;
  std::expected<void, tlib::KindError> result;
  std::thread worker([&] { result = open_update_bar(host, "from a worker", URL); });
  // The GUI thread is blocked in join() and runs no events, so the call must return without
  // waiting for it. The bar can appear only once pumping starts below.
  worker.join();
  ASSERT_TRUE(result.has_value());
  ASSERT_TRUE(pump_until([] { return the_update_bar() != nullptr; }));
  EXPECT_EQ(the_update_bar()->thread(), QThread::currentThread());
  std::thread closer([] { tlib::dialog::close_update_bar(); });
  closer.join();
  ASSERT_TRUE(pump_until([] { return update_bars().empty(); }));
}

}  // namespace

QV_DIALOG_TEST_MAIN()
