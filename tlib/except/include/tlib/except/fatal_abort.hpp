// Fatal aborts: the one facility through which the program gives up on an operation that it
// cannot go on with. Every abort passes the process-wide failure hook on the failing thread
// (which reports it) and then unwinds as a FatalAbort exception, which a guarded caller may
// catch; uncaught, it ends the process through std::terminate.
#pragma once

#include <exception>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace tlib::except {

struct FatalAbortInfo {
  const std::string* text = nullptr;  // null: a payload that is not a text
  std::source_location location;
};

class FatalAbort : public std::exception {
 public:
  FatalAbort(std::optional<std::string> text, std::source_location location)
      : text_(std::move(text)), location_(location) {}
  const char* what() const noexcept override { return text_ ? text_->c_str() : "(unknown payload)"; }
  const std::optional<std::string>& text() const { return text_; }
  const std::source_location& location() const { return location_; }

 private:
  std::optional<std::string> text_;
  std::source_location location_;
};

[[noreturn]] void fatal_abort(std::string_view message,
                              std::source_location location = std::source_location::current());
// An abort whose payload is not a text.
[[noreturn]] void fatal_abort_opaque(std::source_location location = std::source_location::current());

// The process-wide hook chain. The default hook prints the abort on standard error.
using FailureHook = void (*)(const FatalAbortInfo&);
FailureHook set_failure_hook(FailureHook hook);  // returns the hook that was in place
void default_failure_hook(const FatalAbortInfo& info);

// The per-thread guarded region: set it around a call whose fatal abort the caller catches.
bool in_guarded_region();
void set_in_guarded_region(bool on);
// "file:line:column" of the last fatal abort on this thread inside a guarded region.
const std::optional<std::string>& guarded_failure_location();

// Formats a location as "file:line:column".
std::string format_location(const std::source_location& location);

// The text of an abort's payload, "(unknown payload)" when it is not a text. The exception
// form also accepts std::string and const char* payloads.
std::string panic_message(const FatalAbort& abort);
std::string panic_message(std::exception_ptr payload);

namespace detail {
// install(): puts the crash handler's hook in front of the one in place.
void install_failure_hook();
}  // namespace detail

}  // namespace tlib::except
