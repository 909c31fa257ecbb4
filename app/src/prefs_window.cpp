#include "app/prefs_window.hpp"

#include <QGuiApplication>
#include <QMetaObject>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include "app/prefs_values.hpp"
#include "core/options_from_settings.hpp"
#include "core/translate.hpp"
#include "tarvoui_view/view.hpp"

namespace app {

namespace {

// The one window of the UI thread; cleared when it goes.
QPointer<PrefsWindow>& open_window() {
  static QPointer<PrefsWindow> window;
  return window;
}

QRect centred(const QWidget* owner, QSize size) {
  QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, size.width(), size.height());
  return {area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2,
          size.width(), size.height()};
}

}  // namespace

PrefsWindow::PrefsWindow(QWidget* owner, PrefsHooks hooks)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      owner_(owner),
      hooks_(with_defaults(std::move(hooks))) {
  setObjectName("Quorvantix.Prefs");
  hooks_.language_changed = [this, main_texts = hooks_.language_changed] {
    main_texts();
    setWindowTitle(QString::fromStdString(core::tr("환경설정")));
  };
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(core::tr("환경설정")));
  setGeometry(centred(owner, QSize(PREFS_WIDTH, PREFS_HEIGHT)));
  setFixedSize(PREFS_WIDTH, PREFS_HEIGHT);
}

PrefsWindow::~PrefsWindow() {
  // The document goes before the widget its view lives in.
  document_.reset();
  if (owner_) {
    owner_->setEnabled(true);
    if (isActiveWindow()) owner_->activateWindow();
  }
}

ui::UiResult<> load_prefs_document(ui::Document& doc, QWidget* window, const PrefsHooks& hooks) {
  const std::string_view icon = embedded_app_icon();
  (void)tui_image_set(doc.document(), "app-icon.ico", 12, icon.data(), icon.size());
  if (auto r = doc.load_html(prefs_page_html()); !r) return r;
  if (auto r = doc.load_css(hooks.style_sheet()); !r) return r;
  tarvoui_view::install_qt_services();
  return doc.attach(window);
}

bool PrefsWindow::build(const std::function<ui::UiResult<>(ui::Document&, QWidget*)>& load) {
  auto doc = ui::Document::create();
  if (!doc) return false;
  if (!load(**doc, this)) return false;  // the document goes with `doc`
  document_ = std::move(*doc);
  document_->set_bounds(0, 0, width(), height());
  const QPointer<PrefsWindow> self(this);
  // Both run outside event dispatch: closing frees the document that dispatches.
  const auto close = [self] {
    if (self) QMetaObject::invokeMethod(self.data(), [self] { if (self) self->close(); }, Qt::QueuedConnection);
  };
  const auto pick = [self] {
    if (self) QMetaObject::invokeMethod(self.data(), [self] { if (self) self->pick_save_folder(); }, Qt::QueuedConnection);
  };
  init_prefs_page(*document_, hooks_, close, pick);
  return true;
}

void PrefsWindow::pick_save_folder() {
  const std::string stored = hooks_.save_folder();
  const auto chosen = hooks_.pick_folder(this, std::filesystem::path(stored));
  if (chosen) {
    prefs::store_text("savepath", chosen->string());
    core::save_setting_int("save", 2);
  }
  if (document_) build_save_section(*document_, core::load_settings(), hooks_);
}

void PrefsWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (document_) document_->set_bounds(0, 0, event->size().width(), event->size().height());
}

void open_preferences(QWidget* owner, PrefsHooks hooks, std::function<ui::UiResult<>(ui::Document&, QWidget*)> load) {
  if (PrefsWindow* open = open_window()) {
    open->raise();
    open->activateWindow();
    return;
  }
  auto* window = new PrefsWindow(owner, std::move(hooks));
  if (!load) load = [window](ui::Document& d, QWidget* w) { return load_prefs_document(d, w, window->hooks()); };
  if (!window->build(load)) {
    // Left hidden, it would only ever be brought forward: the preferences could not open again.
    delete window;
    return;
  }
  open_window() = window;
  if (owner) {
    window->winId();
    if (owner->windowHandle()) window->windowHandle()->setTransientParent(owner->windowHandle());
    owner->setEnabled(false);
  }
  window->show();
  window->activateWindow();
}

PrefsWindow* preferences_window() { return open_window(); }

}  // namespace app
