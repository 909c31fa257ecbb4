// Generated documents in the part of the dialect whose computed values CSS shares, for the
// comparison with headless Chromium. What stays out, and why:
// - inline-flex and inline-grid (CSS blockifies them when absolutely positioned; the dialect
//   keeps them), and the display of children of flex and grid containers (CSS blockifies flex
//   and grid items; the comparison skips those);
// - align-items (its initial value is "normal" in CSS and stretch in the dialect), min-width and
//   min-height "auto" (CSS's initial; the dialect stores 0px, compared as equal);
// - line-height 1.2 as a number (the dialect stores "normal" the same way);
// - min(), max() and clamp() with percentages (CSS keeps the expression for layout);
// - custom property names differing only in case (CSS keeps them apart, the dialect folds them);
// - calc() in the margin and padding shorthands (the dialect drops it), CSS-wide keywords on
//   shorthands, and border shorthands with a style (the dialect's border-style is one value for
//   all sides, CSS's is per side);
// - the initial border width (CSS's medium, reset to 0), fractional border widths (CSS rounds
//   them down to whole pixels), currentcolor outside "color" (CSS resolves it with the final
//   color, the dialect with the color at that declaration), and text-decoration (inherited in
//   the dialect, only propagated in CSS);
// - line-height "normal" is compared as the dialect's 1.2 multiple; numbers against CSS's px.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tui_test {

struct CorpusRng {
  std::uint64_t s;
  std::uint32_t next() {
    s ^= s << 13, s ^= s >> 7, s ^= s << 17;
    return static_cast<std::uint32_t>(s >> 11);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
  template <class T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(static_cast<int>(N))];
  }
};

struct CorpusDocument {
  std::string css;
  std::string body;  // inside the display:none wrapper
  int elements = 0;  // ids e0 .. e(n-1)
};

inline const char* const CORPUS_PROPERTIES[] = {
    "display", "position", "float", "clear", "visibility", "white-space", "text-align", "flex-direction",
    "justify-content", "font-style", "text-transform", "direction", "box-sizing", "color", "background-color",
    "border-top-color", "width", "height", "min-width", "max-height", "margin-top", "margin-left", "margin-right",
    "padding-top", "padding-right", "top", "left", "font-size", "font-weight", "line-height", "opacity",
    "flex-grow", "flex-shrink", "order", "border-top-width", "border-left-width", "border-top-left-radius",
    "letter-spacing", "overflow", "word-break", "font-family",
};

inline std::string corpus_length(CorpusRng& r, bool percent, bool negative, bool calc = true) {
  const int v = r.below(60) - (negative ? 20 : 0);
  int form = r.below(percent ? 7 : 5);
  if (!calc && form == 4) form = 0;
  if (!calc && form == 6) form = 5;
  switch (form) {
    case 0: return std::to_string(v) + "px";
    case 1: return std::to_string(v) + "." + std::to_string(r.below(10)) + "px";
    case 2: return std::to_string(r.below(4)) + "." + std::to_string(r.below(10)) + "em";
    case 3: return std::to_string(r.below(3)) + "rem";
    case 4: return "calc(" + std::to_string(r.below(3)) + "em + " + std::to_string(r.below(20)) + "px)";
    case 5: return std::to_string(r.below(100)) + "%";
    default: return "calc(" + std::to_string(r.below(100)) + "% - " + std::to_string(r.below(30)) + "px)";
  }
}

inline std::string corpus_color(CorpusRng& r, bool current = false) {
  static const char* const named[] = {"red", "blue", "teal", "rebeccapurple", "transparent", "currentcolor"};
  switch (r.below(4)) {
    case 0: return named[r.below(current ? 6 : 5)];
    case 1: {
      static const char hex[] = "0123456789abcdef";
      std::string s = "#";
      for (int i = 0; i < 6; ++i) s += hex[r.below(16)];
      return s;
    }
    case 2: return "rgb(" + std::to_string(r.below(256)) + ", " + std::to_string(r.below(256)) + ", " +
                   std::to_string(r.below(256)) + ")";
    default: return "rgba(" + std::to_string(r.below(256)) + ", 0, " + std::to_string(r.below(256)) + ", 0." +
                    std::to_string(r.below(10)) + ")";
  }
}

// One "property: value" pair; custom is the name of a custom property the document defines.
inline std::string corpus_declaration(CorpusRng& r, const std::string& custom_length, const std::string& custom_color) {
  static const char* const displays[] = {"none", "block", "inline", "inline-block", "flex", "grid", "table",
                                         "table-cell", "flow-root"};
  static const char* const keywordish[][6] = {
      {"position", "static", "relative", "absolute", "fixed", "sticky"},
      {"float", "none", "left", "right", "left", "none"},
      {"clear", "none", "left", "right", "both", "none"},
      {"visibility", "visible", "hidden", "visible", "hidden", "visible"},
      {"white-space", "normal", "nowrap", "pre", "pre-wrap", "pre-line"},
      {"text-align", "left", "right", "center", "start", "end"},
      {"flex-direction", "row", "row-reverse", "column", "column-reverse", "row"},
      {"justify-content", "center", "flex-start", "flex-end", "space-between", "space-around"},
      {"font-style", "normal", "italic", "normal", "italic", "normal"},
      {"text-transform", "none", "uppercase", "lowercase", "capitalize", "none"},
      {"direction", "ltr", "rtl", "ltr", "rtl", "ltr"},
      {"box-sizing", "border-box", "content-box", "border-box", "content-box", "border-box"},
      {"overflow", "visible", "hidden", "scroll", "auto", "hidden"},
      {"word-break", "normal", "break-all", "keep-all", "normal", "break-all"},
      {"border-style", "solid", "none", "dashed", "dotted", "double"},
      {"text-decoration", "none", "underline", "line-through", "underline line-through", "none"},
  };
  static const char* const wide[] = {"inherit", "initial", "unset"};
  if (r.below(14) == 0) {
    static const char* const props[] = {"color", "width", "margin-top", "font-size", "padding-right", "display",
                                        "text-align", "background-color", "line-height", "white-space"};
    return std::string(r.pick(props)) + ": " + r.pick(wide);
  }
  switch (r.below(26)) {
    case 0:
    case 1: return std::string("display: ") + r.pick(displays);
    case 2:
    case 3: {
      const auto& k = keywordish[r.below(16)];
      return std::string(k[0]) + ": " + k[1 + r.below(5)];
    }
    case 4: return "color: " + (r.below(3) ? corpus_color(r, true) : "var(" + custom_color + ")");
    case 5: return "background-color: " + corpus_color(r);
    case 6: return "border-top-color: " + corpus_color(r);
    case 7: return "width: " + (r.below(6) ? (r.below(5) ? corpus_length(r, true, false) : std::string("auto"))
                                           : "var(" + custom_length + ")");
    case 8: return "height: " + (r.below(5) ? corpus_length(r, true, false) : std::string("auto"));
    case 9: return "min-width: " + corpus_length(r, true, false);
    case 10: return "max-height: " + (r.below(4) ? corpus_length(r, true, false) : std::string("none"));
    case 11: return std::string(r.below(2) ? "margin-top: " : "margin-inline-start: ") + corpus_length(r, true, true);
    case 12: return "margin: " + corpus_length(r, true, true, false) + " " + corpus_length(r, false, true, false);
    case 13: return "padding: " + corpus_length(r, true, false, false) + " " + corpus_length(r, false, false, false);
    case 14: return std::string(r.below(2) ? "top: " : "left: ") + corpus_length(r, true, true);
    case 15: {
      static const char* const sizes[] = {"10px", "13px", "2em", "0.5em", "150%", "80%", "1.5rem", "20px"};
      return std::string("font-size: ") + (r.below(5) ? r.pick(sizes) : ("var(" + custom_length + ")").c_str());
    }
    case 16: {
      static const char* const weights[] = {"100", "400", "700", "bold", "normal", "900", "550"};
      return std::string("font-weight: ") + r.pick(weights);
    }
    case 17: {
      static const char* const heights[] = {"normal", "1.5", "2", "20px", "1.5em", "0.8"};
      return std::string("line-height: ") + r.pick(heights);
    }
    case 18: return "opacity: 0." + std::to_string(r.below(10));
    case 19: return std::string(r.below(2) ? "flex-grow: " : "flex-shrink: ") + std::to_string(r.below(5));
    case 20: return "order: " + std::to_string(r.below(9) - 4);
    case 21: return "border-top-width: " + std::to_string(r.below(30)) + "px";
    case 22: return "border-left-width: " + std::to_string(r.below(6)) + "px";
    case 23: return "border-top-left-radius: " + (r.below(2) ? std::to_string(r.below(20)) + "px"
                                                             : std::to_string(r.below(60)) + "%");
    case 24: return "letter-spacing: " + (r.below(3) ? corpus_length(r, false, true) : std::string("normal"));
    default: {
      static const char* const families[] = {"serif", "monospace", "Arial", "sans-serif"};
      return std::string("font-family: ") + r.pick(families);
    }
  }
}

inline CorpusDocument corpus_document(CorpusRng& r) {
  CorpusDocument d;
  static const char* const length_names[] = {"--gap", "--Main-Size", "--w"};
  static const char* const color_names[] = {"--ink", "--Brand-Color", "--c2"};
  const std::string len_name = r.pick(length_names);
  const std::string color_name = r.pick(color_names);
  // The user-agent sheets differ in the default family and the margins of p.
  d.css = "html{font-family:sans-serif; font-size:" + std::to_string(12 + r.below(10)) +
          "px} div,span,p{margin:0;padding:0;border-width:0} ";
  d.css += "#wrap{" + len_name + ": " + std::to_string(r.below(40)) + "px; " + color_name + ": " + corpus_color(r) +
           "} ";
  static const char* const tags[] = {"div", "span", "p"};
  // A random tree: each new element under a random earlier one (or the wrapper).
  std::vector<int> parent;
  std::vector<std::string> tag;
  const int n = 8 + r.below(10);
  for (int i = 0; i < n; ++i) {
    parent.push_back(i == 0 ? -1 : r.below(i + 1) - 1);
    std::string t = r.pick(tags);
    if (t == "p") {  // p may not hold a p or div in CSS's HTML parser
      for (int a = parent.back(); a >= 0; a = parent[a]) {
        if (tag[a] == "p") t = "span";
      }
    }
    if (t == "div" || t == "p") {
      for (int a = parent.back(); a >= 0; a = parent[a]) {
        if (tag[a] == "p") t = "span";
      }
    }
    tag.push_back(t);
  }
  std::vector<std::string> classes(n), styles(n);
  for (int i = 0; i < n; ++i) {
    if (r.below(2)) classes[i] = "c" + std::to_string(r.below(5));
    if (r.below(2) && !classes[i].empty()) classes[i] += " c" + std::to_string(r.below(5));
    if (r.below(6) == 0) styles[i] = corpus_declaration(r, len_name, color_name);
  }
  const int rules = 6 + r.below(10);
  for (int k = 0; k < rules; ++k) {
    std::string sel;
    switch (r.below(6)) {
      case 0: sel = "#e" + std::to_string(r.below(n)); break;
      case 1: sel = r.pick(tags); break;
      case 2: sel = ".c" + std::to_string(r.below(5)); break;
      case 3: sel = std::string(r.pick(tags)) + " > .c" + std::to_string(r.below(5)); break;
      case 4: sel = "div .c" + std::to_string(r.below(5)) + ", #e" + std::to_string(r.below(n)); break;
      default: sel = ".c" + std::to_string(r.below(5)) + ".c" + std::to_string(r.below(5)); break;
    }
    d.css += sel + "{";
    const int decls = 1 + r.below(4);
    for (int j = 0; j < decls; ++j) {
      d.css += corpus_declaration(r, len_name, color_name);
      if (r.below(10) == 0) d.css += " !important";
      d.css += "; ";
    }
    if (r.below(5) == 0) d.css += len_name + ": " + std::to_string(r.below(30)) + "px; ";
    d.css += "} ";
  }
  // Children of element i, in order.
  std::vector<std::vector<int>> kids(n + 1);
  for (int i = 0; i < n; ++i) kids[parent[i] + 1].push_back(i);
  std::string out;
  auto emit = [&](auto&& self, int i) -> void {
    out += "<" + tag[i] + " id=\"e" + std::to_string(i) + "\"";
    if (!classes[i].empty()) out += " class=\"" + classes[i] + "\"";
    if (!styles[i].empty()) out += " style=\"" + styles[i] + "\"";
    out += ">";
    if (kids[i + 1].empty()) out += "t";
    for (int c : kids[i + 1]) self(self, c);
    out += "</" + tag[i] + ">";
  };
  for (int c : kids[0]) emit(emit, c);
  d.body = out;
  d.elements = n;
  return d;
}

}  // namespace tui_test
