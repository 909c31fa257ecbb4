// Listeners and dispatch, including removal, insertion and host teardown from inside listeners.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "dom/dom.hpp"
#include "tui_fixture.hpp"

using namespace tui_test;

namespace {

// Listeners append to this in the order they run, and tests compare the whole vector, so a
// missing, extra or misplaced call fails the test.
struct Log {
  std::vector<std::string> calls;
};

// A listener whose user data is a small record: what to log and what to do.
struct Action {
  // An Action is handed over as raw user data, so it must outlive each dispatch that can reach it.
  // The lambdas given as `then` convert to a plain function pointer and so cannot capture;
  // whatever they need travels in `extra`.
  Log* log;
  std::string name;
  void (*then)(tui_event*, Action*) = nullptr;
  void* extra = nullptr;
};

// The name is logged before `then` runs. When an action fires a nested event, the outer name
// therefore comes first, as in "outer", "inner".
void logging_listener(tui_event* e, void* data) {
  auto* a = static_cast<Action*>(data);
  a->log->calls.push_back(a->name);
  if (a->then) a->then(e, a);
}

void other_listener(tui_event*, void* data) { static_cast<Action*>(data)->log->calls.push_back("other"); }

// Each registration made here shares one callback, so `a` alone tells two listeners for the same
// node and type apart.
int on(tui_node* n, const char* type, Action* a) { return tui_on(n, type, strlen(type), logging_listener, a); }

// Passes on the dispatch result: 1 once a listener has prevented the default, as the contextmenu
// check shows, otherwise 0, also for null, text and root targets.
std::uint8_t click(tui_node* target) { return tui::fire_pointer_event(tui::EVENT_CLICK, target, 1, 2, 0, 0); }

}  // namespace

struct EventsTest : HostFixture {
  Log log;
  // The base SetUp must come first because load needs its host. The tree is outer > mid > btn >
  // text "Go", so removing mid takes three nodes with it, the number the live_nodes checks
  // subtract. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    HostFixture::SetUp();
    ASSERT_EQ(load("<div id=outer><div id=mid><button id=btn>Go</button></div></div>"), 0);
  }
};

TEST_F(EventsTest, OnArgumentsAndMessages) {
  Action a{&log, "a"};
  tui_node* btn = by_id("btn");
  EXPECT_EQ(tui_on(nullptr, "click", 5, logging_listener, &a), 1);
  EXPECT_EQ(last_error(), "on: bad argument");
  // The button's first child is the text node "Go", and registering on a text node is refused like
  // a null node.
  EXPECT_EQ(tui_on(tui_first_child(btn), "click", 5, logging_listener, &a), 1);
  EXPECT_EQ(tui_on(btn, nullptr, 0, logging_listener, &a), 1);
  EXPECT_EQ(tui_on(btn, "click", 5, nullptr, &a), 1);
  EXPECT_EQ(last_error(), "on: bad argument");
  EXPECT_EQ(tui_on(btn, "Click", 5, logging_listener, &a), 1);
  EXPECT_EQ(last_error(), "on: unknown event type 'Click'");
  EXPECT_EQ(tui_on(btn, "clickety", 5, logging_listener, &a), 0);  // only the given bytes count
}

TEST_F(EventsTest, QuotedNameIsClampedForHugeLengths) {
  // A length past INT_MAX must not turn into an unbounded "%.*s".
  std::string name(300, 'z');
  Action a{&log, "a"};
  // Converted to int, such a length would come out negative, and printf treats a negative
  // precision as if none were given. The claimed length is also far larger than the 300 bytes that
  // `name` really holds.
  const size_t huge = static_cast<size_t>(INT_MAX) + 10;
  EXPECT_EQ(tui_on(by_id("btn"), name.data(), huge, logging_listener, &a), 1);
  const std::string msg = last_error();
  // The prefix up to the opening quote has 24 characters; with 300 z's that makes at least 324, so
  // a size of 255 shows that the message was cut.
  EXPECT_EQ(msg.size(), 255u);
  EXPECT_EQ(msg.rfind("on: unknown event type 'zzz", 0), 0u);
}

TEST_F(EventsTest, DuplicateRegistrationAndOrder) {
  Action a{&log, "a"};
  Action b{&log, "b"};
  tui_node* btn = by_id("btn");
  EXPECT_EQ(on(btn, "click", &a), 0);
  EXPECT_EQ(on(btn, "click", &a), 0);  // same callback and data: kept once
  EXPECT_EQ(on(btn, "click", &b), 0);
  // The data matches the first registration but the callback differs, so this is a separate
  // listener. Only the same pair of callback and data counts as a duplicate.
  EXPECT_EQ(tui_on(btn, "click", 5, other_listener, &a), 0);
  click(btn);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"a", "b", "other"}));
}

TEST_F(EventsTest, BubblingAndNonBubblingKinds) {
  Action on_body{&log, "body"};
  Action on_btn{&log, "btn"};
  tui_node* b = body();
  on(b, "click", &on_body);
  // This listener must stay silent. If focus bubbled, the log would end with a second "body" after
  // "btn".
  on(b, "focus", &on_body);
  on(by_id("btn"), "focus", &on_btn);
  click(by_id("btn"));
  tui::fire_simple_event(tui::EVENT_FOCUS, by_id("btn"));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"body", "btn"}));
  // Each non-bubbling kind stays at its target.
  for (int code : {6, 7, 13, 14, 15, 18, 19}) EXPECT_FALSE(tui::event_bubbles(code)) << code;
  for (int code : {1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 16, 17, 20, 21, 22}) EXPECT_TRUE(tui::event_bubbles(code)) << code;
}

TEST_F(EventsTest, TextAndRootTargetsCallNothing) {
  Action a{&log, "a"};
  on(by_id("btn"), "click", &a);
  on(body(), "click", &a);
  // A click on the text inside the button is not passed up to the button or body, although both
  // listen for it.
  EXPECT_EQ(click(tui_first_child(by_id("btn"))), 0);
  EXPECT_EQ(click(doc->root), 0);
  EXPECT_EQ(click(nullptr), 0);
  EXPECT_TRUE(log.calls.empty());
}

TEST_F(EventsTest, PreventDefaultAndAccessors) {
  Action a{&log, "a", [](tui_event* e, Action*) {
             EXPECT_EQ(tui_event_target(e)->document, tui_event_target(e)->document);
             tui_event_prevent_default(e);
           }};
  on(by_id("mid"), "contextmenu", &a);
  // The listener sits on mid while the event targets btn, so a default prevented by an ancestor
  // still shows in the result.
  EXPECT_EQ(tui::fire_pointer_event(tui::EVENT_CONTEXTMENU, by_id("btn"), 0, 0, 2, 6), 1);
  EXPECT_EQ(click(by_id("btn")), 0);

  // This event is built by hand and never dispatched. The accessors go by `type`: as a keydown it
  // answers with key code 258 and modifiers 2, as a wheel event with key code 0, modifiers 4 and
  // button 1.
  tui_event e{};
  e.type = tui::EVENT_KEYDOWN;
  e.payload.key = {258, 2, 0, 0};
  EXPECT_EQ(tui_event_key_code(&e), 258);
  EXPECT_EQ(tui_event_modifiers(&e), 2);
  EXPECT_EQ(tui_event_button(&e), 0);
  e.type = tui::EVENT_WHEEL;
  e.payload.pointer = {0, 0, 1, 1.5f, 4};
  EXPECT_EQ(tui_event_key_code(&e), 0);
  EXPECT_EQ(tui_event_modifiers(&e), 4);
  EXPECT_EQ(tui_event_button(&e), 1);
  // The pointer payload still holds button 1 and modifiers 4, yet both accessors return 0 because
  // an input event has neither.
  e.type = tui::EVENT_INPUT;
  EXPECT_EQ(tui_event_modifiers(&e), 0);
  EXPECT_EQ(tui_event_button(&e), 0);
  EXPECT_EQ(tui_event_key_code(nullptr), 0);
  EXPECT_EQ(tui_event_modifiers(nullptr), 0);
  EXPECT_EQ(tui_event_button(nullptr), 0);
  EXPECT_EQ(tui_event_target(nullptr), nullptr);
  tui_event_prevent_default(nullptr);
}

TEST_F(EventsTest, RemoveParentInsideClickKeepsPathAndFreesAfter) {
  Action on_btn{&log, "btn", [](tui_event*, Action* self) { tui_remove(static_cast<tui_node*>(self->extra)); }};
  on_btn.extra = by_id("mid");
  Action on_mid{&log, "mid"};
  Action on_outer{&log, "outer"};
  on(by_id("btn"), "click", &on_btn);
  on(by_id("mid"), "click", &on_mid);
  on(by_id("outer"), "click", &on_outer);
  const int live_before = doc->live_nodes;
  click(by_id("btn"));
  // mid has left the tree before its turn comes, but it and outer are still called: the path is
  // settled before the first listener runs, and removed nodes stay allocated until the dispatch
  // ends.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"btn", "mid", "outer"}));
  EXPECT_EQ(doc->live_nodes, live_before - 3);  // mid, button and its text: freed after dispatch
  EXPECT_EQ(by_id("mid"), nullptr);
  EXPECT_EQ(doc->deferred_free, nullptr);
}

TEST_F(EventsTest, RemovingTwiceDuringDispatchFreesOnce) {
  Action a{&log, "btn", [](tui_event* e, Action*) {
             tui_node* mid = tui_parent(tui_event_target(e));
             tui_remove(mid);
             tui_remove(mid);  // already pending: no-op
             tui_remove(tui_event_target(e));  // a node inside the pending subtree
             tui_remove(tui_event_target(e));
           }};
  on(by_id("btn"), "click", &a);
  const int live_before = doc->live_nodes;
  click(by_id("btn"));
  // mid, btn and the text are each counted once, although btn was removed both as part of mid and
  // by itself.
  EXPECT_EQ(doc->live_nodes, live_before - 3);
  EXPECT_EQ(doc->deferred_free, nullptr);
}

TEST_F(EventsTest, RemoveThenReinsertDuringDispatchKeepsTheNode) {
  Action a{&log, "btn", [](tui_event* e, Action* self) {
             tui_node* mid = tui_parent(tui_event_target(e));
             tui_remove(mid);
             // Putting the node back must cancel its pending free. The second round checks that
             // this also works for a node that was already queued and rescued once. An ASSERT in
             // here leaves only the lambda, not the test.
             ASSERT_EQ(tui_append_child(static_cast<tui_node*>(self->extra), mid), 0);
             tui_remove(mid);
             ASSERT_EQ(tui_append_child(static_cast<tui_node*>(self->extra), mid), 0);
           }};
  a.extra = body();
  on(by_id("btn"), "click", &a);
  const int live_before = doc->live_nodes;
  click(by_id("btn"));
  EXPECT_EQ(doc->live_nodes, live_before);
  tui_node* mid = by_id("mid");
  ASSERT_NE(mid, nullptr);
  EXPECT_EQ(tui_parent(mid), body());
  EXPECT_EQ(text_of(mid), "Go");
  // The reinserted node works normally afterwards.
  click(by_id("btn"));
  EXPECT_EQ(log.calls.size(), 2u);
  // Outside a dispatch nothing is deferred: the three nodes are gone as soon as the call returns.
  tui_remove(mid);
  EXPECT_EQ(doc->live_nodes, live_before - 3);
}

TEST_F(EventsTest, ListenerAddedDuringDispatchWaitsForTheNextOne) {
  Action late_btn{&log, "late-btn"};
  Action late_outer{&log, "late-outer"};
  // Covers both places a late listener can land: on the node being served, and on outer, two
  // levels up, which the event has yet to reach. The second click registers the same pairs again,
  // which changes nothing because duplicates are kept once.
  Action adder{&log, "adder", [](tui_event* e, Action* self) {
                 auto* pair = static_cast<Action**>(self->extra);
                 on(tui_event_target(e), "click", pair[0]);
                 tui_node* outer = tui_parent(tui_parent(tui_event_target(e)));
                 on(outer, "click", pair[1]);
               }};
  // `extra` points at this local array, so it has to stay in scope through both clicks.
  Action* pair[2] = {&late_btn, &late_outer};
  adder.extra = pair;
  on(by_id("btn"), "click", &adder);
  click(by_id("btn"));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"adder"}));
  log.calls.clear();
  click(by_id("btn"));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"adder", "late-btn", "late-outer"}));
}

TEST_F(EventsTest, ListenerOnThe257thAncestorIsNotCalled) {
  tui_node* top = el("div");
  ASSERT_EQ(tui_append_child(body(), top), 0);
  std::vector<tui_node*> chain{top};
  for (int i = 1; i < 300; ++i) {
    tui_node* n = el("div");
    ASSERT_EQ(tui_append_child(chain.back(), n), 0);
    chain.push_back(n);
  }
  tui_node* target = chain.back();
  // With 300 elements the target is chain[299], the 256th on the path is chain[44] and the 257th
  // is chain[43]. The two listeners sit on either side of the path limit.
  tui_node* ancestor_256 = chain[chain.size() - 256];  // target is the 1st element of the path
  tui_node* ancestor_257 = chain[chain.size() - 257];
  Action in{&log, "256th"};
  Action out{&log, "257th"};
  on(ancestor_256, "click", &in);
  on(ancestor_257, "click", &out);
  click(target);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"256th"}));
}

TEST_F(EventsTest, HostDestroyInsideListenerWithoutViewDefersTeardown) {
  Action first{&log, "first", [](tui_event*, Action* self) { tui_host_destroy(static_cast<tui_host*>(self->extra)); }};
  first.extra = host;
  Action second{&log, "second"};
  Action outer{&log, "outer"};
  on(by_id("btn"), "click", &first);
  on(by_id("btn"), "click", &second);
  on(by_id("outer"), "click", &outer);
  click(by_id("btn"));  // the host is freed when this dispatch ends; ASan checks the rest
  // Unlike removing a node, destroying the host ends the dispatch early: neither the next listener
  // on btn nor the one on outer runs.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"first"}));
  // The pointer dangles after the click, so it is cleared before anything later in the fixture can
  // use it.
  host = nullptr;
}

TEST_F(EventsTest, HostDestroyInNestedDispatchWaitsForTheOutermost) {
  // The outer listener fires an inner event whose listener destroys the host; the outer
  // listener still runs to its end on a live document.
  Action inner{&log, "inner", [](tui_event*, Action* self) { tui_host_destroy(static_cast<tui_host*>(self->extra)); }};
  inner.extra = host;
  Action outer{&log, "outer", [](tui_event* e, Action* self) {
                 tui_node* target = tui_event_target(e);
                 tui::fire_simple_event(tui::EVENT_INPUT, static_cast<tui_node*>(self->extra));
                 // Reading the document here is valid only because the nested dispatch did not
                 // free it; the flag already reads 1.
                 self->log->calls.push_back("after-inner " + std::to_string(target->document->destroyed));
                 tui_remove(target);  // still safe: the document lives until this dispatch ends
               }};
  outer.extra = by_id("mid");
  on(by_id("mid"), "input", &inner);
  on(by_id("btn"), "click", &outer);
  // Opens a level around the click, so the end of the click is not the outermost end and the host
  // outlives it. The matching end_dispatch is what lets the teardown happen.
  tui::begin_dispatch(doc);
  click(by_id("btn"));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"outer", "inner", "after-inner 1"}));
  tui::end_dispatch(doc);  // the host goes here
  host = nullptr;
}

TEST_F(EventsTest, KeyAndTextPayloads) {
  // `record` must convert to a plain function pointer and cannot capture, so the results go to a
  // static. It is cleared because it would keep its contents if the test ran again in the same
  // process.
  static std::vector<std::string> seen;
  seen.clear();
  auto record = [](tui_event* e, void*) {
    if (e->type == tui::EVENT_KEYDOWN || e->type == tui::EVENT_KEYUP) {
      seen.push_back(std::to_string(tui_event_key_code(e)) + "/" + std::to_string(tui_event_modifiers(e)) + "/" +
                     std::to_string(e->payload.key.character) + "/" + std::to_string(e->payload.key.repeat));
    } else {
      seen.push_back(std::string(e->payload.text.text, e->payload.text.length));
    }
  };
  tui_node* btn = by_id("btn");
  // The listeners are on body while the events are fired at btn, so every entry in `seen` arrived
  // by bubbling.
  for (const char* type : {"keydown", "keyup", "compositionupdate"}) tui_on(body(), type, strlen(type), record, nullptr);
  tui::fire_key_event(tui::EVENT_KEYDOWN, btn, 'A', tui::MOD_SHIFT, 'A', 1);
  tui::fire_key_event(tui::EVENT_KEYUP, btn, 'A', 0, 0, 0);
  tui::fire_text_event(tui::EVENT_COMPOSITIONUPDATE, btn, "\xE3\x81\x8B", 3);
  // A null text must arrive with length 0 whatever length was passed; building a string from null
  // and 5 would be undefined.
  tui::fire_text_event(tui::EVENT_COMPOSITIONUPDATE, btn, nullptr, 5);
  EXPECT_EQ(seen, (std::vector<std::string>{"65/1/65/1", "65/0/0/0", "\xE3\x81\x8B", ""}));
}
