// Targets: a 1,000-item wrapping flex container and a 30 x 30 grid each lay out in under 1 ms
// (a full pass with every cached result dropped first).
#include <benchmark/benchmark.h>

#include <string>

#include "box_measurer.hpp"
#include "dom/dom.hpp"
#include "layout/layout.hpp"
#include "tarvoui/tarvoui.h"

namespace {

using namespace tui;

constexpr float WIDTH = 1280;
constexpr float HEIGHT = 800;

const char FLEX_SHEET[] =
    "html,body{margin:0}body{font-size:13px;line-height:18px}"
    "#f{display:flex;flex-wrap:wrap;gap:4px 6px;padding:8px;align-content:flex-start}"
    ".i{flex:1 1 90px;min-width:0;padding:2px 4px;border:1px solid #ccc}.i.w{flex-basis:140px}";

const char GRID_SHEET[] =
    "html,body{margin:0}body{font-size:13px;line-height:18px}"
    "#g{display:grid;grid-template-columns:repeat(10,minmax(30px,1fr)) repeat(10,auto) repeat(10,40px);"
    "gap:2px;padding:8px}.c{padding:1px 2px;justify-self:stretch;align-self:stretch}"
    ".c.s{grid-column:span 2}";

std::string flex_document() {
  std::string html = "<div id=\"f\">";
  for (int i = 0; i < 1000; ++i) {
    html += i % 7 == 0 ? "<div class=\"i w\">" : "<div class=\"i\">";
    html += "item " + std::to_string(i) + " text</div>";
  }
  return html + "</div>";
}

std::string grid_document() {
  std::string html = "<div id=\"g\">";
  for (int i = 0; i < 900; ++i) html += "<div class=\"c\">c" + std::to_string(i) + "</div>";
  return html + "</div>";
}

struct Document {
  tui_host* host = tui_host_create();
  tui::TextMeasurer measurer = tui_layout_test::box_measurer();
  Document(const char* sheet, std::size_t sheet_length, const std::string& html) {
    tui_load_css(host, sheet, sheet_length);
    tui_load_html(host, html.data(), html.size());
    tui_document* d = tui_host_document(host);
    d->measurer = measurer;
    document_layout(d, WIDTH, HEIGHT, &measurer);
  }
  ~Document() { tui_host_destroy(host); }
  tui_document* doc() { return tui_host_document(host); }
};

void drop_caches(tui_document* d) {
  for (Node* n = d->all_nodes; n; n = n->all_next) {
    if (layout_box* b = n->layout_box) {
      b->current_valid = 0;
      b->recent_count = 0;
      b->intrinsic_valid = 0;
    }
  }
  d->needs_restyle_or_relayout = 1;
}

void run(benchmark::State& state, Document& doc) {
  for (auto _ : state) {
    state.PauseTiming();
    drop_caches(doc.doc());
    state.ResumeTiming();
    document_layout(doc.doc(), WIDTH, HEIGHT, &doc.measurer);
  }
  state.counters["node_layouts"] = doc.doc()->layout_node_count;
}

void BM_WrappingFlex1000(benchmark::State& state) {
  Document doc(FLEX_SHEET, sizeof FLEX_SHEET - 1, flex_document());
  run(state, doc);
}
BENCHMARK(BM_WrappingFlex1000)->Unit(benchmark::kMicrosecond);

void BM_Grid30x30(benchmark::State& state) {
  Document doc(GRID_SHEET, sizeof GRID_SHEET - 1, grid_document());
  run(state, doc);
}
BENCHMARK(BM_Grid30x30)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
