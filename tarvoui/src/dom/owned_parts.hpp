// Release of the heap parts a node owns that belong to later stages (layout box, animation and
// edit state). Each stage installs its release function when it starts making these parts.
#pragma once

#include "dom/document.hpp"

namespace tui {

struct OwnedPartReleasers {
  void (*layout_box)(LayoutBox* box);
  void (*animation)(AnimationState* state);
  void (*edit)(EditState* state);
  // Per-document parts: the cascade state and the image registry.
  void (*document_styles)(Document* document);
  void (*document_images)(Document* document);
};

OwnedPartReleasers& owned_part_releasers();
void release_owned_parts(Node* node);
// Frees a node's animation state only (removal during dispatch does this at once).
void release_animation(Node* node);

}  // namespace tui
