// libFuzzer target: the bytes are a program of tree, attribute, class, text and event
// operations, including removal, re-insertion, loading and host teardown from inside listeners.
// Handles are only ever used while valid, so every report is a library fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tarvoui/tarvoui.h"
#include "events/event.hpp"

namespace {

struct Program {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos = 0;
  // Past the end of the input this yields 0, so an operation cut short still gets its operands.
  std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
  bool done() const { return pos >= size; }
};

struct State {
  Program* program;
  tui_host* host;
  tui_document* doc;
  std::vector<tui_node*> nodes;     // valid handles
  std::vector<tui_node*> detached;  // parentless nodes we made, not part of the document tree
  bool host_destroyed = false;
  int depth = 0;
};

// run_ops repeats the sizes of these tables as moduli (9 names, 5 events, 9 attributes, 9 values,
// 5 style sheets, 4 HTML texts). Change both together: a table shorter than its modulus would be
// read past its end.
const char* const NAMES[] = {"div", "p", "li", "input", "select", "option", "textarea", "span", "x-y"};
const char* const EVENTS[] = {"click", "focus", "input", "keydown", "mouseenter"};
const char* const ATTRS[] = {"id", "class", "dir", "type", "checked", "selected", "value", "disabled", "lang"};
const char* const VALUES[] = {"", "a", "auto", "checkbox", "radio", "x y z", "a a b", "rtl", "1"};
const char* const CSS[] = {"", "li:first-child { color: red } p + p { margin: 1px }",
                           "div:has(> .a) { color: blue } :has(~ p) { padding: 2px }",
                           "@media (max-width: 300px) { p { color: red } } [dir=auto] { color: green }",
                           "p::before { content: 'x' } li::marker { color: red } .x > * { display: none }"};
const char* const HTML[] = {"", "<p id=a>x</p>", "<div><b>t</b>u</div><select><option>1</option></select>",
                            "<textarea>&amp;</textarea><!-- c -->"};

// An explicit stack keeps a deep tree from exhausting the call stack. Siblings come out last to
// first: leaf children a and b of top give top, b, a.
void collect(tui_node* top, std::vector<tui_node*>& out) {
  std::vector<tui_node*> stack{top};
  while (!stack.empty()) {
    tui_node* n = stack.back();
    stack.pop_back();
    out.push_back(n);
    for (tui_node* c = tui_first_child(n); c; c = tui_next_sibling(c)) stack.push_back(c);
  }
}

// Valid handles after a top-level step: what hangs under the document or under our detached roots.
void refresh(State& s) {
  s.nodes.clear();
  tui_node* html = tui_document_root(s.doc);
  if (html) collect(html, s.nodes);
  std::vector<tui_node*> roots;
  // A root that has gained a parent is reached through the tree above it; keeping it here would
  // list its nodes twice.
  for (tui_node* d : s.detached) {
    if (!tui_parent(d)) roots.push_back(d);
  }
  s.detached = roots;
  for (tui_node* d : s.detached) collect(d, s.nodes);
}

// Byte 7 with 3 nodes picks index 7 % 3 = 1. One byte selects, so nodes from index 256 on are out
// of reach; an empty list consumes no byte.
tui_node* pick(State& s) {
  if (s.nodes.empty()) return nullptr;
  return s.nodes[s.program->byte() % s.nodes.size()];
}

void forget_detached(State& s, tui_node* n) {
  s.detached.erase(std::remove(s.detached.begin(), s.detached.end(), n), s.detached.end());
}

void run_ops(State& s, int budget);

void listener(tui_event*, void* data) {
  auto* s = static_cast<State*>(data);
  // Operation 10 can fire events from inside a listener, so nesting is bounded: calls entered at
  // depth 0 to 3 run up to four operations each, and a deeper one returns at once.
  if (s->depth > 3) return;
  ++s->depth;
  run_ops(*s, 4);
  --s->depth;
}

void run_ops(State& s, int budget) {
  Program& p = *s.program;
  // Once a listener has destroyed the host, each nested level of run_ops stops here before it
  // starts another operation.
  while (budget-- > 0 && !p.done() && !s.host_destroyed) {
    const std::uint8_t op = p.byte() % 16;
    const bool inside = s.depth > 0;
    switch (op) {
      case 0: {
        const char* name = NAMES[p.byte() % 9];
        if (tui_node* n = tui_create_element(s.doc, name, std::char_traits<char>::length(name))) {
          s.nodes.push_back(n);
          s.detached.push_back(n);
        }
        break;
      }
      case 1:
      case 2: {
        tui_node* parent = pick(s);
        tui_node* child = pick(s);
        tui_node* before = (p.byte() & 1) ? pick(s) : nullptr;
        // A refused insertion leaves the child where it was, so a detached root is struck from the
        // list on TUI_OK alone.
        if (parent && child && tui_insert(parent, child, before) == TUI_OK) forget_detached(s, child);
        break;
      }
      case 3: {
        tui_node* n = pick(s);
        if (!n) break;
        // refresh calls tui_parent on each entry of detached, so n has to leave that list before
        // it may be freed.
        forget_detached(s, n);
        if (inside) {
          tui_remove(n);  // freed when the dispatch ends; still usable until then
        } else {
          // Outside a dispatch the subtree's handles end with the removal, so they are gathered
          // while the tree can still be walked; afterwards they are only compared, not
          // dereferenced.
          std::vector<tui_node*> gone;
          collect(n, gone);
          tui_remove(n);
          for (tui_node* g : gone) {
            s.nodes.erase(std::remove(s.nodes.begin(), s.nodes.end(), g), s.nodes.end());
            forget_detached(s, g);
          }
        }
        break;
      }
      case 4: {
        tui_node* n = pick(s);
        const char* a = ATTRS[p.byte() % 9];
        const char* v = VALUES[p.byte() % 9];
        if (n) tui_set_attribute(n, a, std::char_traits<char>::length(a), v, std::char_traits<char>::length(v));
        break;
      }
      case 5: {
        tui_node* n = pick(s);
        const char* a = ATTRS[p.byte() % 9];
        if (n) tui_remove_attribute(n, a, std::char_traits<char>::length(a));
        break;
      }
      case 6: {
        tui_node* n = pick(s);
        const char* v = VALUES[1 + p.byte() % 8];
        if (!n) break;
        if (p.byte() & 1) {
          tui_class_add(n, v, std::char_traits<char>::length(v));
        } else {
          tui_class_remove(n, v, std::char_traits<char>::length(v));
        }
        break;
      }
      case 7: {
        tui_node* n = pick(s);
        const char* v = VALUES[p.byte() % 9];
        // New text replaces the node's children, so the handles below it go stale. Within a
        // listener the list is left alone, and the refresh after a top-level operation 10 rebuilds
        // it.
        if (n && tui_set_text_content(n, v, std::char_traits<char>::length(v)) == TUI_OK && !inside) refresh(s);
        break;
      }
      case 8: {
        tui_node* n = pick(s);
        size_t length = 0;
        if (n) {
          tui_get_text_content(n, &length);
          tui_get_value(n, &length);
          tui_set_value(n, "a\r\nb", 4);
        }
        break;
      }
      case 9: {
        tui_node* n = pick(s);
        const char* e = EVENTS[p.byte() % 5];
        // The listener keeps the address of s, so the State has to outlive its host.
        if (n) tui_on(n, e, std::char_traits<char>::length(e), listener, &s);
        break;
      }
      case 10: {
        tui_node* n = pick(s);
        if (!n) break;
        const std::int32_t code = 1 + (p.byte() % 22);
        tui::fire_pointer_event(code, n, 1, 2, 0, 0);
        // If a listener destroyed the host, the document is gone when the outermost dispatch
        // returns and must not be walked.
        if (!inside && !s.host_destroyed) refresh(s);
        break;
      }
      case 11: {
        const char* h = HTML[p.byte() % 4];
        tui_load_html(s.host, h, std::char_traits<char>::length(h));
        if (!inside) refresh(s);
        break;
      }
      case 12:
        if (inside) {
          tui_host_destroy(s.host);  // takes effect when the outermost dispatch ends
          s.host_destroyed = true;
        } else {
          tui_set_window_active(s.doc, p.byte() & 1);
          refresh(s);
        }
        break;
      case 13:
        tui_host_frame(s.host);
        break;
      case 14: {
        const char* css = CSS[p.byte() % 5];
        tui_load_css(s.host, css, std::char_traits<char>::length(css));
        break;
      }
      case 15: {
        // The width runs from 100 to 100 + 255 * 4 = 1120 in steps of 4. Byte 50 gives 300, the
        // limit of the max-width rule in CSS.
        const std::int32_t width = 100 + p.byte() * 4;
        tui_host_set_bounds(s.host, 0, 0, width, width / 2);
        tui_host_set_viewport(s.host, static_cast<float>(width), 200);
        break;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Program program{data, size};
  // When a listener has destroyed the host, the remaining bytes drive a new host and State. Each
  // pass that gets a host reads at least the byte that decides on attaching, so the loop ends.
  while (!program.done()) {
    State s{&program, tui_host_create(), nullptr, {}, {}};
    if (!s.host) return 0;
    s.doc = tui_host_document(s.host);
    static int parent_token;
    if (program.byte() & 1) tui_attach(s.host, &parent_token);
    refresh(s);
    // Each operation uses at least one byte, so the budget of 1048576 only matters for inputs
    // larger than that.
    run_ops(s, 1 << 20);
    if (!s.host_destroyed) tui_host_destroy(s.host);
  }
  return 0;
}
