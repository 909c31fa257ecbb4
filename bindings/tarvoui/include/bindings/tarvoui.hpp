// C++ bindings over TarvoUI's C interface.
//
// Guarantees:
// - A `Document` owns its host and every closure registered through it; raw handles never
//   outlive one call on the caller's side.
// - Every status-returning call gives success or a `UiError` holding the status and a copy of
//   this thread's last-error text (invalid UTF-8 replaced by U+FFFD).
// - Each listener registration hands the C library a fresh entry, so the library's own rules
//   apply unchanged: a listener added during a dispatch is not called in that dispatch.
// - A closure that throws never unwinds into the C library: one line goes to standard error
//   and the remaining listeners of the event still run.
// - Single-threaded: everything runs on the thread that created the `Document` (the UI thread).
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvoui/tarvoui.h"

namespace ui {

// C status codes that reach a UiError.
inline constexpr std::int32_t STATUS_BAD_ARGUMENT = TUI_BAD_ARGUMENT;
inline constexpr std::int32_t STATUS_ALREADY_ATTACHED = TUI_ALREADY_ATTACHED;
inline constexpr std::int32_t STATUS_WINDOW_FAILED = TUI_WINDOW_FAILED;
inline constexpr std::int32_t STATUS_OUT_OF_MEMORY = TUI_OUT_OF_MEMORY;

struct UiError {
  std::int32_t code;
  std::string message;

  friend bool operator==(const UiError&, const UiError&) = default;
};

// The status and this thread's last-error text, read straight after the failing call.
UiError ui_error_from_status(std::int32_t code);

template <class T = void>
using UiResult = std::expected<T, UiError>;

class Document;
class UiEvent;

// A borrowed node of a Document. Owns nothing; the node lives in the document's arena.
class Element {
 public:
  Element(Document& document, tui_node* node) : document_(&document), node_(node) {}

  Document& document() const { return *document_; }
  tui_node* node() const { return node_; }

  UiResult<> append_child(const Element& child) const;
  UiResult<> set_attribute(std::string_view name, std::string_view value) const;
  UiResult<> remove_attribute(std::string_view name) const;
  // Absent when the attribute is missing.
  std::optional<std::string> attribute(std::string_view name) const;
  bool has_attribute(std::string_view name) const;
  // Empty when the node holds no text.
  std::string text_content() const;
  UiResult<> set_text_content(std::string_view text) const;
  std::string value() const;
  UiResult<> set_value(std::string_view text) const;
  UiResult<> class_add(std::string_view name) const;
  UiResult<> class_remove(std::string_view name) const;
  bool class_contains(std::string_view name) const;
  void set_disabled(bool on) const;
  bool is_checked() const { return tui_is_checked(node_) != 0; }
  void set_checked(bool on) const { tui_set_checked(node_, on ? 1 : 0); }
  std::int32_t selected_index() const { return tui_selected_index(node_); }
  UiResult<> set_selected_index(std::int32_t index) const;
  tui_rect rect() const;

  friend bool operator==(const Element& a, const Element& b) { return a.node_ == b.node_; }

 private:
  Document* document_;
  tui_node* node_;
};

// A borrowed event, valid only while the closure that received it runs.
class UiEvent {
 public:
  UiEvent(Document& document, tui_event* event) : document_(&document), event_(event) {}

  Document& document() const { return *document_; }
  tui_event* event() const { return event_; }
  // A dispatched event always has a target; none ends the program.
  Element target() const;
  std::int32_t key_code() const { return tui_event_key_code(event_); }
  std::int32_t modifiers() const { return tui_event_modifiers(event_); }
  std::int32_t button() const { return tui_event_button(event_); }
  void prevent_default() const { tui_event_prevent_default(event_); }

 private:
  Document* document_;
  tui_event* event_;
};

using EventClosure = std::function<void(UiEvent&)>;

// One registered listener: the C library's user data. Shared so that a closure that destroys
// its own Document finishes before it is released.
struct ListenerEntry : std::enable_shared_from_this<ListenerEntry> {
  ListenerEntry(std::string type, EventClosure callable, Document* owner, tui_node* target)
      : event_type(std::move(type)), closure(std::move(callable)), document(owner), node(target) {}
  std::string event_type;
  EventClosure closure;
  Document* document;
  tui_node* node;
};

// The one C listener behind every closure. Catches whatever the closure throws.
void invoke_event_closure(tui_event* event, void* user_data);

class Document {
 public:
  // host_create; a null host gives code 5 with the library's text.
  static UiResult<std::unique_ptr<Document>> create();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  tui_host* host() const { return host_; }
  tui_document* document() const { return tui_host_document(host_); }

  UiResult<> attach(void* parent_window);
  UiResult<> load_css(std::string_view text);
  UiResult<> load_html(std::string_view text);
  UiResult<Element> create_element(std::string_view tag);
  std::vector<Element> query_selector_all(std::string_view selector);
  std::optional<Element> element_by_id(std::string_view id);
  // The document always has its root; none ends the program.
  Element root();

  void set_bounds(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  float scale() const { return tui_host_scale(host_); }
  void set_media_preferences(bool dark, bool coarse_pointer);
  void set_window_active(bool active);

  // Registers the closure on the element; failures are swallowed (the entry is dropped).
  void on(const Element& element, std::string_view event_type, EventClosure closure);
  std::size_t listener_count() const { return listeners_.size(); }

  // By-id helpers: nothing at all happens for an unknown id, and nothing is reported.
  void set_disabled_by_id(std::string_view id, bool on);
  void set_checked_by_id(std::string_view id, bool on);
  void set_hidden_by_id(std::string_view id, bool shown);
  // Write only when the text differs, so an unchanged element is never invalidated.
  void set_text_by_id(std::string_view id, std::string_view text);
  void set_value_by_id(std::string_view id, std::string_view text);

 private:
  explicit Document(tui_host* host) : host_(host) {}

  // Exclusive access to the listener array; a second taker is a programming error.
  class ListenerBorrow;

  tui_host* host_;
  std::vector<std::shared_ptr<ListenerEntry>> listeners_;
  bool listeners_borrowed_ = false;
};

// Takes the count, then the elements, and keeps at most the second count of non-null ones:
// the match count may shrink between the two calls.
using MatchQuery = std::function<std::uint64_t(tui_node** out, std::uint64_t capacity)>;
std::vector<Element> collect_matches(Document& document, const MatchQuery& query);

// Removes "hidden" when shown and it is present; sets it to "" when hidden and it is absent.
void set_hidden(const Element& element, bool shown);

// The text without every trailing copy of one character, compared as whole code points.
std::string trim_end_char(std::string_view text, char32_t character);

}  // namespace ui
