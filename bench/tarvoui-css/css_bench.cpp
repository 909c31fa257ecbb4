// Targets: a 200 KB sheet parses in under 5 ms; the ten queries together take under 2 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "css/selector_match.hpp"
#include "css/style_sheet.hpp"
#include "dom/dom.hpp"

namespace {

using namespace tui;

// Benchmarks the style sheet parser on about 200 KB of generated CSS, and the selector engine with
// ten queries over a tree of 10,000 elements. Both inputs are drawn from a generator with a fixed
// seed, so each run measures the same text and the same tree. The parser benchmark refills one
// sheet tied to an atom table, while the query benchmark builds its tree node by node through the
// DOM functions. Building and freeing the inputs stay outside the timed loops.
struct Rng {
  // The state must not be zero, because the shifts and XORs below would then yield zero for ever.
  uint64_t s = 88172645463325252ull;
  uint32_t next() {
    s ^= s << 13, s ^= s >> 7, s ^= s << 17;
    // Drops the low 11 bits and keeps the next 32.
    return static_cast<uint32_t>(s >> 11);
  }
  // n must not be zero. The result lies in 0 to n - 1.
  uint32_t below(uint32_t n) { return next() % n; }
};

// Rules in the dialect as the application writes them: classes, descendant and child
// combinators, states, shorthands, colours, calc() and transitions.
std::string make_sheet(size_t target) {
  static const char* const kDecls[] = {
      "color:#336699", "background:#fff url(icon.png) no-repeat center / 16px 16px",
      "margin:4px 8px", "padding:2px 6px 2px 6px", "border:1px solid rgba(0,0,0,.2)",
      "border-radius:4px", "display:flex", "flex:1 1 0px", "align-items:center",
      "font:600 13px/1.4 'Segoe UI', sans-serif", "width:calc(100% - 24px)",
      "transition:background-color 150ms ease-out, color 150ms", "box-shadow:0 1px 3px rgba(0,0,0,.3)",
      "opacity:0.85", "cursor:pointer", "white-space:nowrap", "text-overflow:ellipsis",
      "transform:translateY(-1px) scale(1.02)", "grid-template-columns:repeat(3, 1fr)",
      "background-image:linear-gradient(to bottom, #fafafa, #e0e0e0)", "--accent:#0a64d8",
      "color:var(--accent)", "min-height:2em", "gap:8px 12px"};
  static const char* const kParts[] = {".toolbar", ".button", ".row", "li", "span", ".icon", ".label",
                                       "#main", ".panel", "div", ".list", ".item"};
  static const char* const kStates[] = {"", ":hover", ":active", ":focus", ":disabled", ":first-child",
                                        ".selected", "[data-state=open]"};
  Rng rng;
  std::string css;
  // The size is tested between rules, so the text ends on a complete rule and usually runs a
  // little past the target.
  while (css.size() < target) {
    const uint32_t selectors = 1 + rng.below(3);
    for (uint32_t s = 0; s < selectors; ++s) {
      if (s) css += ", ";
      const uint32_t depth = 1 + rng.below(3);
      for (uint32_t d = 0; d < depth; ++d) {
        // Two draws in three give a descendant combinator and the third a child combinator.
        if (d) css += rng.below(3) ? " " : " > ";
        // The part goes before the state because a tag name has to lead its compound: li and
        // .selected give li.selected, while the reverse order would read as the class selectedli.
        css += kParts[rng.below(std::size(kParts))];
        css += kStates[rng.below(std::size(kStates))];
      }
    }
    css += " { ";
    // Gives 2 to 7 declarations per rule.
    const uint32_t n = 2 + rng.below(6);
    for (uint32_t k = 0; k < n; ++k) {
      css += kDecls[rng.below(std::size(kDecls))];
      css += "; ";
    }
    css += "}\n";
    if (rng.below(40) == 0) css += "@media (max-width: 600px) { .panel { padding: 0 } }\n";
  }
  return css;
}

void BM_ParseStyleSheet(benchmark::State& state) {
  const std::string css = make_sheet(200 * 1024);
  AtomTable atoms;
  atom_table_init(&atoms);
  StyleSheet sheet;
  style_sheet_init(sheet, &atoms);
  for (auto _ : state) {
    // The reset is inside the timed loop, so its cost counts towards the parse time.
    style_sheet_reset(sheet);
    benchmark::DoNotOptimize(tui::css(sheet, css.data(), css.size()));
  }
  state.counters["rules"] = static_cast<double>(sheet.rule_count);
  // The total over all iterations, from which the library derives bytes per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * css.size()));
  // The sheet was initialised with a pointer to the atom table, so it is freed first.
  style_sheet_free(sheet);
  atom_table_free(&atoms);
}
BENCHMARK(BM_ParseStyleSheet)->Unit(benchmark::kMillisecond);

// Creates an element, sets its class while it is still detached, and inserts it under parent. A
// null cls leaves the attribute out, and the returned node lets the caller nest further elements.
Node* add(Document* d, Node* parent, const char* tag, const char* cls) {
  Node* e = create_element_node(d, tag, std::strlen(tag));
  if (cls) set_attribute_internal(e, "class", 5, cls, std::strlen(cls));
  insert_node(parent, e, nullptr);
  return e;
}

void BM_TenQueries(benchmark::State& state) {
  Document* d = document_create();
  Node* html = add(d, d->root, "html", nullptr);
  d->html = html;
  Node* body = add(d, html, "body", nullptr);
  // Counts the html and body elements already added.
  int count = 2;
  Rng rng;
  static const char* const kClasses[] = {"row", "item", "row selected", "label", "icon", "a", "b", "a b"};
  // A full list adds 1 + 20 * (1 + 3) = 81 elements. Both inner loops test the limit too, so the
  // last list is cut short and the count ends at exactly 10,000.
  while (count < 10000) {
    Node* list = add(d, body, rng.below(2) ? "ul" : "div", "list");
    ++count;
    for (int i = 0; i < 20 && count < 10000; ++i) {
      Node* item = add(d, list, "li", kClasses[rng.below(std::size(kClasses))]);
      ++count;
      for (int j = 0; j < 3 && count < 10000; ++j, ++count) {
        Node* span = add(d, item, "span", kClasses[rng.below(std::size(kClasses))]);
        if (rng.below(10) == 0) set_attribute_internal(span, "data-x", 6, "1", 1);
        if (count == 5000) set_attribute_internal(span, "id", 2, "target", 6);
      }
    }
  }
  static const char* const kQueries[] = {".item", "div > li", "#target", ".list .selected", "li:nth-child(2n+1)",
                                         "[data-x]", "ul li.row span.icon", "li:not(.row)", ":is(.a, .b) > span",
                                         "li:first-child span:last-child"};
  // Has a slot for each element added, so even a query matching all of them would fit.
  std::vector<Node*> out(10000);
  uint64_t total = 0;
  for (auto _ : state) {
    // One iteration runs all ten queries, so the reported time compares directly with the target
    // for the set.
    for (const char* q : kQueries) total += query_selector_all(d, q, std::strlen(q), out.data(), out.size());
    // Keeps the sum observable, so the compiler cannot discard it as unused.
    benchmark::DoNotOptimize(total);
  }
  state.counters["elements"] = count;
  document_destroy(d);
}
BENCHMARK(BM_TenQueries)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
