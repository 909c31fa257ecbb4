/*
 * Appends text and numbers to a buffer owned by the caller, cutting what does not fit and keeping
 * the result terminated; calls chain because each append returns the object.
 */
#include "forms/css_text.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace tui {

CssText::CssText(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {
  if (capacity_) buffer_[0] = '\0';
}

CssText& CssText::text(const char* part) {
  const std::size_t n = std::strlen(part);
  // One byte is kept for the terminator: capacity 8 with 5 used leaves room for 2.
  const std::size_t room = capacity_ > length_ + 1 ? capacity_ - length_ - 1 : 0;
  const std::size_t taken = n < room ? n : room;
  std::memcpy(buffer_ + length_, part, taken);
  length_ += taken;
  if (capacity_) buffer_[length_] = '\0';
  return *this;
}

CssText& CssText::number(float value) {
  if (!std::isfinite(value)) value = 0;
  if (value == 0) value = 0;  // no "-0"
  char digits[64];
  // The last byte of digits is held back for the terminator written next.
  const auto result = std::to_chars(digits, digits + sizeof digits - 1, value, std::chars_format::fixed);
  *result.ptr = '\0';
  return text(result.ec == std::errc() ? digits : "0");
}

CssText& CssText::px(const char* name, float value) { return text(name).text(":").number(value).text("px;"); }

}  // namespace tui
