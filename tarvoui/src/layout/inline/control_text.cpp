// Form-control text: the shown text copied into the box and cut into runs.
#include <cmath>

#include "bidi/bidi.hpp"
#include "memory/memory.hpp"
#include "layout/inline/control_text.hpp"
#include "text/utf8.hpp"

namespace tui {
namespace {

// Copies the shown text of a form control into its box and cuts it into positioned runs.
// layout_control_text fetches the text, and layout_control_text_shown stores it and then either
// wraps the lines of a text area or places a single line. Both ways end in emit_text_runs, which
// puts pieces of mixed direction in visual order. Runs hold byte offsets into the box's text, so
// the text has to be stored before runs are made, and the run list is emptied at the start of each
// layout.
bool store_text(LayoutBox* box, const char* text, std::uint32_t length) {
  // Counted in 64 bits so that the extra byte for the terminator cannot wrap. Length 100 grows a
  // new buffer from 64 to 128.
  if (std::uint64_t{length} + 1 > box->text_buffer_capacity) {
    std::uint64_t grown = box->text_buffer_capacity ? box->text_buffer_capacity : 64;
    while (grown < std::uint64_t{length} + 1) grown *= 2;
    // The capacity field has 32 bits, so a doubling that reaches 2^32 is refused. The box is
    // changed only once the new block is there.
    if (grown > UINT32_MAX) return false;
    void* bigger = mem_realloc(box->text_buffer, static_cast<std::size_t>(grown));
    if (!bigger) return false;
    box->text_buffer = static_cast<char*>(bigger);
    box->text_buffer_capacity = static_cast<std::uint32_t>(grown);
  }
  if (length) std::memcpy(box->text_buffer, text, length);
  box->text_buffer[length] = 0;
  box->text = box->text_buffer;
  box->text_length = length;
  return true;
}

// Returns false with the list and its capacity unchanged when it cannot grow.
bool push_run(LayoutBox* box, const LayoutRun& run) {
  if (box->run_count == box->run_capacity) {
    const std::uint32_t grown = box->run_capacity ? box->run_capacity * 2 : 64;
    void* bigger = mem_realloc(box->runs, sizeof(LayoutRun) * grown);
    if (!bigger) return false;
    box->runs = static_cast<LayoutRun*>(bigger);
    box->run_capacity = grown;
  }
  box->runs[box->run_count++] = run;
  return true;
}

}  // namespace

std::uint32_t fit_text_prefix(LayoutContext* layout, const ComputedStyle* style, const char* text, std::uint32_t start,
                              std::uint32_t end, float width, std::uint8_t word_break, bool break_anywhere,
                              bool force) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  std::uint32_t accepted = start;
  float sum = 0;
  std::uint32_t prev = 0;
  // Adds up the pieces between possible breaks instead of measuring again from the start. With
  // pieces 8 wide and width 20, the sums 8 and 16 are accepted, 24 is not, and the end of the
  // second piece is returned.
  for (std::uint32_t k = start; k < end;) {
    std::size_t n = 1;
    const std::uint32_t c = utf8_decode(p + k, end - k, &n);
    // No break next to a space, after a zero width joiner or before a code point that joins its
    // predecessor, not even with break_anywhere.
    bool candidate = k != start && !is_space(c) && !is_space(prev) && prev != 0x200D && !never_breaks_before(c);
    // The stricter test is skipped right after a zero width space, where a break is allowed in any
    // mode.
    if (candidate && !break_anywhere && prev != 0x200B && word_break != KW_BREAK_ALL) {
      candidate = c == 0x200B || (word_break != KW_KEEP_ALL && (is_cjk(c) || is_cjk(prev)));
    }
    if (candidate) {
      const float w = measure_text(layout, style, text + accepted, k - accepted);
      // With force, an overflowing first piece is still taken, so a caller looping over the text
      // moves forward. The 0.01 absorbs rounding in the summed widths.
      if (sum + w > width + 0.01f) return accepted == start && force ? k : accepted;
      sum += w;
      accepted = k;
    }
    prev = c;
    k += static_cast<std::uint32_t>(n);
  }
  // No break follows the last piece, so the loop has not measured it yet.
  const float tail = measure_text(layout, style, text + accepted, end - accepted);
  if (sum + tail <= width + 0.01f || (accepted == start && force)) return end;
  return accepted;
}

float emit_text_runs(LayoutContext* layout, LayoutBox* box, const ComputedStyle* style, std::uint32_t start,
                     std::uint32_t length, bool rtl, float width, float x, float y, float line_height, float baseline) {
  const char* text = box->text + start;
  // Purely left-to-right text is one run and needs no levels; a width given by the caller also
  // saves measuring it.
  if (!rtl && !has_rtl(text, length)) {
    const float w = width >= 0 ? width : measure_text(layout, style, text, length);
    push_run(box, LayoutRun{x, y, w, line_height, baseline, start, length, 0, 0});
    return w;
  }
  // Per code point: byte offset, class and level; per level run: start, level, visual slot.
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  // One block holds three 32-bit arrays and then three byte arrays, in this order so that the
  // wider ones stay aligned. A code point takes at least one byte, so length entries are enough:
  // 10 bytes of text need 150.
  const std::uint64_t bytes = std::uint64_t{length} * (3 * sizeof(std::uint32_t) + 3);
  auto* block = static_cast<unsigned char*>(mem_alloc(static_cast<std::size_t>(bytes)));
  // Without memory the text is still shown, as one run in the paragraph's direction.
  if (!block) {
    const float w = width >= 0 ? width : measure_text(layout, style, text, length);
    push_run(box, LayoutRun{x, y, w, line_height, baseline, start, length, 0, rtl});
    return w;
  }
  auto* offsets = reinterpret_cast<std::uint32_t*>(block);
  auto* run_starts = offsets + length;
  auto* visual = run_starts + length;
  auto* classes = reinterpret_cast<std::uint8_t*>(visual + length);
  auto* levels = classes + length;
  auto* run_levels = levels + length;
  std::uint32_t n = 0;
  for (std::uint32_t k = 0; k < length;) {
    std::size_t len = 1;
    classes[n] = bidi_class(utf8_decode(p + k, length - k, &len));
    offsets[n++] = k;
    k += static_cast<std::uint32_t>(len);
  }
  const int para = bidi_resolve(classes, nullptr, n, rtl ? BIDI_MODE_RTL : BIDI_MODE_LTR, levels);
  bidi_l1(classes, levels, n, para < 0 ? (rtl ? 1 : 0) : para);
  std::uint32_t runs = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    // A new run starts wherever the level changes; run_starts holds byte offsets, not code point
    // indexes.
    if (i == 0 || levels[i] != levels[i - 1]) {
      run_starts[runs] = offsets[i];
      run_levels[runs++] = levels[i];
    }
  }
  bidi_reorder(run_levels, runs, visual);
  float pos = x;
  // visual gives the logical run for each place from left to right. The end of a run is the start
  // of its logical successor, or length for the last: starts 0 and 2 in 8 bytes give runs of 2 and
  // 6 bytes.
  for (std::uint32_t v = 0; v < runs; ++v) {
    const std::uint32_t r = visual[v];
    const std::uint32_t a = run_starts[r];
    const std::uint32_t e = r + 1 < runs ? run_starts[r + 1] : length;
    const float w = measure_text(layout, style, text + a, e - a);
    // An odd level means right-to-left. Each run is measured by itself, so a width given by the
    // caller is not used on this path.
    push_run(box, LayoutRun{pos, y, w, line_height, baseline, start + a, e - a, 0,
                            (run_levels[r] & 1) != 0});
    pos += w;
  }
  mem_free(block);
  return pos - x;
}

float layout_control_text_shown(LayoutContext* layout, Node* element, float content_width, const char* text,
                                std::uint32_t length, bool placeholder) {
  LayoutBox* b = ensure_box(element);
  const ComputedStyle* s = element->computed_style;
  if (!b || !s) return 0;
  b->run_count = 0;
  b->placeholder = placeholder ? 1 : 0;
  // If the copy fails the box has no text, and the control still gets its baseline and the height
  // of one line.
  if (!store_text(b, text, length)) {
    b->text = nullptr;
    b->text_length = 0;
  }
  const StyleLayout& l = s->layout;
  const bool rtl = l.direction == KW_RTL;
  float x0 = b->border[3] + b->padding[3];
  const float y0 = b->border[0] + b->padding[0];
  const float line = used_line_height(s);
  float ascent = 0;
  float descent = 0;
  font_metrics(layout, s, &ascent, &descent);
  const float t = (line - ascent - descent) / 2;
  float w = content_width;
  // A select keeps 20 free on the side where its line ends: on the right, or on the left for
  // right-to-left text, whose origin therefore moves.
  if (element->tag_id == TAG_SELECT) {
    w = std::fmax(0.0f, w - 20);
    if (rtl) x0 += 20;
  }
  // Set before the return for missing text, so that such a control can still be aligned.
  b->baseline = y0 + t + ascent;
  if (!b->text) return line;
  // An empty text area takes the single-line path below.
  if (element->tag_id == TAG_TEXTAREA && length > 0) {
    const bool wraps = white_space_wraps(l.white_space);
    const bool anywhere = l.overflow_wrap == KW_ANYWHERE || l.overflow_wrap == KW_BREAK_WORD;
    float y = y0;
    float widest = 0;
    const char* tb = b->text;
    auto emit = [&](std::uint32_t a, std::uint32_t e) {
      const std::uint32_t first_run = b->run_count;
      const float used = emit_text_runs(layout, b, s, a, e - a, rtl, -1, x0, y, line, ascent + t);
      if (rtl) {
        for (std::uint32_t r = first_run; r < b->run_count; ++r) b->runs[r].x += w - used;
      }
      widest = std::fmax(widest, used);
      y += line;
    };
    // The bound includes length, so text ending in a line feed gets one more empty line: "a\n"
    // yields lines starting at 0 and 2.
    for (std::uint32_t ls = 0; ls <= length;) {
      std::uint32_t le = ls;
      while (le < length && tb[le] != '\n') ++le;
      if (!wraps) {
        emit(ls, le);
      } else {
        std::uint32_t a = ls;
        float used = 0;
        std::uint32_t k = ls;
        // An empty line emits an empty run to take up its line height.
        if (ls == le) emit(ls, le);
        while (k < le) {
          std::uint32_t we = k;  // a word with its following spaces, which may hang
          while (we < le && tb[we] != ' ') ++we;
          const std::uint32_t word_end = we;
          while (we < le && tb[we] == ' ') ++we;
          // A word of more than 64 bytes is not measured but treated as too wide, which sends it
          // to fit_text_prefix.
          const float ww = word_end - k <= 64 ? measure_text(layout, s, tb + k, word_end - k) : 1e30f;
          // Only the word has to fit. Its spaces may hang over the edge, but they count for the
          // next word.
          if (used + ww <= w + 0.01f) {
            used += ww + measure_text(layout, s, tb + word_end, we - word_end);
            k = we;
            continue;
          }
          // The word is not consumed here: it is tried again at the start of a new line.
          if (k > a) {  // the line so far is full
            emit(a, k);
            a = k;
            used = 0;
            continue;
          }
          // The word is too wide even for a line of its own. force makes cut greater than k,
          // without which this loop would not end.
          const std::uint32_t cut = fit_text_prefix(layout, s, tb, k, we, w, l.word_break, anywhere, true);
          emit(a, cut);
          a = k = cut;
          used = 0;
        }
        if (k > a) emit(a, k);
      }
      ls = le + 1;
    }
    if (!wraps) {
      b->content_width = std::fmax(b->content_width, widest + 1);
      // Keeps the scroll position inside the text: widest 149 in a width of 100 gives a range of
      // 50, so 0 to 50, or -50 to 0 for right-to-left.
      const float range = std::fmax(0.0f, widest + 1 - w);
      b->edit_scroll_x = rtl ? std::fmin(0.0f, std::fmax(-range, b->edit_scroll_x))
                             : std::fmax(0.0f, std::fmin(range, b->edit_scroll_x));
    }
    return y - y0;
  }
  // One segment; a select's overlong text ends in an ellipsis.
  float width = measure_text(layout, s, b->text, length);
  std::uint32_t shown = length;
  if (element->tag_id == TAG_SELECT && l.text_overflow == KW_ELLIPSIS && width > w + 0.01f) {
    const float e = measure_text(layout, s, "\xE2\x80\xA6", 3);
    const auto* p = reinterpret_cast<const unsigned char*>(b->text);
    std::uint32_t best = 0;
    // Finds the longest prefix, cut between code points, that leaves room for the ellipsis: width
    // 100 and an ellipsis of 10 allow 90.
    for (std::uint32_t k = 0; k < length;) {
      std::size_t n = 1;
      utf8_decode(p + k, length - k, &n);
      k += static_cast<std::uint32_t>(n);
      if (measure_text(layout, s, b->text, k) > w - e + 0.01f) break;
      best = k;
    }
    while (best > 0 && is_space(p[best - 1])) --best;
    // Built in a block of its own, because store_text may move the buffer that b->text points to.
    char* cut = static_cast<char*>(mem_alloc(std::size_t{best} + 3));
    if (cut) {
      std::memcpy(cut, b->text, best);
      std::memcpy(cut + best, "\xE2\x80\xA6", 3);
      store_text(b, cut, best + 3);
      mem_free(cut);
      shown = b->text_length;
      width = measure_text(layout, s, b->text, shown);
    }
  }
  std::uint8_t align = l.text_align;
  // Start and end become physical sides here, since the shift below only knows left, centre and
  // right.
  if (align == KW_START) align = rtl ? KW_RIGHT : KW_LEFT;
  else if (align == KW_END) align = rtl ? KW_LEFT : KW_RIGHT;
  float shift = 0;
  if (width <= w) b->edit_scroll_x = 0;
  if (width < w) {
    if (align == KW_CENTER) shift = (w - width) / 2;
    else if (align == KW_RIGHT) shift = w - width;
  } else if (width > w && rtl && element->tag_id != TAG_BUTTON && !(element->tag_id == TAG_INPUT && element->control_kind == 5)) {
    shift = w - width;  // the end stays visible
  }
  // shown rather than length, because an ellipsis may have replaced the end of the text.
  emit_text_runs(layout, b, s, 0, shown, rtl, width, x0 + shift, y0, line, ascent + t);
  b->content_width = std::fmax(b->content_width, width);
  return line;
}

float layout_control_text(LayoutContext* layout, Node* element, float content_width) {
  const ShownTextResult shown = control_display_text(element);
  return layout_control_text_shown(layout, element, content_width, shown.text, shown.length, shown.placeholder);
}

}  // namespace tui
