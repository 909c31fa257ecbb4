// Pointer handling of the band: buttons with hover and press, dragging and resizing through
// the window manager or by hand, double clicks, the system menu and the commands it posts.
#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include "caption_cursor.hpp"
#include "tlib/caption.hpp"

namespace tlib {
namespace {

constexpr std::uint8_t button_code(CaptionButtonKind kind) { return static_cast<std::uint8_t>(kind); }

// A hit that is not a button gives NO_CAPTION_BUTTON, so hover_ and pressed_ can be compared as
// plain codes.
std::uint8_t button_under(const CaptionHit& hit) {
  return hit.kind == CaptionHitKind::button ? button_code(hit.button) : NO_CAPTION_BUTTON;
}

}  // namespace

// Repaints only on a change, because mouseMoveEvent calls this for each move that follow_pointer
// does not consume.
void Caption::set_hover(std::uint8_t button) {
  if (hover_ == button) return;
  hover_ = button;
  update();
}

// Clears press and drag together with the hover, so a release that still arrives finds no pressed
// button and acts on nothing.
void Caption::reset_mouse() {
  if (hover_ != NO_CAPTION_BUTTON || pressed_ != NO_CAPTION_BUTTON) {
    hover_ = pressed_ = NO_CAPTION_BUTTON;
    update();
  }
  drag_ = Drag::none;
  if (QWidget::mouseGrabber() == this) releaseMouse();
}

// Queued, so the window changes state after the mouse handler has returned. host_zoomed() is read
// when the call runs, not when it is posted.
void Caption::toggle_maximize() {
  QMetaObject::invokeMethod(
      this, [this] { host_zoomed() ? host_->showNormal() : host_->showMaximized(); }, Qt::QueuedConnection);
}

// Runs from the event loop, outside the mouse handler or menu code that asked for it. The caption
// is the context object, so a call still pending when it is destroyed is dropped.
void Caption::run_command(SystemCommand command) {
  QMetaObject::invokeMethod(
      this,
      [this, command] {
        switch (command) {
          case SystemCommand::restore: host_->showNormal(); break;
          case SystemCommand::maximise: host_->showMaximized(); break;
          case SystemCommand::minimise: host_->showMinimized(); break;
          case SystemCommand::close: host_->close(); break;
          case SystemCommand::move:
            if (QWindow* w = host_->windowHandle()) w->startSystemMove();
            break;
          case SystemCommand::size:
            // A menu command has no pressed edge to go by, so it resizes from the bottom right
            // corner.
            if (QWindow* w = host_->windowHandle()) w->startSystemResize(Qt::RightEdge | Qt::BottomEdge);
            break;
        }
      },
      Qt::QueuedConnection);
}

void Caption::act_on_button(CaptionButtonKind kind) {
  switch (kind) {
    case CaptionButtonKind::minimise: run_command(SystemCommand::minimise); break;
    case CaptionButtonKind::maximise: toggle_maximize(); break;
    case CaptionButtonKind::close: run_command(SystemCommand::close); break;
    case CaptionButtonKind::image:
      QMetaObject::invokeMethod(
          this,
          [this] {
            // image_running_ stops re-entry: a callback that runs its own event loop, as a modal
            // dialog does, can let a second click arrive here, and that one returns at once.
            if (image_state_ == 2 || !image_button_ || image_running_) return;
            // Calling a copy keeps the function alive if the callback replaces image_button_ while
            // it runs.
            auto callback = image_button_;
            image_running_ = true;
            callback();
            image_running_ = false;
          },
          Qt::QueuedConnection);
      break;
    case CaptionButtonKind::search: open_search(); break;
  }
}

QMenu* Caption::build_system_menu(QWidget* parent) const {
  const bool zoomed = host_zoomed();
  const bool can_minimise = options_.minimisable && !options_.dialog;
  const bool can_maximise = options_.resizable && !options_.dialog && options_.maximisable;
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("CaptionSystemMenu"));
  const auto add = [menu](const QString& text, SystemCommand command, bool enabled) {
    QAction* action = menu->addAction(text);
    // show_system_menu casts this int back to the SystemCommand once exec returns.
    action->setData(static_cast<int>(command));
    action->setEnabled(enabled);
    return action;
  };
  add(menu_texts_.restore, SystemCommand::restore, zoomed);
  add(menu_texts_.move, SystemCommand::move, !zoomed);
  // Size asks only for a resizable window, while minimise and maximise also need a non-dialog: a
  // resizable dialog that is not zoomed offers move, size and close.
  add(menu_texts_.size, SystemCommand::size, !zoomed && options_.resizable);
  add(menu_texts_.minimise, SystemCommand::minimise, can_minimise);
  add(menu_texts_.maximise, SystemCommand::maximise, !zoomed && can_maximise);
  menu->addSeparator();
  add(menu_texts_.close, SystemCommand::close, true)->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
  if (caption_rtl()) menu->setLayoutDirection(Qt::RightToLeft);
  return menu;
}

void Caption::show_system_menu(QPoint global_point) {
  QMenu* menu = build_system_menu(this);
  QPoint at = global_point;
  if (caption_rtl()) at.rx() -= menu->sizeHint().width();  // right-aligned at the point
  // exec runs a nested event loop in which the caption may be deleted. Its child menu goes with
  // it, and so does the chosen action, so nothing after the check may touch them.
  QPointer<Caption> alive(this);
  QAction* chosen = menu->exec(at);
  if (!alive) return;
  if (chosen) run_command(static_cast<SystemCommand>(chosen->data().toInt()));
  menu->deleteLater();
}

// Shared by the band and the edge grips. The pointer and geometry stored here stay fixed during
// the drag, and follow_pointer works out each manual step from them, so clamping at the minimum
// size does not add up over many moves.
void Caption::begin_press(CaptionHit hit, QPoint global) {
  drag_ = Drag::none;
  press_global_ = global;
  press_geometry_ = host_->geometry();
  if (hit.kind == CaptionHitKind::resize) {
    drag_edges_ = hit.edges;
    QWindow* window = host_->windowHandle();
    // The window manager is asked first; without a native window, or if it declines,
    // follow_pointer resizes by hand.
    drag_ = window && window->startSystemResize(qt_edges(hit.edges)) ? Drag::system : Drag::manual_resize;
  } else if (hit.kind == CaptionHitKind::caption) {
    // The move starts once the pointer travels, so that a click or a double click stays one.
    drag_ = Drag::pending_move;
  }
}

// True means the move was used up by a drag, and callers then leave cursor and hover alone. During
// a system drag it returns false, as the window manager does the work.
bool Caption::follow_pointer(QPoint global, Qt::MouseButtons buttons) {
  if (drag_ == Drag::none || drag_ == Drag::system) return false;
  // If the release went elsewhere, the first move without the left button ends the drag.
  if (!(buttons & Qt::LeftButton)) {
    end_press();
    return false;
  }
  const QPoint delta = global - press_global_;
  if (drag_ == Drag::pending_move) {
    if (delta.manhattanLength() < QApplication::startDragDistance()) return true;
    // The window manager moves the window from here on, keeping the pointer where it is now on
    // the window; without one the window follows the pointer by hand (never while maximised).
    QWindow* window = host_->windowHandle();
    if (window && window->startSystemMove()) {
      drag_ = Drag::system;
      return true;
    }
    drag_ = host_zoomed() ? Drag::none : Drag::manual_move;
  }
  if (drag_ == Drag::manual_move) {
    host_->move(press_geometry_.topLeft() + delta);
    return true;
  }
  QRect r = press_geometry_;
  // A minimum of zero counts as one pixel, so the rectangle cannot become empty or turn inside
  // out.
  const QSize minimum = host_->minimumSize().expandedTo(QSize(1, 1));
  // QRect::right() is left + width - 1, hence the ones here. With left 100, right 499 and a
  // minimum width of 200, a pull of 250 to the right asks for 350 but stops at 499 + 1 - 200 =
  // 300, leaving exactly 200 pixels. The opposite edge stays put.
  if (drag_edges_ & EDGE_LEFT) r.setLeft(std::min(r.left() + delta.x(), r.right() + 1 - minimum.width()));
  if (drag_edges_ & EDGE_RIGHT) r.setRight(std::max(r.right() + delta.x(), r.left() + minimum.width() - 1));
  if (drag_edges_ & EDGE_TOP) r.setTop(std::min(r.top() + delta.y(), r.bottom() + 1 - minimum.height()));
  if (drag_edges_ & EDGE_BOTTOM) r.setBottom(std::max(r.bottom() + delta.y(), r.top() + minimum.height() - 1));
  host_->setGeometry(r);
  return true;
}

void Caption::end_press() { drag_ = Drag::none; }

void Caption::mousePressEvent(QMouseEvent* event) {
  const QPoint global = event->globalPosition().toPoint();
  const CaptionHit hit = hit_test(mapToParent(event->position().toPoint()));
  if (event->button() == Qt::RightButton) return;  // the menu opens on release
  if (event->button() != Qt::LeftButton) return;
  switch (hit.kind) {
    case CaptionHitKind::button:
      hover_ = pressed_ = button_code(hit.button);
      update();
      break;
    case CaptionHitKind::system_menu: {
      // A double click closes instead, so the menu waits for the double-click time.
      const QPoint under_band = mapToGlobal(QPoint(0, height()));
      // The lambda reads menu_press_cancelled_ when the timer fires, so a double click can still
      // set it. The reset after this call comes in time, because the timer fires only from the
      // event loop.
      QTimer::singleShot(QApplication::doubleClickInterval(), this, [this, under_band] {
        if (!menu_press_cancelled_) show_system_menu(under_band);
      });
      menu_press_cancelled_ = false;
      break;
    }
    default:
      begin_press(hit, global);
      break;
  }
}

// Qt sends this in place of the second press, so buttons and other hits repeat what
// mousePressEvent does; otherwise the second of two quick clicks on a button would be lost.
void Caption::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const CaptionHit hit = hit_test(mapToParent(event->position().toPoint()));
  switch (hit.kind) {
    case CaptionHitKind::caption:
      // With no move pending, shifting the pointer while the button is still down does not drag
      // the window.
      drag_ = Drag::none;
      if (options_.resizable && options_.maximisable && !options_.dialog) toggle_maximize();
      break;
    case CaptionHitKind::system_menu:
      menu_press_cancelled_ = true;
      run_command(SystemCommand::close);
      break;
    case CaptionHitKind::button:
      hover_ = pressed_ = button_code(hit.button);
      update();
      break;
    default:
      begin_press(hit, event->globalPosition().toPoint());
      break;
  }
}

void Caption::mouseMoveEvent(QMouseEvent* event) {
  // A held button starts no drag, so hover keeps being updated here and goes out when the pointer
  // leaves that button.
  if (follow_pointer(event->globalPosition().toPoint(), event->buttons())) return;
  const CaptionHit hit = hit_test(mapToParent(event->position().toPoint()));
  setCursor(cursor_for_hit(hit));
  set_hover(button_under(hit));
}

void Caption::mouseReleaseEvent(QMouseEvent* event) {
  const CaptionHit hit = hit_test(mapToParent(event->position().toPoint()));
  if (event->button() == Qt::RightButton) {
    if (hit.kind == CaptionHitKind::caption || hit.kind == CaptionHitKind::system_menu)
      show_system_menu(event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  end_press();
  const std::uint8_t pressed = pressed_;
  pressed_ = NO_CAPTION_BUTTON;
  hover_ = button_under(hit);
  update();
  // A button acts only if the release lands on the one that was pressed: pressing close and
  // letting go over maximise does nothing. The press is cleared and the repaint requested before
  // the action is posted.
  if (pressed != NO_CAPTION_BUTTON && pressed == hover_) act_on_button(static_cast<CaptionButtonKind>(pressed));
}

void Caption::leaveEvent(QEvent*) {
  // While a button is held, moves still arrive from outside the band and mouseMoveEvent keeps the
  // hover right.
  if (pressed_ == NO_CAPTION_BUTTON) set_hover(NO_CAPTION_BUTTON);
}

bool Caption::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    // The help position is relative to the band, while hit_test takes the host's coordinates.
    const CaptionHit hit = hit_test(mapToParent(help->pos()));
    const QString* tip = nullptr;
    if (hit.kind == CaptionHitKind::button && hit.button == CaptionButtonKind::image) tip = &image_tip_;
    if (hit.kind == CaptionHitKind::button && hit.button == CaptionButtonKind::search) tip = &search_tip_;
    if (tip && !tip->isEmpty()) {
      QToolTip::showText(help->globalPos(), *tip, this);
    } else {
      QToolTip::hideText();
    }
    // Handled even without a text, which keeps QWidget's own tooltip handling out.
    return true;
  }
  return QWidget::event(event);
}

}  // namespace tlib
