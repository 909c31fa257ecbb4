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
#include "tlib/caption_document.hpp"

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

tlib::CaptionOptions prefs_caption_options(bool background_set, std::uint32_t background) {
  tlib::CaptionOptions options;
  options.background_set = background_set;
  options.background = background;
  options.bottom_line = true;
  options.line_active = tlib::DEFAULT_LINE_ACTIVE;
  options.line_inactive = tlib::DEFAULT_LINE_INACTIVE;
  options.resizable = false;
  options.dialog = true;
  options.minimisable = false;
  options.maximisable = false;
  options.show_icon = false;
  return options;
}

namespace {

PrefsHooks hooks_with_title(PrefsHooks hooks, QWidget* window) {
  hooks = with_defaults(std::move(hooks));
  hooks.language_changed = [window, main_texts = hooks.language_changed] {
    main_texts();
    window->setWindowTitle(QString::fromStdString(core::tr("환경설정")));
  };
  return hooks;
}

tlib::CaptionOptions caption_options_of(const PrefsHooks& hooks) {
  const auto [set, colour] = with_defaults(hooks).caption_colours();
  return prefs_caption_options(set, colour);
}

}  // namespace

PrefsWindow::PrefsWindow(QWidget* owner, PrefsHooks hooks)
    : tlib::CaptionHostWindow(caption_options_of(hooks)), owner_(owner), hooks_(hooks_with_title(std::move(hooks), this)) {
  setObjectName("Quorvantix.Prefs");
  // A dialog to the window manager, still without its frame: the caption is ours.
  setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(core::tr("환경설정")));
  resize_client(QSize(PREFS_WIDTH, PREFS_HEIGHT));
  setFixedSize(size());
  setGeometry(centred(owner, size()));
}

PrefsWindow::~PrefsWindow() {
  // The view's bounds stop following before the document goes, and the document goes before
  // the widget its view lives in.
  disconnect(this, &tlib::CaptionHostWindow::client_rect_changed, nullptr, nullptr);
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
  if (auto* host = qobject_cast<tlib::CaptionHostWindow*>(window)) {
    auto attached = tlib::attach_document_to_client_area(doc, *host);
    if (!attached) return std::unexpected(attached.error());
    return {};
  }
  return doc.attach(window);
}

bool PrefsWindow::build(const std::function<ui::UiResult<>(ui::Document&, QWidget*)>& load) {
  auto doc = ui::Document::create();
  if (!doc) return false;
  if (!load(**doc, this)) return false;  // the document goes with `doc`
  document_ = std::move(*doc);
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
  if (const auto chosen = hooks_.pick_folder(this, std::filesystem::path(stored))) prefs::store_save_folder(chosen->string());
  if (document_) build_save_section(*document_, core::load_settings(), hooks_);
}

void PrefsWindow::restyle() {
  if (document_) {
    (void)document_->load_css(hooks_.style_sheet());
    hooks_.set_theme(*document_);
  }
  restyle_caption();
}

void PrefsWindow::restyle_caption() {
  if (tlib::Caption* band = caption()) {
    const auto [set, colour] = hooks_.caption_colours();
    band->set_theme(prefs_caption_options(set, colour));
  }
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
