// Every status code and message of the host, tree and event interfaces in one table. Rows
// marked SILENT must leave the last-error text as the row before left it. (Listener
// registration running out of memory is in memory_test.)
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "memory/memory.hpp"
#include "services/headless.hpp"
#include "tui_fixture.hpp"

using namespace tui_test;

namespace {

// Being null, it makes the loop compare with the text it read just before the row's call.
constexpr const char* SILENT = nullptr;

// One call with the status and last-error text expected after it. Calls that return a pointer are
// wrapped to yield a number, so that one table can hold them all.
struct Row {
  const char* what;
  std::function<int()> call;
  // The codes seen in the table are 0 for success, 1 for a bad argument or refused request, 3 for
  // already attached, 4 for a window failure and 5 for out of memory.
  int status;
  const char* message;
};

// The rows "on" and "on duplicate" pass this same callback with the same node, type and null user
// data, so the second is a repeat. It must return 0 even while every allocation fails.
void noop(tui_event*, void*) {}

}  // namespace

// Holds the nodes the rows work on, plus a second host whose document supplies a node from
// elsewhere. Both hosts live for the whole table, so the rows share and change one tree.
struct StatusTable : HostFixture {
  tui_node* a = nullptr;
  tui_node* b = nullptr;
  tui_node* text = nullptr;
  tui_node* foreign = nullptr;
  tui_host* other = nullptr;
  void SetUp() override {
    HostFixture::SetUp();
    // The rows depend on this shape: b lies inside a for the cycle checks, a starts with a text
    // node, and the select has a single option, x.
    ASSERT_EQ(load("<div id=a>t<p id=b></p></div><select id=s><option>x</option></select>"), 0);
    a = by_id("a");
    b = by_id("b");
    text = tui_first_child(a);
    other = tui_host_create();
    // It belongs to the other host's document, so inserting it under a must be refused.
    foreign = tui_create_element(tui_host_document(other), "i", 1);
  }
  void TearDown() override {
    // Allocation has to work again before anything is torn down, even if a test ended while the
    // failure was armed.
    tui::set_allocation_failure(-1);
    // The second host is this fixture's own, so it is destroyed here; the base fixture takes care
    // of the first.
    tui_host_destroy(other);
    HostFixture::TearDown();
  }
  // Runs fn with every allocation failing.
  static int starved(const std::function<int()>& fn) {
    // Zero lets no allocation through before the first failure, and true keeps the failures
    // coming. The -1 below switches them off.
    tui::set_allocation_failure(0, true);
    // The status is kept in a local so that normal allocation is back before the caller compares
    // strings or prints.
    const int status = fn();
    tui::set_allocation_failure(-1);
    return status;
  }
};

// The rows must stay in order. Last-error text survives successful calls, so many rows expect the
// message of an earlier failure, and rows also build on state: "attach again" needs the attach
// before it, and "class_add present" needs the class just added. A new row that fails with its own
// message can change what the rows after it see.
TEST_F(StatusTable, EveryCodeAndMessage) {
  // A 600-character name that nothing else here uses. It is needed only by the row that creates an
  // element while allocations fail.
  const std::string long_name(600, 'q');
  // The calls are stored, not run; they capture by reference and read the nodes when the loop
  // reaches them.
  const std::vector<Row> rows = {
      // host and C interface frame
      {"attach null host", [&] { return tui_attach(nullptr, fake_parent()); }, 1, "attach: bad argument"},
      {"attach null parent", [&] { return tui_attach(host, nullptr); }, 1, "attach: bad argument"},
      {"attach window failure",
       [&] {
         // The injected failure applies to one attach. The next row attaches and returns 0, but
         // this text is still the last error, since success does not clear it.
         tui::headless_fail_next_attach("RegisterClassEx failed (1410)");
         return tui_attach(host, fake_parent());
       },
       4, "RegisterClassEx failed (1410)"},
      {"attach", [&] { return tui_attach(host, fake_parent()); }, 0, "RegisterClassEx failed (1410)"},
      {"attach again", [&] { return tui_attach(host, fake_parent()); }, 3, "attach: already attached"},
      {"load_css null host", [&] { return tui_load_css(nullptr, "", 0); }, 1, "load_css: bad argument"},
      {"load_css null text", [&] { return tui_load_css(host, nullptr, 1); }, 1, "load_css: bad argument"},
      {"load_css empty", [&] { return tui_load_css(host, nullptr, 0); }, 0, "load_css: bad argument"},
      {"load_css out of memory", [&] { return starved([&] { return tui_load_css(host, "p{color:red}", 12); }); }, 5,
       "css: out of memory"},
      {"load_html null host", [&] { return tui_load_html(nullptr, "", 0); }, 1, "load_html: bad argument"},
      {"load_html null text", [&] { return tui_load_html(host, nullptr, 5); }, 1, "load_html: bad argument"},
      {"load_html out of memory", [&] { return starved([&] { return tui_load_html(other, "<p>x</p>", 8); }); }, 5,
       "html: out of memory"},
      {"host_create out of memory", [&] { return starved([] { return tui_host_create() ? 0 : 5; }); }, 5,
       "out of memory"},
      // tree
      {"create_element null document", [&] { return tui_create_element(nullptr, "p", 1) ? 0 : 1; }, 1,
       "create_element: bad argument"},
      {"create_element null name", [&] { return tui_create_element(doc, nullptr, 1) ? 0 : 1; }, 1,
       "create_element: bad argument"},
      {"create_element empty name", [&] { return tui_create_element(doc, "p", 0) ? 0 : 1; }, 1,
       "create_element: bad argument"},
      {"create_element out of memory",
       [&] { return starved([&] { return tui_create_element(doc, long_name.data(), long_name.size()) ? 0 : 5; }); },
       5, "out of memory"},
      {"insert null parent", [&] { return tui_insert(nullptr, b, nullptr); }, 1, "insert: bad argument"},
      {"insert null child", [&] { return tui_insert(a, nullptr, nullptr); }, 1, "insert: bad argument"},
      {"insert across documents", [&] { return tui_insert(a, foreign, nullptr); }, 1, "insert: bad argument"},
      {"insert into itself", [&] { return tui_insert(a, a, nullptr); }, 1,
       "insert: would create a cycle or child of text"},
      {"insert ancestor below", [&] { return tui_insert(b, a, nullptr); }, 1,
       "insert: would create a cycle or child of text"},
      {"insert under text", [&] { return tui_insert(text, el("i"), nullptr); }, 1,
       "insert: would create a cycle or child of text"},
      {"insert the root node", [&] { return tui_insert(a, doc->root, nullptr); }, 1,
       "insert: would create a cycle or child of text"},
      {"insert before a non-child", [&] { return tui_insert(b, el("i"), text); }, 1,
       "insert: reference node is not a child"},
      {"append_child", [&] { return tui_append_child(b, el("i")); }, 0, "insert: reference node is not a child"},
      {"set_attribute text node", [&] { return tui_set_attribute(text, "x", 1, "", 0); }, 1,
       "set_attribute: bad argument"},
      {"set_attribute null name", [&] { return tui_set_attribute(a, nullptr, 1, "", 0); }, 1,
       "set_attribute: bad argument"},
      {"set_attribute empty name", [&] { return tui_set_attribute(a, "x", 0, "", 0); }, 1,
       "set_attribute: bad argument"},
      {"set_attribute null value", [&] { return tui_set_attribute(a, "x", 1, nullptr, 1); }, 1,
       "set_attribute: bad argument"},
      {"set_attribute null empty value", [&] { return tui_set_attribute(a, "x", 1, nullptr, 0); }, 0, SILENT},
      {"set_attribute out of memory", [&] { return starved([&] { return tui_set_attribute(a, "x", 1, "v", 1); }); },
       5, "out of memory"},
      {"remove_attribute text node", [&] { tui_set_attribute(text, "x", 1, "", 0);
         // remove_attribute fails without writing a message of its own. The set_attribute call
         // just before it replaces the earlier "out of memory", so the text expected here can be
         // told apart from what the previous row left.
         return tui_remove_attribute(text, "x", 1); }, 1, "set_attribute: bad argument"},
      {"remove_attribute null name", [&] { return tui_remove_attribute(a, nullptr, 0); }, 1, SILENT},
      {"remove_attribute absent", [&] { return tui_remove_attribute(a, "none", 4); }, 0, SILENT},
      {"class_add text node", [&] { return tui_class_add(text, "c", 1); }, 1, SILENT},
      {"class_add empty", [&] { return tui_class_add(a, "c", 0); }, 1, SILENT},
      {"class_add", [&] { return tui_class_add(a, "c", 1); }, 0, SILENT},
      {"class_add present", [&] { return tui_class_add(a, "c", 1); }, 0, SILENT},
      {"class_add out of memory", [&] { return starved([&] { return tui_class_add(a, "fresh", 5); }); }, 5,
       "out of memory"},
      {"class_add another", [&] { return tui_class_add(a, "d", 1); }, 0, SILENT},
      {"class_remove null", [&] { return tui_class_remove(a, nullptr, 1); }, 1, "out of memory"},
      {"class_remove absent", [&] { return tui_class_remove(a, "zz", 2); }, 0, "out of memory"},
      {"class_remove out of memory", [&] { return starved([&] { return tui_class_remove(a, "c", 1); }); }, 5,
       "out of memory"},
      {"set_text_content null", [&] { return tui_set_text_content(nullptr, "", 0); }, 1,
       "set_text_content: bad argument"},
      {"set_text_content root", [&] { return tui_set_text_content(doc->root, "", 0); }, 1,
       "set_text_content: bad argument"},
      {"set_text_content null text", [&] { return tui_set_text_content(b, nullptr, 1); }, 1,
       "set_text_content: bad argument"},
      {"set_text_content out of memory", [&] { return starved([&] { return tui_set_text_content(b, "new", 3); }); },
       5, "out of memory"},
      {"set_value text node", [&] { return tui_set_value(text, "v", 1); }, 1, "out of memory"},
      {"set_value null value", [&] { return tui_set_value(b, nullptr, 1); }, 1, "out of memory"},
      {"set_value no such option", [&] { return tui_set_value(by_id("s"), "nope", 4); }, 1, "out of memory"},
      {"set_value option", [&] { return tui_set_value(by_id("s"), "x", 1); }, 0, "out of memory"},
      {"set_value out of memory", [&] { return starved([&] { return tui_set_value(b, "v", 1); }); }, 5,
       "out of memory"},
      // events
      {"on text node", [&] { return tui_on(text, "click", 5, noop, nullptr); }, 1, "on: bad argument"},
      {"on null type", [&] { return tui_on(a, nullptr, 0, noop, nullptr); }, 1, "on: bad argument"},
      {"on null callback", [&] { return tui_on(a, "click", 5, nullptr, nullptr); }, 1, "on: bad argument"},
      {"on unknown type", [&] { return tui_on(a, "Click", 5, noop, nullptr); }, 1, "on: unknown event type 'Click'"},
      {"on", [&] { return tui_on(a, "click", 5, noop, nullptr); }, 0, "on: unknown event type 'Click'"},
      {"on duplicate", [&] { return starved([&] { return tui_on(a, "click", 5, noop, nullptr); }); }, 0,
       "on: unknown event type 'Click'"},
  };
  for (const Row& r : rows) {
    // Copied into a string before the call, because the call may replace the text.
    const std::string before = last_error();
    // A failed expectation does not stop the loop, so one run reports every wrong row by its name.
    EXPECT_EQ(r.call(), r.status) << r.what;
    EXPECT_EQ(last_error(), r.message ? std::string(r.message) : before) << r.what;
  }
}
