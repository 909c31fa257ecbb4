// The document record: one node tree, its memory, its interactive state and the callbacks
// through which the host, the view and the cascade serve it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "memory/arena.hpp"
#include "atoms/atom.hpp"
#include "dom/node.hpp"
#include "text/measurer.hpp"

namespace tui {

struct StyleSheet;  // CSS style sheets

inline constexpr std::uint64_t NODE_ARENA_BLOCK_SIZE = 65536;
inline constexpr std::size_t SCRATCH_INITIAL_CAPACITY = 256;

using ChangeCallback = void (*)(tui_document* document, void* user_data);
// Returns 1 with a heap UTF-8 text the caller frees, or 0.
using ClipboardRead = int (*)(void* user_data, char** out_text, std::size_t* out_length);
using ClipboardWrite = void (*)(void* user_data, const char* text, std::size_t length);
using ImageRequest = void (*)(tui_document* document, const char* name, std::size_t length, void* user_data);
// Installed by whoever owns the document (the host) so that teardown waits for dispatch to end.
using OwnerHold = void (*)(void* owner);

// Filled in by the CSS code when it installs the author sheet; read by tree invalidation.
struct AuthorSheetHooks {
  bool structural;                      // the sheet uses structural pseudo-classes
  bool has;                             // the sheet uses :has()
  bool has_needs_full_restyle;          // a :has() the per-element test cannot handle
  // Whether one of the sheet's :has() subject compounds matches the element (with its
  // :not() and :has() parts removed).
  bool (*has_compound_matches)(const tui_document* document, const tui_node* element);
  // Whether a change of the attribute can change some style; null means "assume it can".
  bool (*attribute_affects_style)(const tui_document* document, Atom name);
  void (*sheet_free)(StyleSheet* sheet);
};

struct InternedNames {
  Atom id, class_, style, disabled, value, tabindex, href, type, checked, selected, dir;
};

struct ContextMenuRequest {
  std::uint8_t kind;
  tui_node* element;
  float x, y;
};

}  // namespace tui

struct tui_document {
  // memory
  tui::Arena node_arena;
  tui::AtomTable atoms;
  // tree
  tui_node* root;
  tui_node* html;
  tui_node* head;
  tui_node* body;
  // free lists
  tui_node* free_nodes;
  tui::Attribute* free_attributes;
  tui::Listener* free_listeners;
  std::int32_t live_nodes;
  tui_node* all_nodes;  // live nodes other than the root, attached or not
  // dispatch
  std::int32_t dispatch_depth;
  tui_node* deferred_free;  // removed subtrees, linked through their pending fields
  bool destroyed;           // listeners are no longer called
  tui::InternedNames names;
  // styling
  tui::StyleSheet* author_sheet;
  void* selector_scratch;
  void* cascade;
  tui::AuthorSheetHooks sheet_hooks;
  bool repaint_all;
  tui::Arena style_arena;
  float viewport_width;
  float viewport_height;
  bool prefers_dark;
  bool coarse_pointer;
  // services
  tui::TextMeasurer measurer;
  bool needs_restyle_or_relayout;
  // layout
  std::uint32_t layout_counter;     // passes run; numbers the next one
  std::uint32_t layout_node_count;  // node layouts in the last pass
  bool in_layout;
  // images
  void* image_registry;
  tui::ImageDecoder image_decoder;
  tui::ImageRequest image_request;
  void* image_request_data;
  std::uint32_t image_generation;
  std::uint32_t image_request_flags;
  // animation
  tui_node** animated;
  std::uint32_t animated_count;
  float next_animation_delay;
  double current_time;
  // interaction
  tui_node* hovered;
  tui_node* focused;
  tui_node* pressed;
  tui_node* popup;
  tui_node* popup_select;
  tui_node* tooltip;
  tui_node* tooltip_owner;
  bool tooltip_pending;
  bool swallow_next_character;
  float last_pointer_x;
  float last_pointer_y;
  tui_node* scrollbar_drag;
  tui_node* resize_drag;
  std::uint8_t scrollbar_drag_axis;  // 0 vertical, 1 horizontal
  float scrollbar_grab;              // pointer offset within the thumb at the press
  tui_node* scrollbar_hover;
  std::uint8_t scrollbar_hover_bar;  // 0 none, 1 vertical, 2 horizontal
  std::int32_t resize_index;
  float resize_start_x, resize_start_width;
  std::uint32_t pressed_button;
  tui::ContextMenuRequest context_menu;
  bool press_was_double;
  bool pointer_inside;
  bool caret_visible;
  bool caret_restart;
  bool view_unfocused;
  float caret_width;
  // flags
  bool dir_seen;
  bool lang_seen;
  bool window_inactive;
  // clipboard
  tui::ClipboardRead clipboard_read;
  tui::ClipboardWrite clipboard_write;
  void* clipboard_data;
  char* internal_clipboard;
  std::size_t internal_clipboard_length;
  // selection
  tui_node* selection_anchor;
  tui_node* selection_focus;
  std::uint32_t selection_anchor_offset;
  std::uint32_t selection_focus_offset;
  bool selecting;
  char* selected_text;  // the last collection of the selected text (heap)
  std::size_t selected_text_length;
  // scratch
  char* scratch;
  std::size_t scratch_capacity;
  // change
  tui::ChangeCallback change;
  void* change_data;
  // owner
  tui::OwnerHold owner_retain;
  tui::OwnerHold owner_release;
  void* owner;
};

namespace tui {

using Document = ::tui_document;

Document* document_create();
void document_destroy(Document* document);
// Detaches and frees (or defers) every child of the root.
void document_clear(Document* document);

// Reports "out of memory" on failure.
Node* node_alloc(Document* document);
// Frees a detached subtree, iteratively.
void node_free(Node* node);
// A buffer of at least size bytes, or null with "out of memory".
char* scratch(Document* document, std::size_t size);

}  // namespace tui
