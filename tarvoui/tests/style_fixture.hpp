// Helpers for the styling tests: a document loaded from a sheet and markup, restyled.
#pragma once

#include <string>
#include <string_view>

#include "css/vocabulary.hpp"
#include "style/cascade.hpp"
#include "style/computed_style.hpp"
#include "tui_fixture.hpp"

namespace tui_test {

// page() loads the sheet before the markup and restyles at once, so style() can be read straight
// after it. set_attr() and add_class() only change the document: call restyle() before reading a
// style they affect.
struct StyleFixture : HostFixture {
  void page(std::string_view css, std::string_view html) {
    // ASSERT_EQ returns from this helper only, so after a failed load the calling test still runs
    // on.
    ASSERT_EQ(tui_load_css(host, css.data(), css.size()), TUI_OK);
    ASSERT_EQ(load(html), TUI_OK);
    tui::restyle(doc);
  }
  void restyle() { tui::restyle(doc); }
  const tui::ComputedStyle& style(std::string_view id) {
    tui_node* n = by_id(id);
    // Static, so the reference handed back after a failure outlives the call.
    static tui::ComputedStyle none{};
    EXPECT_NE(n, nullptr) << id;
    if (!n || !n->computed_style) {
      ADD_FAILURE() << "no style for " << id;
      return none;
    }
    return *n->computed_style;
  }
  void set_attr(std::string_view id, std::string_view name, std::string_view value) {
    ASSERT_EQ(tui_set_attribute(by_id(id), name.data(), name.size(), value.data(), value.size()), TUI_OK);
  }
  void add_class(std::string_view id, std::string_view name) {
    ASSERT_EQ(tui_class_add(by_id(id), name.data(), name.size()), TUI_OK);
  }
  // Clears what layout would consume, so the next restyle's marks can be read alone.
  void consume_dirt() {
    for (tui_node* n = doc->root; n;) {
      n->dirty &= tui::DIRTY_STYLE;
      if (n->first_child) {
        n = n->first_child;
        continue;
      }
      while (n && !n->next_sibling) n = n->parent;
      if (n) n = n->next_sibling;
    }
    // The walk above reaches nodes linked under the root; this list does not depend on tree
    // position.
    for (tui_node* n = doc->all_nodes; n; n = n->all_next) n->dirty &= tui::DIRTY_STYLE;
    doc->needs_restyle_or_relayout = 0;
  }
};

// Compares units by their low 16 bits, ignoring anything stored above them.
inline std::uint32_t unit_of(tui::CssLength l) { return l.unit & 0xFFFF; }

}  // namespace tui_test
