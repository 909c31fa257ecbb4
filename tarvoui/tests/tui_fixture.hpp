// Shared test helpers: a host with a headless view, and short string forms of the C calls.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "dom/document.hpp"
#include "events/event.hpp"
#include "host/host.hpp"
#include "tarvoui/tarvoui.h"

namespace tui_test {

// Copies the message into a string, so a test can keep it across later calls into the library.
inline std::string last_error() { return tui_last_error(); }

// A non-null stand-in for the parent window; the headless backend never dereferences it.
inline void* fake_parent() {
  // A static has a stable address for the whole run, which is all that is needed of it.
  static int token;
  return &token;
}

// Gives each test a host of its own. The document is obtained from the host, and teardown destroys
// only the host.
struct HostFixture : ::testing::Test {
  tui_host* host = nullptr;
  tui_document* doc = nullptr;
  void SetUp() override {
    host = tui_host_create();
    ASSERT_NE(host, nullptr);
    doc = tui_host_document(host);
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so host can still be null
    // here.
    if (host) tui_host_destroy(host);
  }
  tui_node* el(std::string_view name) { return tui_create_element(doc, name.data(), name.size()); }
  // Looks only at direct children of the root element. Text nodes are passed over before the tag
  // is read, and null means there is no body.
  tui_node* body() {
    tui_node* html = tui_document_root(doc);
    for (tui_node* c = tui_first_child(html); c; c = tui_next_sibling(c)) {
      if (!tui_is_text(c) && attr_tag(c) == "body") return c;
    }
    return nullptr;
  }
  int load(std::string_view html) { return tui_load_html(host, html.data(), html.size()); }
  tui_node* by_id(std::string_view id) { return tui_get_element_by_id(doc, id.data(), id.size()); }
  static std::string text_of(tui_node* n) {
    size_t len = 0;
    const char* t = tui_get_text_content(n, &len);
    // The marker keeps a null result apart from an empty text, which would otherwise compare
    // equal.
    return t ? std::string(t, len) : std::string("<null>");
  }
  static std::string value_of(tui_node* n) {
    size_t len = 0;
    const char* v = tui_get_value(n, &len);
    return v ? std::string(v, len) : std::string("<null>");
  }
  static std::string attr(tui_node* n, std::string_view name) {
    size_t len = 0;
    const char* v = tui_get_attribute(n, name.data(), name.size(), &len);
    // Tells a missing attribute from one that is present but empty.
    return v ? std::string(v, len) : std::string("<absent>");
  }
  static std::string attr_tag(tui_node* n) {
    return n ? tui::atom_text(&n->document->atoms, n->tag_atom) : "";
  }
};

}  // namespace tui_test
