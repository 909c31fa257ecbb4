// Host life cycle, attach, bounds and scale, the frame sequence and the last-error text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "status/error.hpp"
#include "css/style_sheet.hpp"
#include "text/font_registry.hpp"
#include "host/host.hpp"
#include "services/headless.hpp"
#include "tui_fixture.hpp"

using namespace tui_test;
using tui::HeadlessView;

struct HostTest : HostFixture {
  // Looks the view up on each call because detach clears host->view and a later attach sets it
  // anew. A pointer kept from before a detach must not be used.
  HeadlessView* view() { return tui::headless_view(host->view); }
  // A failed ASSERT leaves only this helper, so the calling test would carry on without a view.
  void attach() { ASSERT_EQ(tui_attach(host, fake_parent()), 0); }
};

TEST_F(HostTest, CreateSetsDefaults) {
  EXPECT_EQ(host->width, 320);
  EXPECT_EQ(host->height, 240);
  EXPECT_EQ(host->show, 1);
  EXPECT_EQ(doc->viewport_width, 320.0f);
  EXPECT_EQ(doc->viewport_height, 240.0f);
  EXPECT_EQ(tui_host_document(nullptr), nullptr);
  EXPECT_FLOAT_EQ(tui_host_scale(host), 1.0f);
  EXPECT_FLOAT_EQ(tui_host_scale(nullptr), 1.0f);
}

TEST_F(HostTest, AttachStatusCodes) {
  EXPECT_EQ(tui_attach(nullptr, fake_parent()), 1);
  EXPECT_EQ(last_error(), "attach: bad argument");
  EXPECT_EQ(tui_attach(host, nullptr), 1);
  EXPECT_EQ(last_error(), "attach: bad argument");
  // The forced failure applies to one attach only; the later attach succeeds. Its text reaches
  // last_error unchanged, and host->view stays null so that a retry is possible.
  tui::headless_fail_next_attach("CreateWindowEx failed (5)");
  EXPECT_EQ(tui_attach(host, fake_parent()), 4);
  EXPECT_EQ(last_error(), "CreateWindowEx failed (5)");
  EXPECT_EQ(host->view, nullptr);
  // Bounds and scale set while there is no view are kept on the host and handed to the view when
  // it attaches, which the checks on `v` confirm.
  tui_host_set_bounds(host, 5, 6, 200, 100);
  host->scale_override = 1.5f;
  attach();
  HeadlessView* v = view();
  EXPECT_TRUE(v->visible);
  EXPECT_EQ(v->x, 5);
  EXPECT_EQ(v->width, 200);
  EXPECT_FLOAT_EQ(v->scale_override, 1.5f);
  EXPECT_GE(v->invalidations, 1);
  EXPECT_TRUE(doc->root->dirty & tui::DIRTY_LAYOUT);
  EXPECT_EQ(tui_attach(host, fake_parent()), 3);
  EXPECT_EQ(last_error(), "attach: already attached");
  EXPECT_EQ(view(), v);  // the first view keeps working
  tui_host_frame(host);
  EXPECT_EQ(v->paints.size(), 1u);
}

TEST_F(HostTest, ScaleAndBoundsWithAView) {
  attach();
  EXPECT_FLOAT_EQ(tui_host_scale(host), 1.0f);
  // The scale is taken from the first source that is set: the host's override, then the view's,
  // then the DPI scale. The steps set them from weakest to strongest, giving 2, 1.25 and 3.
  view()->dpi_scale = 2.0f;
  EXPECT_FLOAT_EQ(tui_host_scale(host), 2.0f);
  view()->scale_override = 1.25f;
  EXPECT_FLOAT_EQ(tui_host_scale(host), 1.25f);
  host->scale_override = 3.0f;
  EXPECT_FLOAT_EQ(tui_host_scale(host), 3.0f);
  tui_host_set_bounds(host, 0, 0, 640, 0);
  EXPECT_EQ(host->height, 0);
  EXPECT_EQ(view()->height, 1);  // the window keeps at least a pixel
  EXPECT_EQ(doc->viewport_width, 640.0f);  // through the view's size answer
  EXPECT_EQ(doc->viewport_height, 1.0f);
  tui_host_detach(host);
  EXPECT_EQ(host->view, nullptr);
  // Without a view the viewport follows the bounds directly. The host's scale override of 3 is
  // still set, but the height arrives as 200, not divided.
  tui_host_set_bounds(host, 0, 0, 300, 200);
  EXPECT_EQ(doc->viewport_height, 200.0f);
}

TEST_F(HostTest, LoadArguments) {
  ASSERT_EQ(load("<p>x</p>"), 0);
  // Null with length 0 is accepted as an empty document: the old paragraph goes and body remains
  // without children. Null with a non-zero length is refused.
  EXPECT_EQ(tui_load_html(host, nullptr, 0), 0);
  EXPECT_EQ(tui_first_child(body()), nullptr);
  EXPECT_EQ(tui_load_html(host, nullptr, 5), 1);
  EXPECT_EQ(last_error(), "load_html: bad argument");
  EXPECT_EQ(tui_load_html(nullptr, "x", 1), 1);
  EXPECT_EQ(tui_load_css(host, nullptr, 5), 1);
  EXPECT_EQ(last_error(), "load_css: bad argument");
  EXPECT_EQ(tui_load_css(nullptr, "", 0), 1);
}

TEST_F(HostTest, LoadCssReplacesTheAuthorSheet) {
  ASSERT_EQ(load("<div id=a><p id=p>x</p></div>"), 0);
  const std::string first = "a{color:red} i{color:blue}";
  ASSERT_EQ(tui_load_css(host, first.data(), first.size()), 0);
  ASSERT_NE(doc->author_sheet, nullptr);
  EXPECT_EQ(doc->author_sheet->rule_count, 2u);
  ASSERT_EQ(tui_load_css(host, "p{color:red}", 12), 0);
  EXPECT_EQ(doc->author_sheet->rule_count, 1u);  // replaced, not added to
  EXPECT_EQ(tui_query_selector(doc, "p", 1), by_id("p"));
  ASSERT_EQ(tui_load_css(host, nullptr, 0), 0);
  // Loading nothing still leaves a sheet object with zero rules, so author_sheet can be
  // dereferenced afterwards.
  EXPECT_EQ(doc->author_sheet->rule_count, 0u);
}

TEST_F(HostTest, AuthorSheetFlagsDriveTreeInvalidation) {
  ASSERT_EQ(load("<div id=a><p id=p>x</p></div><span id=s></span>"), 0);
  const std::string sheet = "div:has(> .hit) { color: red } li:first-child { color: blue }";
  ASSERT_EQ(tui_load_css(host, sheet.data(), sheet.size()), 0);
  // Both flags describe the sheet, not the page: `structural` is set although the document has no
  // li at all.
  EXPECT_EQ(doc->sheet_hooks.has, 1);
  EXPECT_EQ(doc->sheet_hooks.structural, 1);
  // Loading leaves nodes dirty, so the bits are cleared before each change; what is set afterwards
  // then comes from that change alone.
  auto clean = [&] {
    for (tui::Node* n : {by_id("a"), by_id("p"), by_id("s"), body()}) n->dirty = 0;
  };
  clean();
  // With the class added, #a starts to match div:has(> .hit), so #a must be restyled although the
  // change was made on its child. body is not a subject of that rule and stays untouched.
  ASSERT_EQ(tui_class_add(by_id("p"), "hit", 3), 0);
  EXPECT_TRUE(by_id("a")->dirty & tui::DIRTY_STYLE);  // the :has() subject above the change
  EXPECT_FALSE(body()->dirty & tui::DIRTY_STYLE);
  clean();
  // Structural pseudo-classes: an insertion restyles the parent.
  ASSERT_EQ(tui_append_child(by_id("s"), el("i")), 0);
  // No rule names a span, yet it is restyled: the sheet-wide flag decides, not a match against
  // this parent.
  EXPECT_TRUE(by_id("s")->dirty & tui::DIRTY_STYLE);
}

TEST_F(HostTest, FontFacesAreRegistered) {
  const std::string sheet = "@font-face { font-family: \"Brand Face\"; src: url(brand.woff2) }";
  ASSERT_EQ(tui_load_css(host, sheet.data(), sheet.size()), 0);
  // The lookup uses lower case while the sheet says "Brand Face", so family names are matched
  // without regard to case.
  tui::FontFamilyEntry* e = tui::font_family_find("brand face", 10, false);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->requested, 1);
}

TEST_F(HostTest, FramesAreFullAfterAttachThenPartial) {
  // Makes the frame code read its TARVO_ variables afresh, so settings picked up in an earlier
  // test cannot force full paints here.
  tui::reset_frame_environment();
  tui_host_frame(host);  // no view: nothing
  attach();
  ASSERT_EQ(load("<p>x</p>"), 0);
  tui_host_frame(host);
  tui_host_frame(host);
  HeadlessView* v = view();
  ASSERT_EQ(v->paints.size(), 2u);
  EXPECT_TRUE(v->paints[0].full);
  // An unchanged frame is still recorded as a paint, but as a partial one whose damage has zero
  // width.
  EXPECT_FALSE(v->paints[1].full);
  EXPECT_EQ(v->paints[1].damage.width, 0.0f);
  EXPECT_EQ(v->paints[0].clear_colour, 0xFFFFFFFFu);  // transparent html and body: white
  EXPECT_EQ(host->dirty, 0);
  EXPECT_EQ(host->in_frame, 0);
  EXPECT_EQ(v->frames_requested, 2);
  EXPECT_FALSE(v->animations_running);
  // A change forces the next frame to repaint fully, as does force full.
  tui_set_attribute(tui_first_child(body()), "title", 5, "t", 1);
  tui_host_frame(host);
  EXPECT_TRUE(v->paints.back().full);
  // force_full and repaint_all are one-shot: the frame that honours them also resets them. The
  // last frame before the detach is partial again, which shows that none of the requests lingers.
  host->force_full = 1;
  tui_host_frame(host);
  EXPECT_TRUE(v->paints.back().full);
  EXPECT_EQ(host->force_full, 0);
  doc->repaint_all = 1;
  tui_host_frame(host);
  EXPECT_TRUE(v->paints.back().full);
  EXPECT_EQ(doc->repaint_all, 0);
  tui_host_frame(host);
  EXPECT_FALSE(v->paints.back().full);
  // A second attach after detach starts full again.
  tui_host_detach(host);
  attach();
  tui_host_frame(host);
  EXPECT_TRUE(view()->paints.back().full);
}

TEST_F(HostTest, StampClockUsesTheServiceClock) {
  tui::headless_set_now(1234.5);
  tui_host_stamp_clock(host);
  EXPECT_EQ(doc->current_time, 1234.5);
  tui_host_stamp_clock(nullptr);
  tui::headless_set_now(0);
}

TEST_F(HostTest, ClearColourComesFromHtmlThenBody) {
  attach();
  ASSERT_EQ(load("<p>x</p>"), 0);
  struct Case {
    const char* css;
    std::uint32_t clear;
  };
  const Case cases[] = {
      {"", 0xFFFFFFFFu},                                                  // both transparent: white
      {"body { background-color: #102030 }", 0xFF102030u},                 // html transparent: the body's
      {"html { background-color: #405060 } body { background: red }", 0xFF405060u},
      {"body { background-color: rgba(0, 0, 255, 0.5) }", 0xFFFFFFFFu},   // not opaque: white
  };
  for (const Case& c : cases) {
    // Each load replaces the previous author sheet, so a colour from one case cannot leak into the
    // next. In the third case both backgrounds are opaque and the one on html wins over body's
    // red.
    ASSERT_EQ(tui_load_css(host, c.css, strlen(c.css)), 0);
    tui_host_frame(host);
    EXPECT_EQ(view()->paints.back().clear_colour, c.clear) << c.css;
  }
}

TEST_F(HostTest, CompositionClearsTransparent) {
  // Has to be set before attaching, because the view is already marked as raised when attach
  // returns. The clear colour is then 0 even though transparent backgrounds would otherwise give
  // opaque white.
  host->composition = 1;
  attach();
  EXPECT_EQ(view()->raised, 1);
  tui_host_frame(host);
  EXPECT_EQ(view()->paints.back().clear_colour, 0u);
}

TEST_F(HostTest, FullPaintEnvironmentAndFrameLog) {
  setenv("TARVO_FULLPAINT", "", 1);
  // A value of "0" does not switch the log off; three lines are still expected, so it is the
  // presence of the variable that counts.
  setenv("TARVO_FRAMELOG", "0", 1);
  tui::reset_frame_environment();
  attach();
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) tui_host_frame(host);
  const std::string log = testing::internal::GetCapturedStderr();
  // The variables are unset and re-read before the checks, since an ASSERT in the loop below would
  // leave the test early and let later tests inherit them.
  unsetenv("TARVO_FULLPAINT");
  unsetenv("TARVO_FRAMELOG");
  tui::reset_frame_environment();
  for (const auto& p : view()->paints) EXPECT_TRUE(p.full);
  int lines = 0;
  std::size_t start = 0;
  // Walks the log line by line. Each line has to end in a newline, otherwise find returns npos and
  // the test stops instead of looping on a bad offset.
  while (start < log.size()) {
    const std::size_t end = log.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = log.substr(start, end - start);
    EXPECT_NE(line.find(" FULL 0x0 n=0  layout "), std::string::npos) << line;
    EXPECT_NE(line.find(" paint "), std::string::npos) << line;
    EXPECT_NE(line.find(" diff "), std::string::npos) << line;
    EXPECT_NE(line.find(" render "), std::string::npos) << line;
    EXPECT_EQ(line.find(','), std::string::npos) << line;
    ++lines;
    start = end + 1;
  }
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(log.rfind("0.0 FULL", 0), 0u);  // no earlier logged frame
}

TEST_F(HostTest, FrameLogIsOffByDefault) {
  unsetenv("TARVO_FRAMELOG");
  tui::reset_frame_environment();
  attach();
  testing::internal::CaptureStderr();
  tui_host_frame(host);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(HostTest, CaretBlinkFollowsTheFocusedTextControl) {
  attach();
  ASSERT_EQ(load("<input id=i><input id=c type=checkbox><div disabled><textarea id=t></textarea></div>"), 0);
  struct Case {
    const char* id;
    bool view_focus;
    bool blink;
  };
  // Blinking needs both a focused text control and keyboard focus on the view. The checkbox has
  // both kinds of focus but is no text control, and the textarea sits inside a div marked
  // disabled, so neither blinks.
  for (Case c : {Case{"i", true, true}, {"i", false, false}, {"c", true, false}, {"t", true, false}}) {
    doc->focused = by_id(c.id);
    view()->keyboard_focus = c.view_focus;
    tui_host_frame(host);
    EXPECT_EQ(view()->caret_blink, c.blink) << c.id << " " << c.view_focus;
  }
  doc->tooltip_pending = true;
  tui_host_frame(host);
  EXPECT_TRUE(view()->tooltip_timer);
}

TEST_F(HostTest, DestroyWhileReferencedWaitsForTheLastRelease) {
  attach();
  ASSERT_EQ(load("<button id=b>x</button>"), 0);
  static int later_calls = 0;
  later_calls = 0;
  struct Ctx {
    tui_host* host;
  } ctx{host};
  tui_on(by_id("b"), "click", 5, [](tui_event*, void* c) { tui_host_destroy(static_cast<Ctx*>(c)->host); }, &ctx);
  tui_on(by_id("b"), "click", 5, [](tui_event*, void*) { ++later_calls; }, nullptr);
  // Without this reference the host would be freed when the click's dispatch ends, and the checks
  // below would read freed memory.
  tui_host_retain(host);  // as the view does around input
  tui::fire_pointer_event(tui::EVENT_CLICK, by_id("b"), 0, 0, 0, 0);
  // The second listener is on the same node, but it is skipped once the first has destroyed the
  // host.
  EXPECT_EQ(later_calls, 0);
  EXPECT_EQ(host->destroyed, 1);
  EXPECT_FALSE(view()->visible);
  const std::size_t paints = view()->paints.size();
  tui_host_frame(host);  // a destroyed host does not paint
  EXPECT_EQ(view()->paints.size(), paints);
  // A repeated destroy must not use up the reference taken above, or the release after it would
  // act on a freed host.
  tui_host_destroy(host);  // already marked: nothing
  tui_host_release(host);  // the host goes here
  host = nullptr;
}

TEST(LastError, CutAt255AndPerThread) {
  const std::string long_text(400, 'x');
  tui::set_error("op: %s", long_text.c_str());
  const std::string got = tui_last_error();
  // "op: " and 400 x's make 404 characters, of which the first 255 are kept: the prefix and 251
  // x's.
  EXPECT_EQ(got.size(), 255u);
  EXPECT_EQ(got.substr(0, 4), "op: ");
  std::string other_thread = "unset";
  // The new thread starts with an empty text, and the error it sets leaves this thread's text
  // alone. The text is copied inside the thread, and join comes before the copy is read.
  std::thread([&] {
    other_thread = tui_last_error();
    tui::set_error("thread: own");
  }).join();
  EXPECT_EQ(other_thread, "");
  EXPECT_EQ(std::string(tui_last_error()), got);
}

TEST_F(HostTest, ViewportRestylesHtmlOnlyWhenAMediaConditionFlips) {
  ASSERT_EQ(load("<p>x</p>"), 0);
  const std::string sheet = "@media (max-width: 400px) { p { color: red } }";
  ASSERT_EQ(tui_load_css(host, sheet.data(), sheet.size()), 0);
  tui::Node* html = tui_document_root(doc);
  struct Case {
    float width;
    bool restyle;
  };
  // Starts at 320 wide (matching); 380 still matches, 500 does not, 600 still does not.
  for (Case c : {Case{380, false}, {500, true}, {600, false}, {320, true}}) {
    html->dirty = 0;
    tui_host_set_viewport(host, c.width, 240);
    EXPECT_EQ((html->dirty & tui::DIRTY_STYLE) != 0, c.restyle) << c.width;
    EXPECT_TRUE(doc->root->dirty & tui::DIRTY_LAYOUT);
  }
}
