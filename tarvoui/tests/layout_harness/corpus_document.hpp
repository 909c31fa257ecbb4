// Loads a layout corpus document into a host and reads back the rectangle of every element
// with an id, in the JSON form render_chromium.py writes.
#pragma once

#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <string_view>

#include "box_measurer.hpp"
#include "dom/document.hpp"
#include "host/host.hpp"
#include "layout/layout.hpp"
#include "style/computed_style.hpp"
#include "layout/layout.hpp"
#include "tarvoui/tarvoui.h"

namespace tui_layout_test {

// The initial 800 by 600 is the viewport of a document that has no viewport line.
struct CorpusDocument {
  float width = 800;
  float height = 600;
  std::string css;
  std::string html;
};

// "<!-- viewport W H -->" on the first line, then an optional <style> element, then body markup.
inline CorpusDocument split_corpus_document(std::string_view text, std::string_view prelude) {
  // The viewport line is recognised at the very first character only, so nothing may stand before
  // it, not even a blank line.
  CorpusDocument doc;
  constexpr std::string_view viewport = "<!-- viewport ";
  if (text.substr(0, viewport.size()) == viewport) {
    const std::size_t end = text.find("-->");
    std::string_view numbers = text.substr(viewport.size(), end - viewport.size());
    const char* p = numbers.data();
    const char* e = p + numbers.size();
    int w = 0;
    int h = 0;
    // from_chars does not skip blanks, so the spaces after the width have to be stepped over
    // before the height can be read.
    auto r = std::from_chars(p, e, w);
    while (r.ptr < e && *r.ptr == ' ') ++r.ptr;
    std::from_chars(r.ptr, e, h);
    doc.width = static_cast<float>(w);
    doc.height = static_cast<float>(h);
    text.remove_prefix(end + 3);
  }
  // The prelude goes first so that, at equal specificity, the document's own rules come later in
  // the cascade and win.
  doc.css = std::string(prelude);
  const std::size_t s = text.find("<style>");
  std::string rest(text);
  if (s != std::string_view::npos) {
    const std::size_t e = text.find("</style>", s);
    // 7 and 8 are the lengths of the opening and closing style tags. The opening tag is matched
    // literally, so one with attributes is left in the markup.
    doc.css += std::string(text.substr(s + 7, e - s - 7));
    rest = std::string(text.substr(0, s)) + std::string(text.substr(e + 8));
  }
  // Blanks around the markup are trimmed so that they cannot become text nodes; a document of
  // nothing but blanks gives an empty string.
  const std::size_t first = rest.find_first_not_of(" \n\r\t");
  const std::size_t last = rest.find_last_not_of(" \n\r\t");
  doc.html = first == std::string::npos ? "" : rest.substr(first, last - first + 1);
  return doc;
}

using RectMap = std::map<std::string, tui_rect>;

// The inked glyph boxes of a form control's text inside its content box, as
// render_chromium.py reads them from a screenshot. Box font: every glyph 1 em wide, ascent
// 0.8 em, descent 0.2 em; spaces leave no ink.
inline bool control_text_rect(const tui_node* control, tui_rect* out) {
  const tui::LayoutBox* b = control->layout_box;
  if (!b || !b->text || !control->computed_style) return false;
  const float size = control->computed_style->layout.font_size;
  // The extremes are reversed on purpose: if all runs are blank, left stays above right and the
  // final test returns false.
  float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
  for (std::uint32_t i = 0; i < b->run_count; ++i) {
    const tui::LayoutRun& r = b->runs[i];
    std::uint32_t first = r.start;
    std::uint32_t end = r.start + r.length;
    while (first < end && b->text[first] == ' ') ++first;
    while (end > first && b->text[end - 1] == ' ') --end;
    if (first == end) continue;
    // Trimmed spaces count one em each. With size 10, a run at x 4 and 40 wide holding a, b and
    // one space on either side has ink from 14 to 34.
    const float ink_left = r.x + static_cast<float>(first - r.start) * size;
    const float ink_right = r.x + r.width - static_cast<float>(r.start + r.length - end) * size;
    const float glyph_top = r.y + r.baseline - 0.8f * size;
    left = std::fmin(left, ink_left);
    right = std::fmax(right, ink_right);
    top = std::fmin(top, glyph_top);
    bottom = std::fmax(bottom, glyph_top + size);
  }
  // Edges are indexed top, right, bottom, left. Run positions are relative to the border box, so
  // the ink is cut to the content box in those same coordinates.
  const float content_left = b->border[3] + b->padding[3];
  const float content_top = b->border[0] + b->padding[0];
  left = std::fmax(left, content_left);
  top = std::fmax(top, content_top);
  right = std::fmin(right, b->width - b->border[1] - b->padding[1]);
  bottom = std::fmin(bottom, b->height - b->border[2] - b->padding[2]);
  if (left >= right || top >= bottom) return false;
  const tui_rect box = tui::node_viewport_rect(control);
  *out = tui_rect{box.x + left, box.y + top, right - left, bottom - top};
  return true;
}

// Elements without an id are skipped but still searched. If an id occurs twice, the later element
// in document order replaces the earlier one.
inline void collect_rects(tui_node* n, RectMap& out) {
  for (tui_node* c = n->first_child; c; c = c->next_sibling) {
    if (c->kind != tui::NODE_ELEMENT) continue;
    if (c->id_atom) {
      const std::string id = tui::atom_text(&c->document->atoms, c->id_atom);
      out[id] = tui::node_viewport_rect(c);
      tui_rect text{};
      if (control_text_rect(c, &text)) out[id + "/text"] = text;
    }
    collect_rects(c, out);
  }
}

// Lays the document out with the box measurer; host stays owned by the caller.
inline RectMap lay_out(tui_host* host, const CorpusDocument& doc) {
  tui_load_css(host, doc.css.data(), doc.css.size());
  tui_load_html(host, doc.html.data(), doc.html.size());
  tui_document* d = tui_host_document(host);
  const tui::TextMeasurer m = box_measurer();
  d->measurer = m;
  tui::document_layout(d, doc.width, doc.height, &m);
  // The map holds copies of ids and rectangles, so it stays usable after the caller destroys the
  // host.
  RectMap rects;
  collect_rects(d->root, rects);
  return rects;
}

// to_chars writes the shortest digits that read back as the same double, whatever the locale, and
// no terminator, hence the end pointer in the append.
inline void append_number(std::string& out, float v) {
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(v));
  out.append(buffer, r.ptr);
}

// The map iterates in id order, so equal layouts give identical text.
inline std::string rects_json(const RectMap& rects) {
  std::string out = "{\n";
  bool first = true;
  for (const auto& [id, r] : rects) {
    if (!first) out += ",\n";
    first = false;
    out += "  \"" + id + "\": [";
    append_number(out, r.x);
    out += ", ";
    append_number(out, r.y);
    out += ", ";
    append_number(out, r.width);
    out += ", ";
    append_number(out, r.height);
    out += "]";
  }
  out += "\n}\n";
  return out;
}

}  // namespace tui_layout_test
