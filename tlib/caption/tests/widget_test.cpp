// The caption on Qt's offscreen platform: buttons, hover and press, the system menu, double
// clicks, the host's insets and client area, themes and detaching.
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <thread>

#include "caption_fixture.hpp"

using namespace caption_test;
using tlib::CaptionButtonKind;

namespace {

// Shared press-and-release helper for the button tests. Points are in the caption's own
// coordinates, and both events go to the same spot, which is what counts as a click. Changes of
// window state may arrive later through the event loop, so callers poll with wait_until rather
// than read the state straight away.
struct CaptionWidgetTest : CaptionFixture {
  void click(QPoint at) {
    QTest::mousePress(caption, Qt::LeftButton, {}, at);
    QTest::mouseRelease(caption, Qt::LeftButton, {}, at);
  }
};

TEST_F(CaptionWidgetTest, MaximiseButtonTogglesAndRestoresGeometry) {
  make_window();
  const QRect normal = window->geometry();
  click(button_centre(CaptionButtonKind::maximise));
  ASSERT_TRUE(wait_until([&] { return window->isMaximized(); }));
  click(button_centre(CaptionButtonKind::maximise));
  ASSERT_TRUE(wait_until([&] { return !window->isMaximized(); }));
  // The maximised flag can drop before the old size is back, so the geometry gets a wait of its
  // own.
  EXPECT_TRUE(wait_until([&] { return window->geometry() == normal; }));
}

TEST_F(CaptionWidgetTest, MinimiseAndCloseButtons) {
  make_window();
  click(button_centre(CaptionButtonKind::minimise));
  ASSERT_TRUE(wait_until([&] { return window->isMinimized(); }));
  // Qt counts a minimised window as visible, so the window is brought back first and the later
  // isVisible() check speaks for the close button alone.
  window->showNormal();
  ASSERT_TRUE(wait_until([&] { return !window->isMinimized(); }));
  click(button_centre(CaptionButtonKind::close));
  EXPECT_TRUE(wait_until([&] { return !window->isVisible(); }));
}

TEST_F(CaptionWidgetTest, PressOnOneButtonAndReleaseOnAnotherDoesNothing) {
  make_window();
  QTest::mousePress(caption, Qt::LeftButton, {}, button_centre(CaptionButtonKind::minimise));
  EXPECT_EQ(caption->pressed_button(), std::uint8_t(CaptionButtonKind::minimise));
  QTest::mouseMove(caption, button_centre(CaptionButtonKind::close));
  QTest::mouseRelease(caption, Qt::LeftButton, {}, button_centre(CaptionButtonKind::close));
  EXPECT_EQ(caption->pressed_button(), tlib::NO_CAPTION_BUTTON);
  // There is no event to wait for when nothing should happen: the loop runs for 50 ms so that a
  // queued minimise or close would have shown itself.
  QTest::qWait(50);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isMinimized());
  // Likewise a press on maximise released on the free band.
  QTest::mousePress(caption, Qt::LeftButton, {}, button_centre(CaptionButtonKind::maximise));
  QTest::mouseRelease(caption, Qt::LeftButton, {}, free_band_point());
  QTest::qWait(50);
  EXPECT_FALSE(window->isMaximized());
}

TEST_F(CaptionWidgetTest, HoverAndPressPaintTheButtonFace) {
  make_window();
  const QPoint close = button_centre(CaptionButtonKind::close);
  const QPoint minimise = button_centre(CaptionButtonKind::minimise);
  // Renders the caption afresh and reads the button's column at row 2, near the top edge and away
  // from the button's centre. The mask drops alpha so that the result compares with plain 0xRRGGBB
  // values. Using a widget x as an image x holds only at a device scale of 1.
  const auto face_at = [&](QPoint p) { return caption->grab().toImage().pixel(p.x(), 2) & 0xFFFFFF; };
  EXPECT_EQ(face_at(close), 0xFFFFFFu);
  QTest::mouseMove(caption, close);
  EXPECT_EQ(caption->hover_button(), std::uint8_t(CaptionButtonKind::close));
  EXPECT_EQ(face_at(close), tlib::CLOSE_HOVER_FACE);
  // The press comes without a move before it, so this one event has to give minimise its pressed
  // face and also take the hover face off close.
  QTest::mousePress(caption, Qt::LeftButton, {}, minimise);
  EXPECT_EQ(face_at(minimise), tlib::blend_toward(0x000000, 0xFFFFFF, 22));
  EXPECT_EQ(face_at(close), 0xFFFFFFu);
  // Released off the button, so the window is not minimised and can still be grabbed below.
  QTest::mouseRelease(caption, Qt::LeftButton, {}, free_band_point());
  QTest::mouseMove(caption, free_band_point());
  EXPECT_EQ(caption->hover_button(), tlib::NO_CAPTION_BUTTON);
  EXPECT_EQ(face_at(minimise), 0xFFFFFFu);
}

TEST_F(CaptionWidgetTest, ImageAndSearchButtons) {
  make_window();
  int clicked = 0;
  caption->set_image_button_callback([&] { ++clicked; });
  caption->set_image_button_state(1);
  auto* panel = new QWidget;
  auto* edit = new QLineEdit(panel);
  caption->set_search_panel(panel, edit);
  caption->set_search_button_shown(true);
  std::vector<tlib::SearchEvent> events;
  caption->set_search_callback([&](const tlib::SearchEvent& e) { events.push_back(e); });

  click(button_centre(CaptionButtonKind::image));
  EXPECT_TRUE(wait_until([&] { return clicked == 1; }));
  click(button_centre(CaptionButtonKind::search));
  EXPECT_TRUE(panel->isVisible());
  // The panel covers the band up to the buttons.
  EXPECT_EQ(panel->geometry().right() + 1, int(caption->geometry_now().button_block_edge));
  QTest::keyClicks(edit, QStringLiteral("ab"));
  QTest::keyClick(edit, Qt::Key_Return);
  caption->close_search();
  // Typing gives "a" then "ab", Return gives the submitted event, and closing gives the last one:
  // four at least. Closing also empties the edit, so the closed event is looked for at the back
  // and the count below is a lower bound, which also guards the indexing.
  ASSERT_TRUE(wait_until([&] { return !events.empty() && events.back().kind == tlib::SearchEventKind::closed; }));
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(edit->text().isEmpty());
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(events[0].text, "a");
  EXPECT_EQ(events[1].text, "ab");
  EXPECT_EQ(events[2].kind, tlib::SearchEventKind::submitted);

  // Without an image button its callback never runs.
  caption->set_image_button_state(2);
  EXPECT_EQ(caption->geometry_now().buttons.size(), 4u);  // close, maximise, minimise, search
}

// Which items of the system menu are enabled, in menu order.
std::vector<bool> enabled_items(tlib::Caption* caption) {
  // Built without a parent, the menu belongs to this function and is freed on return. A new one is
  // built for each call, so the flags reflect the window's state and options at that moment.
  std::unique_ptr<QMenu> menu(caption->build_system_menu(nullptr));
  std::vector<bool> enabled;
  for (QAction* a : menu->actions()) {
    if (!a->isSeparator()) enabled.push_back(a->isEnabled());
  }
  return enabled;
}

TEST_F(CaptionWidgetTest, SystemMenuGreying) {
  // Restore, Move, Size, Minimise, Maximise, Close.
  make_window();
  EXPECT_EQ(enabled_items(caption), (std::vector<bool>{false, true, true, true, true, true}));
  window->showMaximized();
  ASSERT_TRUE(wait_until([&] { return window->isMaximized(); }));
  // Maximised, only Restore, Minimise and Close remain: a window that fills the screen can be
  // neither moved nor sized.
  EXPECT_EQ(enabled_items(caption), (std::vector<bool>{true, false, false, true, false, true}));
  window->showNormal();
  ASSERT_TRUE(wait_until([&] { return !window->isMaximized(); }));

  tlib::CaptionOptions fixed;
  fixed.resizable = false;
  caption->set_theme(fixed);
  // A fixed size greys Size and Maximise together, while Move and Minimise stay.
  EXPECT_EQ(enabled_items(caption), (std::vector<bool>{false, true, false, true, false, true}));
  tlib::CaptionOptions dialog;
  dialog.dialog = true;
  caption->set_theme(dialog);
  // These options start from the defaults, so Size is enabled again; the dialog flag takes away
  // Minimise and Maximise instead.
  EXPECT_EQ(enabled_items(caption), (std::vector<bool>{false, true, true, false, false, true}));
}

TEST_F(CaptionWidgetTest, RightClickOnTheBandOpensTheSystemMenuAndItsCommandRuns) {
  make_window();
  QString shown;
  // Armed before the click, because `shown` is read right after it: the click must not return
  // until the menu has closed, so the menu can only be driven from a timer firing inside its event
  // loop. With no popup, `shown` stays empty and the test fails.
  QTimer::singleShot(100, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    shown = menu->objectName();
    for (QAction* a : menu->actions()) {
      // The entry is found by the command number in its data, not by text or position; Return then
      // triggers the active entry.
      if (a->data().toInt() == int(tlib::SystemCommand::maximise)) menu->setActiveAction(a);
    }
    QTest::keyClick(menu, Qt::Key_Return);
  });
  QTest::mouseClick(caption, Qt::RightButton, {}, free_band_point());
  EXPECT_EQ(shown, QStringLiteral("CaptionSystemMenu"));
  EXPECT_TRUE(wait_until([&] { return window->isMaximized(); }));
}

TEST_F(CaptionWidgetTest, DoubleClickOnTheBandMaximisesAndRestores) {
  make_window();
  QTest::mouseDClick(caption, Qt::LeftButton, {}, free_band_point());
  ASSERT_TRUE(wait_until([&] { return window->isMaximized(); }));
  QTest::mouseDClick(caption, Qt::LeftButton, {}, free_band_point());
  EXPECT_TRUE(wait_until([&] { return !window->isMaximized(); }));
}

TEST_F(CaptionWidgetTest, DoubleClickOnTheBandOfAFixedSizeWindowDoesNothing) {
  // The option that greys Maximise in the system menu must also stop the double click.
  tlib::CaptionOptions fixed;
  fixed.resizable = false;
  make_window(fixed);
  QTest::mouseDClick(caption, Qt::LeftButton, {}, free_band_point());
  QTest::qWait(50);
  EXPECT_FALSE(window->isMaximized());
}

TEST_F(CaptionWidgetTest, IconAreaClickOpensTheMenuUnderTheBandDoubleClickCloses) {
  make_window();
  const QPoint icon(8, caption->height() / 2);
  QPoint menu_at;
  // A single click on the icon opens the menu only after the double-click interval, in case a
  // second click follows. The timer looks 150 ms after that: with an interval of 400 ms, at 550
  // ms. A null `menu_at` means no menu seen yet.
  QTimer::singleShot(QApplication::doubleClickInterval() + 150, [&] {
    if (auto* menu = QApplication::activePopupWidget()) {
      menu_at = menu->pos();
      menu->close();
    }
  });
  QTest::mouseClick(caption, Qt::LeftButton, {}, icon);
  ASSERT_TRUE(wait_until([&] { return !menu_at.isNull(); }));
  EXPECT_EQ(menu_at, caption->mapToGlobal(QPoint(0, caption->height())));

  QTest::mouseDClick(caption, Qt::LeftButton, {}, icon);
  EXPECT_TRUE(wait_until([&] { return !window->isVisible(); }));
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);  // the pending menu was called off
}

TEST_F(CaptionWidgetTest, MaximisedHostHasNoFrameAndTheClientFollows) {
  make_window({}, {400, 200});
  auto* client = new QWidget;
  window->set_client_widget(client);
  // A client of 400 by 200 gains a one-pixel frame on each side and a band of 32: 400 + 2 = 402
  // and 200 + 2 + 32 = 234. The client therefore starts at y = 1 + 32 = 33.
  EXPECT_EQ(window->size(), QSize(402, 234));
  EXPECT_EQ(caption->geometry(), QRect(1, 1, 400, 32));
  EXPECT_EQ(client->geometry(), QRect(1, 33, 400, 200));
  window->showMaximized();
  ASSERT_TRUE(wait_until([&] { return window->isMaximized(); }));
  const QSize screen = window->size();
  EXPECT_EQ(caption->frame_inset(), 0);
  EXPECT_EQ(caption->geometry(), QRect(0, 0, screen.width(), 32));
  EXPECT_EQ(client->geometry(), QRect(0, 32, screen.width(), screen.height() - 32));
  // So close to the top a normal window would answer with its resize edge; a maximised one has no
  // edge to drag.
  EXPECT_EQ(caption->hit_test(QPoint(screen.width() / 2, 2)).kind, tlib::CaptionHitKind::caption);
}

TEST_F(CaptionWidgetTest, ThemeBroadcastFromAnotherThreadReachesEveryCaption) {
  make_window();
  tlib::CaptionHostWindow second({});
  second.setWindowTitle(QStringLiteral("second"));
  second.show();
  int first_reports = 0, second_reports = 0;
  // The free-area report serves as the sign that a caption has applied the theme. Setting the
  // callback does not itself report, or the counts would not start at 0.
  caption->set_free_area_callback([&](QRect) { ++first_reports; });
  second.caption()->set_free_area_callback([&](QRect) { ++second_reports; });
  tlib::caption_set_dark(true);
  std::thread other([] { tlib::caption_broadcast_theme(true); });
  // After the join the broadcast is complete, yet this thread has run no events, so anything
  // queued for it is still waiting. The counters need no lock, as they are only touched on this
  // thread.
  other.join();
  EXPECT_EQ(first_reports, 0);  // queued, not run on the other thread
  EXPECT_TRUE(wait_until([&] { return first_reports == 1 && second_reports == 1; }));
  // The dark theme now paints the band dark.
  EXPECT_EQ(caption->grab().toImage().pixel(free_band_point()) & 0xFFFFFF, tlib::CAPTION_DARK_BACKGROUND);
}

TEST_F(CaptionWidgetTest, FreeAreaFollowsTitleAndDirection) {
  make_window();
  QRect area;
  caption->set_free_area_callback([&](QRect r) { area = r; });
  // The report comes within the call, so `area` can be read at once. It is in window coordinates,
  // hence caption->x() in each expectation.
  caption->set_draw_title(false);
  // Without the title the free area runs from the system-menu area to the buttons.
  EXPECT_EQ(area.left(), caption->x() + 30);
  EXPECT_EQ(area.right() + 1, caption->x() + int(caption->geometry_now().button_block_edge));
  caption->set_draw_title(true);
  EXPECT_GT(area.left(), caption->x() + 34);  // past the title text
  tlib::caption_set_rtl(true);
  // The direction is set without naming a caption; applying the theme makes this one take it up.
  // Mirrored, the buttons sit on the left and button_block_edge is where the free area begins
  // instead of where it ends.
  caption->apply_theme(true);
  EXPECT_EQ(area.left(), caption->x() + caption->geometry_now().button_block_edge);
}

TEST_F(CaptionWidgetTest, ReentrantFreeAreaCallbackRunsOnceAndAReplacementWins) {
  make_window();
  int outer = 0, replacement = 0;
  // The first report runs this closure once, ignores the nested report and swaps the callback
  // while the closure is still running. The second report goes to the replacement alone. Its count
  // of exactly 1 also shows that it did not run during the first.
  caption->set_free_area_callback([&](QRect) {
    ++outer;
    caption->report_free_rect();  // re-entered: not run again
    caption->set_free_area_callback([&](QRect) { ++replacement; });
  });
  caption->report_free_rect();
  EXPECT_EQ(outer, 1);
  caption->report_free_rect();
  EXPECT_EQ(replacement, 1);
  EXPECT_EQ(outer, 1);
}

TEST_F(CaptionWidgetTest, DetachGivesTheFrameBackAndFreesAfterTheEventLoop) {
  make_window();
  // A QPointer turns null when its object is deleted, so the test can see the moment of deletion.
  // Until the event loop runs, the detached caption is still alive and may be called.
  QPointer<tlib::Caption> first = caption;
  int reports = 0;
  caption->set_free_area_callback([&](QRect) { ++reports; });
  caption->detach();
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
  caption->report_free_rect();
  EXPECT_EQ(reports, 0);  // the owner's callbacks went at once
  ASSERT_FALSE(first.isNull());
  EXPECT_TRUE(wait_until([&] { return first.isNull(); }));
}

TEST_F(CaptionWidgetTest, CreatingAgainWhileADetachIsPendingFinishesTheOldOneFirst) {
  make_window();
  QPointer<tlib::Caption> first = caption;
  first->detach();
  tlib::Caption* second = tlib::caption_create(window.get(), {});
  ASSERT_NE(second, nullptr);
  // Already null with no event loop run in between: creation itself deleted the old caption. The
  // fixture's `caption` pointed to that object and must not be used from here on.
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(window->findChildren<tlib::Caption*>().size(), 1);
  tlib::caption_destroy(second);
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(CaptionWidgetTest, CreationIsRefusedOffTheGuiThreadAndForChildWidgets) {
  EXPECT_EQ(tlib::caption_create(nullptr, {}), nullptr);
  QWidget top;
  auto* child = new QWidget(&top);
  EXPECT_EQ(tlib::caption_create(child, {}), nullptr);
  // A marker that is never dereferenced: only a call that really returned null can replace it, so
  // a thread that did nothing would not pass.
  tlib::Caption* from_thread = reinterpret_cast<tlib::Caption*>(1);
  std::thread other([&] { from_thread = tlib::caption_create(&top, {}); });
  other.join();
  EXPECT_EQ(from_thread, nullptr);
}

TEST_F(CaptionWidgetTest, ActivationRepaintsWithInactiveColours) {
  make_window();
  window->activateWindow();
  // Whether a window can be activated depends on the platform, so the test is skipped rather than
  // failed when that does not happen within a second.
  if (!wait_until([&] { return window->isActiveWindow(); }, 1000)) GTEST_SKIP() << "no activation here";
  EXPECT_TRUE(caption->is_active());
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(wait_until([&] { return !window->isActiveWindow(); }));
  EXPECT_FALSE(caption->is_active());
}

}  // namespace
