// Lays out a document with the box measurer (every code point 1 em) and reads boxes back.
#pragma once

#include <string>

#include "layout_harness/corpus_document.hpp"

namespace tui_inline_test {

// The constructor creates a host, puts a 10 px base style ahead of the caller's CSS and lays the
// document out, keeping the resulting rectangles in rects. The lookups then walk the live node
// tree, so the nodes they return are usable only while this object exists: its destructor destroys
// the host. Copying is deleted because two owners would destroy the same host twice.
struct LaidOut {
  tui_host* host = nullptr;
  tui_layout_test::RectMap rects;
  LaidOut(const std::string& css, const std::string& html, float width = 300, float height = 300) {
    host = tui_host_create();
    tui_layout_test::CorpusDocument doc;
    doc.width = width;
    doc.height = height;
    doc.css = "html,body{margin:0}html{font-family:TarvoBox;font-size:10px;line-height:10px}" + css;
    doc.html = html;
    rects = tui_layout_test::lay_out(host, doc);
  }
  ~LaidOut() { tui_host_destroy(host); }
  LaidOut(const LaidOut&) = delete;
  LaidOut& operator=(const LaidOut&) = delete;

  // Searches depth first in document order, so the first of several equal ids wins. The starting
  // node itself is not tested.
  tui::Node* find(const char* id, tui::Node* from = nullptr) const {
    if (!from) from = tui_host_document(host)->root;
    for (tui::Node* c = from->first_child; c; c = c->next_sibling) {
      if (c->kind == tui::NODE_ELEMENT && c->id_atom &&
          std::string(tui::atom_text(&c->document->atoms, c->id_atom)) == id)
        return c;
      if (tui::Node* n = find(id, c)) return n;
    }
    return nullptr;
  }
  // The runs of an element's first text child, as "text@x,y" per run (ellipsis marked by "…").
  std::string runs(const char* id) const {
    tui::Node* e = find(id);
    if (!e) return "no #" + std::string(id);
    std::string out;
    // Direct text children add to one string; text inside nested elements is left out.
    for (tui::Node* t = e->first_child; t; t = t->next_sibling) {
      if (t->kind != tui::NODE_TEXT || !t->layout_box) continue;
      const tui::LayoutBox* b = t->layout_box;
      std::uint32_t length = 0;
      const char* text = tui::layout_text(t, &length);
      for (std::uint32_t i = 0; i < b->run_count; ++i) {
        const tui::LayoutRun& r = b->runs[i];
        if (!out.empty()) out += "|";
        out += std::string(text + r.start, r.length);
        if (r.ellipsis) out += "\xE2\x80\xA6";
        // The cast cuts towards zero, so 12.9 prints as 12.
        out += "@" + std::to_string(static_cast<int>(b->x + r.x)) + "," + std::to_string(static_cast<int>(b->y + r.y));
      }
    }
    return out;
  }
};

}  // namespace tui_inline_test
