// C entry points of the image registry.
#include "images/image_registry.hpp"

extern "C" {

// The untyped bytes are viewed as unsigned char; no copy is made at this level.
int32_t tui_image_set(tui_document* document, const char* name, size_t name_length, const void* bytes,
                      size_t length) {
  return tui::image_set(document, name, name_length, static_cast<const unsigned char*>(bytes), length);
}

// Callback and user_data are replaced as a pair, so a document holds one request handler at a
// time.
void tui_set_image_request(tui_document* document, tui_image_request callback, void* user_data) {
  if (!document) return;
  document->image_request = callback;
  document->image_request_data = user_data;
}

}  // extern "C"
