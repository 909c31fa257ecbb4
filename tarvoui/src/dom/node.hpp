// The node record and what hangs off it. Nodes live in their document's node arena and are
// recycled through its free list; the heap-owned parts (texts, class array, layout and animation
// state) are released when the node is freed.
#pragma once

#include <cstdint>

#include "atoms/atom.hpp"
#include "tarvoui/tarvoui.h"

namespace tui {

struct ComputedStyle;   // cascade
struct LayoutBox;       // layout
struct AnimationState;  // transitions and keyframes
struct EditState;       // text editing in inputs

enum NodeKind : std::uint8_t { NODE_ROOT = 0, NODE_ELEMENT = 1, NODE_TEXT = 2 };

enum DirtyFlag : std::uint8_t {
  DIRTY_STYLE = 1,
  DIRTY_LAYOUT = 2,
  DIRTY_PAINT = 4,
  DIRTY_DESCENDANT = 8,
};

enum StateFlag : std::uint16_t {
  STATE_HOVER = 1,
  STATE_ACTIVE = 2,
  STATE_FOCUS = 4,
  STATE_DISABLED = 8,
  STATE_CHECKED = 0x10,  // checked or selected
  STATE_HOVER_MARK = 0x8000,
};

enum ControlKind : std::uint8_t {
  CONTROL_NONE = 0,
  CONTROL_TEXT = 1,
  CONTROL_CHECKBOX = 2,
  CONTROL_RADIO = 3,
  CONTROL_SELECT = 4,
  CONTROL_BUTTON = 5,
};

// Beyond this a node refuses further classes instead of wrapping its count.
inline constexpr std::uint16_t MAX_CLASSES_PER_NODE = 32768;

struct Attribute {
  Atom name;  // lower-cased
  char* value;  // heap, NUL-terminated
  std::uint32_t value_length;
  std::uint32_t value_capacity;
  Attribute* next;
};

struct Listener {
  std::int32_t code;
  tui_event_listener callback;
  void* user_data;
  Listener* next;
};

}  // namespace tui

struct tui_node {
  tui_document* document;
  tui_node* parent;
  tui_node* first_child;
  tui_node* last_child;
  tui_node* next_sibling;
  tui_node* prev_sibling;
  tui_node* pending_next;  // the deferred-free list of subtrees removed during a dispatch
  tui_node* pending_prev;
  tui_node* all_prev;  // every live node of the document, so teardown finds detached ones too
  tui_node* all_next;
  tui::Attribute* attributes;  // newest first
  tui::Listener* listeners;    // in order of addition
  tui::ComputedStyle* computed_style;  // in the style arena; null until styled
  tui::LayoutBox* layout_box;          // heap-owned
  tui::AnimationState* animation;      // heap-owned
  tui::EditState* edit;                // heap-owned, made on first edit
  tui::Atom* class_atoms;  // distinct classes in attribute order; heap-owned
  std::uint16_t class_count;
  std::uint32_t class_capacity;
  tui::Atom id_atom;   // case kept; 0 when none or empty
  tui::Atom tag_atom;  // lower-cased
  std::int16_t tag_id;  // -1 for unknown names, text and root nodes
  std::uint8_t kind;
  std::uint8_t dirty;
  std::uint16_t state;
  bool value_edited;
  std::uint8_t control_kind;
  std::uint8_t generated_kind;  // non-zero for ::before, ::after and ::marker nodes
  bool pending_free;    // removed during a dispatch, waiting on the deferred-free list
  float scroll_x;
  float scroll_y;
  char* text;  // heap, NUL-terminated: a text node's data or a control's edited value
  std::uint32_t text_length;
  std::uint32_t text_capacity;
};

namespace tui {
using Node = ::tui_node;
}
