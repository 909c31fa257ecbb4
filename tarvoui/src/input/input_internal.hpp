// What the input files share.
#pragma once

#include "dom/document.hpp"

namespace tui {

// Lays the document out when needed and returns the topmost element at the point, or null.
Node* hit_test(Document* document, float x, float y);
// The focused element when it is an enabled text input or textarea.
Node* editing_focus(Document* document);

// begin_dispatch/end_dispatch as a scope.
struct DispatchScope {
  explicit DispatchScope(Document* document);
  ~DispatchScope();
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;
  Document* document;
};

}  // namespace tui
