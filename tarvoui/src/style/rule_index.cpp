/*
 * Finds the rules of a sheet that match a node without testing them all: selectors are filed once
 * under an id, class or tag key, and a lookup walks only the lists for the element's own keys plus
 * one universal list. The index is built on first use and kept on the sheet; it names rules by
 * number, so it holds only while the rule array stays unchanged. collect_matches appends records
 * after those already in the output, and sort_matches then puts them in cascade order. If the
 * index cannot be built, a linear scan takes its place.
 */
#include "style/rule_index.hpp"

#include "memory/memory.hpp"
#include "css/selector_match.hpp"
#include "css/vocabulary.hpp"

namespace tui {
namespace {

// One selector of one rule, linked into the list of its key; next is an index into entries, and -1
// ends the list.
struct IndexEntry {
  std::uint32_t rule;
  std::uint16_t selector;
  std::int32_t next;
};

struct RuleIndex {
  IndexEntry* entries = nullptr;
  std::uint32_t entry_count = 0;
  // Open-addressed hash table: a key of 0 marks an empty slot, and heads[i] has a meaning only
  // where keys[i] is set.
  std::uint64_t* keys = nullptr;
  std::int32_t* heads = nullptr;
  std::uint32_t slots = 0;
  std::int32_t universal = -1;
  // A rule has matched in the current call when stamps[rule] equals stamp; only then is
  // positions[rule] its index in the output array.
  std::int32_t* stamps = nullptr;
  std::uint32_t* positions = nullptr;
  std::uint8_t* plain = nullptr;  // per rule: only normal declarations applied in the last pass
  std::int32_t stamp = 0;
  bool sibling_sensitive = false;
};

constexpr std::uint64_t KEY_ID = 1, KEY_CLASS = 2, KEY_TAG = 3;

// The kind sits above the low 32 bits, so id atom 5 gives 0x100000005 and class atom 5 gives
// 0x200000005. Kinds start at 1, which keeps real keys from being 0.
std::uint64_t make_key(std::uint64_t kind, Atom atom) { return (kind << 32) | atom; }

// Files a selector under one key from its first compound, preferring the id, then the first class,
// then the tag. Zero sends it to the universal list.
std::uint64_t selector_key(const ComplexSelector& complex) {
  if (complex.compound_count == 0) return 0;
  const Selector& s = complex.compounds[0];
  if (s.id) return make_key(KEY_ID, s.id);
  if (s.class_count && s.classes) return make_key(KEY_CLASS, s.classes[0]);
  if (s.tag) return make_key(KEY_TAG, s.tag);
  return 0;
}

std::uint32_t slot_of(const RuleIndex& index, std::uint64_t key) {
  // The mask works as a modulo only because slots is a power of two.
  return static_cast<std::uint32_t>(((key * 0x9E3779B97F4A7C15ull) >> 40) & (index.slots - 1));
}

// The slot holding the key, or the empty slot where it would go.
std::uint32_t find_slot(const RuleIndex& index, std::uint64_t key) {
  // Probing ends because build_index makes at least twice as many slots as selectors, so an empty
  // one remains.
  std::uint32_t i = slot_of(index, key);
  while (index.keys[i] != 0 && index.keys[i] != key) i = (i + 1) & (index.slots - 1);
  return i;
}

void free_index(RuleIndex* index) {
  if (!index) return;
  mem_free(index->entries);
  mem_free(index->keys);
  mem_free(index->heads);
  mem_free(index->stamps);
  mem_free(index->positions);
  mem_free(index->plain);
  mem_free(index);
}

// Whether matching can tell two siblings with equal tag, classes, attributes and state apart.
bool sensitive(const Selector* list, std::uint8_t count) {
  constexpr std::uint16_t POSITIONAL = PC_FIRST_CHILD | PC_LAST_CHILD | PC_EMPTY | PC_FIRST_OF_TYPE |
                                       PC_LAST_OF_TYPE | PC_FOCUS_WITHIN;
  for (std::uint8_t i = 0; i < count; ++i) {
    const Selector& s = list[i];
    // The not and is lists are searched as well, so a positional test nested inside them still
    // counts.
    if ((s.pseudo_classes & POSITIONAL) || s.nth || s.has_count || s.combinator == COMB_NEXT_SIBLING ||
        s.combinator == COMB_SUBSEQUENT || sensitive(s.not_list, s.not_count) || sensitive(s.is_list, s.is_count)) {
      return true;
    }
  }
  return false;
}

RuleIndex* build_index(const StyleSheet& sheet) {
  std::uint64_t selectors = 0;
  for (std::uint32_t r = 0; r < sheet.rule_count; ++r) selectors += sheet.rules[r].selector_count;
  // The cap keeps entry numbers within int32_t and lets slots stop at 2^31 at the latest, which
  // still fits its 32 bits.
  if (selectors > 0x3FFFFFFF) return nullptr;
  auto* ix = static_cast<RuleIndex*>(mem_calloc(1, sizeof(RuleIndex)));
  if (!ix) return nullptr;
  // mem_calloc does not run the member initialisers, and a universal of 0 would name entry 0
  // instead of an empty list.
  ix->universal = -1;
  ix->slots = 16;
  while (ix->slots < 2 * selectors) ix->slots *= 2;
  // Empty sizes are raised to one element, so a null pointer below means a failed allocation.
  ix->entries = static_cast<IndexEntry*>(mem_alloc(sizeof(IndexEntry) * (selectors ? selectors : 1)));
  ix->keys = static_cast<std::uint64_t*>(mem_calloc(ix->slots, sizeof(std::uint64_t)));
  ix->heads = static_cast<std::int32_t*>(mem_alloc(sizeof(std::int32_t) * ix->slots));
  ix->stamps = static_cast<std::int32_t*>(mem_calloc(sheet.rule_count ? sheet.rule_count : 1, sizeof(std::int32_t)));
  ix->positions = static_cast<std::uint32_t*>(mem_calloc(sheet.rule_count ? sheet.rule_count : 1, sizeof(std::uint32_t)));
  ix->plain = static_cast<std::uint8_t*>(mem_calloc(sheet.rule_count ? sheet.rule_count : 1, 1));
  if (!ix->entries || !ix->keys || !ix->heads || !ix->stamps || !ix->positions || !ix->plain) {
    free_index(ix);
    return nullptr;
  }
  for (std::uint32_t r = 0; r < sheet.rule_count; ++r) {
    const CssRule& rule = sheet.rules[r];
    // One declaration that fails the test clears the flag for the whole rule; a rule without
    // declarations stays plain.
    bool plain = true;
    for (std::uint16_t i = 0; i < rule.declaration_count; ++i) {
      const Declaration& d = rule.declarations[i];
      plain &= !d.important && d.property != P_CUSTOM && d.property != P_FONT_SIZE && d.property != P_DIRECTION;
    }
    ix->plain[r] = plain ? 1 : 0;
    for (std::uint16_t s = 0; s < rule.selector_count; ++s) {
      if (sensitive(rule.selectors[s].compounds, rule.selectors[s].compound_count)) ix->sibling_sensitive = true;
      const std::int32_t e = static_cast<std::int32_t>(ix->entry_count++);
      ix->entries[e] = IndexEntry{r, s, -1};
      const std::uint64_t key = selector_key(rule.selectors[s]);
      if (key == 0) {
        ix->entries[e].next = ix->universal;
        ix->universal = e;
        continue;
      }
      const std::uint32_t slot = find_slot(*ix, key);
      if (ix->keys[slot] == 0) {
        ix->keys[slot] = key;
        ix->heads[slot] = -1;
      }
      // New entries go to the front, so a list runs from the last rule to the first; sort_matches
      // restores the order later.
      ix->entries[e].next = ix->heads[slot];
      ix->heads[slot] = e;
    }
  }
  return ix;
}

MediaEnv media_state(const Document* document) {
  MediaEnv env;
  env.width = document->viewport_width;
  env.height = document->viewport_height;
  env.dark = document->prefers_dark != 0;
  env.coarse_pointer = document->coarse_pointer;
  return env;
}

bool media_passes(const CssRule& rule, const MediaEnv& env) { return !rule.media || media_matches(rule.media, env); }

struct Walker {
  const StyleSheet& sheet;
  RuleIndex& ix;
  const Node* node;
  const MediaEnv& env;
  MatchedRule* out;
  std::uint32_t& count;
  bool full = false;

  void walk(std::int32_t head) {
    for (std::int32_t e = head; e >= 0; e = ix.entries[e].next) {
      const IndexEntry& entry = ix.entries[e];
      const CssRule& rule = sheet.rules[entry.rule];
      if (!media_passes(rule, env)) continue;
      const ComplexSelector& sel = rule.selectors[entry.selector];
      if (!match_complex(sel, node)) continue;
      // The rule already matched through another selector, so it keeps a single record with the
      // higher specificity: 10 and then 20 leaves 20.
      if (ix.stamps[entry.rule] == ix.stamp) {
        MatchedRule& m = out[ix.positions[entry.rule]];
        if (sel.specificity > m.specificity) m.specificity = sel.specificity;
        continue;
      }
      // count includes matches from earlier calls, so the limit covers the whole output array. The
      // full flag also stops later walk_key calls.
      if (count >= MAX_MATCHED_RULES) {
        full = true;
        return;
      }
      ix.stamps[entry.rule] = ix.stamp;
      ix.positions[entry.rule] = count;
      out[count++] = MatchedRule{sel.specificity, entry.rule, &rule};
    }
  }

  void walk_key(std::uint64_t key) {
    if (full) return;
    const std::uint32_t slot = find_slot(ix, key);
    if (ix.keys[slot] == key) walk(ix.heads[slot]);
  }
};

void linear_scan(const StyleSheet& sheet, const Node* node, const MediaEnv& env, MatchedRule* out,
                 std::uint32_t& count) {
  for (std::uint32_t r = 0; r < sheet.rule_count && count < MAX_MATCHED_RULES; ++r) {
    const CssRule& rule = sheet.rules[r];
    if (!media_passes(rule, env)) continue;
    bool any = false;
    std::uint32_t best = 0;
    for (std::uint16_t s = 0; s < rule.selector_count; ++s) {
      if (!match_complex(rule.selectors[s], node)) continue;
      if (!any || rule.selectors[s].specificity > best) best = rule.selectors[s].specificity;
      any = true;
    }
    if (any) out[count++] = MatchedRule{best, r, &rule};
  }
}

}  // namespace

void rule_index_free(void* index) { free_index(static_cast<RuleIndex*>(index)); }

bool rule_is_plain(const StyleSheet& sheet, const CssRule* rule) {
  const auto* ix = static_cast<const RuleIndex*>(sheet.rule_index);
  if (!ix || rule < sheet.rules || rule >= sheet.rules + sheet.rule_count) return false;
  return ix->plain[rule - sheet.rules] != 0;
}

bool sheet_tells_siblings_apart(StyleSheet& sheet) {
  if (sheet.rule_count == 0) return false;
  if (!sheet.rule_index) {
    sheet.rule_index = build_index(sheet);
    if (sheet.rule_index) sheet.free_rule_index = rule_index_free;
  }
  const auto* ix = static_cast<const RuleIndex*>(sheet.rule_index);
  return !ix || ix->sibling_sensitive;
}

void collect_matches(Document* document, StyleSheet& sheet, std::uint32_t origin, const Node* node, const Node* keys_of,
                     MatchedRule* out, std::uint32_t& count) {
  if (sheet.rule_count == 0) return;
  if (!sheet.rule_index) {
    sheet.rule_index = build_index(sheet);
    if (sheet.rule_index) sheet.free_rule_index = rule_index_free;
  }
  // Records below this mark come from earlier calls and already carry their final order. The last
  // loop rewrites only the new ones: origin 2 with rule order 5 becomes 0x02000005.
  const std::uint32_t first = count;
  const MediaEnv env = media_state(document);
  auto* ix = static_cast<RuleIndex*>(sheet.rule_index);
  if (!ix) {
    linear_scan(sheet, node, env, out, count);
  } else {
    // Old stamps are cleared before the counter would overflow, since one left from an earlier
    // round could equal a reused number and make an unmatched rule look matched.
    if (ix->stamp == -1 || ix->stamp == INT32_MAX) {
      for (std::uint32_t r = 0; r < sheet.rule_count; ++r) ix->stamps[r] = 0;
      ix->stamp = 1;
    } else {
      ++ix->stamp;
    }
    Walker w{sheet, *ix, node, env, out, count};
    w.walk(ix->universal);
    if (keys_of) {
      if (keys_of->tag_atom) w.walk_key(make_key(KEY_TAG, keys_of->tag_atom));
      if (keys_of->id_atom) w.walk_key(make_key(KEY_ID, keys_of->id_atom));
      for (std::uint16_t c = 0; c < keys_of->class_count; ++c) w.walk_key(make_key(KEY_CLASS, keys_of->class_atoms[c]));
    }
  }
  // The walker stored the rule number in the order slot; it becomes origin and sequence here.
  for (std::uint32_t i = first; i < count; ++i) out[i].order = (origin << 24) | (out[i].rule->order & 0xFFFFFF);
}

// Insertion sort; the strict comparison never moves equal records past each other. Origin decides
// first, so a record of origin 1 with specificity 0 ends up after one of origin 0 with specificity
// 100.
void sort_matches(MatchedRule* rule, std::uint32_t count) {
  auto less = [](const MatchedRule& a, const MatchedRule& b) {
    if ((a.order >> 24) != (b.order >> 24)) return (a.order >> 24) < (b.order >> 24);
    if (a.specificity != b.specificity) return a.specificity < b.specificity;
    return a.order < b.order;
  };
  for (std::uint32_t i = 1; i < count; ++i) {
    const MatchedRule x = rule[i];
    std::uint32_t j = i;
    while (j > 0 && less(x, rule[j - 1])) {
      rule[j] = rule[j - 1];
      --j;
    }
    rule[j] = x;
  }
}

}  // namespace tui
