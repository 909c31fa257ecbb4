// A Qt application for the caption tests and a host window with its caption.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <functional>
#include <memory>

#include "qv/image_compare.hpp"
#include "tlib/caption.hpp"
#include "tlib/caption_host.hpp"

namespace caption_test {

// Creates the one application on first use and shares it between the tests. QApplication keeps
// references to argc and argv, so both are static and outlive it.
inline QApplication& app() {
  static int argc = 1;
  static char name[] = "tlib_caption_test";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = [] {
    auto* a = new QApplication(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    return a;
  }();
  return *instance;
}

// Runs the event loop until the condition holds or the time is up.
inline bool wait_until(const std::function<bool()>& condition, int timeout_ms = 3000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeout_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // processEvents does not carry out deleteLater() calls, so they are sent explicitly; a
    // condition that waits for an object to disappear would otherwise time out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

inline QIcon test_icon() { return qv::test::fixed_test_icon(); }

struct CaptionFixture : ::testing::Test {
  std::unique_ptr<tlib::CaptionHostWindow> window;
  tlib::Caption* caption = nullptr;

  void SetUp() override {
    app();
    // These flags are process-wide, so each test starts by undoing what an earlier one set.
    tlib::caption_set_rtl(false);
    tlib::caption_set_dark(false);
    tlib::caption_set_theme_known(true);
  }
  // A failing ASSERT returns from this helper only, and the test body goes on after it.
  void make_window(const tlib::CaptionOptions& options = {}, QSize client = {400, 200}) {
    window = std::make_unique<tlib::CaptionHostWindow>(options);
    window->setWindowTitle(QStringLiteral("Quorvantix"));
    window->setWindowIcon(test_icon());
    caption = window->caption();
    ASSERT_NE(caption, nullptr);
    window->resize_client(client);
    window->move(100, 100);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // Centre of a button in the caption's coordinates.
  QPoint button_centre(tlib::CaptionButtonKind kind) const {
    const auto g = caption->geometry_now();
    const qreal s = caption->dpi() / 96.0;
    for (const auto& b : g.buttons) {
      // Button rectangles start at row 0, so half the bottom is the middle. Dividing by the scale
      // turns device into logical pixels: close at {1131, 0, 1200, 48} and 144 DPI gives (776,
      // 16).
      if (b.kind == kind) return QPoint(int((b.rect.left + b.rect.right) / 2 / s), int(b.rect.bottom / 2 / s));
    }
    ADD_FAILURE() << "no such button";
    return {};
  }
  // This is free only on a wide enough band: at 96 DPI three buttons take 138 pixels, so on a
  // 400-pixel band they begin at 262, well past 200.
  QPoint free_band_point() const { return QPoint(caption->width() / 2, caption->height() / 2); }
};

}  // namespace caption_test
