#include "edit_state/clipboard.hpp"

#include <cstring>

#include "memory/memory.hpp"

namespace tui {

void clipboard_write(Document* document, const char* text, std::size_t length) {
  if (document->clipboard_write) {
    document->clipboard_write(document->clipboard_data, text, length);
    return;
  }
  auto* copy = static_cast<char*>(mem_alloc(length + 1));
  if (!copy) return;
  if (length) std::memcpy(copy, text, length);
  copy[length] = '\0';
  mem_free(document->internal_clipboard);
  document->internal_clipboard = copy;
  document->internal_clipboard_length = length;
}

char* clipboard_read(Document* document, std::size_t* length) {
  *length = 0;
  if (document->clipboard_read) {
    char* text = nullptr;
    std::size_t n = 0;
    if (!document->clipboard_read(document->clipboard_data, &text, &n) || !text) return nullptr;
    if (n == 0) {
      mem_free(text);
      return nullptr;
    }
    *length = n;
    return text;
  }
  if (!document->internal_clipboard || document->internal_clipboard_length == 0) return nullptr;
  auto* copy = static_cast<char*>(mem_alloc(document->internal_clipboard_length + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, document->internal_clipboard, document->internal_clipboard_length + 1);
  *length = document->internal_clipboard_length;
  return copy;
}

}  // namespace tui
