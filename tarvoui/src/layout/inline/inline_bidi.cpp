// Bidi levels of inline items: code points of text, one entry per space or atomic item,
// isolate controls for isolating inline elements; text items split where the level changes.
#include "bidi/bidi.hpp"
#include "layout/inline/inline_items.hpp"
#include "text/utf8.hpp"

namespace tui {

bool isolating(const Node* node) {
  const std::uint8_t ub = node->computed_style->layout.unicode_bidi;
  return ub == KW_ISOLATE || ub == KW_PLAINTEXT;
}

namespace {

bool needs_bidi(const Node* container, const ItemArray& items, bool left_to_right) {
  const StyleLayout& l = container->computed_style->layout;
  if (l.direction == KW_RTL || l.unicode_bidi == KW_PLAINTEXT) return true;
  if (left_to_right) return false;
  // A text node's items cover all of its text but white space, cut on code point boundaries:
  // its whole text answers for all of them at once (unless collection stopped short).
  const bool whole_nodes = !items.out_of_memory;
  const Node* checked = nullptr;
  for (std::uint32_t i = 0; i < items.count; ++i) {
    const InlineItem& it = items.data[i];
    if (it.kind == ITEM_TEXT) {
      if (whole_nodes && it.node == checked) continue;
      checked = it.node;
      std::uint32_t length = 0;
      const char* t = layout_text(it.node, &length);
      if (whole_nodes ? has_rtl(t, length) : has_rtl(t + it.start, it.length)) return true;
    } else if (it.kind == ITEM_START && isolating(it.node) && it.node->computed_style->layout.direction == KW_RTL) {
      return true;
    }
  }
  return false;
}

struct Entries {
  ArenaArray<std::uint8_t> classes;
  ArenaArray<std::uint32_t> cps;
  ArenaArray<std::uint32_t> item;   // the item each entry belongs to
  ArenaArray<std::uint32_t> offset;  // byte offset of the code point in its text
  bool add(std::uint8_t bidi_type, std::uint32_t cp, std::uint32_t it, std::uint32_t off) {
    return classes.push(bidi_type) && cps.push(cp) && item.push(it) && offset.push(off);
  }
};

}  // namespace

bool resolve_inline_bidi(LayoutContext* layout, Node* container, ItemArray* items, bool left_to_right) {
  if (!needs_bidi(container, *items, left_to_right)) return false;
  const StyleLayout& cl = container->computed_style->layout;
  const int mode = cl.unicode_bidi == KW_PLAINTEXT ? BIDI_MODE_FIRST_STRONG
                   : cl.direction == KW_RTL        ? BIDI_MODE_RTL
                                                   : BIDI_MODE_LTR;
  const std::uint8_t base = mode == BIDI_MODE_RTL ? 1 : 0;
  Entries e{{layout->arena}, {layout->arena}, {layout->arena}, {layout->arena}};
  ArenaArray<std::uint8_t> levels{layout->arena};
  ArenaArray<std::uint32_t> first_entry{layout->arena};  // per item; UINT32_MAX when it has none
  ArenaArray<std::uint32_t> last_entry{layout->arena};
  ArenaArray<std::uint8_t> para_of{layout->arena};
  bool ok = first_entry.reserve(items->count) && last_entry.reserve(items->count) && para_of.reserve(items->count);
  std::uint32_t para_start = 0;
  std::uint8_t para_level = base;
  auto finish_paragraph = [&](std::uint32_t upto_item) {
    const std::uint32_t n = e.classes.count - para_start;
    if (n && ok && !levels.reserve(e.classes.count)) ok = false;
    if (n && ok) {
      const int p = bidi_resolve(e.classes.data + para_start, e.cps.data + para_start, n, mode,
                                 levels.data + para_start);
      para_level = p < 0 ? base : static_cast<std::uint8_t>(p);
      if (p < 0 && mode == BIDI_MODE_FIRST_STRONG) {
        para_level = first_strong(e.classes.data + para_start, 0, n) == 1 ? 1 : 0;
      }
    } else {
      para_level = base;
    }
    levels.count = e.classes.count;
    for (std::uint32_t i = upto_item; i-- > 0 && para_of.data[i] == 0xFF;) para_of.data[i] = para_level;
    para_start = e.classes.count;
  };
  for (std::uint32_t i = 0; i < items->count && ok; ++i) {
    const InlineItem& it = items->data[i];
    first_entry.data[i] = UINT32_MAX;
    para_of.data[i] = 0xFF;
    const std::uint32_t here = e.classes.count;
    switch (it.kind) {
      case ITEM_TEXT: {
        std::uint32_t length = 0;
        const auto* t = reinterpret_cast<const unsigned char*>(layout_text(it.node, &length));
        for (std::uint32_t k = it.start; k < it.start + it.length && ok;) {
          std::size_t n = 1;
          const std::uint32_t cp = utf8_decode(t + k, it.start + it.length - k, &n);
          ok = e.add(bidi_class(cp), cp, i, k);
          k += static_cast<std::uint32_t>(n);
        }
        break;
      }
      case ITEM_SPACE: ok = e.add(BIDI_WS, ' ', i, it.start); break;
      case ITEM_ATOMIC: ok = e.add(BIDI_ON, 0xFFFC, i, 0); break;
      case ITEM_START:
        if (isolating(it.node)) {
          const StyleLayout& l = it.node->computed_style->layout;
          const std::uint8_t c = l.unicode_bidi == KW_PLAINTEXT ? BIDI_FSI : l.direction == KW_RTL ? BIDI_RLI : BIDI_LRI;
          ok = e.add(c, 0, i, 0);
        }
        break;
      case ITEM_END:
        if (isolating(it.node)) ok = e.add(BIDI_PDI, 0, i, 0);
        break;
      default: break;
    }
    if (e.classes.count > here) first_entry.data[i] = here;
    last_entry.data[i] = e.classes.count > here ? e.classes.count - 1 : UINT32_MAX;
    if (it.kind == ITEM_BREAK) finish_paragraph(i + 1);
  }
  if (ok) finish_paragraph(items->count);
  if (!ok) {
    for (std::uint32_t i = 0; i < items->count; ++i) items->data[i].level = base;
    return true;
  }

  // Levels per item; text items split into one item per level run.
  ItemArray out{layout->arena};
  std::uint8_t stack[65];
  std::uint32_t depth = 0;  // 0: the item's paragraph level
  for (std::uint32_t i = 0; i < items->count; ++i) {
    InlineItem it = items->data[i];
    const std::uint8_t paragraph_level = para_of.data[i];
    const std::uint32_t fe = first_entry.data[i];
    const std::uint8_t outer = depth ? stack[depth] : paragraph_level;
    if ((it.kind == ITEM_START || it.kind == ITEM_END) && !isolating(it.node)) {
      // Edges of other inline elements sit at the level of the content they touch, so they
      // never split a level run.
      it.level = outer;
      if (it.kind == ITEM_START) {
        for (std::uint32_t j = i + 1; j < items->count && items->data[j].kind != ITEM_BREAK; ++j) {
          if (first_entry.data[j] != UINT32_MAX) {
            it.level = levels.data[first_entry.data[j]];
            break;
          }
        }
      } else {
        for (std::uint32_t j = i; j-- > 0 && items->data[j].kind != ITEM_BREAK;) {
          if (last_entry.data[j] != UINT32_MAX) {
            it.level = levels.data[last_entry.data[j]];
            break;
          }
        }
      }
    } else if (it.kind == ITEM_START) {
      // The isolate initiator and its PDI resolve as neutrals between the text around the
      // element, as UAX #9 has them; the content's level is counted from the embedding's.
      it.level = fe != UINT32_MAX ? levels.data[fe] : outer;
      if (depth < 64) {
        const bool rtl = it.node->computed_style->layout.direction == KW_RTL;
        stack[++depth] = static_cast<std::uint8_t>(rtl ? (outer + 1) | 1 : (outer + 2) & ~1);
      }
    } else if (it.kind == ITEM_END) {
      if (depth) --depth;
      it.level = fe != UINT32_MAX ? levels.data[fe] : depth ? stack[depth] : paragraph_level;
    } else if (fe == UINT32_MAX) {
      it.level = outer;
    } else {
      it.level = levels.data[fe];
    }
    if (it.kind != ITEM_TEXT || fe == UINT32_MAX) {
      if (!out.push(it)) break;
      continue;
    }
    std::uint32_t k = fe;
    const std::uint32_t end_byte = it.start + it.length;
    const ComputedStyle* s = text_style(it.node);
    std::uint32_t length = 0;
    const char* t = layout_text(it.node, &length);
    bool first = true;
    while (k < e.classes.count && e.item.data[k] == i) {
      std::uint32_t m = k + 1;
      while (m < e.classes.count && e.item.data[m] == i && levels.data[m] == levels.data[k]) ++m;
      InlineItem piece = it;
      piece.start = e.offset.data[k];
      const std::uint32_t stop = m < e.classes.count && e.item.data[m] == i ? e.offset.data[m] : end_byte;
      piece.length = stop - piece.start;
      piece.level = levels.data[k];
      if (!first) {
        piece.break_before = 0;
        piece.word_piece = 1;
      }
      const bool whole = first && stop == end_byte;
      if (!whole) piece.width = measure_text(layout, s, t + piece.start, piece.length);
      if (stop != end_byte) piece.breaks_after = 0;
      if (!out.push(piece)) break;
      first = false;
      k = m;
    }
  }
  // A right-to-left element starts at its right edge: its start and end items trade widths.
  for (std::uint32_t i = 0; i < out.count; ++i) {
    InlineItem& s = out.data[i];
    if (s.kind != ITEM_START || s.node->computed_style->layout.direction != KW_RTL) continue;
    for (std::uint32_t j = i + 1; j < out.count; ++j) {
      InlineItem& x = out.data[j];
      if (x.node == s.node && x.kind == ITEM_END) {
        const float w = s.width;
        s.width = x.width;
        x.width = w;
        s.swapped = x.swapped = 1;
        break;
      }
    }
  }
  *items = out;
  return true;
}

}  // namespace tui
