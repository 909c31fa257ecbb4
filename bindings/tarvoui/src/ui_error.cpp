/*
 * Pairs the caller's status, copied unchecked, with the library's last error text, empty when
 * null.
 */
#include <string_view>

#include "bindings/tarvoui.hpp"
#include "platform/utf8.hpp"

namespace ui {

UiError ui_error_from_status(std::int32_t code) {
  const char* text = tui_last_error();
  return UiError{code, text ? platform::utf8_lossy(std::string_view(text)) : std::string()};
}

}  // namespace ui
