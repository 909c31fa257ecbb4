/*
 * Creates a host around one document, attaches it to a platform window and controls when both are
 * freed. Size, scale and loaded content pass through here to the document, and its change callback
 * comes back to mark the host dirty and invalidate the view. A host can live without a view, in
 * which case its bounds set the viewport directly. Destruction is deferred while references are
 * held, so the last release may be what frees everything.
 */
#include "host/host.hpp"

#include <cstdlib>

#include "status/error.hpp"
#include "memory/memory.hpp"
#include "dom/dom.hpp"
#include "host/host.hpp"
#include "layout/layout.hpp"
#include "style/animations.hpp"
#include "style/computed_style.hpp"
#include "style/author_sheet.hpp"
#include "html/parser.hpp"

namespace tui {
namespace {

// The view goes first, while the host and document behind it still exist; the host's own memory
// goes last because the other steps read it.
void teardown(Host* host) {
  tui_host_detach(host);
  display_list_free(&host->current);
  display_list_free(&host->previous);
  document_destroy(host->document);
  mem_free(host);
}

// Dispatch holds the host, so a listener that destroys it only marks it.
void hold(void* host) { tui_host_retain(static_cast<Host*>(host)); }
void unhold(void* host) { tui_host_release(static_cast<Host*>(host)); }

}  // namespace

void host_on_invalidate(tui_document*, void* user_data) {
  auto* host = static_cast<Host*>(user_data);
  host->dirty = true;
  // Without a view the dirty mark is all that remains of the change.
  if (host->view) platform_services().win_invalidate(host->view);
}

tui_host* host_create(void) {
  // Zeroed memory matters: the host starts with no view, no references, no valid previous list and
  // no scale override.
  auto* host = static_cast<Host*>(mem_calloc(1, sizeof(Host)));
  if (!host) {
    set_error("out of memory");
    return nullptr;
  }
  host->document = document_create();
  if (!host->document) {
    mem_free(host);
    set_error("out of memory");
    return nullptr;
  }
  const PlatformServices& s = platform_services();
  Document* d = host->document;
  d->change = host_on_invalidate;
  d->change_data = host;
  d->measurer = s.text_measurer();
  d->image_decoder = s.image_decoder();
  d->clipboard_read = s.clipboard_get_text;
  d->clipboard_write = s.clipboard_set_text;
  d->clipboard_data = nullptr;
  d->owner_retain = hold;
  d->owner_release = unhold;
  d->owner = host;
  host->show = true;
  // This comes after the document is set, because with no view the bounds go on to
  // host_set_viewport, which uses it.
  tui_host_set_bounds(host, 0, 0, HOST_INITIAL_WIDTH, HOST_INITIAL_HEIGHT);
  return host;
}

void host_retain(tui_host* host) {
  if (host) ++host->reference_count;
}

void host_release(tui_host* host) {
  // An unmatched release is ignored, so the count never drops below zero here.
  if (!host || host->reference_count <= 0) return;
  // Reaching zero alone frees nothing, since a new host starts at zero; only a host already marked
  // by host_destroy is torn down.
  if (--host->reference_count == 0 && host->destroyed) teardown(host);
}

void host_destroy(tui_host* host) {
  if (!host || host->destroyed) return;
  if (host->reference_count > 0) {
    // While references are held, destruction only marks host and document and hides the view. The
    // final host_release does the teardown, so callers further up the stack can still use the
    // host.
    host->destroyed = true;
    host->document->destroyed = true;
    if (host->view) platform_services().win_show(host->view, false);
    return;
  }
  teardown(host);
}

void host_detach(tui_host* host) {
  if (!host || !host->view) return;
  platform_services().win_destroy(host->view);
  host->view = nullptr;
}

int32_t attach(tui_host* host, void* parent_window) {
  if (!host || !parent_window) {
    set_error("attach: bad argument");
    return TUI_BAD_ARGUMENT;
  }
  if (host->view) {
    set_error("attach: already attached");
    return TUI_ALREADY_ATTACHED;
  }
  const PlatformServices& s = platform_services();
  // On failure view stays null, so a later attach is not refused as already attached.
  host->view = s.win_attach(host, parent_window, host->composition);
  if (!host->view) return TUI_WINDOW_FAILED;
  // The mode is recorded for this view, so a later change to composition does not alter how
  // clear_colour treats it.
  host->attached_with_composition = host->composition;
  // The new view has shown nothing yet; an invalid previous list makes the first host_frame a full
  // repaint.
  host->previous_valid = false;
  if (host->scale_override > 0) s.win_set_scale(host->view, host->scale_override);
  s.win_set_bounds(host->view, host->x, host->y, host->width, host->height);
  s.win_show(host->view, host->show);
  if (host->attached_with_composition) s.win_bring_to_top(host->view);
  node_invalidate(host->document->root, DIRTY_LAYOUT);
  s.win_invalidate(host->view);
  return TUI_OK;
}

tui_document* host_document(tui_host* host) { return host ? host->document : nullptr; }

int32_t load_css(tui_host* host, const char* text, size_t length) {
  // Null text is accepted with length 0 and passed on as an empty string.
  if (!host || (!text && length)) {
    set_error("load_css: bad argument");
    return TUI_BAD_ARGUMENT;
  }
  const int32_t status = load_author_css(host->document, text ? text : "", length);
  // Styles are invalidated whatever the status, which is returned afterwards.
  node_invalidate(host->document->root, DIRTY_STYLE);
  return status;
}

int32_t load_html(tui_host* host, const char* text, size_t length) {
  if (!host || (!text && length)) {
    set_error("load_html: bad argument");
    return TUI_BAD_ARGUMENT;
  }
  return html(host->document, text ? text : "", length);
}

void host_set_viewport(tui_host* host, float width, float height) {
  if (!host) return;
  Document* d = host->document;
  const bool changed = width != d->viewport_width || height != d->viewport_height;
  // The media query check compares old and new sizes, so it has to run before the viewport fields
  // are overwritten.
  const bool media_changed =
      changed && d->html && media_queries_changed(d, d->viewport_width, d->viewport_height, width, height);
  d->viewport_width = width;
  d->viewport_height = height;
  // Layout is invalidated even for an unchanged size; style only when a media query result
  // changed.
  node_invalidate(d->root, DIRTY_LAYOUT);
  if (media_changed) node_invalidate(d->html, DIRTY_STYLE);
}

// The host's override wins over the view's, and that over the DPI scale. Overrides count only when
// above 0: with host 0, view 1.5 and DPI 2 the result is 1.5.
float host_scale(tui_host* host) {
  if (!host) return 1.0f;
  if (host->scale_override > 0) return host->scale_override;
  if (!host->view) return 1.0f;
  const PlatformServices& s = platform_services();
  const float view_override = s.win_scale_override(host->view);
  return view_override > 0 ? view_override : s.win_dpi_scale(host->view);
}

void host_sync_size(tui_host* host) {
  if (!host || !host->view) return;
  const PlatformServices& s = platform_services();
  float w = 0;
  float h = 0;
  s.win_client_size(host->view, &w, &h);
  tui_host_set_viewport(host, w, h);
  s.win_invalidate(host->view);
}

void host_set_bounds(tui_host* host, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!host) return;
  host->x = x;
  host->y = y;
  host->width = width;
  host->height = height;
  // With a view only the window is told; the viewport is then taken from its client size, in
  // host_sync_size or the next frame. Without one the bounds are the viewport.
  if (host->view) {
    platform_services().win_set_bounds(host->view, x, y, width, height);
  } else {
    tui_host_set_viewport(host, static_cast<float>(width), static_cast<float>(height));
  }
}

void host_stamp_clock(tui_host* host) {
  if (host) host->document->current_time = now_ms();
}

}  // namespace tui
