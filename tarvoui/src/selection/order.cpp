// Document order of two nodes at any depth: the deeper one climbs to the other's depth, then
// both climb until they are siblings.
#include "selection/selection.hpp"

namespace tui {
namespace {

std::uint32_t depth_of(const Node* n) {
  std::uint32_t depth = 0;
  for (; n->parent; n = n->parent) ++depth;
  return depth;
}

}  // namespace

int document_order(const Node* a, const Node* b) {
  if (a == b) return 0;
  std::uint32_t da = depth_of(a);
  std::uint32_t db = depth_of(b);
  const Node* x = a;
  const Node* y = b;
  while (da > db) {
    x = x->parent;
    --da;
  }
  while (db > da) {
    y = y->parent;
    --db;
  }
  if (x == y) return a == x ? -1 : 1;  // one is the other's ancestor
  while (x->parent != y->parent) {
    x = x->parent;
    y = y->parent;
  }
  for (const Node* s = x->next_sibling; s; s = s->next_sibling) {
    if (s == y) return -1;
  }
  return 1;
}

}  // namespace tui
