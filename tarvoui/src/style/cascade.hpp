// The cascade: per-document styling state, style computation for one node and the restyle
// walk over the dirty parts of the tree.
#pragma once

#include <cstddef>
#include <cstdint>

#include "memory/arena.hpp"
#include "css/style_sheet.hpp"
#include "dom/document.hpp"
#include "style/computed_style.hpp"

namespace tui {

inline constexpr std::uint32_t MAX_MATCHED_RULES = 256;
inline constexpr std::uint64_t COMPACTION_MIN_GROWTH = 1048576;
// Substituted var() text beyond this fails the property instead of growing without end.
inline constexpr std::size_t VAR_BUFFER_LIMIT = 65536;

struct MatchedRule {
  std::uint32_t specificity;
  std::uint32_t order;  // origin << 24 | sequence number
  const CssRule* rule;
};

// Lives behind document->cascade; the current style arena is document->style_arena.
struct CascadeState {
  StyleSheet user_agent;
  StyleSheet scratch;
  Arena spare;
  // Arena size after the last full or compacting restyle: the baseline growth is measured from,
  // so that many small incremental restyles add up to a compaction.
  std::uint64_t size_after_restyle = 0;
  char* var_buffer = nullptr;
  std::size_t var_capacity = 0;
  bool viewport_unit_seen = false;
  ComputedStyle initial;
  MatchedRule matches[MAX_MATCHED_RULES];
  // The declarations of one computation sorted into application order (heap, reused).
  struct OrderedDeclaration {
    const Declaration* decl;
    std::uint8_t from_style_attribute;
    std::uint8_t pass;
  };
  OrderedDeclaration* ordered = nullptr;
  std::uint32_t ordered_capacity = 0;
};

// 0, or 5 when memory runs out. Safe to call again; it does nothing once set up.
int document_styles_init(Document* document);
void document_styles_free(Document* document);
// Null until document_styles_init succeeded.
CascadeState* cascade_of(const Document* document);

// A new style in the current style arena, or null when the arena is exhausted.
ComputedStyle* compute_style(Document* document, Node* node, const ComputedStyle* parent);
void restyle(Document* document);
// Applies a keyframe's declarations onto a copy of the element's style.
void apply_keyframe_declarations(Document* document, Node* node, ComputedStyle* style,
                                 const Declaration* declarations, std::uint16_t count);
bool attribute_affects_style(const Document* document, Atom name);
void rule_index_free(void* index);
// Whether a vw or vh length was ever resolved (every viewport change then restyles).
bool viewport_units_resolved(const Document* document);

// The first element child of the document's root node.
Node* root_element(const Document* document);

}  // namespace tui
