/*
 * Drives the drop ring. Events from the drag watcher, the drop window, the timers and the
 * conversion child go into model_, which answers with a RingActions value that apply() carries out
 * on the window, the timers and the child. A new source of events should take the same path, or
 * the window and the model drift apart. The drag keys are chosen when a drag starts and serve the
 * later samples until the next one.
 */
#include "service/drop_ring_controller.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTimer>

#include <cstdlib>

#include "service/config_reader.hpp"
#include "service/drag_watcher.hpp"
#include "service/drop_window.hpp"
#include "service/progress_lines.hpp"
#include "service/ring_renderer.hpp"
#include "service/service_context.hpp"
#include "service/tray_session.hpp"
#include "tlib/text.hpp"
#include "tlib/dialog/common.hpp"

namespace service {

namespace {

constexpr int POLL_MS = 15;
constexpr int ANIM_MS = 16;
constexpr int IDLE_TRIM_MS = 2000;
constexpr int DEFAULT_DRAGHOLD = 0;
constexpr int DEFAULT_DRAGTAP = 3;
constexpr double BASE_DPI = 96.0;

}  // namespace

Palette palette_for_theme(const std::string& theme) {
  if (theme == "dark") return DARK_PALETTE;
  if (theme == "light") return LIGHT_PALETTE;
  return tlib::dialog::system_prefers_dark() ? DARK_PALETTE : LIGHT_PALETTE;
}

// This function is also defined in drag_hook_none.cpp, so a program links just one of the two. The
// object is held by the returned pointer and as a child of owner; the pointer has to go first, as
// in TraySession, whose members are destroyed before its QObject base.
std::unique_ptr<DragHook> install_drag_hook(ServiceContext& context, QObject* owner) {
  return std::make_unique<DropRingController>(context, owner);
}

DropRingController::DropRingController(ServiceContext& context, QObject* parent)
    : QObject(parent), context_(context) {
  clock_.start();
  // The callback comes only from the event loop, so the window and timers created below exist by
  // the time it runs.
  watcher_ = std::make_unique<DragWatcher>([this] { on_drag_started(); });
  DropWindowCallbacks cb;
  cb.enter = [this](int count, QPoint pos, bool copy) {
    apply(model_.drag_enter(count, pos.x(), pos.y(), now()));
    return model_.grants_copy(copy);
  };
  cb.move = [this](QPoint pos, bool copy) {
    apply(model_.drag_over(pos.x(), pos.y()));
    return model_.grants_copy(copy);
  };
  cb.leave = [this] { apply(model_.drag_leave(watcher_->sample(hold_, tap_).button, now())); };
  cb.drop = [this](std::vector<std::string> paths, QPoint pos, bool) {
    bool start = false;
    apply(model_.drop(static_cast<int>(paths.size()), pos.x(), pos.y(), now(), start));
    if (start) start_conversion(std::move(paths));
  };
  cb.clicked = [this] {
    if (model_.phase() == RingPhase::Converting) apply(model_.cancel_conversion(now()));
  };
  window_ = std::make_unique<DropWindow>(std::move(cb));

  poll_timer_ = new QTimer(this);
  poll_timer_->setTimerType(Qt::PreciseTimer);
  poll_timer_->setInterval(POLL_MS);
  connect(poll_timer_, &QTimer::timeout, this, &DropRingController::on_poll);
  anim_timer_ = new QTimer(this);
  anim_timer_->setTimerType(Qt::PreciseTimer);
  anim_timer_->setInterval(ANIM_MS);
  connect(anim_timer_, &QTimer::timeout, this, &DropRingController::on_animation);
  idle_timer_ = new QTimer(this);
  idle_timer_->setSingleShot(true);
  idle_timer_->setInterval(IDLE_TRIM_MS);
  connect(idle_timer_, &QTimer::timeout, [] { trim_working_set(); });
}

DropRingController::~DropRingController() { release_child(); }

bool DropRingController::watching() const { return watcher_->ok(); }

// Polling calls this at each tick, so the work done here, the settings read included, recurs about
// every 15 ms while the poll timer runs.
RingShowParams DropRingController::show_params() const {
  const QPoint cursor = QCursor::pos();
  QScreen* screen = QGuiApplication::screenAt(cursor);
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1, 1);
  const float scale = screen ? static_cast<float>(screen->logicalDotsPerInchX() / BASE_DPI) : 1.0f;
  RingShowParams p;
  // QRect::right() is the last column inside, so the far edges get 1 added: an area at 0 that is
  // 1920 wide passes 1920, not 1919. A screen of 144 dpi gives a scale of 1.5.
  p.placement = place_ring(cursor.x(), cursor.y(), {work.left(), work.top(), work.right() + 1, work.bottom() + 1}, scale);
  // The string must be quoted in the file: a bare dark reads as absent and so follows the system.
  p.palette = palette_for_theme(context_.config.get_string("theme", THEME_CAPACITY).value_or("system"));
  p.animations = true;
  return p;
}

void DropRingController::on_drag_started() {
  // The keys are read from the settings at every drag, so a change applies to the next one.
  hold_ = hold_key_from_setting(context_.config.get_int("draghold", DEFAULT_DRAGHOLD));
  tap_ = tap_key_from_setting(context_.config.get_int("dragtap", DEFAULT_DRAGTAP));
  apply(model_.drag_started(watcher_->sample(hold_, tap_), hold_, tap_, now(), show_params()));
}

void DropRingController::on_poll() { apply(model_.poll(watcher_->sample(hold_, tap_), now(), show_params())); }

void DropRingController::on_animation() {
  bool running = true;
  apply(model_.animation_tick(now(), watcher_->sample(hold_, tap_).escape, running));
  if (!running) anim_timer_->stop();
}

void DropRingController::render() {
  const auto& p = model_.placement();
  window_->set_frame(render_drop_ring(model_, now()), QPoint(p.x, p.y));
}

void DropRingController::apply(const RingActions& a) {
  // The frame is set before the window is shown, so the ring does not appear with an earlier
  // picture.
  if (a.render && model_.phase() != RingPhase::Hidden) render();
  if (a.show_window) {
    window_->show();
    window_->raise();
  }
  if (a.close_child) release_child();
  if (a.hide_window) {
    window_->hide();
    anim_timer_->stop();
  }
  // The start time is set only while the timer is idle, so a repeated request does not restart a
  // running animation.
  if (a.start_animation && model_.phase() != RingPhase::Hidden && !anim_timer_->isActive()) {
    model_.animation_started(now());
    anim_timer_->start();
  }
  if (a.start_poll) poll_timer_->start();
  if (a.stop_poll) poll_timer_->stop();
  if (a.start_idle_trim) idle_timer_->start();
}

void DropRingController::release_child() {
  if (!child_) return;
  // The child object stays until its process has ended; it only loses its input now.
  child_->cancel();
  // Deletion is deferred because apply() can get here from inside one of the child's own
  // callbacks. The child's destructor detaches a process that still runs and lets it end by
  // itself.
  child_->deleteLater();
  child_ = nullptr;
}

void DropRingController::start_conversion(std::vector<std::string> paths) {
  release_child();
  // Captured by value, since model_ may have moved on when a late report arrives; handing it back
  // lets the model tell runs apart.
  const std::uint16_t generation = model_.generation();
  const int sector = model_.chosen_sector();
  ConversionCallbacks cb;
  cb.total = [this, generation](std::int32_t total) { apply(model_.progress_total(generation, total)); };
  cb.file_done = [this, generation] { apply(model_.progress_file_done(generation)); };
  cb.finished = [this, generation](Outcome o) {
    apply(model_.progress_finished(generation, static_cast<int>(o), now()));
  };
  auto* child = new ConversionChild(context_.main_program, std::string(SECTOR_LABELS[sector]),
                                    build_path_list(paths), std::move(cb), this);
  // This fails for a list without written names as well as for a process that does not start.
  // child_ is set only after success, so it never points to the object deleted here.
  if (!child->start()) {
    delete child;
    apply(model_.conversion_failed(now()));
    return;
  }
  child_ = child;
}

}  // namespace service
