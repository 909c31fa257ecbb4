// Allocation failure at every point of the main operations: each reports its "out of memory"
// status, keeps a usable tree and leaks nothing (LeakSanitizer checks at exit).
#include <gtest/gtest.h>

#include <string>

#include "memory/memory.hpp"
#include "html5lib_tree.hpp"
#include "tui_fixture.hpp"

using namespace tui_test;

namespace {

// Ends the loops when an operation keeps failing, so the test reports a failure instead of running
// forever.
constexpr long MAX_FAILURE_POINTS = 20000;

// Switches injected failures off when a test ends. A failed assertion returns from the test at
// once, and without this guard the setting would carry over into the next test.
struct NoFailures {
  ~NoFailures() { tui::set_allocation_failure(-1); }
};

// Mixes entities, a style element, form controls, a 300 byte attribute and 600 bytes of text, so
// that a load makes many separate allocations. The load test below relies on more than ten of them
// failing.
const std::string PAGE =
    "<!doctype html><html lang=en><head><title>T &amp; U</title><style>p{}</style></head>\r\n"
    "<body class='a b c'><div id=x dir=auto data-long='" + std::string(300, 'v') + "'>text &#x263A;"
    "<input type=checkbox checked><select><option value=1 selected>One</option></select>"
    "<textarea>&lt;t&gt;</textarea><p>" + std::string(600, 'w') + "</p></div></body></html>";

}  // namespace

// The failure point moves on by one each round until creation gets through. With n = 0 the first
// allocation fails, so success is only expected from n = 1 on.
TEST(OutOfMemory, HostCreate) {
  NoFailures guard;
  for (long n = 0; n < MAX_FAILURE_POINTS; ++n) {
    tui::set_allocation_failure(n);
    tui_host* host = tui_host_create();
    // Switched off before the result is looked at, so the checks and the destroy call run without
    // injected failures.
    tui::set_allocation_failure(-1);
    if (host) {
      EXPECT_GT(n, 0);
      tui_host_destroy(host);
      return;
    }
    EXPECT_EQ(last_error(), "out of memory") << n;
  }
  FAIL() << "host_create never succeeded";
}

TEST(OutOfMemory, LoadHtmlAtEveryAllocation) {
  NoFailures guard;
  tui_host* host = tui_host_create();
  ASSERT_NE(host, nullptr);
  ASSERT_EQ(tui_load_html(host, PAGE.data(), PAGE.size()), 0);
  // The tree of an undisturbed load, against which the first successful load after the failures is
  // compared.
  const std::string complete = html5lib::join(html5lib::serialise(tui_host_document(host)));
  int failures = 0;
  for (long n = 0; n < MAX_FAILURE_POINTS; ++n) {
    tui::set_allocation_failure(n);
    // The same host is used throughout, so each load also has to replace the partial tree that the
    // round before left behind.
    const int status = tui_load_html(host, PAGE.data(), PAGE.size());
    tui::set_allocation_failure(-1);
    // The partial tree stays usable.
    const std::string got = html5lib::join(html5lib::serialise(tui_host_document(host)));
    size_t length = 0;
    // The text itself is not checked; the call walks the partial tree from its root.
    tui_get_text_content(tui_host_document(host)->root, &length);
    if (status == 0) {
      EXPECT_EQ(got, complete);
      // Guards against a loop that ends early because failures were not injected at all.
      EXPECT_GT(failures, 10);
      tui_host_destroy(host);
      return;
    }
    ++failures;
    ASSERT_EQ(status, 5) << n;
    EXPECT_EQ(last_error(), "html: out of memory") << n;
  }
  tui_host_destroy(host);
  FAIL() << "load_html never succeeded";
}

// The sheet has a font face, combinators, a :has() selector and a media block, so failures strike
// in different parts of the parser.
TEST(OutOfMemory, LoadCssAtEveryAllocation) {
  NoFailures guard;
  tui_host* host = tui_host_create();
  ASSERT_NE(host, nullptr);
  const std::string sheet =
      "@font-face{font-family:X;src:url(x)} .a > p:first-child, div:has(.b) { color: red; margin: 1px 2px }"
      " @media (max-width: 500px) { p { padding: 3px } }";
  int failures = 0;
  for (long n = 0; n < MAX_FAILURE_POINTS; ++n) {
    tui::set_allocation_failure(n);
    const int status = tui_load_css(host, sheet.data(), sheet.size());
    tui::set_allocation_failure(-1);
    if (status == 0) break;
    ++failures;
    ASSERT_EQ(status, 5) << n;
    EXPECT_EQ(last_error(), "css: out of memory") << n;
  }
  EXPECT_GT(failures, 0);
  // One more load without injected failures shows that the host still accepts a sheet after the
  // failed attempts.
  ASSERT_EQ(tui_load_css(host, sheet.data(), sheet.size()), 0);
  tui_host_destroy(host);
}

TEST(OutOfMemory, NodeOperationsKeepTheEarlierState) {
  NoFailures guard;
  tui_host* host = tui_host_create();
  tui_document* doc = tui_host_document(host);
  ASSERT_EQ(tui_load_html(host, "<div id=d class=keep>old</div>", 30), 0);
  tui_node* d = tui_get_element_by_id(doc, "d", 1);
  // One operation on the node and what must still hold when it fails. The steps run in order on
  // the same node, so an old value may be the result of an earlier step: class_add starts from the
  // "p q r s t u v" that the class step stored.
  struct Step {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    int (*run)(tui_node*);
    const char* check_attr;  // attribute that must hold its old value after a failure
    const char* old_value;
  };
  const std::string long_value(5000, 'z');
  static const std::string* lv = &long_value;
  const Step steps[] = {
      {"set_attribute", [](tui_node* n) { return tui_set_attribute(n, "title", 5, lv->data(), lv->size()); }, "title",
       "<absent>"},
      {"class attribute", [](tui_node* n) { return tui_set_attribute(n, "class", 5, "p q r s t u v", 13); }, "class",
       "keep"},
      {"class_add", [](tui_node* n) { return tui_class_add(n, "brand-new-class", 15); }, "class", "p q r s t u v"},
      {"set_text_content", [](tui_node* n) { return tui_set_text_content(n, lv->data(), lv->size()); }, nullptr, nullptr},
      {"set_value", [](tui_node* n) { return tui_set_value(n, "a\r\nb", 4); }, nullptr, nullptr},
  };
  for (const Step& s : steps) {
    bool done = false;
    for (long n = 0; n < MAX_FAILURE_POINTS && !done; ++n) {
      tui::set_allocation_failure(n);
      const int status = s.run(d);
      tui::set_allocation_failure(-1);
      if (status == 0) {
        done = true;
        break;
      }
      ASSERT_EQ(status, 5) << s.what << " " << n;
      EXPECT_EQ(last_error(), "out of memory") << s.what;
      // Checked after each failed try, so a half-written attribute shows up at the allocation that
      // caused it. Steps without an attribute check only the status and the message.
      if (s.check_attr) {
        EXPECT_EQ(HostFixture::attr(d, s.check_attr), s.old_value) << s.what;
      }
    }
    EXPECT_TRUE(done) << s.what;
  }
  // The new class appears once, although class_add may have been tried several times before it
  // succeeded.
  EXPECT_EQ(HostFixture::attr(d, "class"), "p q r s t u v brand-new-class");
  tui_host_destroy(host);
}

TEST(OutOfMemory, ListenerRegistration) {
  NoFailures guard;
  tui_host* host = tui_host_create();
  ASSERT_EQ(tui_load_html(host, "<b id=b></b>", 12), 0);
  tui_node* b = tui_get_element_by_id(tui_host_document(host), "b", 1);
  // Fill the arena's current block so the next record needs a fresh one.
  int added = 0;
  for (long k = 0; k < 100000; ++k) {
    // The next allocation is set to fail, so registration succeeds only while the record fits into
    // memory the arena already has. The loop therefore runs until the current block is full.
    tui::set_allocation_failure(0, true);
    // The user data differs on each pass, so no two registrations are the same.
    const int status = tui_on(b, "click", 5, [](tui_event*, void*) {}, reinterpret_cast<void*>(k + 1));
    tui::set_allocation_failure(-1);
    if (status == 5) {
      EXPECT_EQ(last_error(), "out of memory");
      EXPECT_GT(added, 0);
      break;
    }
    ASSERT_EQ(status, 0);
    ++added;
  }
  // After the failure a registration with allocation restored works on the same node.
  EXPECT_EQ(tui_on(b, "click", 5, [](tui_event*, void*) {}, nullptr), 0);
  tui_host_destroy(host);
}
