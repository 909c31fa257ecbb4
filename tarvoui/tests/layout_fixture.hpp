// A host whose document is laid out with the box measurer (every character a 1 em box).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "layout_harness/corpus_document.hpp"

namespace tui_layout_test {

struct LayoutFixture : ::testing::Test {
  tui_host* host = nullptr;
  tui_document* doc = nullptr;
  tui::TextMeasurer measurer = box_measurer();
  float width = 800;
  float height = 600;

  void SetUp() override {
    host = tui_host_create();
    ASSERT_NE(host, nullptr);
    doc = tui_host_document(host);
    doc->measurer = measurer;
  }
  void TearDown() override {
    if (host) tui_host_destroy(host);
    host = nullptr;
  }
  // A fresh host, for a table of documents in one test.
  void reset() {
    TearDown();
    SetUp();
  }
  enum Side { X, Y, WIDTH, HEIGHT };
  struct Value {
    const char* id;
    Side side;
    float want;
  };
  // One document of a table and the rectangle values it must give.
  struct DocumentRow {
    const char* what;
    const char* css;
    const char* html;
    std::initializer_list<Value> values;
  };
  void expect_rows(std::initializer_list<DocumentRow> rows) {
    for (const DocumentRow& row : rows) {
      reset();
      load(row.css, row.html);
      for (const Value& v : row.values) {
        const tui_rect r = rect(v.id);
        const float got = v.side == X ? r.x : v.side == Y ? r.y : v.side == WIDTH ? r.width : r.height;
        EXPECT_FLOAT_EQ(got, v.want) << row.what << ": #" << v.id << " side " << v.side;
      }
    }
  }
  // Loads the sheet (after a margin reset and the box font size) and the markup, then lays out.
  void load(std::string_view css, std::string_view html) {
    std::string sheet = "html,body{margin:0}html{font-size:10px;line-height:10px}";
    sheet += css;
    tui_load_css(host, sheet.data(), sheet.size());
    tui_load_html(host, html.data(), html.size());
    layout();
  }
  void layout() { tui::document_layout(doc, width, height, &measurer); }
  tui_node* by_id(std::string_view id) { return tui_get_element_by_id(doc, id.data(), id.size()); }
  tui::LayoutBox* box(std::string_view id) {
    tui_node* n = by_id(id);
    return n ? n->layout_box : nullptr;
  }
  tui_rect rect(std::string_view id) { return tui::node_viewport_rect(by_id(id)); }
  std::uint32_t node_layouts() const { return doc->layout_node_count; }

  void expect_rect(std::string_view id, float x, float y, float w, float h) {
    const tui_rect r = rect(id);
    EXPECT_FLOAT_EQ(r.x, x) << "#" << id << " x";
    EXPECT_FLOAT_EQ(r.y, y) << "#" << id << " y";
    EXPECT_FLOAT_EQ(r.width, w) << "#" << id << " width";
    EXPECT_FLOAT_EQ(r.height, h) << "#" << id << " height";
  }

  struct Expect {
    const char* id;
    float x, y, width, height;
  };
  void expect_rects(std::initializer_list<Expect> cases) {
    for (const Expect& e : cases) expect_rect(e.id, e.x, e.y, e.width, e.height);
  }
};

}  // namespace tui_layout_test
