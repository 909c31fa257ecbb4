// Targets: a full restyle of the 5,000-element document under 5 ms; an incremental restyle
// after one class change under 0.2 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "dom/dom.hpp"
#include "style/cascade.hpp"
#include "tarvoui/tarvoui.h"

namespace {

using namespace tui;

struct Rng {
  std::uint64_t s = 0x9E3779B97F4A7C15ull;
  std::uint32_t next() {
    s ^= s << 13, s ^= s >> 7, s ^= s << 17;
    return static_cast<std::uint32_t>(s >> 11);
  }
  std::uint32_t below(std::uint32_t n) { return next() % n; }
};

const char* const DECLARATIONS[] = {
    "color:#336699", "background-color:#fafafa", "margin:4px 8px", "padding:2px 6px",
    "border:1px solid rgba(0,0,0,.2)", "border-radius:4px", "display:flex", "flex:1 1 0px",
    "align-items:center", "font:600 13px/1.4 sans-serif", "width:calc(100% - 24px)",
    "transition:background-color 150ms ease-out", "box-shadow:0 1px 3px rgba(0,0,0,.3)", "opacity:0.85",
    "cursor:pointer", "white-space:nowrap", "transform:translateY(-1px)", "--accent:#0a64d8",
    "color:var(--accent)", "min-height:2em", "gap:8px 12px", "font-size:1.1em", "text-align:center"};
constexpr std::uint32_t CLASS_POOL = 150;
const char* const TAGS[] = {"div", "li", "span", "ul"};

// A selector part: mostly one of the application's classes, sometimes a tag or a state.
std::string part(Rng& rng) {
  std::string p = rng.below(8) == 0 ? TAGS[rng.below(4)] : ".c" + std::to_string(rng.below(CLASS_POOL));
  if (rng.below(6) == 0) p += ":hover";
  return p;
}

std::string make_sheet(int rules) {
  Rng rng;
  std::string css;
  for (int r = 0; r < rules; ++r) {
    const std::uint32_t depth = 1 + rng.below(3);
    for (std::uint32_t d = 0; d < depth; ++d) {
      if (d) css += rng.below(3) ? " " : " > ";
      css += part(rng);
    }
    css += "{";
    const std::uint32_t n = 2 + rng.below(4);
    for (std::uint32_t k = 0; k < n; ++k) {
      css += DECLARATIONS[rng.below(std::size(DECLARATIONS))];
      css += ";";
    }
    css += "}\n";
  }
  return css;
}

std::string pool_class(Rng& rng) {
  std::string c = "c";
  c += std::to_string(rng.below(CLASS_POOL));
  return c;
}

// 5,000 elements as an application builds them: panels of lists whose rows share the list's
// row class and hold a label and a value span; one row in ten carries an extra class.
// With distinct_rows every row and span draws its own classes, so no style can be shared.
std::string make_document(bool distinct_rows) {
  Rng rng;
  std::string html = "<div id=main class=\"c0\">";
  int elements = 1;
  while (elements < 5000) {
    const std::string row = pool_class(rng), label = pool_class(rng), value = pool_class(rng);
    html += "<div class=\"" + pool_class(rng) + "\"><ul class=\"" + pool_class(rng) + "\">";
    elements += 2;
    for (int i = 0; i < 20 && elements < 5000; ++i) {
      std::string classes = distinct_rows ? pool_class(rng) : row;
      if (rng.below(10) == 0) {
        classes += ' ';
        classes += pool_class(rng);
      }
      html += "<li class=\"" + classes + "\"><span class=\"" + (distinct_rows ? pool_class(rng) : label) +
              "\">t</span><span class=\"" + (distinct_rows ? pool_class(rng) : value) + "\">u</span></li>";
      elements += 3;
    }
    html += "</ul></div>";
  }
  return html + "</div>";
}

// Clears the dirty bits the way layout consumes them after a frame.
void consume_dirty_bits(Document* d) {
  Node* top = d->root;
  for (Node* n = top; n;) {
    const bool descend = n->dirty & DIRTY_DESCENDANT;
    n->dirty = 0;
    if (descend && n->first_child) {
      n = n->first_child;
      continue;
    }
    while (n != top && !n->next_sibling) n = n->parent;
    n = n == top ? nullptr : n->next_sibling;
  }
  d->needs_restyle_or_relayout = 0;
}

struct Page {
  tui_host* host = tui_host_create();
  Document* doc = tui_host_document(host);
  explicit Page(bool distinct_rows = false) {
    const std::string css = make_sheet(300);
    const std::string html = make_document(distinct_rows);
    tui_load_css(host, css.data(), css.size());
    tui_load_html(host, html.data(), html.size());
    restyle(doc);
    consume_dirty_bits(doc);
  }
  ~Page() { tui_host_destroy(host); }
};

void BM_FullRestyle(benchmark::State& state) {
  Page page;
  for (auto _ : state) {
    page.doc->root->dirty |= DIRTY_STYLE;
    restyle(page.doc);
  }
  state.counters["elements"] = page.doc->live_nodes;
}
BENCHMARK(BM_FullRestyle)->Unit(benchmark::kMillisecond);

// Not a target: the cost when every element computes its style.
void BM_FullRestyleNothingShared(benchmark::State& state) {
  Page page(true);
  for (auto _ : state) {
    page.doc->root->dirty |= DIRTY_STYLE;
    restyle(page.doc);
  }
}
BENCHMARK(BM_FullRestyleNothingShared)->Unit(benchmark::kMillisecond);

void BM_IncrementalRestyleAfterOneClassChange(benchmark::State& state) {
  Page page;
  tui_node* target = tui_query_selector(page.doc, "ul li", 5);
  bool on = false;
  for (auto _ : state) {
    state.PauseTiming();
    consume_dirty_bits(page.doc);
    on = !on;
    if (on) tui_class_add(target, "selected", 8);
    else tui_class_remove(target, "selected", 8);
    state.ResumeTiming();
    restyle(page.doc);
  }
}
BENCHMARK(BM_IncrementalRestyleAfterOneClassChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
