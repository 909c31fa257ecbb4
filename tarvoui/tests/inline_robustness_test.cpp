// Random inline content at random widths, and allocation failures during inline layout: no
// crash, no sanitizer report, finite rectangles.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "memory/memory.hpp"
#include "inline_fixture.hpp"

namespace {

// Generates inline markup from a seeded generator and feeds it to two tests. One lays it out
// through LaidOut and checks the rectangles; the other drives a bare host through a pass with
// failing allocations and then a second one, and passes by getting through both. The seeds are
// constants, so a failing document comes up again on the next run with the same library.
std::string random_document(std::mt19937& rng) {
  static const char* const pieces[] = {
      "aa ", "bbb", " ", "   ", "\n", "\xD7\x90\xD7\x91 ", "12 ", "\xE4\xB8\xAD\xE6\x96\x87", "\xED\x95\x9C\xEA\xB5\xAD ",
      "e\xCC\x81", "\xE2\x80\x8B", "(", ")", "<br>", "<span id=s style='padding:0 3px;border-left:2px solid'>",
      "<span id=r style='unicode-bidi:isolate;direction:rtl'>", "<span id=p style='unicode-bidi:plaintext'>",
      "</span>", "<b id=i style='display:inline-block;width:15px;height:12px'></b>",
      "<i id=f style='float:left;width:12px;height:8px'></i>", "<i id=g style='float:right;width:25px;height:30px'></i>",
      "<u id=v style='vertical-align:super;font-size:8px'>x</u>", "<em id=w style='display:inline-block'>q r</em>",
  };
  static const char* const blocks[] = {
      "", "white-space:pre;", "white-space:pre-wrap;", "white-space:pre-line;", "white-space:nowrap;",
      "direction:rtl;", "unicode-bidi:plaintext;", "text-align:center;", "text-align:end;", "text-indent:13px;",
      "overflow-wrap:anywhere;", "overflow-wrap:break-word;", "word-break:break-all;", "word-break:keep-all;",
      "-webkit-line-clamp:2;", "text-overflow:ellipsis;overflow:hidden;", "text-transform:uppercase;",
  };
  // Both bounds are inclusive, hence the minus one to stay inside the array.
  std::uniform_int_distribution<int> piece(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> block(0, std::size(blocks) - 1);
  std::uniform_int_distribution<int> width(0, 120);
  std::string style = "width:" + std::to_string(width(rng)) + "px;";
  // Draws may repeat or conflict; in CSS the later declaration wins, so pre followed by nowrap
  // leaves nowrap.
  for (int i = 0; i < 3; ++i) style += blocks[block(rng)];
  std::string body;
  const int count = std::uniform_int_distribution<int>(0, 40)(rng);
  // Opening and closing tags are drawn independently, so spans may stay open, close too often or
  // repeat an id.
  for (int i = 0; i < count; ++i) body += pieces[piece(rng)];
  return "<div id=d style='" + style + "'>" + body + "</div><div id=after>z</div>";
}

TEST(InlineRobustness, RandomDocuments) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 300; ++round) {
    const std::string html = random_document(rng);
    tui_inline_test::LaidOut d("", html);
    for (const auto& [id, r] : d.rects) {
      ASSERT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height))
          << html << " #" << id;
      ASSERT_GE(r.height, 0) << html << " #" << id;
    }
    // The block after the random one must still get a rectangle, whatever came before it.
    ASSERT_TRUE(d.rects.count("after")) << html;
  }
}

TEST(InlineRobustness, AllocationFailuresDuringLayout) {
  std::mt19937 rng(99);
  for (int round = 0; round < 40; ++round) {
    const std::string html = random_document(rng);
    // Steps through 0, 7, 14 and so on up to 56, giving nine failure points per document, each on
    // a fresh host.
    for (long fail_after = 0; fail_after < 60; fail_after += 7) {
      tui_host* host = tui_host_create();
      ASSERT_NE(host, nullptr);
      tui_layout_test::CorpusDocument doc;
      doc.css = "html{font-family:TarvoBox;font-size:10px;line-height:10px}";
      doc.html = html;
      tui_load_css(host, doc.css.data(), doc.css.size());
      tui_load_html(host, doc.html.data(), doc.html.size());
      tui_document* document = tui_host_document(host);
      const tui::TextMeasurer m = tui_layout_test::box_measurer();
      document->measurer = m;
      // Switched on only after both loads, so the failures hit layout and not parsing.
      tui::set_allocation_failure(fail_after, true);
      tui::document_layout(document, 300, 300, &m);
      // The setting is not tied to a host, so it must be reset before the second pass and the next
      // host's creation.
      tui::set_allocation_failure(-1);
      tui::document_layout(document, 301, 300, &m);  // recovers once memory is back
      tui_host_destroy(host);
    }
  }
}

}  // namespace
