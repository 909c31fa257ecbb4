// The selected text, with tabs between cells of one line, line feeds between blocks and at
// breaks, and one space where a line of the same block wraps.
#include <cstring>

#include "dom/dom.hpp"
#include "dom/tags.hpp"
#include "edit_state/clipboard.hpp"
#include "edit_state/edit_state.hpp"
#include "layout/layout.hpp"
#include "memory/memory.hpp"
#include "selection/selection_internal.hpp"
#include "text/utf8.hpp"

namespace tui {
namespace {

constexpr std::size_t FIRST_CAPACITY = 256;
constexpr float NO_RUN_TOP = -1e9f;

struct Collector {
  char* data = nullptr;
  std::size_t length = 0;
  std::size_t capacity = 0;
  bool failed = false;

  bool append(const char* text, std::size_t n) {
    if (failed) return false;
    if (length + n + 1 > capacity) {
      std::size_t grown = capacity ? capacity : FIRST_CAPACITY;
      while (grown < length + n + 1) grown *= 2;
      auto* bigger = static_cast<char*>(mem_realloc(data, grown));
      if (!bigger) {
        failed = true;
        return false;
      }
      data = bigger;
      capacity = grown;
    }
    std::memcpy(data + length, text, n);
    length += n;
    data[length] = '\0';
    return true;
  }
  bool ends_with_space() const { return length > 0 && data[length - 1] == ' '; }
  void space() {
    if (!ends_with_space()) append(" ", 1);
  }
};

struct PreviousRun {
  float top = NO_RUN_TOP;
  float height = 0;
  const Node* block = nullptr;
  const Node* node = nullptr;
  std::uint32_t end = 0;  // byte after the run in its node
};

const Node* block_container(const Node* text) {
  const Node* n = text->parent;
  while (n && n->kind == NODE_ELEMENT && n->computed_style && n->computed_style->layout.display == DISPLAY_INLINE) {
    n = n->parent;
  }
  return n;
}

bool keeps_line_feeds(const Node* text) {
  const Node* p = text->parent;
  if (!p || !p->computed_style) return false;
  const std::uint8_t ws = p->computed_style->layout.white_space;
  return ws == KW_PRE || ws == KW_PRE_WRAP || ws == KW_PRE_LINE;
}

void join_gap(Collector& out, const Node* text, const char* bytes, std::uint32_t from, std::uint32_t to) {
  bool line_feed = false;
  bool white = false;
  for (std::uint32_t i = from; i < to; ++i) {
    if (bytes[i] == '\n') line_feed = true;
    else if (is_space(static_cast<unsigned char>(bytes[i]))) white = true;
  }
  if (line_feed && keeps_line_feeds(text)) {
    out.append("\n", 1);
  } else if (line_feed || white) {
    out.space();
  }
}

void collect_node(Collector& out, PreviousRun& previous, bool& break_seen, const Node* text, std::uint32_t start,
                  std::uint32_t end) {
  std::uint32_t length = 0;
  const char* bytes = layout_text(text, &length);
  const LayoutBox* b = text->layout_box;
  if (!bytes || !b || b->run_count == 0) return;
  if (end > length) end = length;
  const tui_rect origin = node_viewport_rect(text);
  const Node* block = block_container(text);
  std::uint32_t last_end = 0;
  for (std::uint32_t i = 0; i < b->run_count; ++i) {
    const LayoutRun& r = b->runs[i];
    const std::uint32_t lo = r.start > start ? r.start : start;
    const std::uint32_t hi = r.start + r.length < end ? r.start + r.length : end;
    if (r.start + r.length > last_end) last_end = r.start + r.length;
    if (lo >= hi) continue;
    const float top = origin.y + r.y;
    if (out.length > 0) {
      const bool overlaps = top < previous.top + previous.height && previous.top < top + r.line_height;
      if (overlaps) {
        if (block != previous.block) out.append("\t", 1);
      } else if (block != previous.block || break_seen) {
        out.append("\n", 1);
      } else {
        const std::uint32_t gap_from = previous.node == text ? previous.end : 0;
        if (gap_from < r.start) join_gap(out, text, bytes, gap_from, r.start);
      }
    }
    out.append(bytes + lo, hi - lo);
    previous = PreviousRun{top, r.line_height, block, text, r.start + r.length};
    break_seen = false;
  }
  if (end > last_end && last_end < length && is_space(static_cast<unsigned char>(bytes[last_end])) &&
      out.length > 0) {
    out.space();
  }
}

bool skipped(const Node* n) {
  return n->kind == NODE_ELEMENT && (!n->computed_style || n->computed_style->layout.display == DISPLAY_NONE);
}

}  // namespace

const char* selected_text(Document* document, std::size_t* length) {
  *length = 0;
  SelectionEnds ends;
  if (!document || !ordered_ends(document, &ends)) return nullptr;
  document_layout(document, document->viewport_width, document->viewport_height, &document->measurer);
  Collector out;
  PreviousRun previous;
  bool break_seen = false;
  bool inside = false;
  for (const Node* n = document->root->first_child; n;) {
    bool descend = true;
    if (n == ends.start) inside = true;
    if (skipped(n)) {
      descend = false;
    } else if (n->kind == NODE_ELEMENT && n->tag_id == TAG_BR) {
      if (inside) break_seen = true;
    } else if (inside && n->kind == NODE_TEXT && is_selectable(n->parent)) {
      std::uint32_t start = 0;
      std::uint32_t end = 0;
      if (text_selection_range(document, n, &start, &end)) collect_node(out, previous, break_seen, n, start, end);
    }
    if (n == ends.end) break;
    if (descend && n->first_child) {
      n = n->first_child;
      continue;
    }
    while (n && !n->next_sibling) n = n->parent;
    n = n ? n->next_sibling : nullptr;
  }
  if (out.failed) {
    mem_free(out.data);
    return nullptr;
  }
  mem_free(document->selected_text);
  document->selected_text = out.data;
  document->selected_text_length = out.length;
  *length = out.length;
  return out.data ? out.data : nullptr;
}

int copy_selection(Document* document) {
  std::size_t length = 0;
  const char* text = selected_text(document, &length);
  if (!text || length == 0) return 0;
  clipboard_write(document, text, length);
  return 1;
}

}  // namespace tui
