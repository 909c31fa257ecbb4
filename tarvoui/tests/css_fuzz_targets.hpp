#pragma once
// Entry points shared by the libFuzzer harness and the mutation smoke test: the whole
// style-sheet parser (with inline styles) and tui_query_selector(_all) over a fixed document.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "css/declarations.hpp"
#include "css/selector_match.hpp"
#include "css/style_sheet.hpp"
#include "dom/dom.hpp"
#include "tarvoui/tarvoui.h"

namespace tui::fuzz {

inline void style_sheet_input(const uint8_t* data, size_t size) {
  AtomTable atoms;
  if (!atom_table_init(&atoms)) return;
  StyleSheet sheet;
  style_sheet_init(sheet, &atoms);
  const char* text = reinterpret_cast<const char*>(data);
  css(sheet, text, size);
  const Declaration* decls = nullptr;
  uint16_t count = 0;
  parse_inline_style(sheet, text, size, decls, count);
  MediaEnv env{800, 600, false, false};
  for (uint32_t i = 0; i < sheet.rule_count; ++i) media_matches(sheet.rules[i].media, env);
  style_sheet_free(sheet);
  atom_table_free(&atoms);
}

// One document for the life of the process: html > body > a few nested, attributed elements.
inline Document* query_document() {
  static Document* doc = [] {
    Document* d = document_create();
    auto add = [d](Node* parent, const char* tag, const char* cls, const char* id) {
      Node* e = create_element_node(d, tag, std::strlen(tag));
      if (cls) set_attribute_internal(e, "class", 5, cls, std::strlen(cls));
      if (id) set_attribute_internal(e, "id", 2, id, std::strlen(id));
      set_attribute_internal(e, "data-x", 6, "en-US x", 7);
      insert_node(parent, e, nullptr);
      return e;
    };
    Node* html = add(d->root, "html", nullptr, nullptr);
    d->html = html;
    Node* body = add(html, "body", "b", nullptr);
    for (int i = 0; i < 4; ++i) {
      Node* div = add(body, "div", i % 2 ? "a b" : "c", i == 2 ? "main" : nullptr);
      Node* t = create_text_node(d, "t", 1);
      insert_node(div, t, nullptr);
      for (int j = 0; j < 3; ++j) add(div, j ? "span" : "p", "s", nullptr);
    }
    return d;
  }();
  return doc;
}

inline void query_input(const uint8_t* data, size_t size) {
  if (size == 0) return;
  Document* d = query_document();
  Node* out[8];
  const char* text = reinterpret_cast<const char*>(data);
  tui_query_selector_all(d, text, size, out, 8);
  tui_query_selector(d, text, size);
}

}  // namespace tui::fuzz
