// Targets: layout of the 5,000-element block document at 1280 px under 3 ms; a relayout after
// one text change under 0.3 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "layout_document.hpp"

namespace {

using namespace tui;

const char SHEET[] =
    "html,body{margin:0}body{font-size:13px;line-height:18px}"
    ".section{padding:8px 16px;margin-bottom:12px;border:1px solid #ccc}"
    ".section h2{margin:0 0 6px 0;font-size:16px;line-height:22px}"
    ".row{margin:2px 0;padding:2px 4px}.row.wide{max-width:800px;margin:2px auto}"
    ".note{float:right;width:120px;padding:4px;border:1px solid #ddd}"
    ".tag{display:inline-block;padding:0 4px;border:1px solid #888}"
    ".box{overflow:hidden;min-height:20px}";

// 5,000 elements: sections of a heading, rows of text with inline spans and inline-blocks,
// a float and a block that avoids it.
std::string make_document() {
  std::string html;
  int elements = 0;
  int section = 0;
  while (elements < 5000) {
    html += "<div class=\"section\"><h2>Section " + std::to_string(section) + " heading text</h2>";
    elements += 2;
    if (section % 5 == 0) {
      html += "<div class=\"note\">A floated note with a few words</div><div class=\"box\">beside the note</div>";
      elements += 2;
    }
    for (int r = 0; r < 9 && elements < 5000; ++r) {
      html += "<div class=\"row";
      html += r % 3 == 0 ? " wide\">" : "\">";
      html += "Some words of row " + std::to_string(r) + " that <span>wrap</span> across the line when the line " +
              "is narrow <span class=\"tag\">tag</span> and more words after it.</div>";
      elements += 3;
    }
    html += "</div>";
    ++section;
  }
  return html;
}

void BM_FullLayout(benchmark::State& state) {
  qv_bench::BoxDocument doc(SHEET, sizeof SHEET - 1, make_document());
  qv_bench::time_full_layouts(state, doc);
}
BENCHMARK(BM_FullLayout)->Unit(benchmark::kMillisecond);

void BM_RelayoutAfterTextChange(benchmark::State& state) {
  qv_bench::BoxDocument doc(SHEET, sizeof SHEET - 1, make_document());
  tui_node* rows[2] = {};
  // The text of a row in the middle of the document.
  int seen = 0;
  for (Node* n = doc.doc()->all_nodes; n; n = n->all_next) {
    if (n->kind == NODE_TEXT && n->parent && n->parent->computed_style &&
        n->parent->computed_style->layout.display == DISPLAY_BLOCK && ++seen == 1500) {
      rows[0] = n->parent;
      break;
    }
  }
  const std::string texts[2] = {"A changed row text that is a little longer than before",
                                "A short row"};
  int i = 0;
  for (auto _ : state) {
    const std::string& t = texts[i++ & 1];
    tui_set_text_content(rows[0], t.data(), t.size());
    doc.layout();
  }
  state.counters["node_layouts"] = doc.doc()->layout_node_count;
}
BENCHMARK(BM_RelayoutAfterTextChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
