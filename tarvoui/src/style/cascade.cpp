// Style computation of one node: matching, the three passes, var() and the fix-ups.
#include "style/cascade.hpp"

#include <initializer_list>
#include <new>

#include "bidi/bidi.hpp"
#include "atoms/hash.hpp"
#include "memory/memory.hpp"
#include "dom/tags.hpp"
#include "css/vocabulary.hpp"
#include "dom/dom.hpp"
#include "dom/owned_parts.hpp"
#include "style/cascade_context.hpp"
#include "style/rule_index.hpp"
#include "style/var_substitution.hpp"

namespace tui {
namespace {

// The passes run from the highest number down. Custom properties come first because var() reads
// them, then font size and direction because em lengths and logical properties depend on them,
// then the rest.
enum PassKind { PASS_VALUES = 0, PASS_FONT = 1, PASS_CUSTOM = 2 };

// The sorted rule matches and the style attribute's declarations of one element. Both pointers are
// borrowed, from state->matches and the scratch sheet, so they hold good at most until the next
// compute_style.
struct AppliedSources {
  const MatchedRule* rules;
  std::uint32_t rule_count;
  const Declaration* inline_declarations;
  std::uint16_t inline_count;
};

void apply_declaration(CascadeContext& cascade, const Declaration& declaration);

// Writes a new list, one entry longer, and leaves the old array untouched for any other style that
// points to it. Names are not compared: setting --a twice gives two entries, the later one last.
void append_custom(CascadeContext& cascade, const Declaration& declaration) {
  if (declaration.value.kind != VK_RAW || !declaration.value.pointer) return;
  Arena* arena = style_arena(cascade);
  StyleOther& o = cascade.style->other;
  if (o.custom_count == 0xFFFF) return;
  const auto n = static_cast<std::uint16_t>(declaration.value.aux > 0 ? declaration.value.aux : 0);
  const char* text = static_cast<const char*>(declaration.value.pointer);
  // Style attribute text lies in the scratch sheet, which the next compute_style resets, so it
  // moves to the arena. Text from a rule keeps pointing into its sheet.
  if (cascade.style_attribute) {
    text = arena_strdup(arena, text, n);
    if (!text) return;
  }
  auto* list = static_cast<CustomProperty*>(
      arena_alloc(arena, sizeof(CustomProperty) * (o.custom_count + 1u), alignof(CustomProperty)));
  if (!list) return;
  if (o.custom_count) std::memcpy(static_cast<void*>(list), o.custom, sizeof(CustomProperty) * o.custom_count);
  list[o.custom_count] = CustomProperty{declaration.name, n, text};
  o.custom = list;
  ++o.custom_count;
}

// Fills in var() and parses the resulting text as if it had been declared directly. A pending
// shorthand, such as margin with a var() inside, is expanded into longhands that go back through
// apply_declaration; a single property is stored at once. When substitution or parsing fails, the
// style keeps what earlier declarations gave it.
void apply_substituted(CascadeContext& cascade, const Declaration& declaration) {
  CascadeState* state = cascade_of(cascade.document);
  std::size_t n = 0;
  const char* text =
      substitute_var(cascade.document, cascade.style, static_cast<const char*>(declaration.value.pointer),
                     declaration.value.aux > 0 ? static_cast<std::size_t>(declaration.value.aux) : 0, n);
  if (!text) return;
  if (declaration.property == P_PENDING_SHORTHAND) {
    const AtomTable* atoms = &cascade.document->atoms;
    const Declaration* expanded = nullptr;
    std::uint16_t count = 0;
    if (!expand_pending_shorthand(state->scratch, atom_text(atoms, declaration.name),
                                  atom_length(atoms, declaration.name), text, n, expanded, count)) {
      return;
    }
    for (std::uint16_t i = 0; i < count; ++i) {
      Declaration copy = expanded[i];
      // A piece that is still raw would lead apply_declaration back into this function, so it is
      // skipped.
      if (copy.value.kind == VK_RAW || copy.property == P_PENDING_SHORTHAND) continue;
      // The value was parsed with the scratch sheet; its arrays must move to the arena before the
      // style points at them.
      if (!copy_value_arrays(style_arena(cascade), copy.value)) continue;
      apply_declaration(cascade, copy);
    }
    return;
  }
  CssValue v;
  if (!reparse_property_value(state->scratch, declaration.property, text, n, v) || v.kind == VK_RAW) return;
  if (!copy_value_arrays(style_arena(cascade), v)) return;
  apply_property_value(cascade, declaration.property, v);
}

// Filters by cascade.pass, then stores the value. Direction goes through in both the font and the
// value pass; other properties go through in one. each_placement repeats these rules, so a change
// here needs the same change there.
void apply_declaration(CascadeContext& cascade, const Declaration& declaration) {
  const bool raw = declaration.value.kind == VK_RAW || declaration.property == P_PENDING_SHORTHAND;
  switch (cascade.pass) {
    case PASS_CUSTOM:
      if (declaration.property == P_CUSTOM) append_custom(cascade, declaration);
      return;
    case PASS_FONT:
      if (declaration.property != P_FONT_SIZE && declaration.property != P_DIRECTION) return;
      break;
    default:
      if (declaration.property == P_CUSTOM || declaration.property == P_FONT_SIZE) return;
      break;
  }
  if (raw) {
    if (declaration.value.kind == VK_RAW && declaration.value.pointer) apply_substituted(cascade, declaration);
    return;
  }
  // A nonzero name on a background-image declaration marks it as part of the shorthand, and
  // merge_background then takes whole layers instead of just the image. The flag is cleared again
  // so it cannot reach the next declaration.
  cascade.whole_layers = declaration.property == P_BACKGROUND_IMAGE && declaration.name != 0;
  apply_property_value(cascade, declaration.property, declaration.value);
  cascade.whole_layers = false;
}

// Slow path that needs no extra array, for when the ordered one cannot grow. It rescans the
// sources six times, three passes by two levels of importance, and applies declarations in the
// same order as the sorted path.
void run_passes_by_scanning(CascadeContext& cascade, const AppliedSources& src) {
  for (int pass = PASS_CUSTOM; pass >= PASS_VALUES; --pass) {
    cascade.pass = pass;
    for (const bool important : {false, true}) {
      for (std::uint32_t r = 0; r < src.rule_count; ++r) {
        const CssRule& rule = *src.rules[r].rule;
        for (std::uint16_t i = 0; i < rule.declaration_count; ++i) {
          if (rule.declarations[i].important == important) apply_declaration(cascade, rule.declarations[i]);
        }
      }
      // The attribute follows the rules, so it beats them at equal importance, while an important
      // rule still beats a normal attribute declaration because the important round comes second.
      cascade.style_attribute = true;
      for (std::uint16_t i = 0; i < src.inline_count; ++i) {
        if (src.inline_declarations[i].important == important) apply_declaration(cascade, src.inline_declarations[i]);
      }
      cascade.style_attribute = false;
    }
  }
}

// Application order: passes 2, 1, 0; in each, normal then important; in each, the rules in
// their sorted order and then the style attribute. Six buckets filled in one counting sort.
int bucket_of(int pass, const Declaration& declaration) {
  // An important font-size gives (2 - 1) * 2 + 1 = 3, a normal custom property 0 and an important
  // plain value 5.
  return (PASS_CUSTOM - pass) * 2 + (declaration.important ? 1 : 0);
}

// Calls place once for each pass a declaration takes part in, so direction is placed twice.
// run_passes calls this once to count and once to fill; both walks must visit the same
// declarations in the same order, or the buckets would overrun.
template <class Fn>
void each_placement(const AppliedSources& src, Fn place) {
  auto visit = [&](const Declaration& declaration, std::uint8_t from_attribute) {
    if (declaration.property == P_CUSTOM) {
      place(declaration, from_attribute, PASS_CUSTOM);
    } else if (declaration.property == P_FONT_SIZE) {
      place(declaration, from_attribute, PASS_FONT);
    } else {
      if (declaration.property == P_DIRECTION) place(declaration, from_attribute, PASS_FONT);
      place(declaration, from_attribute, PASS_VALUES);
    }
  };
  for (std::uint32_t r = 0; r < src.rule_count; ++r) {
    const CssRule& rule = *src.rules[r].rule;
    for (std::uint16_t i = 0; i < rule.declaration_count; ++i) visit(rule.declarations[i], 0);
  }
  for (std::uint16_t i = 0; i < src.inline_count; ++i) visit(src.inline_declarations[i], 1);
}

// Most elements match only rules of plain declarations: they apply in one scan, in order.
bool all_plain(const CascadeContext& cascade, const AppliedSources& src) {
  if (src.inline_count) return false;
  const CascadeState* state = cascade_of(cascade.document);
  for (std::uint32_t r = 0; r < src.rule_count; ++r) {
    // The top byte of order is the origin: 0x01000007 is sequence number 7 of the author sheet,
    // 0x00000007 of the user agent sheet. rule_is_plain needs the sheet that owns the rule.
    const StyleSheet* sheet = (src.rules[r].order >> 24) ? cascade.document->author_sheet : &state->user_agent;
    if (!sheet || !rule_is_plain(*sheet, src.rules[r].rule)) return false;
  }
  return true;
}

// Plain rules take a single scan. Others go through a counting sort into state->ordered, which is
// kept for the next element and doubles from 256, so 600 entries get 1024 slots.
void run_passes(CascadeContext& cascade, const AppliedSources& src) {
  CascadeState* state = cascade_of(cascade.document);
  // This path runs one pass and does not look at importance, so it holds just as long as
  // rule_is_plain refuses rules with custom properties, font sizes or important declarations.
  if (all_plain(cascade, src)) {
    cascade.pass = PASS_VALUES;
    for (std::uint32_t r = 0; r < src.rule_count; ++r) {
      const CssRule& rule = *src.rules[r].rule;
      for (std::uint16_t i = 0; i < rule.declaration_count; ++i) apply_declaration(cascade, rule.declarations[i]);
    }
    return;
  }
  std::uint32_t counts[6] = {};
  std::uint64_t total = 0;
  each_placement(src, [&](const Declaration& declaration, std::uint8_t, int pass) {
    ++counts[bucket_of(pass, declaration)];
    ++total;
  });
  if (total > state->ordered_capacity) {
    std::uint64_t capacity = state->ordered_capacity ? state->ordered_capacity : 256;
    while (capacity < total) capacity *= 2;
    void* grown = capacity <= UINT32_MAX ? mem_realloc(state->ordered, sizeof(CascadeState::OrderedDeclaration) * capacity) : nullptr;
    if (!grown) {
      run_passes_by_scanning(cascade, src);
      return;
    }
    state->ordered = static_cast<CascadeState::OrderedDeclaration*>(grown);
    state->ordered_capacity = static_cast<std::uint32_t>(capacity);
  }
  // Start index of each bucket: counts 2, 0, 1, 0, 5, 1 give 0, 2, 2, 3, 3, 8.
  std::uint32_t next[6];
  std::uint32_t start = 0;
  for (int b = 0; b < 6; ++b) {
    next[b] = start;
    start += counts[b];
  }
  // Each bucket fills in visiting order, so within one bucket a later rule still lands after an
  // earlier one and wins.
  each_placement(src, [&](const Declaration& declaration, std::uint8_t from_attribute, int pass) {
    state->ordered[next[bucket_of(pass, declaration)]++] = {&declaration, from_attribute,
                                                            static_cast<std::uint8_t>(pass)};
  });
  for (std::uint64_t i = 0; i < total; ++i) {
    const CascadeState::OrderedDeclaration& o = state->ordered[i];
    cascade.pass = o.pass;
    cascade.style_attribute = o.from_style_attribute != 0;
    apply_declaration(cascade, *o.decl);
  }
  cascade.style_attribute = false;
  cascade.pass = PASS_VALUES;
}

// Finds the first text with a direction, in document order, by walking the subtree without
// recursion. It returns text_direction's result, where apply_dir_attribute reads 2 as right to
// left, or 0 when no text decides.
int content_direction(const Document* document, const Node* element) {
  const Node* n = element->first_child;
  while (n) {
    bool descend = false;
    if (n->kind == NODE_TEXT) {
      if (int dir = text_direction(n->text, n->text_length)) return dir;
    } else if (n->kind == NODE_ELEMENT && n->generated_kind == 0) {
      // Text inside a descendant with its own dir attribute does not count towards the outer
      // element, nor does script, style or textarea content.
      descend = n->tag_id != TAG_SCRIPT && n->tag_id != TAG_STYLE && n->tag_id != TAG_TEXTAREA &&
                !find_attribute(n, document->names.dir);
    }
    if (descend && n->first_child) {
      n = n->first_child;
      continue;
    }
    while (n != element && !n->next_sibling) n = n->parent;
    n = n == element ? nullptr : n->next_sibling;
  }
  return 0;
}

// Runs before the passes, so a direction or unicode-bidi declaration from a sheet or the style
// attribute overrides the dir attribute.
void apply_dir_attribute(Document* document, const Node* node, ComputedStyle* style) {
  if (node->generated_kind) return;
  const Attribute* a = find_attribute(node, document->names.dir);
  if (!a || !a->value) return;
  if (keyword_eq(a->value, a->value_length, "ltr")) {
    style->layout.direction = KW_LTR;
  } else if (keyword_eq(a->value, a->value_length, "rtl")) {
    style->layout.direction = KW_RTL;
  } else if (keyword_eq(a->value, a->value_length, "auto")) {
    int dir = 0;
    if (node->tag_id == TAG_INPUT || node->tag_id == TAG_TEXTAREA) {
      const Attribute* value = find_attribute(node, document->names.value);
      if (node->text) dir = text_direction(node->text, node->text_length);
      else if (value && value->value) dir = text_direction(value->value, value->value_length);
    } else {
      dir = content_direction(document, node);
    }
    // With no direction found, the one already in the style stays, yet the element is still
    // isolated below.
    if (dir) style->layout.direction = dir == 2 ? KW_RTL : KW_LTR;
  } else {
    return;
  }
  style->layout.unicode_bidi = KW_ISOLATE;
}

void apply_lang_attribute(Document* document, const Node* node, ComputedStyle* style) {
  if (node->generated_kind) return;
  const Atom lang = atom_find(&document->atoms, "lang", 4);
  if (!lang) return;
  const Attribute* a = find_attribute(node, lang);
  if (!a) return;
  style->layout.language = a->value_length ? atom(&document->atoms, a->value, a->value_length) : 0;
}

// A colour from a pseudo-element declaration, or false when it gives none.
bool declared_color(CascadeContext& cascade, const Declaration& declaration, std::uint32_t& out) {
  CssValue v = declaration.value;
  if (v.kind == VK_RAW && v.pointer) {
    std::size_t n = 0;
    const char* text = substitute_var(cascade.document, cascade.style, static_cast<const char*>(v.pointer),
                                      v.aux > 0 ? static_cast<std::size_t>(v.aux) : 0, n);
    if (!text || !reparse_property_value(cascade_of(cascade.document)->scratch, declaration.property, text, n, v))
      return false;
  }
  if (v.kind != VK_COLOR) return false;
  // currentColor takes the element's own colour, which is final because the passes ran before
  // pseudo_colors.
  out = v.color == COLOR_CURRENT ? cascade.style->paint.color : v.color;
  return true;
}

// Matches a temporary pseudo-element node for the placeholder and the two selection states, and
// keeps the colours in the element's own paint instead of building a style for each. Rules run in
// sorted order, so the last match wins.
void pseudo_colors(CascadeContext& cascade, Document* document, Node* element) {
  StyleSheet* author = document->author_sheet;
  if (!author || !(author->flags & SHEET_PSEUDO_ELEMENTS)) return;
  CascadeState* state = cascade_of(document);
  auto run = [&](std::uint8_t kind, auto&& take) {
    Node pseudo;
    std::memset(static_cast<void*>(&pseudo), 0, sizeof pseudo);
    pseudo.document = document;
    pseudo.parent = element;
    pseudo.kind = NODE_ELEMENT;
    pseudo.tag_id = -1;
    pseudo.generated_kind = kind;
    // Matches land after the element's own, which are no longer needed.
    std::uint32_t count = 0;
    // Writes from the start of state->matches and so overwrites the element's own matches.
    // src.rules in compute_style points at that array, so nothing may read it after this call.
    MatchedRule* m = state->matches;
    collect_matches(document, *author, 1, &pseudo, element, m, count);
    sort_matches(m, count);
    for (std::uint32_t r = 0; r < count; ++r) {
      const CssRule& rule = *m[r].rule;
      for (std::uint16_t i = 0; i < rule.declaration_count; ++i) {
        std::uint32_t c = 0;
        const Declaration& decl = rule.declarations[i];
        if ((decl.property == P_COLOR || decl.property == P_BACKGROUND_COLOR) && declared_color(cascade, decl, c)) {
          take(decl.property, c);
        }
      }
    }
  };
  StylePaint& p = cascade.style->paint;
  if (element->tag_id == TAG_INPUT || element->tag_id == TAG_TEXTAREA) {
    run(PE_PLACEHOLDER, [&](int prop, std::uint32_t colour) {
      if (prop == P_COLOR) p.placeholder_color = colour;
    });
  }
  if (author->flags & SHEET_SELECTION) {
    run(PE_SELECTION, [&](int prop, std::uint32_t colour) {
      if (prop == P_BACKGROUND_COLOR) p.selection_background = colour;
      else p.selection_color = colour;
    });
    run(PE_INACTIVE_SELECTION, [&](int prop, std::uint32_t colour) {
      if (prop == P_BACKGROUND_COLOR) p.inactive_selection_background = colour;
    });
  }
}

// Replaces the currentColor marker in filters of kind 10 with the element's colour. The list may
// still be the one in the sheet, which other elements read, so the change goes into an arena copy;
// without a marker nothing is copied.
bool copy_drop_shadow_colors(CascadeContext& cascade) {
  StylePaint& p = cascade.style->paint;
  bool needs = false;
  for (std::uint8_t i = 0; i < p.filter_count; ++i) {
    needs |= p.filters[i].kind == 10 && p.filters[i].color == COLOR_CURRENT;
  }
  if (!needs) return true;
  auto* copy = static_cast<FilterOp*>(arena_alloc(style_arena(cascade), sizeof(FilterOp) * p.filter_count, alignof(FilterOp)));
  if (!copy) return false;
  std::memcpy(static_cast<void*>(copy), p.filters, sizeof(FilterOp) * p.filter_count);
  for (std::uint8_t i = 0; i < p.filter_count; ++i) {
    if (copy[i].kind == 10 && copy[i].color == COLOR_CURRENT) copy[i].color = p.color;
  }
  p.filters = copy;
  return true;
}

template <class T, class C>
void own_array(Arena* arena, const T*& pointer, C count) {
  if (!pointer || count == 0) return;
  auto* copy = static_cast<T*>(arena_alloc(arena, sizeof(T) * count, alignof(T)));
  if (!copy) return;  // the field keeps pointing into the scratch sheet until the next restyle
  std::memcpy(static_cast<void*>(copy), pointer, sizeof(T) * count);
  pointer = copy;
}

// Style-attribute values live in the scratch sheet, which the next computation reuses.
void own_attribute_arrays(CascadeContext& cascade) {
  // No record says which arrays came from the attribute, so those that came from rules are copied
  // as well.
  Arena* a = style_arena(cascade);
  StyleLayout& l = cascade.style->layout;
  StylePaint& p = cascade.style->paint;
  StyleOther& o = cascade.style->other;
  own_array(a, o.transforms, o.transform_count);
  own_array(a, l.template_columns, l.template_columns_count);
  own_array(a, l.template_rows, l.template_rows_count);
  own_array(a, l.template_areas, static_cast<std::uint32_t>(l.template_area_rows) * l.template_area_columns);
  own_array(a, p.text_shadows, p.text_shadow_count);
  own_array(a, p.box_shadows, p.box_shadow_count);
  own_array(a, p.filters, p.filter_count);
  own_array(a, p.backdrop_filters, p.backdrop_filter_count);
  own_array(a, o.transitions, o.transition_count);
  own_array(a, o.animations, o.animation_count);
  // Layers hold a pointer of their own: merge_background put the layer array in the arena, but
  // grad may still point into the scratch sheet, so each gradient is copied too.
  if (p.background_layers && p.background_layer_count) {
    auto* layers = static_cast<BgLayer*>(arena_alloc(a, sizeof(BgLayer) * p.background_layer_count, alignof(BgLayer)));
    if (!layers) return;
    std::memcpy(static_cast<void*>(layers), p.background_layers, sizeof(BgLayer) * p.background_layer_count);
    for (std::uint8_t i = 0; i < p.background_layer_count; ++i) own_array(a, layers[i].grad, 1);
    p.background_layers = layers;
  }
}

void fix_up(CascadeContext& cascade, bool had_style_attribute) {
  StyleLayout& l = cascade.style->layout;
  StylePaint& p = cascade.style->paint;
  const bool floats = l.float_ == KW_LEFT || l.float_ == KW_RIGHT;
  const bool out_of_flow = l.position == KW_ABSOLUTE || l.position == KW_FIXED;
  if (floats || out_of_flow) {
    if (l.display == DISPLAY_INLINE || l.display == DISPLAY_INLINE_BLOCK) l.display = DISPLAY_BLOCK;
    if (floats && l.display == DISPLAY_INLINE_FLEX) l.display = DISPLAY_FLEX;
    if (floats && l.display == DISPLAY_INLINE_GRID) l.display = DISPLAY_GRID;
    if (l.display == DISPLAY_INLINE_TABLE) l.display = DISPLAY_TABLE;
    // Relies on the table part constants being consecutive from row group to column.
    if (l.display >= DISPLAY_TABLE_ROW_GROUP && l.display <= DISPLAY_TABLE_COLUMN) l.display = DISPLAY_BLOCK;
  }
  for (int i = 0; i < 4; ++i) {
    // A side with no declared colour takes the final color, wherever color stood among the
    // declarations.
    if (!cascade.border_color_set[i]) p.border_color[i] = p.color;
  }
  copy_drop_shadow_colors(cascade);
  // Without a border style the width counts as 0, so a border-width declared alone ends up as 0.
  if (p.border_style == KW_NONE) {
    for (float& w : l.border_width) w = 0;
  }
  if (had_style_attribute) own_attribute_arrays(cascade);
}

CascadeContext make_context(Document* document, Node* node, ComputedStyle* style, const ComputedStyle* parent) {
  CascadeContext cascade;
  cascade.document = document;
  cascade.node = node;
  cascade.style = style;
  cascade.parent = parent;
  cascade.initial = &cascade_of(document)->initial;
  cascade.parent_font_size = parent ? parent->layout.font_size : 16;
  cascade.is_root_element = node == root_element(document);
  return cascade;
}

}  // namespace

CascadeState* cascade_of(const Document* document) { return static_cast<CascadeState*>(document->cascade); }

Node* root_element(const Document* document) {
  for (Node* n = document->root ? document->root->first_child : nullptr; n; n = n->next_sibling) {
    if (n->kind == NODE_ELEMENT) return n;
  }
  return nullptr;
}

int document_styles_init(Document* document) {
  if (document->cascade) return 0;
  auto* state = static_cast<CascadeState*>(mem_calloc(1, sizeof(CascadeState)));
  if (!state) return 5;
  // The memory comes from mem_calloc, so the constructor runs in place here and
  // document_styles_free calls the destructor by hand.
  new (state) CascadeState();
  style_sheet_init(state->user_agent, &document->atoms);
  style_sheet_init(state->scratch, &document->atoms);
  arena_init(&state->spare, 0);
  // Stored before the steps that can fail, so document_styles_free finds the state and can release
  // it.
  document->cascade = state;
  owned_part_releasers().document_styles = document_styles_free;
  initial_style(&document->atoms, &state->initial);
  if (load_user_agent_sheet(state->user_agent) != CSS_OK || !state->initial.layout.font_family) {
    document_styles_free(document);
    return 5;
  }
  return 0;
}

void document_styles_free(Document* document) {
  CascadeState* state = cascade_of(document);
  if (!state) return;
  style_sheet_free(state->user_agent);
  style_sheet_free(state->scratch);
  arena_free(&state->spare);
  mem_free(state->var_buffer);
  mem_free(state->ordered);
  state->~CascadeState();
  mem_free(state);
  document->cascade = nullptr;
}

// Builds one style from the bottom up: initial values, inherited fields, dir and lang attributes,
// then the matched rules and the style attribute. state->matches and state->scratch are shared by
// successive calls, so a call must not start inside another for the same document.
ComputedStyle* compute_style(Document* document, Node* node, const ComputedStyle* parent) {
  CascadeState* state = cascade_of(document);
  if (!state) return nullptr;
  auto* style =
      static_cast<ComputedStyle*>(arena_alloc(&document->style_arena, sizeof(ComputedStyle), alignof(ComputedStyle)));
  if (!style) return nullptr;
  copy_style(style, &state->initial);
  inherit_properties(style, parent);
  if (document->dir_seen) apply_dir_attribute(document, node, style);
  if (document->lang_seen) apply_lang_attribute(document, node, style);

  CascadeContext cascade = make_context(document, node, style, parent);
  const Node* keys_of = node->generated_kind ? node->parent : node;
  std::uint32_t count = 0;
  // Only a sheet with pseudo-element selectors can match a generated node.
  auto can_match = [&](const StyleSheet& sheet) {
    return !node->generated_kind || (sheet.flags & SHEET_PSEUDO_ELEMENTS);
  };
  if (can_match(state->user_agent))
    collect_matches(document, state->user_agent, 0, node, keys_of, state->matches, count);
  if (document->author_sheet && can_match(*document->author_sheet)) {
    collect_matches(document, *document->author_sheet, 1, node, keys_of, state->matches, count);
  }
  sort_matches(state->matches, count);

  // Drops the attribute values parsed for the previous element, which is why fix_up copies arrays
  // to the arena.
  style_sheet_reset(state->scratch);
  AppliedSources src{state->matches, count, nullptr, 0};
  const Attribute* style_attr = node->generated_kind ? nullptr : find_attribute(node, document->names.style);
  if (style_attr && style_attr->value && style_attr->value_length) {
    if (parse_inline_style(state->scratch, style_attr->value, style_attr->value_length, src.inline_declarations,
                           src.inline_count) != CSS_OK) {
      // A style attribute that fails to parse is dropped whole, not applied in part.
      src.inline_declarations = nullptr;
      src.inline_count = 0;
    }
  }
  run_passes(cascade, src);
  if (!node->generated_kind && document->author_sheet) pseudo_colors(cascade, document, node);
  fix_up(cascade, src.inline_count > 0);
  return style;
}

// Applies the declarations in a single value pass, so custom properties and font-size in a
// keyframe are skipped, and fix_up does not run.
void apply_keyframe_declarations(Document* document, Node* node, ComputedStyle* style, const Declaration* declarations,
                                 std::uint16_t count) {
  CascadeState* state = cascade_of(document);
  if (!state) return;
  Node* parent = node->parent && node->parent->kind == NODE_ELEMENT ? node->parent : nullptr;
  const ComputedStyle* parent_style = parent ? parent->computed_style : nullptr;
  ComputedStyle initial;
  initial_style(&document->atoms, &initial);
  CascadeContext cascade = make_context(document, node, style, parent_style);
  cascade.initial = &initial;
  cascade.pass = PASS_VALUES;
  for (std::uint16_t i = 0; i < count; ++i) apply_declaration(cascade, declarations[i]);
}

bool attribute_affects_style(const Document* document, Atom name) {
  const char* text = atom_text(&document->atoms, name);
  const std::uint32_t n = atom_length(&document->atoms, name);
  // Just data- names of at least six characters can be ruled out; any other attribute is taken to
  // affect style.
  if (n < 6 || std::memcmp(text, "data-", 5) != 0) return true;
  auto listed = [&](const StyleSheet* sheet) {
    if (!sheet) return false;
    // The name list overflowed, so a name missing from it proves nothing and the answer has to be
    // yes.
    if (sheet->data_attribute_count == DATA_ATTRIBUTES_OVERFLOW) return true;
    for (std::uint8_t i = 0; i < sheet->data_attribute_count && i < MAX_DATA_ATTRIBUTES; ++i) {
      if (sheet->data_attributes[i] == name) return true;
    }
    return false;
  };
  const CascadeState* state = cascade_of(document);
  return listed(state ? &state->user_agent : nullptr) || listed(document->author_sheet);
}

}  // namespace tui
