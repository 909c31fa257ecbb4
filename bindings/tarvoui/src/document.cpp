/*
 * Ties the lifetime of C++ closures to a C host and forwards calls to it, turning statuses into
 * results. on() hands the C library a raw pointer to an entry that listeners_ keeps alive; entries
 * are not removed one by one but stay until the Document is destroyed. Lookups wrap borrowed nodes
 * as Element, and the by-id helpers build on element_by_id. Changes to listeners_ go through
 * ListenerBorrow.
 */
#include <algorithm>
#include <utility>

#include "bindings/tarvoui.hpp"
#include "status.hpp"

namespace ui {

// A scope guard for one thread: it detects re-entry, such as a nested change to the array while a
// loop walks it, and ends the program instead of letting the iterators dangle.
class Document::ListenerBorrow {
 public:
  explicit ListenerBorrow(Document& document) : document_(document) {
    if (document_.listeners_borrowed_) fatal_programming_error("listener array already borrowed");
    document_.listeners_borrowed_ = true;
  }
  ~ListenerBorrow() { document_.listeners_borrowed_ = false; }
  ListenerBorrow(const ListenerBorrow&) = delete;
  ListenerBorrow& operator=(const ListenerBorrow&) = delete;
  std::vector<std::shared_ptr<ListenerEntry>>& listeners() { return document_.listeners_; }

 private:
  Document& document_;
};

UiResult<std::unique_ptr<Document>> Document::create() {
  tui_host* host = tui_host_create();
  if (!host) return std::unexpected(ui_error_from_status(STATUS_OUT_OF_MEMORY));
  // The constructor is private, so make_unique cannot reach it.
  return std::unique_ptr<Document>(new Document(host));
}

Document::~Document() {
  // The host goes first: once it is destroyed no listener is called any more, so the closures
  // can be released safely. A closure still running keeps its entry alive (see invoke).
  tui_host_destroy(host_);
  ListenerBorrow borrow(*this);
  // Reset one by one because the order in which clear() destroys elements is not specified.
  for (auto& entry : borrow.listeners()) entry.reset();  // registration order
  borrow.listeners().clear();
}

UiResult<> Document::attach(void* parent_window) { return status_result(tui_attach(host_, parent_window)); }

UiResult<> Document::load_css(std::string_view text) {
  return status_result(tui_load_css(host_, text.data(), text.size()));
}

UiResult<> Document::load_html(std::string_view text) {
  return status_result(tui_load_html(host_, text.data(), text.size()));
}

UiResult<Element> Document::create_element(std::string_view tag) {
  tui_node* node = tui_create_element(document(), tag.data(), tag.size());
  if (!node) return std::unexpected(ui_error_from_status(STATUS_OUT_OF_MEMORY));
  return Element(*this, node);
}

std::vector<Element> collect_matches(Document& document, const MatchQuery& query) {
  const std::uint64_t first_count = query(nullptr, 0);
  std::vector<Element> elements;
  if (first_count == 0) return elements;
  std::vector<tui_node*> slots(first_count, nullptr);
  const std::uint64_t second_count = query(slots.data(), first_count);
  // Either count may be the smaller: 5 then 3 keeps 3, and 3 then 5 also keeps 3, since only three
  // slots exist.
  const std::uint64_t taken = std::min(first_count, second_count);
  elements.reserve(taken);
  for (std::uint64_t i = 0; i < taken; ++i) {
    if (slots[i]) elements.emplace_back(document, slots[i]);
  }
  return elements;
}

std::vector<Element> Document::query_selector_all(std::string_view selector) {
  tui_document* doc = document();
  return collect_matches(*this, [&](tui_node** out, std::uint64_t capacity) {
    return tui_query_selector_all(doc, selector.data(), selector.size(), out, capacity);
  });
}

std::optional<Element> Document::element_by_id(std::string_view id) {
  tui_node* node = tui_get_element_by_id(document(), id.data(), id.size());
  if (!node) return std::nullopt;
  return Element(*this, node);
}

Element Document::root() {
  tui_node* node = tui_document_root(document());
  if (!node) fatal_programming_error("document has no root");
  return Element(*this, node);
}

void Document::set_bounds(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  tui_host_set_bounds(host_, x, y, width, height);
}

void Document::set_media_preferences(bool dark, bool coarse_pointer) {
  tui_set_media_preferences(document(), dark ? 1 : 0, coarse_pointer ? 1 : 0);
}

void Document::set_window_active(bool active) { tui_set_window_active(document(), active ? 1 : 0); }

void Document::on(const Element& element, std::string_view event_type, EventClosure closure) {
  // The entry holds the event name and closure at a fixed address, so the raw pointer given to
  // tui_on stays valid when the vector grows.
  auto entry = std::make_shared<ListenerEntry>(std::string(event_type), std::move(closure), this, element.node());
  const std::int32_t status =
      tui_on(element.node(), entry->event_type.data(), entry->event_type.size(), invoke_event_closure, entry.get());
  if (status != TUI_OK) return;  // the entry and its closure go here
  // Borrowed only after tui_on has returned, and not held while closures run, so a listener may
  // register further ones.
  ListenerBorrow borrow(*this);
  borrow.listeners().push_back(std::move(entry));
}

void Document::set_disabled_by_id(std::string_view id, bool on) {
  if (auto element = element_by_id(id)) element->set_disabled(on);
}

void Document::set_checked_by_id(std::string_view id, bool on) {
  if (auto element = element_by_id(id)) element->set_checked(on);
}

// The flag is the wanted visibility: true takes the hidden attribute away.
void Document::set_hidden_by_id(std::string_view id, bool shown) {
  if (auto element = element_by_id(id)) set_hidden(*element, shown);
}

void Document::set_text_by_id(std::string_view id, std::string_view text) {
  auto element = element_by_id(id);
  // A node without text reads as an empty string, so writing empty text to it does nothing.
  if (!element || element->text_content() == text) return;
  (void)element->set_text_content(text);
}

void Document::set_value_by_id(std::string_view id, std::string_view text) {
  auto element = element_by_id(id);
  if (!element || element->value() == text) return;
  (void)element->set_value(text);
}

}  // namespace ui
