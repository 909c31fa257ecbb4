/*
 * Tests elements against compiled selectors by comparing atoms, tree position and state, and
 * changes nothing in the tree. match_complex picks the element to start from, then match_from
 * places the compounds from the subject leftwards, backtracking over ancestors and earlier
 * siblings. Each placement goes through match_compound_impl, which calls back into match_compound
 * for the entries of :is(), :not() and :has(). Selector and document must share one atom table,
 * since names are compared as atoms and attribute values are looked up in the element's document.
 */
#include "css/selector_match.hpp"

#include "css/ascii.hpp"
#include "dom/dom.hpp"

namespace tui {

namespace {

// Generated nodes and nodes that are not elements do not count as siblings, children or
// descendants in the tests below. Null is accepted and gives false.
bool is_real_element(const Node* node) { return node && node->kind == NODE_ELEMENT && node->generated_kind == 0; }

const Node* prev_element(const Node* node) {
  for (const Node* s = node->prev_sibling; s; s = s->prev_sibling)
    if (is_real_element(s)) return s;
  return nullptr;
}

const Node* next_element(const Node* node) {
  for (const Node* s = node->next_sibling; s; s = s->next_sibling)
    if (is_real_element(s)) return s;
  return nullptr;
}

bool has_class(const Node* element, Atom atom) {
  for (uint16_t i = 0; i < element->class_count; ++i)
    if (element->class_atoms[i] == atom) return true;
  return false;
}

// Reads length bytes from both sides, so callers compare the lengths first.
bool bytes_eq(const char* left, const char* right, size_t length, bool fold) {
  for (size_t i = 0; i < length; ++i) {
    const char x = fold ? css_ascii::lower(left[i]) : left[i];
    const char y = fold ? css_ascii::lower(right[i]) : right[i];
    if (x != y) return false;
  }
  return true;
}

bool attribute_passes(const AttributeTest& test, const Node* element) {
  const Attribute* a = find_attribute(element, test.name);
  if (!a) return false;
  // With no operator, as in [disabled], the attribute's presence is enough, whatever its value.
  if (test.op == 0) return true;
  const AtomTable* atoms = &element->document->atoms;
  const char* s = atom_text(atoms, test.value);
  const size_t sn = atom_length(atoms, test.value);
  const char* v = a->value ? a->value : "";
  const size_t vn = a->value ? a->value_length : 0;
  const bool fold = test.case_insensitive != 0;
  switch (test.op) {
    case '=':
      return vn == sn && bytes_eq(v, s, sn, fold);
    case '~': {
      // Without this, trailing whitespace in the attribute would yield an empty word at the end of
      // the scan and match an empty test value.
      if (sn == 0) return false;
      size_t i = 0;
      while (i < vn) {
        while (i < vn && (v[i] == ' ' || v[i] == '\t' || v[i] == '\n')) ++i;
        const size_t start = i;
        while (i < vn && v[i] != ' ' && v[i] != '\t' && v[i] != '\n') ++i;
        if (i - start == sn && bytes_eq(v + start, s, sn, fold)) return true;
      }
      return false;
    }
    case '|':
      // "en" matches "en" and "en-US" but not "english". v[sn] is read only when vn is greater
      // than sn.
      return vn >= sn && bytes_eq(v, s, sn, fold) && (vn == sn || v[sn] == '-');
    case '^':
      return sn > 0 && vn >= sn && bytes_eq(v, s, sn, fold);
    case '$':
      // The length check must come first, or vn - sn would wrap around.
      return sn > 0 && vn >= sn && bytes_eq(v + vn - sn, s, sn, fold);
    case '*':
      if (sn == 0 || vn < sn) return false;
      for (size_t i = 0; i + sn <= vn; ++i)
        if (bytes_eq(v + i, s, sn, fold)) return true;
      return false;
    default:
      return false;
  }
}

// Solves position = step * n + offset for some n >= 0. For 2n+1 at position 3, diff is 2 and n is
// 1, a match. For -n+3 at position 4, diff is 1 and n would be -1, no match. Step 0 is handled
// apart because it would divide by zero.
bool nth_matches(int step, int offset, int position) {
  if (step == 0) return position == offset;
  const int diff = position - offset;
  return diff % step == 0 && diff / step >= 0;
}

// Climbs from the focused node, so the focused element itself counts too; with nothing focused the
// loop does not run.
bool is_focus_within(const Node* element) {
  for (const Node* f = element->document->focused; f; f = f->parent)
    if (f == element) return true;
  return false;
}

// Any child that is not generated makes the element non-empty, whatever its kind, so text counts
// as well.
bool is_empty(const Node* element) {
  for (const Node* c = element->first_child; c; c = c->next_sibling)
    if (c->generated_kind == 0) return false;
  return true;
}

// Depth-first over the anchor's subtree without recursion: trees can be deep.
bool descendant_matches(const Selector& compound, const Node* anchor) {
  const Node* n = anchor->first_child;
  while (n) {
    bool descend = false;
    if (is_real_element(n)) {
      if (match_compound(compound, n)) return true;
      descend = n->first_child != nullptr;
    }
    if (descend) {
      n = n->first_child;
      continue;
    }
    while (n && n != anchor && !n->next_sibling) n = n->parent;
    // The climb stops at the anchor, so the search cannot leak into the anchor's own siblings.
    if (!n || n == anchor) return false;
    n = n->next_sibling;
  }
  return false;
}

// Here the combinator leads from element to the :has() entry, that is down or to the right, the
// opposite way from match_from.
bool relative_matches(const Selector& compound, const Node* element) {
  switch (compound.combinator) {
    case COMB_CHILD:
      for (const Node* k = element->first_child; k; k = k->next_sibling)
        if (is_real_element(k) && match_compound(compound, k)) return true;
      return false;
    case COMB_NEXT_SIBLING: {
      const Node* n = next_element(element);
      return n && match_compound(compound, n);
    }
    case COMB_SUBSEQUENT:
      for (const Node* n = next_element(element); n; n = next_element(n))
        if (match_compound(compound, n)) return true;
      return false;
    default:
      return descendant_matches(compound, element);
  }
}

// Every part must hold. with_not_has drops the :not() and :has() parts of this compound only;
// nested entries are matched in full.
bool match_compound_impl(const Selector& compound, const Node* element, bool with_not_has) {
  if (compound.tag && compound.tag != element->tag_atom) return false;
  if (compound.id && compound.id != element->id_atom) return false;
  for (uint8_t i = 0; i < compound.class_count; ++i)
    if (!has_class(element, compound.classes[i])) return false;
  const uint16_t pc = compound.pseudo_classes;
  if (pc) {
    const uint16_t state_bits = PC_HOVER | PC_ACTIVE | PC_FOCUS | PC_DISABLED;
    // These four pseudo-class bits are compared directly with element->state, so their values must
    // equal the matching state bits. The result is nonzero when a required state is missing.
    if ((pc & state_bits) & ~(element->state & state_bits)) return false;
    if ((pc & PC_ROOT) && element != element->document->html) return false;
    if ((pc & PC_CHECKED) && !(element->state & STATE_CHECKED)) return false;
    if ((pc & PC_ENABLED) && (element->state & STATE_DISABLED)) return false;
    if ((pc & PC_EMPTY) && !is_empty(element)) return false;
    if ((pc & PC_FOCUS_WITHIN) && !is_focus_within(element)) return false;
    if ((pc & PC_FIRST_CHILD) && prev_element(element)) return false;
    if ((pc & PC_LAST_CHILD) && next_element(element)) return false;
    if (pc & PC_FIRST_OF_TYPE)
      for (const Node* s = prev_element(element); s; s = prev_element(s))
        if (s->tag_atom == element->tag_atom) return false;
    if (pc & PC_LAST_OF_TYPE)
      for (const Node* s = next_element(element); s; s = next_element(s))
        if (s->tag_atom == element->tag_atom) return false;
  }
  if (compound.nth) {
    const bool from_end = compound.nth_kind == 1 || compound.nth_kind == 3;
    const bool of_type = compound.nth_kind >= 2;
    // The position is 1 plus the number of counted siblings before the element, or after it for
    // the from-end kinds. The of-type kinds count only siblings with the same tag: for p, div, p
    // the last p is at 3, or at 2 of its type.
    int position = 1;
    for (const Node* s = from_end ? next_element(element) : prev_element(element); s;
         s = from_end ? next_element(s) : prev_element(s))
      if (!of_type || s->tag_atom == element->tag_atom) ++position;
    if (!nth_matches(compound.nth_a, compound.nth_b, position)) return false;
  }
  if (with_not_has)
    for (uint8_t i = 0; i < compound.not_count; ++i)
      if (match_compound(compound.not_list[i], element)) return false;
  if (compound.is_count) {
    bool any = false;
    for (uint8_t i = 0; i < compound.is_count && !any; ++i) any = match_compound(compound.is_list[i], element);
    if (!any) return false;
  }
  for (uint8_t i = 0; i < compound.attribute_count; ++i)
    if (!attribute_passes(compound.attributes[i], element)) return false;
  // Kept last because it may walk a whole subtree; the cheaper tests above have already ruled out
  // most elements they can.
  if (with_not_has && compound.has_count) {
    bool any = false;
    for (uint8_t i = 0; i < compound.has_count && !any; ++i) any = relative_matches(compound.has_list[i], element);
    if (!any) return false;
  }
  return true;
}

// FAILS_LOCALLY: this element does not fit, another might. FAILS_ALL_SIBLINGS: no earlier sibling
// can help, but another ancestor might. FAILS_COMPLETELY: going further up is useless too.
enum MatchResult { MATCHES, FAILS_LOCALLY, FAILS_ALL_SIBLINGS, FAILS_COMPLETELY };

// Places compounds[index..] starting from element. The failure kinds cut the backtracking
// short: once no ancestor (or earlier sibling) can place the rest, trying further ones is useless.
MatchResult match_from(const ComplexSelector& complex, int index, const Node* element) {
  // The bounds are the caller's duty: index must be below compound_count, which match_complex
  // ensures by refusing empty selectors.
  if (!match_compound(complex.compounds[index], element)) return FAILS_LOCALLY;
  if (index + 1 == complex.compound_count) return MATCHES;
  switch (complex.compounds[index].combinator) {
    case COMB_CHILD: {
      const Node* p = element->parent;
      if (!p || p->kind != NODE_ELEMENT) return FAILS_COMPLETELY;
      // There is one parent to try, so its result is returned as it is, and an outer loop decides
      // whether to try another candidate.
      return match_from(complex, index + 1, p);
    }
    case COMB_NEXT_SIBLING: {
      const Node* s = prev_element(element);
      if (!s) return FAILS_ALL_SIBLINGS;
      return match_from(complex, index + 1, s);
    }
    case COMB_SUBSEQUENT:
      for (const Node* s = prev_element(element); s; s = prev_element(s)) {
        const MatchResult r = match_from(complex, index + 1, s);
        // Earlier siblings share the same parent and have even fewer siblings to their left, so
        // any result other than a local failure is final for this loop.
        if (r != FAILS_LOCALLY) return r;
      }
      return FAILS_ALL_SIBLINGS;
    default:
      for (const Node* p = element->parent; p && p->kind == NODE_ELEMENT; p = p->parent) {
        const MatchResult r = match_from(complex, index + 1, p);
        // A sibling failure does not end this loop, because the next ancestor has siblings of its
        // own. In "h1 ~ div p", an inner div without an h1 before it still leaves the outer div to
        // try.
        if (r == MATCHES || r == FAILS_COMPLETELY) return r;
      }
      return FAILS_COMPLETELY;
  }
}

}  // namespace

bool match_compound(const Selector& compound, const Node* element) {
  return match_compound_impl(compound, element, true);
}

bool match_compound_without_not_has(const Selector& compound, const Node* element) {
  return match_compound_impl(compound, element, false);
}

bool match_complex(const ComplexSelector& complex, const Node* node) {
  if (!node || node->kind != NODE_ELEMENT || complex.compound_count == 0) return false;
  const Node* e = node;
  if (node->generated_kind != 0) {
    // generated_kind is compared with the PseudoElement value, so the two numberings must agree.
    // The compounds are then tested on the parent, the element that the generated node belongs to.
    if (complex.pseudo_element != node->generated_kind) return false;
    e = node->parent;
    if (!e || e->kind != NODE_ELEMENT) return false;
  } else if (complex.pseudo_element != PE_NONE) {
    return false;
  }
  return match_from(complex, 0, e) == MATCHES;
}

}  // namespace tui
