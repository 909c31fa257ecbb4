/*
 * Each test gets a fresh document with an html element under its root. element() and text() append
 * below a given parent, so call order is document order, and all() runs a selector over the
 * result.
 */
#pragma once
// Builds small documents for the selector tests straight through the tree operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "status/error.hpp"
#include "css/selector_match.hpp"
#include "css/style_sheet.hpp"
#include "dom/dom.hpp"

namespace tui::test {

class CssTree : public ::testing::Test {
 protected:
  void SetUp() override {
    doc_ = document_create();
    ASSERT_TRUE(doc_);
    html_ = element(doc_->root, "html");
    doc_->html = html_;
  }
  void TearDown() override { document_destroy(doc_); }

  // Attributes are set before the node is inserted, so it enters the tree complete.
  Node* element(Node* parent, const char* tag, std::vector<std::pair<std::string, std::string>> attrs = {}) {
    Node* e = create_element_node(doc_, tag, std::strlen(tag));
    EXPECT_TRUE(e);
    for (const auto& [name, value] : attrs)
      EXPECT_EQ(set_attribute_internal(e, name.data(), name.size(), value.data(), value.size()), 0);
    EXPECT_EQ(insert_node(parent, e, nullptr), 0);
    return e;
  }
  Node* text(Node* parent, const char* t) {
    Node* n = create_text_node(doc_, t, std::strlen(t));
    EXPECT_EQ(insert_node(parent, n, nullptr), 0);
    return n;
  }

  // Queries twice: the first call has no buffer and only returns the number of matches, the second
  // fills a vector of that size. The tree must not change in between.
  std::vector<Node*> all(const char* selector) {
    const uint64_t n = query_selector_all(doc_, selector, std::strlen(selector), nullptr, 0);
    std::vector<Node*> out(n);
    EXPECT_EQ(query_selector_all(doc_, selector, std::strlen(selector), out.data(), n), n);
    return out;
  }

  Document* doc_ = nullptr;
  Node* html_ = nullptr;
};

}  // namespace tui::test
