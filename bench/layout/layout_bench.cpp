// Targets: layout of the 5,000-element block document at 1280 px under 3 ms; a relayout after
// one text change under 0.3 ms.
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

struct Document {
  tui_host* host = tui_host_create();
  tui::TextMeasurer measurer = tui_layout_test::box_measurer();
  Document() {
    tui_load_css(host, SHEET, sizeof SHEET - 1);
    const std::string html = make_document();
    tui_load_html(host, html.data(), html.size());
    tui_document* d = tui_host_document(host);
    d->measurer = measurer;
    document_layout(d, WIDTH, HEIGHT, &measurer);
  }
  ~Document() { tui_host_destroy(host); }
  tui_document* doc() { return tui_host_document(host); }
};

// Forgets every cached result so that the next pass lays out every node.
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

void BM_FullLayout(benchmark::State& state) {
  Document doc;
  for (auto _ : state) {
    state.PauseTiming();
    drop_caches(doc.doc());
    state.ResumeTiming();
    document_layout(doc.doc(), WIDTH, HEIGHT, &doc.measurer);
  }
  state.counters["node_layouts"] = doc.doc()->layout_node_count;
}
BENCHMARK(BM_FullLayout)->Unit(benchmark::kMillisecond);

void BM_RelayoutAfterTextChange(benchmark::State& state) {
  Document doc;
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
    document_layout(doc.doc(), WIDTH, HEIGHT, &doc.measurer);
  }
  state.counters["node_layouts"] = doc.doc()->layout_node_count;
}
BENCHMARK(BM_RelayoutAfterTextChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
