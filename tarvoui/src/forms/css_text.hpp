// Style attribute texts built with numbers written the same way under every locale.
#pragma once

#include <cstddef>

namespace tui {

class CssText {
 public:
  CssText(char* buffer, std::size_t capacity);
  CssText& text(const char* part);
  // The shortest text that reads back as the same float, never in exponent form.
  CssText& number(float value);
  CssText& px(const char* name, float value);  // "name:<number>px;"
  const char* data() const { return buffer_; }
  std::size_t length() const { return length_; }

 private:
  char* buffer_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

}  // namespace tui
