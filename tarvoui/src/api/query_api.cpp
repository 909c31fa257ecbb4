// C entry points of the selector queries.
#include "css/selector_match.hpp"
#include "status/error.hpp"

extern "C" {

// The selector is counted text; neither it nor the document is checked here.
tui_node* tui_query_selector(tui_document* document, const char* selector, size_t length) {
  return tui::query_selector(document, selector, length);
}

// The caller owns the out array and states its size in capacity, in nodes rather than bytes.
uint64_t tui_query_selector_all(tui_document* document, const char* selector, size_t length, tui_node** out,
                                uint64_t capacity) {
  return tui::query_selector_all(document, selector, length, out, capacity);
}

}  // extern "C"

extern "C" const char* tui_last_error(void) { return tui::last_error(); }
