#include "services/headless.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

#include "status/error.hpp"
#include "memory/memory.hpp"
#include "images/size_probe.hpp"

namespace tui {

namespace {

// View stays opaque to the host; each backend keeps its own record behind the pointer.
HeadlessView& rec(View* view) { return *reinterpret_cast<HeadlessView*>(view); }
View* as_view(HeadlessView* record) { return reinterpret_cast<View*>(record); }

double g_now = 0.0;
std::string g_fail_next_attach;
bool g_fail_armed = false;

View* attach(tui_host* host, void* parent, bool composition) {
  if (g_fail_armed) {
    g_fail_armed = false;
    set_error("%s", g_fail_next_attach.c_str());
    return nullptr;
  }
  auto* r = new (std::nothrow) HeadlessView{};
  if (!r) {
    set_error("out of memory");
    return nullptr;
  }
  r->host = host;
  r->parent = parent;
  r->composition = composition;
  r->dpi_scale = 1.0f;
  r->keyboard_focus = true;
  return as_view(r);
}

void destroy(View* view) { delete &rec(view); }
void show(View* view, bool visible) { rec(view).visible = visible; }

void set_bounds(View* view, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  HeadlessView& r = rec(view);
  r.x = x;
  r.y = y;
  r.width = w < 1 ? 1 : w;  // a window keeps at least one pixel each way
  r.height = h < 1 ? 1 : h;
  // A real window answers with a size message; the recorder answers at once.
  if (r.host) tui_host_sync_size(r.host);
}

void set_scale(View* view, float scale) { rec(view).scale_override = scale; }
void invalidate(View* view) { ++rec(view).invalidations; }
void bring_to_top(View* view) { ++rec(view).raised; }

void client_size(View* view, float* w, float* h) {
  // The recorder's bounds are already logical pixels.
  const HeadlessView& r = rec(view);
  if (w) *w = static_cast<float>(r.width);
  if (h) *h = static_cast<float>(r.height);
}

float scale_override(View* view) { return rec(view).scale_override; }
float dpi_scale(View* view) { return rec(view).dpi_scale; }
bool has_focus(View* view) { return rec(view).keyboard_focus; }

void paint(View* view, const DisplayList* list, const AtomTable*, std::uint32_t clear, const tui_rect* damage,
           const tui_rect*) {
  PaintRecord p{};
  p.clear_colour = clear;
  p.full = damage == nullptr;
  if (damage) p.damage = *damage;
  p.item_count = list ? list->count : 0;
  rec(view).paints.push_back(p);
}

void request_frames(View* view, bool running, float delay) {
  ++rec(view).frames_requested;
  rec(view).animations_running = running;
  rec(view).next_delay = delay;
}

void caret_blink(View* view, bool blinking) { rec(view).caret_blink = blinking; }
void tooltip_timer(View* view, bool pending) { rec(view).tooltip_timer = pending; }

double clock_now() { return g_now; }

int clipboard_get(void*, char** out, std::size_t* length) {
  const std::string& text = headless_clipboard();
  char* copy = static_cast<char*>(mem_alloc(text.size() + 1));
  if (!copy) return 0;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  *out = copy;
  *length = text.size();
  return 1;
}

void clipboard_set(void*, const char* text, std::size_t length) { headless_clipboard().assign(text, length); }

TextMeasurer measurer() { return fallback_text_measurer(); }
ImageDecoder decoder() { return ImageDecoder{nullptr, builtin_size_probe}; }

const PlatformServices HEADLESS = {
    attach,     destroy,     show,           set_bounds,      set_scale,     invalidate,   bring_to_top,
    client_size, scale_override, dpi_scale,  has_focus,       paint,         request_frames, caret_blink,
    tooltip_timer, clock_now, clipboard_get, clipboard_set,   measurer,      decoder,
};

}  // namespace

const PlatformServices& headless_services() { return HEADLESS; }

HeadlessView* headless_view(View* view) { return view ? &rec(view) : nullptr; }

void headless_fail_next_attach(const char* message) {
  g_fail_next_attach = message ? message : "";
  g_fail_armed = true;
}

void headless_set_now(double milliseconds) { g_now = milliseconds; }

std::string& headless_clipboard() {
  static std::string text;
  return text;
}

}  // namespace tui
