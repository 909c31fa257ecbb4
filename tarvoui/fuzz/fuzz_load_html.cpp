// libFuzzer target: any bytes handed to tui_load_html, then the tree walked through the C
// interface and the document loaded again over itself and torn down.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tarvoui/tarvoui.h"

namespace {

void walk(tui_node* top) {
  std::vector<tui_node*> stack{top};
  while (!stack.empty()) {
    tui_node* n = stack.back();
    stack.pop_back();
    size_t length = 0;
    tui_get_attribute(n, "id", 2, &length);
    tui_get_attribute(n, "class", 5, &length);
    tui_get_value(n, &length);
    for (tui_node* c = tui_first_child(n); c; c = tui_next_sibling(c)) stack.push_back(c);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tui_host* host = tui_host_create();
  if (!host) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  tui_load_html(host, text, size);
  tui_document* doc = tui_host_document(host);
  tui_node* root = tui_document_root(doc);
  walk(root);
  size_t length = 0;
  tui_get_text_content(root, &length);
  tui_get_element_by_id(doc, text, size < 16 ? size : 16);
  tui_load_html(host, text, size);
  tui_host_destroy(host);
  return 0;
}
