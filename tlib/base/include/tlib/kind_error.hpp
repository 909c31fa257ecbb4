#pragma once

#include <string>
#include <string_view>

namespace tlib {

// The error record of the service libraries. Callers compare `kind` as plain text ("network",
// "http", "registry", "config", "parse", ...); `message` is for people and is never parsed.
struct KindError {
  std::string kind;
  std::string message;

  friend bool operator==(const KindError&, const KindError&) = default;
};

// Copies the kind and takes the message over.
inline KindError kind_error_new(std::string_view kind, std::string&& message) {
  return KindError{std::string(kind), std::move(message)};
}

// Copies both.
inline KindError kind_error_from_strs(std::string_view kind, std::string_view message) {
  return KindError{std::string(kind), std::string(message)};
}

}  // namespace tlib
