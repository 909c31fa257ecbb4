// Grid track lists, grid lines and grid-template-areas.
#include <cstring>

#include "css/ascii.hpp"
#include "css/basic_values.hpp"
#include "css/compound_values.hpp"
#include "css/sheet_alloc.hpp"
#include "css/vocabulary.hpp"

namespace tui {

namespace {

using css_ascii::ieq;

// Parses the grid properties into lists stored through the sheet. parse_track_list walks the
// tokens, expands repeat() in a local array and has track() read one entry at a time, which in
// turn leans on parse_track_size for single sizes. This predicate serves the automatic repeat
// modes, which need a track with a definite side. Grid lines and named areas have parsers of their
// own; the areas are packed into one flat array of integers.
bool is_fixed(const CssLength& length) {
  const uint32_t u = length_unit(length);
  return u == UNIT_PX || u == UNIT_PERCENT || u == UNIT_EM;
}

// One track size or minmax()/fit-content() at index; appends to tracks.
bool track(TokenSpan span, int& index, GridTrack& out) {
  const CssToken& t = span.tokens[index];
  if (t.kind == TOK_FUNCTION && ieq(t.text, t.text_length, "minmax")) {
    // minmax() takes exactly five tokens: the function, the minimum, a comma, the maximum and ")".
    // Checking the count first keeps a[0] to a[3] inside the span.
    if (index + 5 > span.end) return false;
    const CssToken* a = &span.tokens[index + 1];
    if (a[1].kind != TOK_COMMA || a[3].kind != TOK_CLOSE_PAREN) return false;
    // A flexible fr size is allowed as the maximum but refused as the minimum.
    if (!parse_track_size(a[0], false, out.min) || !parse_track_size(a[2], true, out.max)) return false;
    index += 5;
    return true;
  }
  if (t.kind == TOK_FUNCTION && ieq(t.text, t.text_length, "fit-content")) {
    if (index + 3 > span.end || span.tokens[index + 2].kind != TOK_CLOSE_PAREN) return false;
    CssLength l;
    if (!parse_length(span.tokens[index + 1], l) || l.value < 0) return false;
    // The limit keeps its number and gets a fit-content unit, so fit-content(200px) becomes an
    // automatic minimum with a maximum of 200 in UNIT_FIT_CONTENT_PX. Units other than px and
    // percent are refused.
    if (l.unit == UNIT_PX) l.unit = UNIT_FIT_CONTENT_PX;
    else if (l.unit == UNIT_PERCENT) l.unit = UNIT_FIT_CONTENT_PERCENT;
    else return false;
    out.min = {0, UNIT_AUTO};
    out.max = l;
    index += 3;
    return true;
  }
  CssLength l;
  if (!parse_track_size(t, true, l)) return false;
  out.max = l;
  // A lone size serves as both bounds, so 100px is 100px to 100px, but 1fr gets an automatic
  // minimum because fr is no valid minimum.
  out.min = l.unit == UNIT_FR ? CssLength{0, UNIT_AUTO} : l;
  ++index;
  return true;
}

}  // namespace

// Writes out only on success. Negative sizes fail, and allow_fr lets the caller bar fr where it
// has no meaning.
bool parse_track_size(const CssToken& token, bool allow_fr, CssLength& out) {
  if (token.kind == TOK_IDENT) {
    if (token_is(token, "auto")) out = {0, UNIT_AUTO};
    else if (token_is(token, "min-content")) out = {0, UNIT_MIN_CONTENT};
    else if (token_is(token, "max-content")) out = {0, UNIT_MAX_CONTENT};
    else return false;
    return true;
  }
  if (token.kind == TOK_DIMENSION && ieq(token.text, token.text_length, "fr")) {
    if (!allow_fr || token.number < 0) return false;
    out = {token.number, UNIT_FR};
    return true;
  }
  CssLength l;
  if (!parse_length(token, l) || l.value < 0) return false;
  out = l;
  return true;
}

bool parse_track_list(StyleSheet& sheet, int property, const TokenList& list, CssValue& out) {
  const bool single = property == P_GRID_AUTO_COLUMNS || property == P_GRID_AUTO_ROWS;
  if (!single && list.count == 1 && token_is(list.tokens[0], "none")) {
    // "none" is a track list of length zero; its pointer must still be non-null to count as
    // success.
    out = make_list(VK_TRACKS, sheet_copy<GridTrack>(sheet, nullptr, 0), 0);
    return out.pointer != nullptr;
  }
  GridTrack tracks[MAX_TRACKS];
  int count = 0;
  bool auto_repeat_seen = false;
  TokenSpan s{list.tokens, list.count};
  int i = 0;
  while (i < s.end) {
    const CssToken& t = s.tokens[i];
    if (t.kind == TOK_FUNCTION && ieq(t.text, t.text_length, "repeat")) {
      ++i;
      if (i >= s.end) return false;
      const CssToken& n = s.tokens[i];
      int times = 0;
      uint8_t mode = 0;
      if (n.kind == TOK_NUMBER && n.number >= 1 && n.number <= 64) times = saturate_to_int(n.number);
      else if (token_is(n, "auto-fill")) mode = 1;
      else if (token_is(n, "auto-fit")) mode = 2;
      else return false;
      if (mode != 0) {
        // A list may hold one auto-fill or auto-fit repeat at most.
        if (auto_repeat_seen) return false;
        auto_repeat_seen = true;
        // The number of automatic repetitions is not known here, so the inner tracks are stored
        // once and tagged with the mode.
        times = 1;
      }
      ++i;
      if (i >= s.end || s.tokens[i].kind != TOK_COMMA) return false;
      ++i;
      GridTrack inner[MAX_TRACKS];
      int inner_count = 0;
      while (i < s.end && s.tokens[i].kind != TOK_CLOSE_PAREN) {
        if (inner_count == MAX_TRACKS) return false;
        GridTrack& tr = inner[inner_count];
        tr = GridTrack{};
        const CssToken& it = s.tokens[i];
        // minmax() is the one function allowed inside repeat(), which rules out fit-content() and
        // nested repeats.
        if (it.kind == TOK_FUNCTION && !ieq(it.text, it.text_length, "minmax")) return false;
        if (!track(s, i, tr)) return false;
        // An automatic repeat needs a fixed bound in each track: minmax(100px, 1fr) passes, while
        // a bare 1fr, stored as auto to 1fr, fails.
        if (mode != 0 && !is_fixed(tr.min) && !is_fixed(tr.max)) return false;
        tr.repeat_mode = mode;
        ++inner_count;
      }
      if (i >= s.end || inner_count == 0) return false;
      ++i;  // ")"
      // Checks the expanded total before copying, so the loop below needs no bound of its own:
      // three inner tracks repeated 4 times need room for 12 more.
      if (static_cast<long>(count) + static_cast<long>(inner_count) * times > MAX_TRACKS) return false;
      for (int r = 0; r < times; ++r)
        for (int k = 0; k < inner_count; ++k) tracks[count++] = inner[k];
      continue;
    }
    if (count == MAX_TRACKS) return false;
    // track() sets just the two bounds, so the reset keeps repeat_mode at its default for tracks
    // outside repeat().
    tracks[count] = GridTrack{};
    if (!track(s, i, tracks[count])) return false;
    ++count;
  }
  if (count == 0 || (single && count != 1)) return false;
  const GridTrack* stored = sheet_copy(sheet, tracks, static_cast<size_t>(count));
  if (!stored) return false;
  out = make_list(VK_TRACKS, stored, count);
  return true;
}

bool parse_grid_line(const CssToken* tokens, int count, CssValue& out) {
  out = CssValue{};
  out.kind = VK_GRID_LINE;
  if (count == 1 && token_is(tokens[0], "auto")) {
    out.line = 0;
    return true;
  }
  if (count == 1 && tokens[0].kind == TOK_NUMBER && tokens[0].number >= 1) {
    out.line = saturate_to_int(tokens[0].number);
    return true;
  }
  if (count == 2 && token_is(tokens[0], "span") && tokens[1].kind == TOK_NUMBER && tokens[1].number >= 1) {
    out.line = saturate_to_int(tokens[1].number);
    out.aux = 1;
    return true;
  }
  return false;
}

bool parse_grid_areas(StyleSheet& sheet, const TokenList& list, CssValue& out) {
  if (list.count == 1 && token_is(list.tokens[0], "none")) {
    out = make_list(VK_GRID_AREAS, nullptr, 0);
    return true;
  }
  // Slot 0 holds the column count and the cells follow row by row: "a a" then "b ." gives 2, a, a,
  // b, 0, with a row count of 2.
  uint32_t cells[1 + MAX_AREA_CELLS];
  int total = 0, columns = -1;
  for (int r = 0; r < list.count; ++r) {
    const CssToken& t = list.tokens[r];
    if (t.kind != TOK_STRING) return false;
    int in_row = 0;
    uint32_t p = 0;
    while (p < t.text_length) {
      while (p < t.text_length && (t.text[p] == ' ' || t.text[p] == '\t')) ++p;
      if (p == t.text_length) break;
      const uint32_t start = p;
      while (p < t.text_length && t.text[p] != ' ' && t.text[p] != '\t') ++p;
      if (total == MAX_AREA_CELLS) return false;
      uint32_t a = 0;
      // A single dot is an empty cell and keeps the value 0. A name can't collide with it, since a
      // zero atom is treated as failure.
      if (!(p - start == 1 && t.text[start] == '.')) {
        a = sheet_atom(sheet, t.text + start, p - start);
        if (!a) return false;
      }
      cells[1 + total++] = a;
      ++in_row;
    }
    // A row without cells fails, and so does one whose width differs from the row before.
    if (in_row == 0 || (columns >= 0 && in_row != columns)) return false;
    columns = in_row;
  }
  cells[0] = static_cast<uint32_t>(columns);
  const uint32_t* stored = sheet_copy(sheet, cells, static_cast<size_t>(1 + total));
  if (!stored) return false;
  out = make_list(VK_GRID_AREAS, stored, list.count);
  return true;
}

}  // namespace tui
