// The per-thread last-error text of the C interface.
#pragma once

#include <cstddef>

namespace tui {

inline constexpr std::size_t ERROR_BUFFER_SIZE = 256;
// Caller text quoted in a message never needs more than the buffer holds.
inline constexpr int MAX_QUOTED_LENGTH = static_cast<int>(ERROR_BUFFER_SIZE);

// vsnprintf semantics into the thread's buffer: cut at 255 bytes, always terminated.
void set_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* last_error();

// Length argument for "%.*s" of caller text: clamped so a huge length is never handed to printf
// as a negative or over-long precision.
inline int quoted_length(std::size_t length) {
  return length > static_cast<std::size_t>(MAX_QUOTED_LENGTH) ? MAX_QUOTED_LENGTH : static_cast<int>(length);
}

}  // namespace tui
