/*
 * Builds a modal Qt dialog from a request, runs it and turns the way it closed into a result.
 * show_message_box first makes sure a widget application exists, then has show_on_gui_thread
 * carried out on the GUI thread and waits for it, which lets the request be borrowed by reference
 * all the way down. There a MessageDialog is built, placed and executed, in that order, and its
 * answer is read after the event loop has ended. message_box fills a request from plain arguments
 * and takes the same path.
 */
#include "tlib/dialog/message_box.hpp"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <atomic>

#include "gui_thread.hpp"
#include "message_box_parts.hpp"
#include "tlib/dialog/common.hpp"
#include "tlib/dialog/shell.hpp"

namespace tlib::dialog {

namespace detail {
// Defined in common.cpp; this declaration has to match that definition.
bool trace_style();
}

namespace {

constexpr std::string_view SHOW_FAILED_LEAD = "다이얼로그를 띄우지 못했습니다: ";
// Atomic because it may be set on one thread while a box is being built on another. A box reads it
// once, in its constructor, so a change does not reach a box already open.
std::atomic<bool> g_right_to_left{false};

// The length is passed along because a string_view need not end in a null byte.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

tlib::KindError show_failed(std::string_view reason) {
  return tlib::kind_error_new("show_failed", std::string(SHOW_FAILED_LEAD) + std::string(reason));
}

// SP_CustomBase stands for "no icon": ICON_NONE and an unknown code such as 9 both give it, and
// the constructor then adds no icon label.
QStyle::StandardPixmap icon_pixmap(std::uint8_t icon) {
  switch (icon) {
    case ICON_INFORMATION: return QStyle::SP_MessageBoxInformation;
    case ICON_WARNING: return QStyle::SP_MessageBoxWarning;
    case ICON_ERROR: return QStyle::SP_MessageBoxCritical;
    case ICON_QUESTION: return QStyle::SP_MessageBoxQuestion;
    default: return QStyle::SP_CustomBase;
  }
}

// The owner is used for parenting and centring only while the user can see it.
QWidget* usable_owner(QWidget* owner) {
  // The owner may be a child widget, so its top-level window is what gets tested and returned.
  // Null makes the box application-modal and centres it on the primary screen.
  if (!owner) return nullptr;
  QWidget* w = owner->window();
  return w->isVisible() && !w->isMinimized() ? w : nullptr;
}

// Holds a reference to the request, so it must not outlive it; show_on_gui_thread keeps the box on
// its stack for that span. The widgets made in the constructor are children of the dialog and are
// deleted with it.
class MessageDialog : public QDialog {
 public:
  MessageDialog(const MessageBoxRequest& r, QWidget* parent) : QDialog(parent), request_(r), owner_(parent) {
    setObjectName(MESSAGE_BOX_NAME);
    setWindowTitle(qs(r.title));
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                            Qt::MSWindowsFixedSizeDialogHint;
    // Looks at the request's owner and not at `parent`, which is null for a hidden or minimised
    // owner.
    const bool owner_on_top = r.owner && (r.owner->window()->windowFlags() & Qt::WindowStaysOnTopHint);
    if (r.topmost || owner_on_top) flags |= Qt::WindowStaysOnTopHint;
    // Done before the box is shown, since changing the flags of a visible window hides it.
    setWindowFlags(flags);
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (right_to_left()) setLayoutDirection(Qt::RightToLeft);

    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    const QStyle::StandardPixmap pixmap = icon_pixmap(r.icon);
    if (pixmap != QStyle::SP_CustomBase) {
      auto* icon = new QLabel(this);
      icon->setObjectName(MESSAGE_ICON_NAME);
      const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
      icon->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(size, size));
      grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    }
    // The next free row of column 1, so a part left out leaves no gap: with a link but no check
    // box, the text takes row 0 and the link row 1.
    int row = 0;
    auto* text = new QLabel(qs(detail::compose_message(r.text, r.extra_text)), this);
    text->setObjectName(MESSAGE_TEXT_NAME);
    // A label's default is to guess the format, and a message holding tags could then be rendered
    // as markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(text, row++, 1);
    if (r.check_label) {
      check_ = new QCheckBox(qs(*r.check_label), this);
      check_->setObjectName(MESSAGE_CHECK_NAME);
      grid->addWidget(check_, row++, 1);
    }
    // When the set-up reports failure the link is left out and the box still appears.
    if (r.link_text && init_common_controls()) {
      auto* link = new QLabel(detail::link_markup(*r.link_text), this);
      link->setObjectName(MESSAGE_LINK_NAME);
      link->setTextFormat(Qt::RichText);
      link->setWordWrap(true);
      // Activation goes through our URL check, never straight to the desktop.
      link->setOpenExternalLinks(false);
      link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
      // Has to follow setTextInteractionFlags, which sets a focus policy of its own.
      link->setFocusPolicy(Qt::TabFocus);
      const std::string url = r.link_url;
      // The anchor's href is a fixed placeholder, so the handler ignores its argument and opens
      // the captured URL. The box stays open afterwards.
      connect(link, &QLabel::linkActivated, this, [url](const QString&) { (void)open_url(url); });
      grid->addWidget(link, row++, 1);
    }

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* default_button = nullptr;
    if (r.ok_only) {
      default_button = buttons->addButton(QDialogButtonBox::Ok);
    } else {
      QPushButton* yes = buttons->addButton(QDialogButtonBox::Yes);
      QPushButton* no = buttons->addButton(QDialogButtonBox::No);
      if (!r.yes_text.empty()) yes->setText(qs(r.yes_text));
      if (!r.no_text.empty()) no->setText(qs(r.no_text));
      default_button = r.default_second ? no : yes;
    }
    // The answer follows the button's role, so replaced button texts do not affect it: OK and Yes
    // accept, No rejects.
    connect(buttons, &QDialogButtonBox::clicked, this, [this, buttons](QAbstractButton* b) {
      const auto role = buttons->buttonRole(b);
      if (role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole)
        accept();
      else
        reject();
    });
    // Focus is set as well as the default, so that the keyboard starts on this button and not on
    // the check box or link created before it.
    default_button->setDefault(true);
    default_button->setFocus();
    grid->addWidget(buttons, row, 0, 1, 2);
  }

  // Meant to be read after exec() has returned. The check box state is reported whatever the
  // answer was, and is false when the box has none.
  MessageBoxResult result() const {
    // Escape and the close button reject: No in a Yes/No box, still OK in an OK box.
    return {QDialog::result() == QDialog::Accepted || request_.ok_only, check_ && check_->isChecked()};
  }

  // Centred on the owner and kept inside its screen's work area; else on the primary screen.
  void place() {
    // The final size is needed now, because the centring below works from size().
    adjustSize();
    QScreen* screen = owner_ ? owner_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect reference = owner_ ? owner_->frameGeometry() : screen->availableGeometry();
    // Decorations are not known before the box is mapped; the owner's are the best guess.
    const QSize decorations = owner_ ? owner_->frameGeometry().size() - owner_->geometry().size() : QSize();
    const QSize frame = size() + decorations;
    // With an owner frame of 800x600 at (100, 100), decorations of 2x30 and a box of 300x150, the
    // frame is 302x180 and the corner lands at x = 100 + 498 / 2 = 349, y = 100 + 420 / 2 = 310,
    // if the work area has room there.
    move(detail::centre_in_work_area(reference, frame, screen->availableGeometry()));
  }

 protected:
  void showEvent(QShowEvent* e) override {
    QDialog::showEvent(e);
    if (request_.set_foreground) {
      raise();
      activateWindow();
    }
  }

 private:
  const MessageBoxRequest& request_;
  QWidget* owner_;
  QCheckBox* check_ = nullptr;
};

std::expected<MessageBoxResult, tlib::KindError> show_on_gui_thread(const MessageBoxRequest& request) {
  // The set-up first, then the style of this box, as each box traces its own.
  if (request.link_text) (void)init_common_controls();
  detail::trace_style();
  debug_log("message box \"" + request.title + "\": " + detail::one_trace_line(detail::compose_message(request.text, request.extra_text)));
  MessageDialog box(request, usable_owner(request.owner));
  box.place();
  // Runs a nested event loop: timers and queued calls on the GUI thread are still handled while
  // the box waits.
  box.exec();
  return box.result();
}

}  // namespace

std::expected<MessageBoxResult, tlib::KindError> show_message_box(const MessageBoxRequest& request) {
  // Checked here although run_on_gui_thread checks too, because its empty result would not tell
  // this reason from a failed delivery.
  if (!detail::widget_application()) return std::unexpected(show_failed("no widget application is running"));
  auto shown = detail::run_on_gui_thread([&] { return show_on_gui_thread(request); });
  if (!shown) return std::unexpected(show_failed("the GUI thread did not take the request"));
  // `shown` is an optional around the expected; this hands on the inner one.
  return *shown;
}

std::expected<bool, tlib::KindError> message_box(QWidget* owner, std::string_view title, std::string_view text,
                                                 bool ok_only, bool default_second, bool topmost,
                                                 bool set_foreground, std::uint8_t icon) {
  MessageBoxRequest r;
  r.owner = owner;
  r.title = std::string(title);
  // With `text` left empty, compose_message returns this string alone, without an empty line above
  // it.
  r.extra_text = std::string(text);
  r.ok_only = ok_only;
  r.default_second = default_second;
  r.topmost = topmost;
  r.set_foreground = set_foreground;
  r.icon = icon;
  auto result = show_message_box(r);
  if (!result) return std::unexpected(std::move(result.error()));
  return result->accepted;
}

void set_right_to_left(bool on) { g_right_to_left.store(on); }
bool right_to_left() { return g_right_to_left.load(); }

}  // namespace tlib::dialog
