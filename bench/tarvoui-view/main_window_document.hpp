// The main-window-like document both view benchmarks paint: a tool bar, 28 file rows (each lit
// while hovered) and a footer with an input.
#pragma once

#include <string>

namespace view_bench {

// Builds the markup of a main-window-like page as a string and pairs it with a fixed style sheet.
// The ids and classes written here are the ones the sheet selects on, so a rename has to be made
// in both.
inline std::string main_window_document() {
  std::string html = "<div id=bar>";
  // The space after each span separates the inline-block buttons with a visible gap.
  for (int i = 0; i < 8; ++i) html += "<span class=button>Button " + std::to_string(i) + "</span> ";
  html += "</div><div id=list>";
  for (int i = 0; i < 28; ++i)
    html += "<div class=row><span class=name>photo_" + std::to_string(i) +
            ".heic</span><span class=state>Converted to PNG, 1.2 MB</span></div>";
  return html + "</div><div id=foot><input id=f value=\"Output folder name\"><span class=button>Start</span></div>";
}

// A row takes 20px plus a 1px border, so 28 rows need 588px. The list is 560px high and hides its
// overflow, which clips the last rows.
inline const char* const CSS =
    "html,body{margin:0}body{background:#f4f4f6;font:13px/18px sans-serif;color:#222}"
    "#bar{height:40px;background:linear-gradient(#fff,#e8e8ee);border-bottom:1px solid #ccd;padding:8px}"
    ".button{display:inline-block;padding:4px 10px;border:1px solid #99a;border-radius:4px;background:#fff}"
    "#list{margin:8px;border:1px solid #ccd;border-radius:6px;background:#fff;height:560px;overflow:hidden}"
    ".row{height:20px;padding:0 8px;border-bottom:1px solid #eee}.row:nth-child(2n){background:#f8f8fb}"
    ".row:hover{background:#dde6ff}.state{float:right;color:#080}#foot{padding:8px}#f{width:300px}";

}  // namespace view_bench
