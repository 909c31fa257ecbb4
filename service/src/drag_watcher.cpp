/*
 * Notices the start of a drag on X11 by watching, over a connection of its own, for a new owner of
 * the XdndSelection selection, which a drag source takes when it begins. The constructor sets up
 * the watch and a socket notifier, through which the event loop calls on_events() to report a
 * start. Key and button events are not selected; sample() asks the server for their state when the
 * caller needs it. When the setup fails, sample() returns its defaults.
 */
#include "service/drag_watcher.hpp"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <QSocketNotifier>

#include <cstdlib>
#include <cstring>

namespace service {

namespace {

// Keysyms of the keys the ring listens to.
constexpr std::uint32_t XK_SHIFT_L = 0xffe1, XK_SHIFT_R = 0xffe2, XK_CONTROL_L = 0xffe3, XK_CONTROL_R = 0xffe4,
                        XK_ALT_L = 0xffe9, XK_ALT_R = 0xffea, XK_META_L = 0xffe7, XK_META_R = 0xffe8,
                        XK_ESCAPE = 0xff1b;

}  // namespace

DragWatcher::DragWatcher(std::function<void()> on_drag_start, QObject* parent)
    : QObject(parent), on_drag_start_(std::move(on_drag_start)) {
  int screen_number = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
  if (!c || xcb_connection_has_error(c)) {
    if (c) xcb_disconnect(c);
    return;
  }
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xfixes_id);
  // A client has to negotiate the XFixes version before its other XFixes requests. The extension
  // data belongs to the connection, while the version reply is ours to free, on the failure path
  // too.
  auto* version = xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr);
  if (!ext || !ext->present || !version) {
    std::free(version);
    xcb_disconnect(c);
    return;
  }
  std::free(version);
  xfixes_event_base_ = ext->first_event;
  const xcb_setup_t* setup = xcb_get_setup(c);
  auto screens = xcb_setup_roots_iterator(setup);
  for (int i = 0; i < screen_number && screens.rem; ++i) xcb_screen_next(&screens);
  root_ = screens.data->root;

  const char name[] = "XdndSelection";
  // The 0 makes the server create the atom if it does not exist yet, so the watch can be set
  // before any program has used the name.
  auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
  if (!atom) {
    xcb_disconnect(c);
    return;
  }
  xcb_xfixes_select_selection_input(c, root_, atom->atom, XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
  std::free(atom);

  // Which keycodes carry the keysyms we sample.
  const std::uint8_t first = setup->min_keycode;
  const std::uint8_t count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  if (auto* map = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, count), nullptr)) {
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    const int per = map->keysyms_per_keycode;
    for (int k = 0; k < count; ++k) {
      for (int j = 0; j < per; ++j) {
        // Each keycode has a row of keysyms: with first 8 and per 7, k 42 is keycode 50 and its
        // row starts at index 294. A keycode stored twice changes nothing, as key_down() looks for
        // a single hit.
        const xcb_keysym_t s = syms[k * per + j];
        const auto code = static_cast<std::uint8_t>(first + k);
        if (s == XK_SHIFT_L || s == XK_SHIFT_R) shift_.push_back(code);
        if (s == XK_CONTROL_L || s == XK_CONTROL_R) ctrl_.push_back(code);
        if (s == XK_ALT_L || s == XK_ALT_R || s == XK_META_L || s == XK_META_R) alt_.push_back(code);
        if (s == XK_ESCAPE) escape_.push_back(code);
      }
    }
    std::free(map);
  }
  xcb_flush(c);
  connection_ = c;
  notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &DragWatcher::on_events);
}

DragWatcher::~DragWatcher() {
  // The notifier goes first, because disconnecting closes the descriptor it watches.
  delete notifier_;
  if (connection_) xcb_disconnect(connection_);
}

void DragWatcher::on_events() {
  bool drag_started = false;
  while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
    if ((e->response_type & 0x7F) == xfixes_event_base_ + XCB_XFIXES_SELECTION_NOTIFY) {
      const auto* n = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(e);
      // An owner of none means the selection was given up, which is no start.
      if (n->owner != XCB_NONE) drag_started = true;
    }
    std::free(e);
  }
  // A broken connection would keep the socket readable and wake this method again and again.
  if (xcb_connection_has_error(connection_)) notifier_->setEnabled(false);
  // Called after the loop, so several owner changes in one batch give one start, and the callback
  // may use the connection for sample().
  if (drag_started && on_drag_start_) on_drag_start_();
}

const std::vector<std::uint8_t>& DragWatcher::keycodes_of(RingKey key) const {
  static const std::vector<std::uint8_t> none;
  switch (key) {
    case RingKey::Ctrl: return ctrl_;
    case RingKey::Shift: return shift_;
    case RingKey::Alt: return alt_;
    default: return none;
  }
}

bool DragWatcher::key_down(const std::vector<std::uint8_t>& keycodes, const std::uint8_t* keymap) const {
  // The keymap holds one bit per keycode: keycode 50 is bit 2 of byte 6.
  for (const std::uint8_t k : keycodes)
    if (keymap[k / 8] & (1u << (k % 8))) return true;
  return false;
}

KeySample DragWatcher::sample(RingKey hold, RingKey tap) const {
  KeySample s;
  if (!connection_) return s;
  if (auto* p = xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr)) {
    s.button = (p->mask & XCB_BUTTON_MASK_1) != 0;
    std::free(p);
  }
  if (auto* k = xcb_query_keymap_reply(connection_, xcb_query_keymap(connection_), nullptr)) {
    s.escape = key_down(escape_, k->keys);
    s.tap = key_down(keycodes_of(tap), k->keys);
    s.hold = key_down(keycodes_of(hold), k->keys);
    std::free(k);
  }
  return s;
}

}  // namespace service
