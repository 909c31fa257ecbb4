// The page and its style sheet, embedded so the program needs no files beside it.
#include "app/main_document.hpp"

#include <string>

#include "app/theme_look.hpp"

namespace app {

std::string_view main_document_html() {
  return R"(<!doctype html><html><head><title>Quorvantix</title></head><body><div id="app"><section class="page home"><div id="list" class="list"><table><thead><tr><th class="c-name" data-t="파일이름"></th><th class="c-type" data-t="타입"></th><th class="c-status" data-t="상태"></th></tr></thead><tbody id="rows"></tbody></table></div><div class="bottom"><select id="size-mode"><option value="0" data-t="원본크기"></option><option value="1" data-t="가로크기"></option><option value="2" data-t="세로크기"></option></select><div id="size-box" class="size" hidden><input id="size" type="text" dir="ltr"><button id="size-presets" class="drop">&#x25BE;</button></div><span class="grow"></span><button id="start" class="outline"></button></div><div id="progress" class="progress" hidden><div id="bar" class="bar"></div></div></section></div></body></html>)";
}

namespace {

constexpr std::string_view RULES = R"(
[hidden]{display:none !important}
html,body{margin:0;height:100%;background:var(--bg);color:var(--text);font-family:sans-serif;font-size:13px}
#app{display:flex;flex-direction:column;height:100%}
.page{display:flex;flex-direction:column;flex:1;min-height:0}
.list{flex:1;overflow:auto;border-bottom:1px solid var(--border)}
table{width:100%;border-collapse:collapse;table-layout:fixed}
th{background:var(--surface);color:var(--text-muted);font-weight:normal;text-align:start;padding:4px 8px;border-bottom:1px solid var(--border)}
td{padding:3px 8px;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
.c-type{width:56px}
.c-status{width:64px}
tr.sel td{background:var(--sel-bg);color:var(--sel-text)}
.reason{color:var(--fail);font-size:11px;white-space:normal}
tr.sel .reason{color:var(--sel-text)}
.bottom{display:flex;align-items:center;padding:8px;gap:6px}
.grow{flex:1}
.size{display:flex;align-items:center}
select{border:1px solid var(--border);background:var(--btn-bg);color:var(--text);padding:3px;border-radius:4px}
input{width:56px;border:1px solid var(--border);background:var(--bg);color:var(--text);padding:3px}
button{border:1px solid var(--border);background:var(--btn-bg);color:var(--text);padding:4px 10px;border-radius:4px}
button.outline{border-color:var(--accent);color:var(--accent);background:var(--bg)}
button[disabled]{color:var(--disabled);border-color:var(--disabled)}
.progress{height:4px;background:var(--border)}
.bar{height:4px;background:var(--accent);width:0}
)";

}  // namespace

std::string main_document_css() { return std::string(embedded_palette_css()) + std::string(RULES); }

}  // namespace app
