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

struct CorpusDocument {
  float width = 800;
  float height = 600;
  std::string css;
  std::string html;
};

// "<!-- viewport W H -->" on the first line, then an optional <style> element, then body markup.
inline CorpusDocument split_corpus_document(std::string_view text, std::string_view prelude) {
  CorpusDocument doc;
  constexpr std::string_view viewport = "<!-- viewport ";
  if (text.substr(0, viewport.size()) == viewport) {
    const std::size_t end = text.find("-->");
    std::string_view numbers = text.substr(viewport.size(), end - viewport.size());
    const char* p = numbers.data();
    const char* e = p + numbers.size();
    int w = 0;
    int h = 0;
    auto r = std::from_chars(p, e, w);
    while (r.ptr < e && *r.ptr == ' ') ++r.ptr;
    std::from_chars(r.ptr, e, h);
    doc.width = static_cast<float>(w);
    doc.height = static_cast<float>(h);
    text.remove_prefix(end + 3);
  }
  doc.css = std::string(prelude);
  const std::size_t s = text.find("<style>");
  std::string rest(text);
  if (s != std::string_view::npos) {
    const std::size_t e = text.find("</style>", s);
    doc.css += std::string(text.substr(s + 7, e - s - 7));
    rest = std::string(text.substr(0, s)) + std::string(text.substr(e + 8));
  }
  const std::size_t first = rest.find_first_not_of(" \n\r\t");
  const std::size_t last = rest.find_last_not_of(" \n\r\t");
  doc.html = first == std::string::npos ? "" : rest.substr(first, last - first + 1);
  return doc;
}

using RectMap = std::map<std::string, tui_rect>;

inline void collect_rects(tui_node* n, RectMap& out) {
  for (tui_node* c = n->first_child; c; c = c->next_sibling) {
    if (c->kind != tui::NODE_ELEMENT) continue;
    if (c->id_atom) out[tui::atom_text(&c->document->atoms, c->id_atom)] = tui::node_viewport_rect(c);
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
  RectMap rects;
  collect_rects(d->root, rects);
  return rects;
}

inline void append_number(std::string& out, float v) {
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(v));
  out.append(buffer, r.ptr);
}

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
