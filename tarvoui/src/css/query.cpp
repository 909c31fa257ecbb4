// query_selector and query_selector_all over a document's tree.
#include <new>

#include "status/error.hpp"
#include "memory/memory.hpp"
#include "css/selector_match.hpp"
#include "css/style_sheet.hpp"

namespace tui {

namespace {

// The document's scratch sheet when it has one; else a sheet for this call only.
struct ScratchSheet {
  // Initialised and freed only when the document has no scratch sheet; the destructor tells the
  // two cases apart by comparing addresses.
  StyleSheet local;
  StyleSheet* sheet;
  explicit ScratchSheet(Document* document) {
    if (document->selector_scratch) {
      sheet = static_cast<StyleSheet*>(document->selector_scratch);
      // The shared sheet is reset for each query, so a compiled list must not be kept beyond the
      // call that parsed it.
      style_sheet_reset(*sheet);
    } else {
      style_sheet_init(local, &document->atoms);
      sheet = &local;
    }
  }
  ~ScratchSheet() {
    if (sheet == &local) style_sheet_free(local);
  }
};

bool any_matches(const ComplexSelector* list, uint16_t count, const Node* element) {
  for (uint16_t i = 0; i < count; ++i)
    if (match_complex(list[i], element)) return true;
  return false;
}

// Depth-first in document order over ordinary elements; stops when visit returns false.
template <class Visit>
void walk(Node* root, Visit&& visit) {
  // The root itself is not visited. Nodes that are not ordinary elements are skipped together with
  // their subtrees.
  Node* n = root->first_child;
  while (n) {
    bool descend = false;
    if (n->kind == NODE_ELEMENT && n->generated_kind == 0) {
      if (!visit(n)) return;
      descend = n->first_child != nullptr;
    }
    if (descend) {
      n = n->first_child;
      continue;
    }
    while (n && n != root && !n->next_sibling) n = n->parent;
    // The climb looks for the nearest ancestor with a next sibling; arriving back at root means
    // the whole tree was walked.
    if (!n || n == root) return;
    n = n->next_sibling;
  }
}

const ComplexSelector* parse_query(StyleSheet& sheet, const char* text, size_t length, uint16_t& count) {
  const ComplexSelector* list = parse_selector_list(sheet, text, length, count);
  if (list) return list;
  // Both failures come back from the parser as null, and the sheet's flag tells them apart. The
  // text is printed by length, so it needs no terminator.
  if (sheet.out_of_memory) set_error("out of memory");
  else set_error("query_selector: invalid selector '%.*s'", quoted_length(length), text);
  return nullptr;
}

}  // namespace

Node* query_selector(Document* document, const char* text, size_t length) {
  if (!document || !text || length == 0) {
    set_error("query_selector: bad argument");
    return nullptr;
  }
  ScratchSheet scratch(document);
  uint16_t count = 0;
  const ComplexSelector* list = parse_query(*scratch.sheet, text, length, count);
  if (!list) return nullptr;
  // Stays null when nothing matches. Null alone does not reveal an error; the error paths also
  // call set_error.
  Node* found = nullptr;
  walk(document->root, [&](Node* element) {
    if (!any_matches(list, count, element)) return true;
    found = element;
    return false;
  });
  return found;
}

uint64_t query_selector_all(Document* document, const char* text, size_t length, Node** out, uint64_t capacity) {
  if (!document || !text || length == 0 || (!out && capacity != 0)) {
    set_error("query_selector_all: bad argument");
    return 0;
  }
  ScratchSheet scratch(document);
  uint16_t count = 0;
  const ComplexSelector* list = parse_query(*scratch.sheet, text, length, count);
  if (!list) return 0;
  uint64_t total = 0;
  walk(document->root, [&](Node* element) {
    if (any_matches(list, count, element)) {
      // Counting goes on after the buffer is full: 5 matches with capacity 2 write two pointers
      // and return 5. Capacity 0 with a null out just counts.
      if (total < capacity) out[total] = element;
      ++total;
    }
    return true;
  });
  return total;
}

bool author_has_compound_matches(const tui_document* document, const tui_node* element) {
  const StyleSheet* s = document->author_sheet;
  if (!s) return false;
  // Leaves out :not() and :has() because their results may be what is changing; the question is
  // whether the element could be the one a :has() is tested on.
  for (uint8_t i = 0; i < s->has_count; ++i)
    if (s->has_compounds[i] && match_compound_without_not_has(*s->has_compounds[i], element)) return true;
  return false;
}

StyleSheet* style_sheet_create(AtomTable* atoms) {
  void* memory = mem_alloc(sizeof(StyleSheet));
  if (!memory) return nullptr;
  // Built in place in memory from mem_alloc, so it must be released through style_sheet_destroy
  // and not with delete.
  auto* s = new (memory) StyleSheet;
  style_sheet_init(*s, atoms);
  return s;
}

void style_sheet_destroy(StyleSheet* sheet) {
  if (!sheet) return;
  // Contents first, then the destructor, then the memory; each step needs the one after it not to
  // have run yet.
  style_sheet_free(*sheet);
  sheet->~StyleSheet();
  mem_free(sheet);
}

}  // namespace tui
