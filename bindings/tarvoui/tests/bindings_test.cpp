// The bindings on a document without a window: results and errors, the listener array, the
// change-only helpers and the closure boundary.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bindings/tarvoui.hpp"
#include "document_probe.hpp"

namespace {

// A fresh document for each test, holding the ids box, text, empty, field and btn that the tests
// look up. The ASSERTs in SetUp are fatal, so a test body does not run when the document could not
// be made or loaded.
struct BindingsTest : ::testing::Test {
  std::unique_ptr<ui::Document> doc;
  void SetUp() override {
    auto created = ui::Document::create();
    ASSERT_TRUE(created.has_value());
    doc = std::move(*created);
    ASSERT_TRUE(doc->load_html("<div id=box><p id=text>Hello</p><p id=empty></p>"
                               "<input id=field value=start><button id=btn>Go</button></div>"));
  }
  // Pass only ids that the markup holds. A missing id is recorded by EXPECT, since gtest's ASSERT
  // macros cannot be used in a function that returns a value.
  ui::Element by_id(std::string_view id) {
    auto element = doc->element_by_id(id);
    EXPECT_TRUE(element.has_value()) << id;
    return *element;
  }
};

TEST_F(BindingsTest, FailingCallsCarryStatusAndLibraryText) {
  const auto bad = doc->create_element("");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), (ui::UiError{ui::STATUS_OUT_OF_MEMORY, "create_element: bad argument"}));

  const auto attached = doc->attach(nullptr);
  ASSERT_FALSE(attached.has_value());
  EXPECT_EQ(attached.error(), (ui::UiError{ui::STATUS_BAD_ARGUMENT, "attach: bad argument"}));

  const auto p = by_id("text");
  // box is the parent of text, so putting it under text would make box its own ancestor.
  const auto cycle = p.append_child(by_id("box"));
  ASSERT_FALSE(cycle.has_value());
  EXPECT_EQ(cycle.error().code, ui::STATUS_BAD_ARGUMENT);
  EXPECT_EQ(cycle.error().message, "insert: would create a cycle or child of text");

  EXPECT_FALSE(p.set_attribute("", "x").has_value());
  // The text is read straight from the library here, so no other library call may come between the
  // failing call and this line.
  EXPECT_EQ(tui_last_error(), std::string("set_attribute: bad argument"));
}

TEST_F(BindingsTest, ErrorTextWithInvalidUtf8IsReplaced) {
  // The library quotes the caller's bytes in this message.
  const auto btn = by_id("btn");
  // Byte FF never occurs in UTF-8. The failed call leaves its text in the library, where the next
  // line picks it up; the status passed there is only copied into the result. The bad byte must
  // come back as U+FFFD, the bytes EF BF BD.
  doc->on(btn, "cl\xFFick", [](ui::UiEvent&) {});
  const ui::UiError error = ui::ui_error_from_status(ui::STATUS_BAD_ARGUMENT);
  EXPECT_EQ(error.message, "on: unknown event type 'cl\xEF\xBF\xBDick'");
  EXPECT_EQ(doc->listener_count(), 0u);
}

TEST_F(BindingsTest, ElementOperations) {
  auto made = doc->create_element("span");
  ASSERT_TRUE(made.has_value());
  ASSERT_TRUE(by_id("box").append_child(*made));
  ASSERT_TRUE(made->set_text_content("new"));
  EXPECT_EQ(made->text_content(), "new");
  ASSERT_TRUE(made->set_attribute("data-x", "1"));
  EXPECT_EQ(made->attribute("data-x"), "1");
  // An absent attribute gives nullopt, which callers can tell from the empty string checked below.
  EXPECT_EQ(made->attribute("data-y"), std::nullopt);
  ASSERT_TRUE(made->set_attribute("data-empty", ""));
  EXPECT_EQ(made->attribute("data-empty"), "");  // present but empty is not absent
  ASSERT_TRUE(made->class_add("a"));
  EXPECT_TRUE(made->class_contains("a"));
  ASSERT_TRUE(made->class_remove("a"));
  EXPECT_FALSE(made->class_contains("a"));
  EXPECT_EQ(by_id("field").value(), "start");
  ASSERT_TRUE(by_id("field").set_value("typed"));
  EXPECT_EQ(by_id("field").value(), "typed");
  EXPECT_EQ(doc->root().attribute("id"), std::nullopt);
}

TEST_F(BindingsTest, TextContentOfNodeWithoutTextIsEmpty) {
  EXPECT_EQ(by_id("empty").text_content(), "");
  EXPECT_EQ(by_id("text").text_content(), "Hello");
}

TEST_F(BindingsTest, QuerySelectorAll) {
  EXPECT_TRUE(doc->query_selector_all(".nothing").empty());
  // A malformed selector gives the same empty list as one that matches nothing.
  EXPECT_TRUE(doc->query_selector_all("!!!").empty());
  const auto ps = doc->query_selector_all("p");
  ASSERT_EQ(ps.size(), 2u);
  EXPECT_EQ(ps[0], by_id("text"));
  EXPECT_EQ(ps[1], by_id("empty"));
}

// collect_matches asks twice: with a null buffer for the count, then with a buffer to fill. Counts
// of 4 then 2 give two elements, 3 then 0 give none, and 2 then 5 give two, because only two slots
// were there to fill.
TEST_F(BindingsTest, MatchCountShrinkingBetweenCallsYieldsNoNullElement) {
  tui_node* real = by_id("text").node();
  struct Case {
    std::uint64_t first, second;
    std::size_t expected;
  };
  for (const Case c : {Case{4, 2, 2}, Case{3, 0, 0}, Case{2, 5, 2}}) {
    const auto elements = ui::collect_matches(*doc, [&](tui_node** out, std::uint64_t capacity) {
      if (!out) return c.first;
      // The second answer fills only what it counts; the rest of the slots stay null.
      for (std::uint64_t i = 0; i < std::min(capacity, c.second); ++i) out[i] = real;
      return c.second;
    });
    EXPECT_EQ(elements.size(), c.expected) << c.first << " then " << c.second;
    for (const auto& e : elements) EXPECT_NE(e.node(), nullptr);
  }
  // Null slots inside the counted range are skipped too.
  const auto holes = ui::collect_matches(*doc, [&](tui_node** out, std::uint64_t) -> std::uint64_t {
    // Three slots are counted but only the middle one is filled, so one element is left.
    if (out) out[1] = real;
    return 3;
  });
  EXPECT_EQ(holes.size(), 1u);
}

TEST_F(BindingsTest, ChangeOnlyHelpersLeaveUnchangedElementsClean) {
  // Clears what loading the page may have marked, so the check after the two calls sees only their
  // effect. Both write the value already present and must mark nothing.
  probe::mark_clean(doc->host());
  doc->set_text_by_id("text", "Hello");
  doc->set_value_by_id("field", "start");
  EXPECT_TRUE(probe::is_clean(doc->host()));

  doc->set_text_by_id("text", "Hell");  // same prefix, other length
  EXPECT_FALSE(probe::is_clean(doc->host()));
  EXPECT_EQ(by_id("text").text_content(), "Hell");
  probe::mark_clean(doc->host());
  doc->set_value_by_id("field", "other");
  EXPECT_EQ(by_id("field").value(), "other");
}

// The flag of set_hidden_by_id means visible: false adds the hidden attribute and true removes it.
// set_disabled_by_id works the other way round, with true adding disabled.
TEST_F(BindingsTest, HiddenAndDisabledById) {
  const auto box = by_id("box");
  doc->set_hidden_by_id("box", false);
  EXPECT_EQ(box.attribute("hidden"), "");
  doc->set_hidden_by_id("box", false);  // already hidden: untouched
  EXPECT_EQ(box.attribute("hidden"), "");
  doc->set_hidden_by_id("box", true);
  EXPECT_FALSE(box.has_attribute("hidden"));
  probe::mark_clean(doc->host());
  doc->set_hidden_by_id("box", true);  // absent already: no write
  EXPECT_TRUE(probe::is_clean(doc->host()));

  doc->set_disabled_by_id("btn", true);
  EXPECT_EQ(by_id("btn").attribute("disabled"), "");
  doc->set_disabled_by_id("btn", false);
  EXPECT_FALSE(by_id("btn").has_attribute("disabled"));

  // Unknown ids do nothing at all.
  probe::mark_clean(doc->host());
  doc->set_hidden_by_id("nope", false);
  doc->set_disabled_by_id("nope", true);
  doc->set_text_by_id("nope", "x");
  doc->set_value_by_id("nope", "x");
  EXPECT_TRUE(probe::is_clean(doc->host()));
}

// An exception must stop at the closure boundary, or the third listener would not run. One derived
// from std::exception is reported with its what() text, here "broken"; the thrown int has none and
// is reported as "panic".
TEST_F(BindingsTest, ThrowingClosureIsReportedAndOtherListenersRun) {
  const auto btn = by_id("btn");
  std::vector<std::string> calls;
  doc->on(btn, "click", [&](ui::UiEvent& e) {
    calls.push_back("first:" + e.target().attribute("id").value_or("?"));
    throw 42;  // a value without text
  });
  doc->on(btn, "click", [&](ui::UiEvent&) {
    calls.push_back("second");
    throw std::runtime_error("broken");
  });
  doc->on(btn, "click", [&](ui::UiEvent&) { calls.push_back("third"); });
  EXPECT_EQ(doc->listener_count(), 3u);

  testing::internal::CaptureStderr();
  probe::fire_click(btn.node());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(calls, (std::vector<std::string>{"first:btn", "second", "third"}));
  EXPECT_EQ(err,
            "tarvoui: panic in 'click' listener: panic\n"
            "tarvoui: panic in 'click' listener: broken\n");
}

// Each click adds one listener, so two clicks leave three: the outer one and two added. Only the
// one from the first click has run by then.
TEST_F(BindingsTest, ListenerAddedDuringDispatchWaitsForTheNextEvent) {
  const auto btn = by_id("btn");
  int outer = 0, added = 0;
  doc->on(btn, "click", [&](ui::UiEvent& e) {
    ++outer;
    e.document().on(e.target(), "click", [&](ui::UiEvent&) { ++added; });
  });
  probe::fire_click(btn.node());
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(added, 0);
  probe::fire_click(btn.node());
  EXPECT_EQ(outer, 2);
  EXPECT_EQ(added, 1);  // one from the first click; the one added now waits again
  EXPECT_EQ(doc->listener_count(), 3u);
}

TEST_F(BindingsTest, FailedRegistrationDropsTheClosure) {
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watch = token;
  doc->on(by_id("btn"), "nosuchevent", [token](ui::UiEvent&) {});
  // With the local owner gone, only a closure still kept somewhere could hold the int alive.
  token.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(doc->listener_count(), 0u);
}

TEST_F(BindingsTest, DestroyingTheDocumentReleasesClosuresInOrder) {
  std::vector<int> released;
  struct Mark {
    std::vector<int>* log;
    int n;
    ~Mark() { log->push_back(n); }
  };
  const auto btn = by_id("btn");
  for (int n : {1, 2, 3}) {
    // The temporary Mark logs its number too when it dies. After each round the closure is the
    // sole owner of the shared one.
    auto mark = std::make_shared<Mark>(Mark{&released, n});
    doc->on(btn, "click", [mark](ui::UiEvent&) {});
  }
  released.clear();  // the temporaries above
  doc.reset();
  EXPECT_EQ(released, (std::vector<int>{1, 2, 3}));
}

TEST_F(BindingsTest, ClosureMayDestroyItsOwnDocument) {
  const auto btn = by_id("btn");
  bool later_called = false;
  // Capturing this lets the closure reset the fixture's doc while the click is still being
  // dispatched. The second listener must then be skipped, and btn must not be used afterwards.
  doc->on(btn, "click", [this](ui::UiEvent&) { doc.reset(); });
  doc->on(btn, "click", [&](ui::UiEvent&) { later_called = true; });
  probe::fire_click(btn.node());  // ASan checks that nothing freed is touched
  EXPECT_EQ(doc, nullptr);
  EXPECT_FALSE(later_called);
}

TEST(TrimEndChar, RemovesEveryTrailingCopyOfWholeCodePoints) {
  struct Case {
    std::string text;
    char32_t c;
    std::string expected;
  };
  // Matching goes by whole encoded code points. U+00A9 is C2 A9, so text ending in C3 A9 stays
  // whole although the last byte agrees. C0 AF would decode to 2F, the slash, if overlong forms
  // were accepted.
  const Case cases[] = {
      {"C:\\dir\\\\", U'\\', "C:\\dir"},
      {"/home/a//", U'/', "/home/a"},
      {"", U'/', ""},
      {"///", U'/', ""},
      {"a/b", U'/', "a/b"},
      {"caf\xC3\xA9\xC3\xA9", U'\u00E9', "caf"},
      {"x\xF0\x9F\x98\x80", U'\U0001F600', "x"},
      // A trailing continuation byte equal to '\xA9' is not the code point U+00A9.
      {"\xC3\xA9", U'\u00A9', "\xC3\xA9"},
      {"a\xC0\xAF", U'/', "a\xC0\xAF"},  // an overlong slash is not a slash
  };
  for (const auto& c : cases) EXPECT_EQ(ui::trim_end_char(c.text, c.c), c.expected) << c.text;
}

}  // namespace
