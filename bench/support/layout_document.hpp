// A document laid out with the box measurer, and the full-layout loop the layout benchmarks time.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "box_measurer.hpp"
#include "dom/dom.hpp"
#include "layout/layout.hpp"
#include "tarvoui/tarvoui.h"

namespace qv_bench {

inline constexpr float LAYOUT_WIDTH = 1280;
inline constexpr float LAYOUT_HEIGHT = 800;

struct BoxDocument {
  tui_host* host = tui_host_create();
  tui::TextMeasurer measurer = tui_layout_test::box_measurer();
  BoxDocument(const char* sheet, std::size_t sheet_length, const std::string& html) {
    tui_load_css(host, sheet, sheet_length);
    tui_load_html(host, html.data(), html.size());
    tui_document* d = tui_host_document(host);
    d->measurer = measurer;
    layout();
  }
  ~BoxDocument() { tui_host_destroy(host); }
  BoxDocument(const BoxDocument&) = delete;
  BoxDocument& operator=(const BoxDocument&) = delete;
  tui_document* doc() { return tui_host_document(host); }
  void layout() { tui::document_layout(doc(), LAYOUT_WIDTH, LAYOUT_HEIGHT, &measurer); }
};

// Forgets every cached result so that the next pass lays out every node.
inline void drop_layout_caches(tui_document* d) {
  for (tui::Node* n = d->all_nodes; n; n = n->all_next) {
    if (tui::LayoutBox* b = n->layout_box) {
      b->current_valid = 0;
      b->recent_count = 0;
      b->intrinsic_valid = 0;
    }
  }
  d->needs_restyle_or_relayout = 1;
}

// Times full passes, the caches dropped (untimed) before each.
inline void time_full_layouts(benchmark::State& state, BoxDocument& doc) {
  for (auto _ : state) {
    state.PauseTiming();
    drop_layout_caches(doc.doc());
    state.ResumeTiming();
    doc.layout();
  }
  state.counters["node_layouts"] = doc.doc()->layout_node_count;
}

}  // namespace qv_bench
