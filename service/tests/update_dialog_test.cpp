// The update question offscreen: its texts per language, the hold check box, Enter and Escape,
// staying on top, and a call from another thread shown on the GUI thread.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "service/update_dialog.hpp"
#include "service/update_texts.hpp"
#include "support/qt_test_app.hpp"
#include "tlib/dialog/message_box.hpp"

namespace {

using namespace service;

// A key press and release sent to the widget that has the focus (or the box).
void press(QWidget* box, Qt::Key key) {
  QWidget* target = box->focusWidget() ? box->focusWidget() : box;
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier), up(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &down);
  QCoreApplication::sendEvent(target, &up);
}

QWidget* open_box() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == tlib::dialog::MESSAGE_BOX_NAME && w->isVisible()) return w;
  return nullptr;
}

std::vector<std::string> button_texts(QWidget* box) {
  std::vector<std::string> texts;
  for (auto* b : box->findChildren<QPushButton*>()) texts.push_back(b->text().toStdString());
  std::sort(texts.begin(), texts.end());
  return texts;
}

struct Seen {
  std::vector<std::string> buttons;
  bool check_box = false;
  bool on_top = false;
  bool on_gui_thread = false;
  std::string text;
};

// Shows the dialog; `answer_key` answers it once it is seen.
bool ask(const UpdateAnswer& answer, const std::string& language, Qt::Key answer_key, Seen& seen, int& holds,
         std::vector<std::string>& opened) {
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* box = open_box();
    if (!box) return;
    poll.stop();
    seen.buttons = button_texts(box);
    seen.check_box = box->findChild<QCheckBox*>(tlib::dialog::MESSAGE_CHECK_NAME) != nullptr;
    if (auto* cb = box->findChild<QCheckBox*>(tlib::dialog::MESSAGE_CHECK_NAME)) cb->setChecked(true);
    seen.on_top = box->windowFlags() & Qt::WindowStaysOnTopHint;
    seen.on_gui_thread = box->thread() == QCoreApplication::instance()->thread();
    if (auto* label = box->findChild<QLabel*>(tlib::dialog::MESSAGE_TEXT_NAME)) seen.text = label->text().toStdString();
    press(box, answer_key);
  });
  poll.start(10);
  UpdateDialogActions actions;
  actions.open_link = [&](const std::string& url) {
    opened.push_back(url);
    return true;
  };
  actions.hold = [&] { ++holds; };
  return show_update_dialog(answer, language, "Quorvantix", actions);
}

UpdateAnswer answer_with(UpdateStyle style, bool on_top = false) {
  UpdateAnswer a;
  a.update = "https://dl.example/q";
  a.style = style;
  a.text = "Not now";
  a.stay_on_top = on_top;
  return a;
}

TEST(UpdateDialog, LanguagesStylesAndKeys) {
  struct Case {
    const char* what;
    std::string language;
    UpdateAnswer answer;
    Qt::Key key;
    std::vector<std::string> buttons;
    bool check_box, on_top, opened;
  };
  const std::vector<Case> cases = {
      {"pt takes the pt-BR texts, Enter is yes", "pt", answer_with(UpdateStyle::None), Qt::Key_Return, {"Não", "Sim"}, false, false, true},
      {"xx takes English, Escape is no", "xx", answer_with(UpdateStyle::None), Qt::Key_Escape, {"No", "Yes"}, false, false, false},
      {"hold adds the check box", "en", answer_with(UpdateStyle::Hold), Qt::Key_Escape, {"No", "Yes"}, true, false, false},
      {"stay on top", "de", answer_with(UpdateStyle::None, true), Qt::Key_Escape, {"Ja", "Nein"}, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Seen seen;
    int holds = 0;
    std::vector<std::string> opened;
    const bool result = ask(c.answer, c.language, c.key, seen, holds, opened);
    EXPECT_EQ(seen.buttons, c.buttons);
    EXPECT_EQ(seen.check_box, c.check_box);
    EXPECT_EQ(seen.on_top, c.on_top);
    EXPECT_EQ(result, c.opened);
    EXPECT_EQ(opened.size(), c.opened ? 1u : 0u);
    EXPECT_EQ(holds, c.check_box ? 1 : 0) << "a ticked box sends the hold request, whatever the answer";
  }
}

TEST(UpdateDialog, MessageHasItsThreeSentences) {
  Seen seen;
  int holds = 0;
  std::vector<std::string> opened;
  ask(answer_with(UpdateStyle::None), "en", Qt::Key_Escape, seen, holds, opened);
  EXPECT_EQ(seen.text, "This program has been updated.\n\nIt is recommended to download and execute new for stable use.\n\n"
                       "Do you want to download it?");
}

TEST(UpdateDialog, NoUpdateLinkShowsNothing) {
  UpdateAnswer a;
  a.notify = "https://n.example/";
  int calls = 0;
  EXPECT_FALSE(show_update_dialog(a, "en", "Q", {[&](const std::string&) { return ++calls > 0; }, {}}));
  EXPECT_EQ(calls, 0);
}

TEST(UpdateDialog, ACallFromAnotherThreadShowsTheBoxOnTheGuiThread) {
  // The box runs its own loop on the GUI thread: a timer inside that loop answers it.
  bool on_gui_thread = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QWidget* box = open_box()) {
      poll.stop();
      on_gui_thread = box->thread() == QCoreApplication::instance()->thread();
      press(box, Qt::Key_Escape);
    }
  });
  poll.start(10);
  std::atomic<bool> done = false;
  bool result = true;
  std::vector<std::string> opened;
  std::thread worker([&] {
    result = show_update_dialog(answer_with(UpdateStyle::None), "en", "Q",
                                {[&](const std::string& u) { opened.push_back(u); return true; }, {}});
    done = true;
  });
  const bool answered = service_test::spin_until([&] { return done.load(); }, 10000);
  worker.join();
  ASSERT_TRUE(answered);
  EXPECT_TRUE(on_gui_thread);
  EXPECT_FALSE(result);
  EXPECT_TRUE(opened.empty());
}

TEST(UpdateTexts, Rows) {
  EXPECT_EQ(update_texts_for("pt").code, "pt-BR");
  EXPECT_EQ(update_texts_for("xx").code, "en");
  EXPECT_EQ(update_texts_for("zh_TW").code, "zh-Hant");
  EXPECT_EQ(update_texts_for("ar").yes, "نعم");
  for (const auto& row : UPDATE_TEXTS) {
    const std::string lines = update_message_lines(row.message);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 4) << row.code;
  }
}

}  // namespace

// The application lives on main's stack: destroyed before the exit handlers run, which Qt's
// input devices need.
int main(int argc, char** argv) {
  // Listing the tests at build time runs this too, without the test's environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
