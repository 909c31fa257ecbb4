#include "edit_state/clipboard.hpp"

#include <cstring>

#include "memory/memory.hpp"

namespace tui {

void clipboard_write(Document* d, const char* text, std::size_t length) {
  if (d->clipboard_write) {
    d->clipboard_write(d->clipboard_data, text, length);
    return;
  }
  auto* copy = static_cast<char*>(mem_alloc(length + 1));
  if (!copy) return;
  if (length) std::memcpy(copy, text, length);
  copy[length] = '\0';
  mem_free(d->internal_clipboard);
  d->internal_clipboard = copy;
  d->internal_clipboard_length = length;
}

char* clipboard_read(Document* d, std::size_t* length) {
  *length = 0;
  if (d->clipboard_read) {
    char* text = nullptr;
    std::size_t n = 0;
    if (!d->clipboard_read(d->clipboard_data, &text, &n) || !text) return nullptr;
    if (n == 0) {
      mem_free(text);
      return nullptr;
    }
    *length = n;
    return text;
  }
  if (!d->internal_clipboard || d->internal_clipboard_length == 0) return nullptr;
  auto* copy = static_cast<char*>(mem_alloc(d->internal_clipboard_length + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, d->internal_clipboard, d->internal_clipboard_length + 1);
  *length = d->internal_clipboard_length;
  return copy;
}

}  // namespace tui
