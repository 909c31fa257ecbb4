// Every allocation of the style-sheet parser and the queries may fail: the parse then reports
// "css: out of memory" with status 5, keeps what it had, and leaks nothing (LeakSanitizer).
#include <cstring>

#include "status/error.hpp"
#include "memory/memory.hpp"
#include "css_tree.hpp"

namespace tui::test {
namespace {

using CssAllocFailure = CssTree;

TEST_F(CssAllocFailure, StyleSheetParseReportsOutOfMemory) {
  const std::string text = std::string(USER_AGENT_CSS) +
                           "@media (min-width: 1px) { a { margin: 1px 2px } } @keyframes k { from { opacity: 0 } }"
                           " a { background: linear-gradient(red, blue); transition: margin 1s }";
  int failures = 0;
  // The failure point moves on with n until a parse completes with the injection still armed, so
  // the loop ends by success and not by a fixed count.
  for (long n = 0;; ++n) {
    AtomTable atoms;
    set_allocation_failure(n);
    // The earliest failures land here. Nothing is freed on this path, so a failed init has to
    // release whatever it had allocated itself.
    const bool table = atom_table_init(&atoms);
    if (!table) {
      set_allocation_failure(-1);
      ++failures;
      continue;
    }
    StyleSheet sheet;
    style_sheet_init(sheet, &atoms);
    const int status = css(sheet, text.data(), text.size());
    // Injection is switched off before the checks and the cleanup, so that only the parser's own
    // allocations can fail.
    set_allocation_failure(-1);
    if (status == CSS_OK) {
      EXPECT_EQ(sheet.rule_count, 56u);
      style_sheet_free(sheet);
      atom_table_free(&atoms);
      break;
    }
    ++failures;
    EXPECT_EQ(status, CSS_OUT_OF_MEMORY) << n;
    EXPECT_STREQ(last_error(), "css: out of memory") << n;
    EXPECT_LE(sheet.rule_count, 56u);
    style_sheet_free(sheet);
    atom_table_free(&atoms);
    ASSERT_LT(n, 10000);
  }
  // This guards against a run in which the injection never took effect.
  EXPECT_GT(failures, 3);
}

TEST_F(CssAllocFailure, QueriesReportOutOfMemory) {
  element(element(html_, "body"), "div", {{"class", "x"}});
  for (long n = 0;; ++n) {
    set_allocation_failure(n);
    // A null buffer with capacity 0 asks only for the number of matches.
    const uint64_t found = query_selector_all(doc_, "body > .x", 9, nullptr, 0);
    set_allocation_failure(-1);
    if (found == 1) break;
    EXPECT_EQ(found, 0u);
    EXPECT_STREQ(last_error(), "out of memory") << n;
    ASSERT_LT(n, 1000);
  }
}

}  // namespace
}  // namespace tui::test
