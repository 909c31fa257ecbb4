// The view window under a real X server with a window manager: presented pixels, real input
// through xdotool, the input method, the clipboard, cursors and frame pacing.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QInputMethodEvent>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "events/event.hpp"
#include "host/host.hpp"
#include "tarvoui_view/view.hpp"
#include "view_test_support.hpp"
#include "editing/editing.hpp"
#include "window/view_widget.hpp"

namespace {

// Each test gets a fresh top-level widget and host with the document below loaded, and starts once
// the window is exposed, active and has a frame. Input is then sent by xdotool at points taken
// from the stylesheet and mapped to the screen. It arrives through the X server at some later
// time, so results are polled with wait_until. The emoji and input method events are sent straight
// to the widget instead, and their effect is checked at once. Key and wheel listeners write into a
// record that belongs to the fixture.
constexpr int WIDTH = 320, HEIGHT = 200;

// The tests aim at fixed points inside these boxes, such as (50, 20) in #f, (50, 80) in #hand,
// (150, 80) in #box and (40, 132) in #s. Moving or resizing a box means changing those points too.
const char* const CSS =
    "html,body{margin:0;padding:0}body{background:#fff;font:16px/20px TarvoBox}"
    "#f{position:absolute;left:10px;top:10px;width:200px;height:24px;border:1px solid #000}"
    "#hand{position:absolute;left:10px;top:60px;width:80px;height:40px;background:#39c;cursor:pointer}"
    "#box{position:absolute;left:120px;top:60px;width:80px;height:40px;background:linear-gradient(#f00,#00f);"
    "border-radius:8px}"
    "#s{position:absolute;left:10px;top:120px;width:100px;height:24px}"
    "#para{position:absolute;left:130px;top:120px;margin:0}";
// The disabled option must stay in the middle, at index 1: the select test counts on stepping over
// it or onto it.
const char* const HTML =
    "<input id=f><div id=hand></div><div id=box></div>"
    "<select id=s><option>one</option><option disabled>two</option><option>three</option></select>"
    "<p id=para>copy me</p>";

using tui_view_test::wait_until;

struct Recorded {
  std::vector<tui::KeyPayload> keys;
  int wheels = 0;
  float wheel_delta = 0;
};

// The payload is read as a key, which holds because SetUp registers this for keydown alone. The
// data pointer is the fixture's record.
void on_key(tui_event* e, void* data) { static_cast<Recorded*>(data)->keys.push_back(e->payload.key); }
// Keeps both the number of events and the sum of their deltas, so a notch split into several
// events can be told from a single one.
void on_wheel(tui_event* e, void* data) {
  auto* r = static_cast<Recorded*>(data);
  ++r->wheels;
  r->wheel_delta += e->payload.pointer.wheel_delta;
}

struct ViewWindowTest : ::testing::Test {
  QWidget* top = nullptr;
  tui_host* host = nullptr;
  Recorded recorded;

  // Runs once per suite, and the OpenGL fixture inherits it, so these calls can be repeated within
  // one process. The box font is registered here, before a document that names it is loaded.
  static void SetUpTestSuite() {
    tui_view_test::app();
    tui_view_test::register_box_font();
    tarvoui_view::install_qt_services();
  }
  // Called from SetUp and not from a constructor, so a derived fixture's override takes effect.
  virtual tui::PresenterKind presenter() const { return tui::PresenterKind::Raster; }
  void SetUp() override {
    // The presenter is forced before tui_attach makes the view.
    tui::force_presenter(presenter());
    top = new QWidget;
    top->resize(WIDTH, HEIGHT);
    host = tui_host_create();
    ASSERT_EQ(tui_load_css(host, CSS, std::strlen(CSS)), 0);
    ASSERT_EQ(tui_load_html(host, HTML, std::strlen(HTML)), 0);
    ASSERT_EQ(tui_attach(host, top), 0) << tui_last_error();
    tui_host_set_bounds(host, 0, 0, WIDTH, HEIGHT);
    // Nodes exist once the HTML is loaded, so listeners come after it. The wheel listener sits on
    // the root to hear events from whatever element is under the pointer.
    tui_node* f = node("f");
    tui_on(f, "keydown", 7, on_key, &recorded);
    tui_on(tui_document_root(tui_host_document(host)), "wheel", 5, on_wheel, &recorded);
    top->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    top->activateWindow();
    // Keys from xdotool go to the window that has the focus, so typing before activation would be
    // lost to this one.
    ASSERT_TRUE(wait_until([&] { return top->isActiveWindow(); }));
    ASSERT_TRUE(wait_until([&] { return !tui::qt_view(host->view).frame.isNull(); }));
    QTest::qWait(50);
  }
  // The host is destroyed before the widget it is attached to.
  void TearDown() override {
    tui_host_destroy(host);
    delete top;
  }
  tui_node* node(const char* id) { return tui_get_element_by_id(tui_host_document(host), id, std::strlen(id)); }
  tui::ViewWidget& widget() { return *tui::qt_view(host->view).widget; }
  std::string value(const char* id) {
    size_t n = 0;
    const char* v = tui_get_value(node(id), &n);
    return v ? std::string(v, n) : std::string();
  }
  // Blocks until xdotool has exited, and the test's event loop does not run meanwhile. The effects
  // show up in the wait that follows a call.
  void xdotool(const QStringList& args) {
    ASSERT_EQ(QProcess::execute("xdotool", args), 0) << args.join(' ').toStdString();
  }
  // The window manager decides where the window stands, so the point is mapped to screen
  // coordinates first. With --sync the click is held back until the pointer has moved.
  void click_at(int x, int y, int button = 1) {
    const QPoint g = top->mapToGlobal(QPoint(x, y));
    xdotool({"mousemove", "--sync", QString::number(g.x()), QString::number(g.y()), "click", QString::number(button)});
  }
  // What the X server shows of the window equals the offscreen render of the same document.
  void expect_shows_offscreen_render() {
    // A second host built from the same strings gives the expected picture. The comparison is
    // exact, with no tolerance, so it suits a document whose state has not been changed by input.
    tui_host* other = tui_host_create();
    tui_load_css(other, CSS, std::strlen(CSS));
    tui_load_html(other, HTML, std::strlen(HTML));
    const QImage expected =
        tarvoui_view::render_offscreen(other, WIDTH, HEIGHT, 1).convertToFormat(QImage::Format_RGB32);
    tui_host_destroy(other);
    QImage shown;
    // The grab is repeated, since the X server may still be showing an earlier state on the first
    // try.
    const bool same = wait_until([&] {
      shown = top->screen()->grabWindow(top->winId()).toImage().convertToFormat(QImage::Format_RGB32);
      return shown.size() == expected.size() && shown == expected;
    });
    EXPECT_TRUE(same) << "grabbed " << shown.width() << "x" << shown.height();
  }
  // Waits for the focus to reach the input, so that keys sent next do not overtake the click.
  void focus_input() {
    click_at(50, 20);
    ASSERT_TRUE(wait_until([&] { return tui_host_document(host)->focused == node("f"); }));
  }
};

TEST_F(ViewWindowTest, TheRasterPresenterShowsTheOffscreenRender) {
  expect_shows_offscreen_render();
}

// The same through OpenGL (Mesa's llvmpipe under Xvfb).
struct GlViewWindowTest : ViewWindowTest {
  tui::PresenterKind presenter() const override { return tui::PresenterKind::OpenGl; }
};

TEST_F(GlViewWindowTest, TheGlPresenterShowsTheOffscreenRender) {
  ASSERT_TRUE(widget().presents_with_gl());
  expect_shows_offscreen_render();
  // Asked again after the comparison: a view that had fallen back to raster could show the same
  // pixels.
  EXPECT_TRUE(widget().presents_with_gl());
}

TEST_F(ViewWindowTest, ClickFocusesAndTypingArrivesOncePerCharacter) {
  focus_input();
  xdotool({"type", "--delay", "20", "abc"});
  ASSERT_TRUE(wait_until([&] { return value("f") == "abc"; })) << value("f");
  // One emoji, a surrogate pair in UTF-16 (xdotool cannot type outside the keymap reliably).
  QKeyEvent emoji(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("\xF0\x9F\x98\x80"));
  QCoreApplication::sendEvent(&widget(), &emoji);
  EXPECT_EQ(value("f"), "abc\xF0\x9F\x98\x80");
  // One BackSpace has to remove the whole character, both UTF-16 halves and all four UTF-8 bytes.
  xdotool({"key", "BackSpace"});
  ASSERT_TRUE(wait_until([&] { return value("f") == "abc"; })) << value("f");
}

TEST_F(ViewWindowTest, CtrlCGivesKey67WithCharacter99) {
  focus_input();
  recorded.keys.clear();
  xdotool({"key", "ctrl+c"});
  // Ctrl is a key press of its own and may be recorded first, so the wait looks for code 67 and
  // not for the first entry.
  ASSERT_TRUE(wait_until([&] {
    for (const auto& k : recorded.keys) {
      if (k.key_code == 67) return true;
    }
    return false;
  }));
  for (const auto& k : recorded.keys) {
    if (k.key_code != 67) continue;
    EXPECT_EQ(k.character, 99);
    EXPECT_TRUE(k.modifiers & tui::MOD_CTRL);
  }
}

TEST_F(ViewWindowTest, ClipboardCopyAndPasteRoundTrip) {
  focus_input();
  xdotool({"type", "hello"});
  ASSERT_TRUE(wait_until([&] { return value("f") == "hello"; }));
  xdotool({"key", "ctrl+a", "ctrl+c"});
  ASSERT_TRUE(wait_until([&] { return QGuiApplication::clipboard()->text() == "hello"; }));
  QGuiApplication::clipboard()->setText("xyz");
  // End drops the selection left by Ctrl+A. Without it the paste would replace "hello" and leave
  // just "xyz".
  xdotool({"key", "End", "ctrl+v"});
  ASSERT_TRUE(wait_until([&] { return value("f") == "helloxyz"; })) << value("f");
}

TEST_F(ViewWindowTest, WheelNotchesReachTheDocument) {
  // X reports the wheel as buttons, and button 5 is one step down.
  click_at(150, 150, 5);  // one notch towards the user
  ASSERT_TRUE(wait_until([&] { return recorded.wheels == 1; }));
  EXPECT_FLOAT_EQ(recorded.wheel_delta, -1);
}

TEST_F(ViewWindowTest, CursorFollowsTheElementUnderThePointer) {
  const QPoint g = top->mapToGlobal(QPoint(50, 80));
  xdotool({"mousemove", "--sync", QString::number(g.x()), QString::number(g.y())});
  EXPECT_TRUE(wait_until([&] { return widget().cursor().shape() == Qt::PointingHandCursor; }));
  // This point lies outside the positioned boxes; the paragraph's seven 16 px glyphs end at x =
  // 242.
  const QPoint f = top->mapToGlobal(QPoint(250, 180));
  xdotool({"mousemove", "--sync", QString::number(f.x()), QString::number(f.y())});
  EXPECT_TRUE(wait_until([&] { return widget().cursor().shape() == Qt::ArrowCursor; }));
}

TEST_F(ViewWindowTest, InputMethodPreeditAndCommit) {
  focus_input();
  EXPECT_TRUE(widget().inputMethodQuery(Qt::ImEnabled).toBool());
  // Places the caret after the first character of the preedit text; the non-zero length makes it
  // visible.
  QList<QInputMethodEvent::Attribute> attributes{{QInputMethodEvent::Cursor, 1, 1}};
  QInputMethodEvent preedit(QString::fromUtf8("\xED\x95\x9C"), attributes);
  QCoreApplication::sendEvent(&widget(), &preedit);
  std::uint32_t length = 0;
  EXPECT_EQ(std::string(tui::input_display_text(node("f"), &length)), "\xED\x95\x9C");
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("\xED\x95\x9C\xEA\xB8\x80"));
  QCoreApplication::sendEvent(&widget(), &commit);
  EXPECT_EQ(value("f"), "\xED\x95\x9C\xEA\xB8\x80");
  // The commit event carries no preedit text, so the composition ends. Were it still shown, the
  // display text would be longer than the value.
  EXPECT_EQ(std::string(tui::input_display_text(node("f"), &length)), value("f"));
  const QRectF caret = widget().inputMethodQuery(Qt::ImCursorRectangle).toRectF();
  EXPECT_GT(caret.height(), 0);
}

TEST_F(ViewWindowTest, KeysEditTheValueAndCutReachesTheClipboard) {
  focus_input();
  xdotool({"type", "--delay", "20", "hello world"});
  ASSERT_TRUE(wait_until([&] { return value("f") == "hello world"; })) << value("f");
  // Ctrl+BackSpace removes "world" and leaves "hello " with its space. Home and Shift+End then
  // select these six characters for the cut.
  xdotool({"key", "ctrl+BackSpace", "Home", "shift+End", "ctrl+x"});
  ASSERT_TRUE(wait_until([&] { return QGuiApplication::clipboard()->text() == "hello "; }))
      << QGuiApplication::clipboard()->text().toStdString();
  EXPECT_EQ(value("f"), "");
  xdotool({"key", "ctrl+z"});
  ASSERT_TRUE(wait_until([&] { return value("f") == "hello "; })) << value("f");
}

TEST_F(ViewWindowTest, ASelectOpensOnClickAndChoosesByKeyboard) {
  click_at(40, 132);
  ASSERT_TRUE(wait_until([&] { return tui_host_document(host)->popup != nullptr; }));
  // Down moves to the disabled row; Enter chooses it, which changes nothing.
  xdotool({"key", "Down", "Return"});
  ASSERT_TRUE(wait_until([&] { return tui_host_document(host)->popup == nullptr; }));
  EXPECT_EQ(tui_selected_index(node("s")), 0);
  // On the focused select, Down skips the disabled option.
  xdotool({"key", "Down"});
  ASSERT_TRUE(wait_until([&] { return tui_selected_index(node("s")) == 2; }));
  // Space opens the list at row 2. Inside the list the disabled row is a stop, so it takes two Ups
  // to reach row 0.
  xdotool({"key", "space", "Up", "Up", "Return"});
  ASSERT_TRUE(wait_until([&] { return tui_host_document(host)->popup == nullptr && tui_selected_index(node("s")) == 0; }))
      << tui_selected_index(node("s"));
}

TEST_F(ViewWindowTest, ADraggedSelectionIsCopiedToTheClipboard) {
  // Cleared so that text left by an earlier test cannot satisfy the wait below.
  QGuiApplication::clipboard()->clear();
  const QPoint from = top->mapToGlobal(QPoint(131, 130));
  const QPoint to = top->mapToGlobal(QPoint(130 + 4 * 16 + 1, 130));  // "copy": four 16 px glyphs
  xdotool({"mousemove", "--sync", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
  // A move with the button held, ending at x = 185 inside the fourth glyph, comes before the final
  // one at 195, just past it.
  xdotool({"mousemove", "--sync", QString::number(to.x() - 10), QString::number(to.y())});
  xdotool({"mousemove", "--sync", QString::number(to.x()), QString::number(to.y()), "mouseup", "1"});
  xdotool({"key", "ctrl+c"});
  ASSERT_TRUE(wait_until([&] { return QGuiApplication::clipboard()->text() == "copy"; }))
      << QGuiApplication::clipboard()->text().toStdString();
}

TEST_F(ViewWindowTest, ATooltipShowsAfterTheDelayAndGoesOnAKey) {
  tui_set_attribute(node("box"), "title", 5, "gradient", 8);
  const QPoint g = top->mapToGlobal(QPoint(150, 80));
  xdotool({"mousemove", "--sync", QString::number(g.x()), QString::number(g.y())});
  ASSERT_TRUE(wait_until([&] { return tui_host_document(host)->tooltip != nullptr; }));
  std::size_t length = 0;
  EXPECT_STREQ(tui_get_text_content(tui_host_document(host)->tooltip, &length), "gradient");
  xdotool({"key", "shift"});
  EXPECT_TRUE(wait_until([&] { return tui_host_document(host)->tooltip == nullptr; }));
}

TEST_F(ViewWindowTest, FramesArePacedByWhatChanges) {
  QTest::qWait(200);
  int before = widget().frames_run();
  QTest::qWait(1000);
  EXPECT_EQ(widget().frames_run(), before) << "frames while nothing changed";
  const char* css = "@keyframes spin{from{opacity:0.2}to{opacity:1}}#box{animation:spin 0.5s infinite alternate}";
  // The full stylesheet is passed again with the animation appended. It repeats without end, so it
  // is still running during both measurements below.
  tui_load_css(host, (std::string(CSS) + css).c_str(), std::strlen(CSS) + std::strlen(css));
  QTest::qWait(200);
  before = widget().frames_run();
  QTest::qWait(1000);
  EXPECT_GE(widget().frames_run() - before, 50);
  top->showMinimized();
  // Gives the window manager time to minimise the window before counting starts.
  QTest::qWait(300);
  before = widget().frames_run();
  QTest::qWait(1000);
  const int minimised = widget().frames_run() - before;
  // A 16 ms timer gives about 62 frames in a second, so the bounds leave room for a slow machine
  // but not for a much faster rate.
  EXPECT_GE(minimised, 30);  // the 16 ms fallback still runs the animation
  EXPECT_LE(minimised, 70);
}

}  // namespace
