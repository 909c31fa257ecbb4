/*
 * Turns Qt events on a view into calls on its host's document, and carries the document's caret,
 * cursor shape and edit menu back to Qt. The widget offers each event here before QWidget sees it:
 * true ends its handling, false leaves it to Qt as well. Handlers that feed the document hold the
 * host through an InputScope and fetch the document again after a call that may have destroyed it.
 * Positions are divided by the scale ratio on the way in and multiplied by it on the way out. The
 * caret and tooltip functions are driven by the widget's timers instead of events.
 */
#include "window/view_input.hpp"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QStyle>
#include <algorithm>

#include "dom/dom.hpp"
#include "host/host.hpp"
#include "input/input.hpp"
#include "window/edit_menu.hpp"
#include "window/key_mapping.hpp"
#include "window/view_widget.hpp"

namespace tui {
namespace {

// Qt gives wheel angles in eighths of a degree, so a 15 degree notch is 120. Finer devices send
// parts of it: a delta of 30 becomes 0.25 of a notch.
constexpr float WHEEL_NOTCH = 120;

// Every input call runs with the host held (a listener may destroy it) and the clock stamped.
struct InputScope {
  tui_host* host;
  explicit InputScope(ViewWidget& w) : host(w.view().host) {
    tui_host_retain(host);
    tui_host_stamp_clock(host);
  }
  ~InputScope() { tui_host_release(host); }
  // Ask again after each call into the document instead of keeping the pointer: once a listener
  // has destroyed the host this gives null, though the retained host itself can still be read.
  Document* document() const { return host && !host->destroyed ? host->document : nullptr; }
};

// The numbers follow the DOM's MouseEvent.button order. Any other button gives -1, which
// pointer_button drops.
std::int32_t button_of(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 0;
    case Qt::MiddleButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::BackButton: return 3;
    case Qt::ForwardButton: return 4;
    default: return -1;
  }
}

// Qt positions are logical pixels already; only an explicit scale override divides them.
QPointF to_document(ViewWidget& w, QPointF p) {
  // With no override the ratio is 1 and positions pass unchanged. With an override of 3 on a
  // screen of ratio 2 it is 1.5, so widget x 150 becomes document x 100.
  const float k = effective_scale(w.view()) / w.view().dpi_scale;
  return p / (k > 0 ? k : 1);
}

void update_cursor(ViewWidget& w, Document* d) {
  if (d) w.setCursor(cursor_for_keyword(cursor_at_pointer(d)));
}

// Runs after keys, buttons, focus changes and compositions, since each can move the focus to or
// from an editable element. A null document turns the input method off.
void update_input_method(ViewWidget& w, Document* d) {
  const bool editable = d && focus_is_editable(d);
  w.setAttribute(Qt::WA_InputMethodEnabled, editable);
  if (editable) QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImCursorRectangle);
}

// Qt counts cursor positions in UTF-16 units, the document in UTF-8 bytes. In "aé" position 2
// becomes 3, as é takes two bytes. The clamp keeps a position outside the string at its nearest
// end.
std::size_t utf8_offset(const QString& s, int utf16_position) {
  return static_cast<std::size_t>(s.left(std::clamp(utf16_position, 0, static_cast<int>(s.size()))).toUtf8().size());
}

bool key_event(ViewWidget& w, QKeyEvent* e, bool down) {
  InputScope scope(w);
  Document* d = scope.document();
  if (!d) return false;
  const std::int32_t mods = key_modifiers(e->modifiers());
  bool handled = input_key(d, down, map_key(e->key(), e->text()), mods, down ? key_character(*e) : 0,
                           down && e->isAutoRepeat()) != 0;
  // Characters follow the key press as the window system's character messages do; Alt
  // without Ctrl makes a menu key (no character), Ctrl with Alt is AltGr.
  const bool menu_key = (e->modifiers() & Qt::AltModifier) && !(e->modifiers() & Qt::ControlModifier);
  if (down && !menu_key) {
    for (uint cp : e->text().toUcs4()) {
      // Control characters are left out because their keys were already sent by input_key: Enter
      // has the text 13 and Ctrl+A the text 1. The document is fetched for each character, since
      // the key or an earlier character may have ended it.
      if (cp >= 32 && cp != 127 && scope.document() && input_char(scope.document(), cp, mods)) handled = true;
    }
  }
  update_input_method(w, scope.document());
  return handled;
}

void pointer_button(ViewWidget& w, QMouseEvent* e, bool down, bool double_click) {
  const std::int32_t button = button_of(e->button());
  if (button < 0) return;
  // Focus moves before the press is delivered, so the document can learn of it first. The back and
  // forward buttons (3 and 4) leave the focus alone.
  if (down && button <= 2) w.setFocus(Qt::MouseFocusReason);
  InputScope scope(w);
  Document* d = scope.document();
  if (!d) return;
  const QPointF p = to_document(w, e->position());
  input_pointer_button(d, button, down, static_cast<float>(p.x()), static_cast<float>(p.y()),
                       key_modifiers(e->modifiers()), double_click);
  update_input_method(w, scope.document());
  float mx = 0, my = 0;
  std::uint8_t flags[8] = {};
  // The menu request is collected on release only, after the document has handled the button.
  if (!down && scope.document() && take_context_menu_request(scope.document(), &mx, &my, flags)) {
    std::uint32_t enabled = 0;
    for (std::int32_t c = EDIT_UNDO; c <= EDIT_SELECT_ALL; ++c) {
      // Bit c stands for command c, so the mask uses the same numbers as the command that the menu
      // returns.
      if (flags[c]) enabled |= 1u << c;
    }
    const float k = effective_scale(w.view()) / w.view().dpi_scale;
    // The request is in document pixels, so it is multiplied by the ratio that to_document divides
    // by.
    const std::int32_t command =
        run_edit_menu(w, QPoint(static_cast<int>(mx * k), static_cast<int>(my * k)), enabled);
    if (command > 0 && scope.document()) {
      // Time went by while the menu was open, so the stamp made by the scope is too old for the
      // command.
      tui_host_stamp_clock(scope.host);
      input_edit_command(scope.document(), command);
    }
  }
}

void input_method(ViewWidget& w, QInputMethodEvent* e) {
  InputScope scope(w);
  Document* d = scope.document();
  if (!d || !focus_is_editable(d)) return;
  // One event can carry both a commit and a new preedit. The commit goes first, so that the text
  // still being composed follows it.
  if (!e->commitString().isEmpty()) {
    const QByteArray text = e->commitString().toUtf8();
    input_composition_commit(d, text.constData(), static_cast<std::size_t>(text.size()));
  }
  if (scope.document()) {
    const QString preedit = e->preeditString();
    if (preedit.isEmpty()) {
      // Cancel only when both strings are empty. An empty preedit beside a commit is the normal
      // end of a composition.
      if (e->commitString().isEmpty()) input_composition_cancel(scope.document());
    } else {
      // Without a cursor attribute the caret stands at the end of the preedit.
      int cursor = static_cast<int>(preedit.size());
      for (const QInputMethodEvent::Attribute& a : e->attributes()) {
        if (a.type == QInputMethodEvent::Cursor) cursor = a.start;
      }
      const QByteArray text = preedit.toUtf8();
      input_composition_update(scope.document(), text.constData(), static_cast<std::size_t>(text.size()),
                               static_cast<std::int32_t>(utf8_offset(preedit, cursor)));
    }
  }
  update_input_method(w, scope.document());
}

}  // namespace

void view_input_attach(ViewWidget&) {}
void view_input_detach(ViewWidget&) {}

bool view_input_event(ViewWidget& w, QEvent* e) {
  if (!w.view().host) return false;
  switch (e->type()) {
    case QEvent::KeyPress:
      key_event(w, static_cast<QKeyEvent*>(e), true);
      return true;  // the view takes every key, Tab included
    case QEvent::KeyRelease:
      key_event(w, static_cast<QKeyEvent*>(e), false);
      return true;
    case QEvent::ShortcutOverride:
      e->accept();  // keys reach the document before any application shortcut
      return true;
    case QEvent::MouseButtonPress:
      pointer_button(w, static_cast<QMouseEvent*>(e), true, false);
      return true;
    case QEvent::MouseButtonDblClick:
      // Qt sends this in place of the second press, so it must also count as a button going down.
      pointer_button(w, static_cast<QMouseEvent*>(e), true, true);
      return true;
    case QEvent::MouseButtonRelease:
      pointer_button(w, static_cast<QMouseEvent*>(e), false, false);
      return true;
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(e);
      InputScope scope(w);
      if (Document* d = scope.document()) {
        const QPointF p = to_document(w, m->position());
        input_pointer_move(d, static_cast<float>(p.x()), static_cast<float>(p.y()), key_modifiers(m->modifiers()));
        update_cursor(w, scope.document());
      }
      return true;
    }
    case QEvent::Leave: {
      InputScope scope(w);
      if (Document* d = scope.document()) input_pointer_leave(d);
      return false;
    }
    case QEvent::Wheel: {
      auto* wh = static_cast<QWheelEvent*>(e);
      InputScope scope(w);
      if (Document* d = scope.document()) {
        const QPointF p = to_document(w, wh->position());
        input_wheel(d, static_cast<float>(p.x()), static_cast<float>(p.y()),
                    static_cast<float>(wh->angleDelta().y()) / WHEEL_NOTCH, key_modifiers(wh->modifiers()));
      }
      return true;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
      InputScope scope(w);
      if (Document* d = scope.document()) {
        if (e->type() == QEvent::FocusIn) {
          // A style may report a width of 0, which would hide the caret, so it is at least 1.
          d->caret_width = static_cast<float>(std::max(1, QApplication::style()->pixelMetric(QStyle::PM_TextCursorWidth)));
        }
        set_view_focused(d, e->type() == QEvent::FocusIn);
        update_input_method(w, d);
      }
      w.request_frame();
      return false;
    }
    case QEvent::ActivationChange: {
      InputScope scope(w);
      if (Document* d = scope.document()) set_window_active(d, w.isActiveWindow());
      return false;
    }
    case QEvent::InputMethod:
      input_method(w, static_cast<QInputMethodEvent*>(e));
      return true;
    default:
      return false;
  }
}

QVariant view_input_query(const ViewWidget& w, Qt::InputMethodQuery query) {
  const tui_host* host = w.view().host;
  Document* d = host ? host->document : nullptr;
  switch (query) {
    case Qt::ImEnabled: return d && focus_is_editable(d);
    case Qt::ImCursorRectangle: {
      tui_rect caret{};
      if (!d || !focus_caret_rect(d, &caret)) return QRectF();
      const float k = effective_scale(w.view()) / w.view().dpi_scale;
      // Qt wants widget pixels here: at a ratio of 1.5 a caret at x 30 is reported at 45.
      return QRectF(caret.x * k, caret.y * k, caret.width * k, caret.height * k);
    }
    case Qt::ImHints: return static_cast<int>(Qt::ImhNone);
    default: return {};
  }
}

void view_input_caret_tick(ViewWidget& w) {
  tui_host* host = w.view().host;
  if (!host || !host->document) return;
  host->document->caret_visible = host->document->caret_visible ? 0 : 1;
  // Only the focused node is marked for painting, with no other dirty flag, as a blink changes
  // just the caret's visibility.
  if (host->document->focused) node_invalidate(host->document->focused, DIRTY_PAINT);
  w.request_frame();
}

// The tooltip delay has passed: the document shows its pending tooltip.
void view_input_tooltip_due(ViewWidget& w) {
  InputScope scope(w);
  if (Document* d = scope.document()) tooltip_show(d);
  w.request_frame();
}

}  // namespace tui
