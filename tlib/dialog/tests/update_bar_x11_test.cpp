// The update bar under a real X server and window manager: it follows a host that the window
// manager moves (xdotool windowmove) and hides while the host is minimised.
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "dialog_test_support.hpp"
#include "update_bar_support.hpp"

using namespace dialog_test;

namespace {

std::string window_id(QWidget& w) { return std::to_string(w.winId()); }

bool xdotool(std::initializer_list<std::string> args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args);
  return qv::test::run(argv).ok();
}

class UpdateBarX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.setWindowTitle("bar host");
    host_.setGeometry(200, 150, 420, 260);
    host_.show();
    ASSERT_TRUE(QTest_wait_exposed());
    ASSERT_TRUE(tlib::dialog::open_update_bar(&host_, "Update available", "https://example.org/").has_value());
    ASSERT_TRUE(pump_until([&] { return (bar_ = the_update_bar()) && bar_->isVisible(); }));
  }
  bool QTest_wait_exposed() {
    return pump_until([&] { return host_.windowHandle() && host_.windowHandle()->isExposed(); });
  }
  // The bar sits right under the host's frame (the window manager's decorations included).
  bool bar_follows() const {
    const QRect f = host_.frameGeometry();
    const QRect b = bar_->geometry();
    return b.left() == f.left() && b.width() == f.width() && b.top() == f.bottom() + 1 + 6;
  }
  QWidget host_;
  QWidget* bar_ = nullptr;
};

TEST_F(UpdateBarX11, FollowsTheHostMovedByTheWindowManager) {
  // The decorations may still be settling when the bar first opens: judge it after a move.
  const QPoint before = host_.frameGeometry().topLeft();
  ASSERT_TRUE(xdotool({"windowmove", window_id(host_), "420", "300"}));
  ASSERT_TRUE(pump_until([&] { return host_.frameGeometry().topLeft() != before; }));
  ASSERT_TRUE(pump_until([&] { return bar_follows(); }))
      << "bar " << bar_->geometry().x() << "," << bar_->geometry().y() << " host " << host_.frameGeometry().x() << ","
      << host_.frameGeometry().bottom();
  // The bar never took the focus from the host.
  EXPECT_NE(QApplication::activeWindow(), bar_);
}

TEST_F(UpdateBarX11, HiddenWhileTheHostIsMinimised) {
  ASSERT_TRUE(xdotool({"windowminimize", "--sync", window_id(host_)}));
  ASSERT_TRUE(pump_until([&] { return host_.isMinimized(); }));
  ASSERT_TRUE(pump_until([&] { return !bar_->isVisible(); }));
  host_.showNormal();
  ASSERT_TRUE(pump_until([&] { return bar_->isVisible() && bar_follows(); }));
}

}  // namespace

QV_DIALOG_TEST_MAIN()
