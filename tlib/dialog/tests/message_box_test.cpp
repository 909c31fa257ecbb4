// Message boxes on the offscreen platform: answers, the check box, the link, the owner and its
// placement, and calls from other threads.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QThread>
#include <atomic>
#include <thread>

#include "dialog_test_support.hpp"
#include "message_box_parts.hpp"
#include "tlib/dialog/common.hpp"
#include "tlib/dialog/message_box.hpp"

using namespace dialog_test;
using tlib::dialog::MessageBoxRequest;
using tlib::dialog::show_message_box;

namespace {

// Finds a child of the box by type and object name; null when the box was built without that part.
template <class T>
T* part(QDialog* box, const char* name) {
  return box->findChild<T*>(name);
}

// Null when the box has no such button, which is also how a test checks that Yes is absent.
QPushButton* button(QDialog* box, QDialogButtonBox::StandardButton which) {
  auto* buttons = box->findChild<QDialogButtonBox*>();
  return buttons ? buttons->button(which) : nullptr;
}

enum class Action { Escape, Enter, Close, ClickYes, ClickNo, ClickOk };

// Escape and closing the window count as a refusal when there is a choice, but as acceptance when
// OK is the only button. Enter follows the default button, so `default_second` turns its answer
// from Yes into No.
TEST(MessageBox, AnswersByButtonKeyAndClose) {
  struct Case {
    bool ok_only;
    bool default_second;
    Action action;
    bool accepted;
  } cases[] = {
      {false, false, Action::Escape, false}, {true, false, Action::Escape, true},
      {false, false, Action::Close, false},  {true, false, Action::Close, true},
      {false, false, Action::Enter, true},   {false, true, Action::Enter, false},
      {true, false, Action::Enter, true},    {false, false, Action::ClickYes, true},
      {false, true, Action::ClickNo, false}, {true, false, Action::ClickOk, true},
  };
  for (const Case& c : cases) {
    // Armed first because `show_message_box` does not return until the box is answered. Capturing
    // by reference works for the same reason: the locals outlive the callback.
    when_box_opens([&](QDialog* box) {
      switch (c.action) {
        case Action::Escape: QTest::keyClick(box, Qt::Key_Escape); break;
        // Sent to the dialog itself, so the key reaches the default button through the dialog's
        // own handling rather than by naming a button.
        case Action::Enter: QTest::keyClick(box, Qt::Key_Return); break;
        case Action::Close: box->close(); break;
        case Action::ClickYes: button(box, QDialogButtonBox::Yes)->click(); break;
        case Action::ClickNo: button(box, QDialogButtonBox::No)->click(); break;
        case Action::ClickOk: button(box, QDialogButtonBox::Ok)->click(); break;
      }
    });
    MessageBoxRequest r;
    r.title = "Quorvantix";
    r.text = "Question?";
    r.ok_only = c.ok_only;
    r.default_second = c.default_second;
    const auto result = show_message_box(r);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(result->accepted, c.accepted) << int(c.action) << " ok_only " << c.ok_only;
    // No check box was requested, so the state must come back false, whatever the answer.
    EXPECT_FALSE(result->checked);
  }
}

TEST(MessageBox, ShowsTitleTextIconAndButtonTexts) {
  // Shows after the call that the checks inside the callback really ran.
  bool seen = false;
  when_box_opens([&](QDialog* box) {
    seen = true;
    EXPECT_EQ(box->windowTitle(), QString("Quorvantix"));
    EXPECT_EQ(part<QLabel>(box, tlib::dialog::MESSAGE_TEXT_NAME)->text(), QString("First.\n\nSecond <b>bold</b>?"));
    // Plain text keeps the `<b>` in the message visible as typed instead of turning it into bold
    // type.
    EXPECT_EQ(part<QLabel>(box, tlib::dialog::MESSAGE_TEXT_NAME)->textFormat(), Qt::PlainText);
    EXPECT_NE(part<QLabel>(box, tlib::dialog::MESSAGE_ICON_NAME), nullptr);
    EXPECT_EQ(button(box, QDialogButtonBox::Yes)->text(), QString("Ja"));
    EXPECT_EQ(button(box, QDialogButtonBox::No)->text(), QString("Nein"));
    EXPECT_TRUE(button(box, QDialogButtonBox::Yes)->isDefault());
    EXPECT_FALSE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    box->reject();
  });
  MessageBoxRequest r;
  r.title = "Quorvantix";
  r.text = "First.";
  r.extra_text = "Second <b>bold</b>?";
  r.icon = tlib::dialog::ICON_QUESTION;
  r.yes_text = "Ja";
  r.no_text = "Nein";
  ASSERT_TRUE(show_message_box(r).has_value());
  EXPECT_TRUE(seen);

  // No icon for code 0, with or without the user-icon flag; message_box puts its text alone.
  when_box_opens([&](QDialog* box) {
    EXPECT_EQ(part<QLabel>(box, tlib::dialog::MESSAGE_ICON_NAME), nullptr);
    EXPECT_EQ(part<QLabel>(box, tlib::dialog::MESSAGE_TEXT_NAME)->text(), QString("Only this"));
    EXPECT_EQ(button(box, QDialogButtonBox::Yes), nullptr);
    box->accept();
  });
  // The final argument is the icon code; with 0 the icon label is not created at all, rather than
  // left empty.
  const auto plain = tlib::dialog::message_box(nullptr, "T", "Only this", true, false, false, false, 0);
  ASSERT_TRUE(plain.has_value());
  EXPECT_TRUE(*plain);
}

// The two parts are joined by a blank line only when both hold something other than white space,
// and white space beyond ASCII counts too. A blank part is dropped with its separator, while a
// part that is kept is not trimmed: " Main " and " Extra " keep their outer spaces. With both
// blank, the second comes back as it is.
TEST(MessageBox, MessageTextComposition) {
  struct Case {
    const char* text;
    const char* extra;
    const char* shown;
  } cases[] = {
      {"Main", "Extra", "Main\n\nExtra"},       {" \t", "Extra", "Extra"},
      {"Main", "\xe2\x80\x83", "Main"},         {"", "", ""},
      {"\xc2\xa0", " ", " "},                   {" Main ", " Extra ", " Main \n\n Extra "},
  };
  for (const Case& c : cases) EXPECT_EQ(tlib::dialog::detail::compose_message(c.text, c.extra), c.shown) << c.text;
}

TEST(MessageBox, CheckBoxStateIsReturned) {
  for (const bool tick : {false, true}) {
    when_box_opens([&](QDialog* box) {
      auto* check = part<QCheckBox>(box, tlib::dialog::MESSAGE_CHECK_NAME);
      ASSERT_NE(check, nullptr);
      EXPECT_EQ(check->text(), QString("Hold this version"));
      // Clicks near the left edge at half height, where the check indicator sits in a
      // left-to-right layout.
      if (tick) QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
      QTest::keyClick(box, Qt::Key_Escape);
    });
    MessageBoxRequest r;
    r.text = "Update?";
    r.check_label = "Hold this version";
    const auto result = show_message_box(r);
    ASSERT_TRUE(result.has_value());
    // Escape refuses the question, yet the tick must still be reported, so the two results are
    // independent.
    EXPECT_FALSE(result->accepted);
    EXPECT_EQ(result->checked, tick);
  }
}

TEST(MessageBox, LinkShowsItsTextLiterallyAndOpensThroughTheCheck) {
  // Puts the fake opener first on PATH before the box can start anything.
  FakeOpener opener;
  // As root this also sets SUDO_UID, which is why the test clears it at the end.
  const std::string uid = expected_opener_uid();
  const std::string literal = "a <b>&amp; \"c\" <&>";
  when_box_opens([&](QDialog* box) {
    auto* link = part<QLabel>(box, tlib::dialog::MESSAGE_LINK_NAME);
    ASSERT_NE(link, nullptr);
    // Qt must not open the address by itself; the click has to go through the dialog's own handler
    // and its URL check.
    EXPECT_FALSE(link->openExternalLinks());
    // Rendering the markup and reading it back compares what a user sees, independent of how the
    // characters were escaped.
    QTextDocument rendered;
    rendered.setHtml(link->text());
    EXPECT_EQ(rendered.toPlainText().toStdString(), literal);
    // A click on the first character activates the link.
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(link->contentsRect().left() + 3, link->height() / 2));
    box->accept();
  });
  MessageBoxRequest r;
  r.text = "See the notes";
  r.ok_only = true;
  r.link_text = literal;
  r.link_url = "https://example.org/notes?id=1";
  ASSERT_TRUE(show_message_box(r).has_value());
  // The opener is a separate process, so its record can arrive after the box has closed.
  ASSERT_TRUE(opener.wait_for_calls(1));
  EXPECT_EQ(opener.calls()[0].uid, uid);
  EXPECT_EQ(opener.calls()[0].args, std::vector<std::string>{"https://example.org/notes?id=1"});
  unsetenv("SUDO_UID");
}

// The ampersand has to be escaped before the other characters. Done later, it would also hit the
// ampersands just inserted, and `<` would end up as `&amp;lt;` instead of `&lt;`. The second check
// shows that text which already looks escaped is escaped again and so appears literally. The
// target is a fixed `#link`, so the real URL is not in the markup.
TEST(MessageBox, LinkMarkupEscapesInOrder) {
  EXPECT_EQ(tlib::dialog::detail::link_markup("<&>\"").toStdString(), "<a href=\"#link\">&lt;&amp;&gt;&quot;</a>");
  EXPECT_EQ(tlib::dialog::detail::link_markup("&lt;").toStdString(), "<a href=\"#link\">&amp;lt;</a>");
}

TEST(MessageBox, CentredOnTheOwnerInsideItsWorkArea) {
  const QRect work(0, 0, 800, 600);
  struct Case {
    QRect owner;
    QSize box;
    QPoint at;
  } cases[] = {
      {{100, 100, 400, 300}, {200, 101}, {200, 199}},  // halves truncate
      {{-51, 0, 100, 100}, {201, 50}, {0, 25}},          // off the left edge: pushed in
      {{700, 550, 300, 200}, {200, 100}, {600, 500}},    // near the bottom right
      {{0, 0, 100, 100}, {900, 700}, {0, 0}},            // larger than the area: top left
  };
  for (const Case& c : cases)
    EXPECT_EQ(tlib::dialog::detail::centre_in_work_area(c.owner, c.box, work), c.at) << c.owner.x();

  QWidget owner;
  // Puts about half of the owner past the right edge, so centring alone would not keep the box
  // inside the work area.
  owner.setGeometry(QGuiApplication::primaryScreen()->availableGeometry().right() - 150, 100, 300, 200);
  owner.show();
  when_box_opens([&](QDialog* box) {
    EXPECT_EQ(box->parentWidget(), &owner);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(box->frameGeometry())) << box->frameGeometry().x() << "," << box->width();
    // Only the horizontal position needed correcting; vertically the box stays centred on its
    // owner.
    EXPECT_EQ(box->frameGeometry().center().y(), owner.frameGeometry().center().y());
    box->reject();
  });
  ASSERT_TRUE(tlib::dialog::message_box(&owner, "T", "Near the edge", true, false, false, false, 1).has_value());
}

TEST(MessageBox, HiddenOrMinimisedOwnerIsNotUsedButItsTopmostCounts) {
  // Not shown before the first round, which therefore covers the hidden owner; the second round
  // covers the minimised one.
  QWidget owner;
  owner.setWindowFlag(Qt::WindowStaysOnTopHint);
  owner.setGeometry(100, 100, 300, 200);
  for (const bool minimised : {false, true}) {
    if (minimised) {
      owner.showMinimized();
      // The window state can change only after events have run, so wait for it before opening the
      // box.
      ASSERT_TRUE(pump_until([&] { return owner.isMinimized(); }));
    }
    when_box_opens([&](QDialog* box) {
      EXPECT_EQ(box->parentWidget(), nullptr) << minimised;
      // The unusable owner is dropped as parent, but its stay-on-top flag still carries over, or
      // the box could open behind it.
      EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint) << minimised;
      box->reject();
    });
    ASSERT_TRUE(tlib::dialog::message_box(&owner, "T", "x", true, false, false, false, 1).has_value());
  }
}

TEST(MessageBox, RightToLeftMirrorsTheBox) {
  tlib::dialog::set_right_to_left(true);
  when_box_opens([&](QDialog* box) {
    EXPECT_EQ(box->layoutDirection(), Qt::RightToLeft);
    box->reject();
  });
  ASSERT_TRUE(tlib::dialog::message_box(nullptr, "T", "x", true, false, true, true, 2).has_value());
  // The direction is a process-wide setting, so it is put back for the tests that follow.
  tlib::dialog::set_right_to_left(false);
}

TEST(MessageBox, CallFromAWorkerThreadIsShownOnTheGuiThread) {
  QThread* gui = QThread::currentThread();
  std::atomic<bool> box_on_gui{false};
  when_box_opens([&](QDialog* box) {
    // Checks both the thread that owns the box and the one running this callback.
    box_on_gui = box->thread() == gui && QThread::currentThread() == gui;
    part<QCheckBox>(box, tlib::dialog::MESSAGE_CHECK_NAME)->setChecked(true);
    button(box, QDialogButtonBox::Yes)->click();
  });
  std::atomic<bool> done{false};
  // Written by the worker before it sets `done` and read here after `join()`, so it needs no lock.
  std::optional<std::expected<tlib::dialog::MessageBoxResult, tlib::KindError>> answer;
  std::thread worker([&] {
    EXPECT_FALSE(tlib::dialog::on_gui_thread());
    MessageBoxRequest r;
    r.text = "From a worker";
    r.check_label = "Remember";
    answer = show_message_box(r);
    done = true;
  });
  // The worker's call waits for a box that this thread has to run. Joining straight away would
  // block both threads, so the loop is pumped until the answer is in.
  ASSERT_TRUE(pump_until([&] { return done.load(); }));
  worker.join();
  EXPECT_TRUE(box_on_gui);
  ASSERT_TRUE(answer && answer->has_value());
  EXPECT_TRUE((*answer)->accepted);
  EXPECT_TRUE((*answer)->checked);
}

}  // namespace

QV_DIALOG_TEST_MAIN()
