/* Compiled as strict C99: the public header must be plain C. */
#include <string.h>

#include "tarvoui/tarvoui.h"

/* Stays 0 throughout, since the smoke test registers the handler but sends no click. */
static int clicks;

static void on_click(tui_event* event, void* user_data) {
  (void)user_data;
  if (tui_event_target(event)) ++clicks;
}

/* Each step returns its own number on failure, so the value seen by the C++ test tells which step
   broke; 0 means that all passed. */
int c_api_smoke(void) {
  tui_host* host = tui_host_create();
  tui_document* doc;
  tui_node* p;
  size_t length = 0;
  const char* text;
  if (!host) return 1;
  doc = tui_host_document(host);
  if (tui_load_html(host, "<p id=x class='a b'>hi</p>", 26) != TUI_OK) return 2;
  p = tui_get_element_by_id(doc, "x", 1);
  if (!p) return 3;
  text = tui_get_text_content(p, &length);
  if (!text || length != 2 || strcmp(text, "hi") != 0) return 4;
  if (!tui_class_contains(p, "b", 1)) return 5;
  if (tui_on(p, "click", 5, on_click, NULL) != TUI_OK) return 6;
  /* A null second argument must be refused, and the error text must name the call. */
  if (tui_attach(host, NULL) != TUI_BAD_ARGUMENT) return 7;
  if (strcmp(tui_last_error(), "attach: bad argument") != 0) return 8;
  tui_host_destroy(host);
  return clicks == 0 ? 0 : 9;
}
