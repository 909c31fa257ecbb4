// The view as a child QWidget: frames are run from one precise timer per view (X11 has no
// compositor clock to wait on), painted into the view's kept image and blitted in paintEvent
// (the raster presenter, which always works).
#pragma once

#include <QTimer>
#include <QWidget>

#include "window/gl_presenter.hpp"
#include "window/qt_view.hpp"

namespace tui {

inline constexpr int FRAME_INTERVAL_MS = 16;

class ViewWidget : public QWidget {
 public:
  ViewWidget(QtView& view, QWidget* parent);
  ~ViewWidget() override;

  // A frame will run soon (coalesced); the document changed.
  void request_frame();
  void paint_frame(const DisplayList* list, const AtomTable* atoms, std::uint32_t clear, const tui_rect* damage,
                   const tui_rect* item_bounds);
  void schedule_frames(bool animating, float next_delay_ms);
  void set_caret_blink(bool on);
  void set_tooltip_timer(bool pending);
  // The presenter in use; the GL one falls back to raster when its context fails.
  bool presents_with_gl() const { return gl_ != nullptr; }
  void use_gl_presenter();
  QtView& view() { return view_; }
  const QtView& view() const { return view_; }
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  int frames_run() const { return frames_run_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void run_frame();
  void present(const QRect& dirty);

  QtView& view_;
  QTimer frame_timer_;      // one frame soon: the document changed
  QTimer animation_timer_;  // a steady cadence while animations run, whatever a frame costs
  QTimer caret_timer_;
  QTimer tooltip_timer_;
  class GlPresenter* gl_ = nullptr;
  bool in_frame_ = false;
  bool caret_on_ = false;
  int frames_run_ = 0;
  friend struct ViewInput;
};

// Creates the widget inside parent; false with the last error set when it cannot be made.
bool attach_widget(QtView& view, QWidget* parent);
void detach_widget(QtView& view);

}  // namespace tui
