#include "css/selector_match.hpp"

#include "css/ascii.hpp"
#include "dom/dom.hpp"

namespace tui {

namespace {

bool is_real_element(const Node* n) { return n && n->kind == NODE_ELEMENT && n->generated_kind == 0; }

const Node* prev_element(const Node* n) {
  for (const Node* s = n->prev_sibling; s; s = s->prev_sibling)
    if (is_real_element(s)) return s;
  return nullptr;
}

const Node* next_element(const Node* n) {
  for (const Node* s = n->next_sibling; s; s = s->next_sibling)
    if (is_real_element(s)) return s;
  return nullptr;
}

bool has_class(const Node* e, Atom a) {
  for (uint16_t i = 0; i < e->class_count; ++i)
    if (e->class_atoms[i] == a) return true;
  return false;
}

bool bytes_eq(const char* a, const char* b, size_t n, bool fold) {
  for (size_t i = 0; i < n; ++i) {
    const char x = fold ? css_ascii::lower(a[i]) : a[i];
    const char y = fold ? css_ascii::lower(b[i]) : b[i];
    if (x != y) return false;
  }
  return true;
}

bool attribute_passes(const AttributeTest& t, const Node* e) {
  const Attribute* a = find_attribute(e, t.name);
  if (!a) return false;
  if (t.op == 0) return true;
  const AtomTable* atoms = &e->document->atoms;
  const char* s = atom_text(atoms, t.value);
  const size_t sn = atom_length(atoms, t.value);
  const char* v = a->value ? a->value : "";
  const size_t vn = a->value ? a->value_length : 0;
  const bool fold = t.case_insensitive != 0;
  switch (t.op) {
    case '=':
      return vn == sn && bytes_eq(v, s, sn, fold);
    case '~': {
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
      return vn >= sn && bytes_eq(v, s, sn, fold) && (vn == sn || v[sn] == '-');
    case '^':
      return sn > 0 && vn >= sn && bytes_eq(v, s, sn, fold);
    case '$':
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

bool nth_matches(int a, int b, int position) {
  if (a == 0) return position == b;
  const int diff = position - b;
  return diff % a == 0 && diff / a >= 0;
}

bool is_focus_within(const Node* e) {
  for (const Node* f = e->document->focused; f; f = f->parent)
    if (f == e) return true;
  return false;
}

bool is_empty(const Node* e) {
  for (const Node* c = e->first_child; c; c = c->next_sibling)
    if (c->generated_kind == 0) return false;
  return true;
}

// Depth-first over the anchor's subtree without recursion: trees can be deep.
bool descendant_matches(const Selector& c, const Node* anchor) {
  const Node* n = anchor->first_child;
  while (n) {
    bool descend = false;
    if (is_real_element(n)) {
      if (match_compound(c, n)) return true;
      descend = n->first_child != nullptr;
    }
    if (descend) {
      n = n->first_child;
      continue;
    }
    while (n && n != anchor && !n->next_sibling) n = n->parent;
    if (!n || n == anchor) return false;
    n = n->next_sibling;
  }
  return false;
}

bool relative_matches(const Selector& c, const Node* e) {
  switch (c.combinator) {
    case COMB_CHILD:
      for (const Node* k = e->first_child; k; k = k->next_sibling)
        if (is_real_element(k) && match_compound(c, k)) return true;
      return false;
    case COMB_NEXT_SIBLING: {
      const Node* n = next_element(e);
      return n && match_compound(c, n);
    }
    case COMB_SUBSEQUENT:
      for (const Node* n = next_element(e); n; n = next_element(n))
        if (match_compound(c, n)) return true;
      return false;
    default:
      return descendant_matches(c, e);
  }
}

bool match_compound_impl(const Selector& c, const Node* e, bool with_not_has) {
  if (c.tag && c.tag != e->tag_atom) return false;
  if (c.id && c.id != e->id_atom) return false;
  for (uint8_t i = 0; i < c.class_count; ++i)
    if (!has_class(e, c.classes[i])) return false;
  const uint16_t pc = c.pseudo_classes;
  if (pc) {
    const uint16_t state_bits = PC_HOVER | PC_ACTIVE | PC_FOCUS | PC_DISABLED;
    if ((pc & state_bits) & ~(e->state & state_bits)) return false;
    if ((pc & PC_ROOT) && e != e->document->html) return false;
    if ((pc & PC_CHECKED) && !(e->state & STATE_CHECKED)) return false;
    if ((pc & PC_ENABLED) && (e->state & STATE_DISABLED)) return false;
    if ((pc & PC_EMPTY) && !is_empty(e)) return false;
    if ((pc & PC_FOCUS_WITHIN) && !is_focus_within(e)) return false;
    if ((pc & PC_FIRST_CHILD) && prev_element(e)) return false;
    if ((pc & PC_LAST_CHILD) && next_element(e)) return false;
    if (pc & PC_FIRST_OF_TYPE)
      for (const Node* s = prev_element(e); s; s = prev_element(s))
        if (s->tag_atom == e->tag_atom) return false;
    if (pc & PC_LAST_OF_TYPE)
      for (const Node* s = next_element(e); s; s = next_element(s))
        if (s->tag_atom == e->tag_atom) return false;
  }
  if (c.nth) {
    const bool from_end = c.nth_kind == 1 || c.nth_kind == 3;
    const bool of_type = c.nth_kind >= 2;
    int position = 1;
    for (const Node* s = from_end ? next_element(e) : prev_element(e); s;
         s = from_end ? next_element(s) : prev_element(s))
      if (!of_type || s->tag_atom == e->tag_atom) ++position;
    if (!nth_matches(c.nth_a, c.nth_b, position)) return false;
  }
  if (with_not_has)
    for (uint8_t i = 0; i < c.not_count; ++i)
      if (match_compound(c.not_list[i], e)) return false;
  if (c.is_count) {
    bool any = false;
    for (uint8_t i = 0; i < c.is_count && !any; ++i) any = match_compound(c.is_list[i], e);
    if (!any) return false;
  }
  for (uint8_t i = 0; i < c.attribute_count; ++i)
    if (!attribute_passes(c.attributes[i], e)) return false;
  if (with_not_has && c.has_count) {
    bool any = false;
    for (uint8_t i = 0; i < c.has_count && !any; ++i) any = relative_matches(c.has_list[i], e);
    if (!any) return false;
  }
  return true;
}

enum MatchResult { MATCHES, FAILS_LOCALLY, FAILS_ALL_SIBLINGS, FAILS_COMPLETELY };

// Places compounds[index..] starting from element e. The failure kinds cut the backtracking
// short: once no ancestor (or earlier sibling) can place the rest, trying further ones is useless.
MatchResult match_from(const ComplexSelector& cx, int index, const Node* e) {
  if (!match_compound(cx.compounds[index], e)) return FAILS_LOCALLY;
  if (index + 1 == cx.compound_count) return MATCHES;
  switch (cx.compounds[index].combinator) {
    case COMB_CHILD: {
      const Node* p = e->parent;
      if (!p || p->kind != NODE_ELEMENT) return FAILS_COMPLETELY;
      return match_from(cx, index + 1, p);
    }
    case COMB_NEXT_SIBLING: {
      const Node* s = prev_element(e);
      if (!s) return FAILS_ALL_SIBLINGS;
      return match_from(cx, index + 1, s);
    }
    case COMB_SUBSEQUENT:
      for (const Node* s = prev_element(e); s; s = prev_element(s)) {
        const MatchResult r = match_from(cx, index + 1, s);
        if (r != FAILS_LOCALLY) return r;
      }
      return FAILS_ALL_SIBLINGS;
    default:
      for (const Node* p = e->parent; p && p->kind == NODE_ELEMENT; p = p->parent) {
        const MatchResult r = match_from(cx, index + 1, p);
        if (r == MATCHES || r == FAILS_COMPLETELY) return r;
      }
      return FAILS_COMPLETELY;
  }
}

}  // namespace

bool match_compound(const Selector& c, const Node* e) { return match_compound_impl(c, e, true); }

bool match_compound_without_not_has(const Selector& c, const Node* e) { return match_compound_impl(c, e, false); }

bool match_complex(const ComplexSelector& cx, const Node* node) {
  if (!node || node->kind != NODE_ELEMENT || cx.compound_count == 0) return false;
  const Node* e = node;
  if (node->generated_kind != 0) {
    if (cx.pseudo_element != node->generated_kind) return false;
    e = node->parent;
    if (!e || e->kind != NODE_ELEMENT) return false;
  } else if (cx.pseudo_element != PE_NONE) {
    return false;
  }
  return match_from(cx, 0, e) == MATCHES;
}

}  // namespace tui
