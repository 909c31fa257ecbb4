#include "dom/owned_parts.hpp"

namespace tui {

OwnedPartReleasers& owned_part_releasers() {
  static OwnedPartReleasers releasers{};
  return releasers;
}

void release_animation(Node* node) {
  if (node->animation && owned_part_releasers().animation) owned_part_releasers().animation(node->animation);
  node->animation = nullptr;
}

void release_owned_parts(Node* node) {
  OwnedPartReleasers& r = owned_part_releasers();
  if (node->layout_box && r.layout_box) r.layout_box(node->layout_box);
  node->layout_box = nullptr;
  release_animation(node);
  if (node->edit && r.edit) r.edit(node->edit);
  node->edit = nullptr;
}

}  // namespace tui
