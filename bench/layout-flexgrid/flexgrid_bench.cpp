// Targets: a 1,000-item wrapping flex container and a 30 x 30 grid each lay out in under 1 ms
// (a full pass with every cached result dropped first).
#include <benchmark/benchmark.h>

#include <string>

#include "layout_document.hpp"

namespace {

using namespace tui;

// Builds two documents as HTML strings, a wrapping flex container and a grid, and passes each with
// its style sheet to the shared layout timer. Both sheets fix the font size and line height and
// mix item or column sizes, so the layout has to share out space instead of repeating one width.
const char FLEX_SHEET[] =
    "html,body{margin:0}body{font-size:13px;line-height:18px}"
    "#f{display:flex;flex-wrap:wrap;gap:4px 6px;padding:8px;align-content:flex-start}"
    ".i{flex:1 1 90px;min-width:0;padding:2px 4px;border:1px solid #ccc}.i.w{flex-basis:140px}";

// Three groups of ten columns, flexible, content-sized and fixed, make up the 30.
const char GRID_SHEET[] =
    "html,body{margin:0}body{font-size:13px;line-height:18px}"
    "#g{display:grid;grid-template-columns:repeat(10,minmax(30px,1fr)) repeat(10,auto) repeat(10,40px);"
    "gap:2px;padding:8px}.c{padding:1px 2px;justify-self:stretch;align-self:stretch}"
    ".c.s{grid-column:span 2}";

std::string flex_document() {
  std::string html = "<div id=\"f\">";
  for (int i = 0; i < 1000; ++i) {
    // Every seventh item starts from the 140px basis instead of 90px: 143 of the 1,000.
    html += i % 7 == 0 ? "<div class=\"i w\">" : "<div class=\"i\">";
    html += "item " + std::to_string(i) + " text</div>";
  }
  return html + "</div>";
}

std::string grid_document() {
  std::string html = "<div id=\"g\">";
  // No cell names its place, so 900 cells fill the 30 columns row by row into 30 rows.
  for (int i = 0; i < 900; ++i) html += "<div class=\"c\">c" + std::to_string(i) + "</div>";
  return html + "</div>";
}

void BM_WrappingFlex1000(benchmark::State& state) {
  // sizeof counts the closing NUL, hence the minus one; the sheet must stay an array, as a pointer
  // would give its own size.
  qv_bench::BoxDocument doc(FLEX_SHEET, sizeof FLEX_SHEET - 1, flex_document());
  qv_bench::time_full_layouts(state, doc);
}
BENCHMARK(BM_WrappingFlex1000)->Unit(benchmark::kMicrosecond);

void BM_Grid30x30(benchmark::State& state) {
  qv_bench::BoxDocument doc(GRID_SHEET, sizeof GRID_SHEET - 1, grid_document());
  qv_bench::time_full_layouts(state, doc);
}
BENCHMARK(BM_Grid30x30)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
