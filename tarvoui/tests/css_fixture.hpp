#pragma once
// A document-less style sheet for the CSS tests: its own atom table and sheet.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom.hpp"
#include "css/declarations.hpp"
#include "css/style_sheet.hpp"
#include "css/vocabulary.hpp"

namespace tui::test {

class CssSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(atom_table_init(&atoms_));
    style_sheet_init(sheet_, &atoms_);
  }
  void TearDown() override {
    style_sheet_free(sheet_);
    atom_table_free(&atoms_);
  }

  // The declarations of one block, as the declaration parser produces them.
  std::vector<Declaration> block(std::string_view text) {
    DeclarationList list;
    EXPECT_TRUE(parse_declaration_block(sheet_, list, text.data(), text.size()));
    return std::vector<Declaration>(list.items, list.items + list.count);
  }

  // The value of "property: value", or nullopt-like kind 0 when it is dropped.
  CssValue value(const char* property, std::string_view text) {
    CssValue v;
    const int id = property_lookup(property, std::strlen(property));
    EXPECT_GE(id, 0) << property;
    if (!reparse_property_value(sheet_, id, text.data(), text.size(), v)) return CssValue{};
    return v;
  }

  std::string text_of(Atom a) { return atom_text(&atoms_, a); }
  Atom find(std::string_view s) { return atom_find(&atoms_, s.data(), s.size()); }

  int parse(std::string_view text) { return css(sheet_, text.data(), text.size()); }

  AtomTable atoms_{};
  StyleSheet sheet_{};
};

}  // namespace tui::test
