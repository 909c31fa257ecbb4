/* TarvoUI: a retained-mode HTML/CSS user-interface library with a plain C interface.
 *
 * Conventions shared by every function:
 * - All calls run on the UI thread that owns the host.
 * - Status results: TUI_OK, or a failure code with a message in the calling thread's
 *   last-error text ("operation: problem", cut at 255 bytes). Success never clears it.
 * - Handle results are null on failure; boolean and count queries return 0 on bad arguments
 *   and report nothing.
 * - Strings are a pointer and a UTF-8 byte length; no terminator is expected. Where allowed, a
 *   null pointer with length 0 is the empty string; null with a non-zero length is a bad argument.
 * - Returned text is NUL-terminated and belongs to the document. Text built on demand lies in
 *   a document scratch buffer that the next text query or class change overwrites.
 * - Nodes stay valid until removed; events only during the listener call that receives them. */
#ifndef TARVOUI_TARVOUI_H
#define TARVOUI_TARVOUI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tui_host tui_host;
typedef struct tui_document tui_document;
typedef struct tui_node tui_node;
typedef struct tui_event tui_event;

enum {
  TUI_OK = 0,
  TUI_BAD_ARGUMENT = 1, /* also: the thing asked for was not found */
  TUI_ALREADY_ATTACHED = 3,
  TUI_WINDOW_FAILED = 4,
  TUI_OUT_OF_MEMORY = 5
};

typedef struct tui_rect {
  float x;
  float y;
  float width;
  float height;
} tui_rect;

/* Called as listener(event, user_data). */
typedef void (*tui_event_listener)(tui_event* event, void* user_data);

/* ---- Errors ---- */
const char* tui_last_error(void);

/* ---- Host: one document joined to one view window ---- */
tui_host* tui_host_create(void);
void tui_host_retain(tui_host* host);
void tui_host_release(tui_host* host);
void tui_host_destroy(tui_host* host);
void tui_host_detach(tui_host* host);
int32_t tui_attach(tui_host* host, void* parent_window);
tui_document* tui_host_document(tui_host* host);
int32_t tui_load_css(tui_host* host, const char* text, size_t length);
int32_t tui_load_html(tui_host* host, const char* text, size_t length);
void tui_host_set_viewport(tui_host* host, float width, float height);
float tui_host_scale(tui_host* host);
void tui_host_sync_size(tui_host* host);
void tui_host_set_bounds(tui_host* host, int32_t x, int32_t y, int32_t width, int32_t height);
void tui_host_stamp_clock(tui_host* host);
void tui_host_frame(tui_host* host);

/* ---- Document and node tree ---- */
tui_node* tui_create_element(tui_document* document, const char* name, size_t length);
int32_t tui_insert(tui_node* parent, tui_node* child, tui_node* before);
int32_t tui_append_child(tui_node* parent, tui_node* child);
void tui_remove(tui_node* node);
tui_node* tui_first_child(tui_node* node);
tui_node* tui_last_child(tui_node* node);
tui_node* tui_next_sibling(tui_node* node);
tui_node* tui_parent(tui_node* node);
int tui_is_text(tui_node* node);
tui_node* tui_document_root(tui_document* document);
tui_node* tui_get_element_by_id(tui_document* document, const char* id, size_t length);
/* First element in document order matching a selector list, or null. */
tui_node* tui_query_selector(tui_document* document, const char* selector, size_t length);
/* Writes the first `capacity` matches in document order to out; returns the number of all
 * matches. out may be null only with capacity 0. */
uint64_t tui_query_selector_all(tui_document* document, const char* selector, size_t length, tui_node** out,
                                uint64_t capacity);

const char* tui_get_attribute(tui_node* node, const char* name, size_t length, size_t* out_length);
int tui_has_attribute(tui_node* node, const char* name, size_t length);
int32_t tui_set_attribute(tui_node* node, const char* name, size_t length, const char* value,
                          size_t value_length);
int32_t tui_remove_attribute(tui_node* node, const char* name, size_t length);

int32_t tui_class_add(tui_node* node, const char* name, size_t length);
int tui_class_contains(tui_node* node, const char* name, size_t length);
int32_t tui_class_remove(tui_node* node, const char* name, size_t length);
void tui_set_disabled(tui_node* node, int on);

int32_t tui_set_text_content(tui_node* node, const char* text, size_t length);
const char* tui_get_text_content(tui_node* node, size_t* out_length);
int32_t tui_set_value(tui_node* node, const char* value, size_t length);
const char* tui_get_value(tui_node* node, size_t* out_length);

/* Checked state of a check box, radio button or option (0 for any other node); checking a
 * radio button unchecks the others of its name. Selected index among a select's option
 * children (the first when none is marked; -1 without options or for another node). */
int tui_is_checked(tui_node* node);
void tui_set_checked(tui_node* node, int on);
int32_t tui_selected_index(tui_node* select);
int32_t tui_set_selected_index(tui_node* select, int32_t index);

tui_rect tui_element_rect(tui_node* node);
void tui_set_media_preferences(tui_document* document, int dark, int coarse);
void tui_set_window_active(tui_document* document, int active);

/* ---- Input: the view hands its window's input to the document, after tui_host_stamp_clock ----
 * Key codes: 32, 48-57 and 65-90 for Space, digits and (upper-case) letters; 256 Backspace,
 * 257 Tab, 258 Enter, 259 Esc, 260 Delete, 261 Insert, 262 Home, 263 End, 264 Page Up,
 * 265 Page Down, 266 Left, 267 Right, 268 Up, 269 Down, 270 Shift, 271 Ctrl, 272 Alt,
 * 273 Windows key, 274-285 F1-F12; any other key its character when above 31, else 0.
 * Modifiers: 1 Shift, 2 Ctrl, 4 Alt, 8 Windows key. Buttons: 0 primary, 1 middle,
 * 2 secondary, 3 and 4 extra. Coordinates are view units; notches are positive away from the
 * user. Edit commands: 1 undo, 2 cut, 3 copy, 4 paste, 5 delete, 6 select all, 7 redo. */
int tui_input_key(tui_document* document, int down, int32_t key_code, int32_t modifiers, int32_t character,
                  int repeat);
int tui_input_char(tui_document* document, uint32_t code_point, int32_t modifiers);
void tui_input_pointer_button(tui_document* document, int32_t button, int down, float x, float y, int32_t modifiers,
                              int double_click);
void tui_input_pointer_move(tui_document* document, float x, float y, int32_t modifiers);
void tui_input_pointer_leave(tui_document* document);
void tui_input_wheel(tui_document* document, float x, float y, float notches, int32_t modifiers);
/* The composition text is UTF-8; cursor is a byte offset into it. */
void tui_input_composition_update(tui_document* document, const char* text, size_t length, int32_t cursor);
void tui_input_composition_commit(tui_document* document, const char* text, size_t length);
void tui_input_composition_cancel(tui_document* document);
void tui_input_edit_command(tui_document* document, int32_t command);
/* 1 when a menu should show at (x, y); flags[command] says which edit commands it offers. */
int tui_take_context_menu_request(tui_document* document, float* x, float* y, uint8_t flags[8]);
/* The CSS keyword id of the cursor for what lies under the pointer. */
int32_t tui_cursor_at_pointer(tui_document* document);
/* The caret of the focused editable input, for placing the input method's window. */
int tui_focus_caret_rect(tui_document* document, tui_rect* out);
int tui_focus_is_editable(tui_document* document);
void tui_set_view_focused(tui_document* document, int focused);
/* Called when the view's tooltip delay has passed. */
void tui_tooltip_show(tui_document* document);

/* ---- Images: bytes registered under the names that src and url() refer to ---- */
/* Called once per unregistered name that the document meets; it may call tui_image_set. */
typedef void (*tui_image_request)(tui_document* document, const char* name, size_t length, void* user_data);
int32_t tui_image_set(tui_document* document, const char* name, size_t name_length, const void* bytes,
                      size_t length);
void tui_set_image_request(tui_document* document, tui_image_request callback, void* user_data);

/* ---- Events ---- */
int32_t tui_on(tui_node* node, const char* type, size_t length, tui_event_listener callback, void* user_data);
int32_t tui_event_key_code(tui_event* event);
int32_t tui_event_modifiers(tui_event* event);
int32_t tui_event_button(tui_event* event);
void tui_event_prevent_default(tui_event* event);
tui_node* tui_event_target(tui_event* event);

#ifdef __cplusplus
}
#endif

#endif /* TARVOUI_TARVOUI_H */
