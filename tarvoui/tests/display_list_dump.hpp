// One line of text per display item, for comparing lists with reviewed dumps.
#pragma once

#include <charconv>
#include <cstdio>
#include <string>

#include "paint/display_list.hpp"

namespace tui_paint_test {

// Turns a display list into text by appending to a string the caller owns. dump_list walks the
// items in list order and dump_item switches on the item's kind, reads the matching member and
// formats it through the small append helpers. Numbers keep six significant digits, so lists that
// differ by less than that dump alike.
inline void num(std::string& out, float v) {
  char b[32];
  // std::to_chars ignores the locale and writes no terminator, so the append has to stop at r.ptr.
  const auto r = std::to_chars(b, b + sizeof b, static_cast<double>(v), std::chars_format::general, 6);
  out.append(b, r.ptr);
}

// Pads to eight hex digits with alpha first, so opaque rgb(1,2,3) becomes #FF010203.
inline void colour(std::string& out, std::uint32_t c) {
  char b[16];
  std::snprintf(b, sizeof b, "#%08X", static_cast<unsigned>(c));
  out += b;
}

inline void rect4(std::string& out, const tui::ItemBounds& r) {
  num(out, r.x);
  out += ' ';
  num(out, r.y);
  out += ' ';
  num(out, r.width);
  out += 'x';
  num(out, r.height);
}

// Writes its own leading space and nothing at all when the four values are zero, so a
// square-cornered rectangle has no radii field. One non-zero value brings out all four, as in
// widths=1,0,1,2.
inline void list4(std::string& out, const char* name, const float* v) {
  if (v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0) return;
  out += ' ';
  out += name;
  out += '=';
  for (int i = 0; i < 4; ++i) {
    if (i) out += ',';
    num(out, v[i]);
  }
}

inline std::string dump_item(const tui::DisplayItem& it) {
  std::string s;
  switch (it.kind) {
    case tui::DL_RECT:
      s = "rect ";
      rect4(s, it.rect.bounds);
      s += ' ';
      colour(s, it.rect.colour);
      list4(s, "radii", it.rect.radii);
      break;
    case tui::DL_BORDER: {
      s = "border ";
      rect4(s, it.border.bounds);
      list4(s, "widths", it.border.widths);
      s += " colours=";
      for (int i = 0; i < 4; ++i) {
        if (i) s += ',';
        colour(s, it.border.colours[i]);
      }
      list4(s, "radii", it.border.radii);
      // Zero adds no word; a non-zero style other than LINE_DASHED reads as dotted.
      if (it.border.style) s += it.border.style == tui::LINE_DASHED ? " dashed" : " dotted";
      break;
    }
    case tui::DL_TEXT:
      s = "text ";
      rect4(s, tui::ItemBounds{it.text.x, it.text.y, it.text.width, it.text.height});
      s += " base=";
      num(s, it.text.baseline);
      // The copy is bounded by length, so the item's text needs no terminator.
      s += " \"" + std::string(it.text.text, it.text.length) + "\" ";
      colour(s, it.text.colour);
      if (it.text.rtl) s += " rtl";
      break;
    case tui::DL_IMAGE:
      s = "image ";
      rect4(s, it.image.tile);
      break;
    case tui::DL_GRADIENT:
      s = "gradient ";
      rect4(s, it.gradient.bounds);
      list4(s, "radii", it.gradient.radii);
      break;
    case tui::DL_PUSH_CLIP:
      s = "push-clip ";
      rect4(s, it.clip.bounds);
      list4(s, "radii", it.clip.radii);
      break;
    case tui::DL_POP_CLIP: s = "pop-clip"; break;
    case tui::DL_PUSH_TRANSFORM:
      s = "push-transform";
      for (float v : it.transform.m) {
        s += ' ';
        num(s, v);
      }
      break;
    case tui::DL_POP_TRANSFORM: s = "pop-transform"; break;
    case tui::DL_PUSH_OPACITY:
      s = "push-opacity ";
      num(s, it.opacity.opacity);
      break;
    case tui::DL_POP_OPACITY: s = "pop-opacity"; break;
    case tui::DL_BEGIN_FILTER:
      s = "begin-filter ";
      rect4(s, it.filter.bounds);
      s += " n=" + std::to_string(it.filter.count);
      break;
    case tui::DL_END_FILTER: s = "end-filter"; break;
    case tui::DL_BACKDROP:
      s = "backdrop ";
      rect4(s, it.backdrop.bounds);
      s += " n=" + std::to_string(it.backdrop.count);
      break;
    // An unlisted kind still takes up a line, so it shows in a comparison.
    default: s = "kind " + std::to_string(it.kind); break;
  }
  return s;
}

inline std::string dump_list(const tui::DisplayList& list) {
  std::string out;
  for (std::uint32_t i = 0; i < list.count; ++i) out += dump_item(list.items[i]) + "\n";
  return out;
}

}  // namespace tui_paint_test
