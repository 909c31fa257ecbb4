// Scripted input through the C entry points on a headless host: the manual clock, the
// in-memory clipboard and the fallback measurer (every ASCII character half the font size
// wide), so positions in the documents below are easy to compute.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "events/event.hpp"
#include "events/key_codes.hpp"
#include "paint/display_list.hpp"
#include "services/headless.hpp"
#include "text/utf8.hpp"
#include "tarvoui/tarvoui.h"

namespace tui_input_test {

using namespace tui;

// Every event a listener saw, as "type@id" (id of the current target), in order.
struct EventLog {
  std::vector<std::string> entries;
  std::string text;  // the last composition event's text
  // Separates entries with one space and returns an empty string for an empty log, so a test can
  // compare a whole sequence, or the absence of events, with one literal.
  std::string joined() const {
    std::string out;
    for (const std::string& e : entries) out += (out.empty() ? "" : " ") + e;
    return out;
  }
};

// The table is indexed by the numeric event type, so its order must match the event constants:
// type 1 is "click" and type 9 is "keydown". Zero, negative and too large types give "?" instead
// of reading outside the table.
inline const char* event_name(std::int32_t type) {
  static const char* const names[] = {"",         "click",     "dblclick",   "mousedown", "mouseup",
                                      "mousemove", "mouseenter", "mouseleave", "wheel",     "keydown",
                                      "keyup",    "input",     "change",     "focus",     "blur",
                                      "scroll",   "resize",    "contextmenu", "activate", "deactivate",
                                      "compositionstart", "compositionupdate", "compositionend"};
  return type > 0 && type < static_cast<std::int32_t>(sizeof names / sizeof names[0]) ? names[type] : "?";
}

// Each test gets its own host and document. A derived fixture that overrides SetUp must call this
// one first, because load needs the host.
struct InputFixture : ::testing::Test {
  tui_host* host = nullptr;
  tui_document* doc = nullptr;
  EventLog log;

  // The clock and the clipboard are not part of the host, so they are reset here to keep one
  // test's state from reaching the next.
  void SetUp() override {
    headless_set_now(1000);
    headless_clipboard().clear();
    host = tui_host_create();
    ASSERT_NE(host, nullptr);
    doc = tui_host_document(host);
    tui_host_set_viewport(host, 400, 300);
  }
  // Only the host is destroyed; the document was obtained from it and isn't released separately.
  void TearDown() override { tui_host_destroy(host); }

  // Puts a base sheet before the test's own rules, so that those win at equal specificity. With a
  // 16 px font an ASCII character is 8 px wide and a line is 20 px high. A failed assertion here
  // leaves only this helper, not the calling test.
  void load(std::string_view html, std::string_view css = "") {
    const std::string sheet = "body{margin:0;font:16px/20px sans-serif}" + std::string(css);
    ASSERT_EQ(tui_load_css(host, sheet.data(), sheet.size()), TUI_OK);
    ASSERT_EQ(tui_load_html(host, html.data(), html.size()), TUI_OK);
  }
  tui_node* id(std::string_view name) { return tui_get_element_by_id(doc, name.data(), name.size()); }
  tui_rect rect(std::string_view name) { return tui_element_rect(id(name)); }

  // Logs the element whose listener is running, not the one the event started at: a click on a
  // child that bubbles to p is logged as "click@p". An element without an id appears as "?".
  static void record(tui_event* e, void* data) {
    auto* log = static_cast<EventLog*>(data);
    size_t n = 0;
    const char* v = tui_get_attribute(e->current, "id", 2, &n);
    log->entries.push_back(std::string(event_name(e->type)) + "@" + (v ? std::string(v, n) : "?"));
    // The composition types are the last ones in the numbering, so one comparison covers them;
    // only their payload is read as text.
    if (e->type >= EVENT_COMPOSITIONSTART) log->text.assign(e->payload.text.text, e->payload.text.length);
  }
  void listen(std::string_view element, std::initializer_list<const char*> types) {
    // All listeners write to the same log, which makes the order of events across elements
    // visible.
    for (const char* t : types) ASSERT_EQ(tui_on(id(element), t, std::strlen(t), record, &log), TUI_OK) << t;
  }

  void press(float x, float y, std::int32_t button = 0, std::int32_t mods = 0, bool dbl = false) {
    tui_input_pointer_button(doc, button, 1, x, y, mods, dbl ? 1 : 0);
  }
  void release(float x, float y, std::int32_t button = 0, std::int32_t mods = 0) {
    tui_input_pointer_button(doc, button, 0, x, y, mods, 0);
  }
  void click(float x, float y, std::int32_t button = 0, std::int32_t mods = 0) {
    press(x, y, button, mods);
    release(x, y, button, mods);
  }
  void click_on(std::string_view element, std::int32_t button = 0) {
    const tui_rect r = rect(element);
    click(r.x + r.width / 2, r.y + r.height / 2, button);
  }
  // Sends press and release but no character, so key(KEY_A) alone types nothing. The result is
  // that of the press; the release's is ignored.
  int key(std::int32_t code, std::int32_t mods = 0, std::int32_t character = 0) {
    const int handled = tui_input_key(doc, 1, code, mods, character, 0);
    tui_input_key(doc, 0, code, mods, 0, 0);
    return handled;
  }
  // Each code point as a key press followed by its character, as a keyboard delivers it.
  void type(std::string_view text, std::int32_t mods = 0) {
    for (std::size_t i = 0; i < text.size();) {
      std::size_t n = 1;
      const std::uint32_t c = utf8_decode(reinterpret_cast<const unsigned char*>(text.data()) + i, text.size() - i, &n);
      i += n;
      // Letter keys are identified by their capital: 'a' (97) becomes 65. Other code points are
      // passed as their own key code.
      const std::int32_t code = (c >= 'a' && c <= 'z') ? static_cast<std::int32_t>(c - 32) : static_cast<std::int32_t>(c);
      // The character follows only if the key press was not handled, so a listener that prevents
      // keydown also stops the typing.
      if (!tui_input_key(doc, 1, code, mods, static_cast<std::int32_t>(c), 0)) tui_input_char(doc, c, mods);
      tui_input_key(doc, 0, code, mods, 0, 0);
    }
  }
  std::string value(std::string_view element) {
    size_t n = 0;
    // A null value becomes "<null>", which keeps it distinct from an empty one.
    const char* v = tui_get_value(id(element), &n);
    return v ? std::string(v, n) : "<null>";
  }
  // The rectangles of the frame's display list in one colour.
  std::vector<ItemBounds> rects_in(std::uint32_t colour) {
    DisplayList list{};
    build_display_list(doc, &list);
    // The bounds are copied in list order, so they remain usable after the display list is freed.
    std::vector<ItemBounds> out;
    for (std::uint32_t i = 0; i < list.count; ++i) {
      if (list.items[i].kind == DL_RECT && list.items[i].rect.colour == colour) out.push_back(list.items[i].rect.bounds);
    }
    display_list_free(&list);
    return out;
  }
  // An empty string means that nothing has the focus; "?" means that the focused element has no
  // id.
  std::string focused_id() {
    tui_node* f = doc->focused;
    if (!f) return "";
    size_t n = 0;
    const char* v = tui_get_attribute(f, "id", 2, &n);
    return v ? std::string(v, n) : "?";
  }
};

}  // namespace tui_input_test
