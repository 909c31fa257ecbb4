/*
 * Carries a C callback to the C++ closure stored in its entry and stops the closure's exceptions
 * at that border, printing one line for each. The user data must be a ListenerEntry owned by a
 * shared_ptr, since shared_from_this depends on it.
 */
#include <cstdio>
#include <exception>
#include <string>

#include "bindings/tarvoui.hpp"

namespace ui {
namespace {

constexpr const char* MESSAGE_WITHOUT_TEXT = "panic";

void report_failed_closure(const std::string& event_type, const char* message) {
  std::fprintf(stderr, "tarvoui: panic in '%s' listener: %s\n", event_type.c_str(),
               message && *message ? message : MESSAGE_WITHOUT_TEXT);
}

}  // namespace

void invoke_event_closure(tui_event* event, void* user_data) {
  auto* raw = static_cast<ListenerEntry*>(user_data);
  // Held for the call: the closure may destroy the Document that owns the entry.
  const std::shared_ptr<ListenerEntry> entry = raw->shared_from_this();
  // Calling an empty std::function would throw bad_function_call, so it is passed over without a
  // report.
  if (!entry->closure) return;
  UiEvent ui_event(*entry->document, event);
  try {
    entry->closure(ui_event);
  } catch (const std::exception& e) {
    report_failed_closure(entry->event_type, e.what());
  } catch (const std::string& text) {
    report_failed_closure(entry->event_type, text.c_str());
  } catch (const char* text) {
    report_failed_closure(entry->event_type, text);
  } catch (...) {
    report_failed_closure(entry->event_type, nullptr);
  }
}

}  // namespace ui
