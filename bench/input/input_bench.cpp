// Targets: typing one character into a 10,000-character textarea, with the frame's restyle,
// relayout and display list, at most 1 ms at the 90th percentile; selecting all of 1 MB of
// document text and copying it at most 20 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "dom/document.hpp"
#include "host/host.hpp"
#include "paint/display_list.hpp"
#include "selection/selection.hpp"
#include "services/headless.hpp"
#include "tarvoui/tarvoui.h"

namespace {

using namespace tui;

// Times two editing paths through the host, from input or selection to their visible result. The
// typing benchmark lays out and clicks a textarea first, then times a character together with the
// frame it causes. The copy benchmark sets the selection directly on the document and reads the
// headless clipboard back to count what arrived. Each builds its own host and destroys it after
// the loop, and both fill their pages from the same repeating words.
void* parent() {
  static int token;
  return &token;
}

// Repeats the six words and cuts the end to reach exactly the asked size: for 1000 bytes, 23
// rounds of 43 give 989, "image " makes 995, and "convert " is cut to "conve".
std::string words(std::size_t bytes) {
  std::string text;
  const char* const pool[] = {"image ", "convert ", "folder ", "quality ", "resize ", "output\n"};
  for (std::size_t i = 0; text.size() < bytes; ++i) text += pool[i % 6];
  text.resize(bytes);
  return text;
}

void TypingIntoALongTextarea(benchmark::State& state) {
  tui_host* host = tui_host_create();
  tui_attach(host, parent());
  const std::string html = "<textarea id=t style=\"width:600px;height:400px\">" + words(10000) + "</textarea>";
  tui_load_html(host, html.data(), html.size());
  tui_document* doc = tui_host_document(host);
  tui_host_frame(host);
  const tui_rect r = tui_element_rect(tui_get_element_by_id(doc, "t", 1));
  // Press and release 5 px inside the textarea's corner; the rectangle is only read after a first
  // frame.
  tui_input_pointer_button(doc, 0, 1, r.x + 5, r.y + 5, 0, 0);
  tui_input_pointer_button(doc, 0, 0, r.x + 5, r.y + 5, 0, 0);
  tui_host_frame(host);
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    tui_input_char(doc, 'x', 0);
    tui_host_frame(host);
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  // Needs the sorted times and rounds the index down: 100 samples give 0.9 * 99 = 89.1, so
  // times[89].
  state.counters["p90_us"] = times.empty() ? 0 : times[static_cast<std::size_t>(0.9 * static_cast<double>(times.size() - 1))];
  tui_host_destroy(host);
}
BENCHMARK(TypingIntoALongTextarea)->Unit(benchmark::kMicrosecond);

void SelectAllAndCopyAMegabyte(benchmark::State& state) {
  tui_host* host = tui_host_create();
  tui_host_set_viewport(host, 800, 600);
  std::string html;
  const std::string paragraph = "<p>" + words(1000) + "</p>";
  for (int i = 0; i < 1000; ++i) html += paragraph;
  tui_load_html(host, html.data(), html.size());
  tui_document* doc = tui_host_document(host);
  tui_element_rect(doc->body);
  // Text nodes of the first and last paragraph. This relies on the body holding nothing but the
  // paragraphs, each with a single text child.
  Node* first = doc->body->first_child->first_child;
  Node* last = doc->body->last_child->first_child;
  std::size_t copied = 0;
  for (auto _ : state) {
    doc->selection_anchor = first;
    doc->selection_anchor_offset = 0;
    doc->selection_focus = last;
    doc->selection_focus_offset = last->text_length;
    copy_selection(doc);
    copied = headless_clipboard().size();
  }
  state.counters["bytes"] = static_cast<double>(copied);
  tui_host_destroy(host);
}
BENCHMARK(SelectAllAndCopyAMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
