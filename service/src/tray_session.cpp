#include "service/tray_session.hpp"

#include <malloc.h>

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>

#include "platform/instance/instance.hpp"
#include "platform/instance/instance_server.hpp"
#include "service/service_context.hpp"

#ifndef QV_MAKER_HOME_URL
#define QV_MAKER_HOME_URL "https://www.tarvonet.com/"
#endif
#ifndef QV_PRODUCT_HOME_URL
#define QV_PRODUCT_HOME_URL "https://www.tarvonet.com/quorvantix/"
#endif

namespace service {

namespace inst = platform::instance;

const char* const MAKER_HOME_URL = QV_MAKER_HOME_URL;
const char* const PRODUCT_HOME_URL = QV_PRODUCT_HOME_URL;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

void trim_working_set() { malloc_trim(0); }

QIcon tray_icon_image() {
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal ring = size * 0.16;
    p.setPen(QPen(QColor(0x2B, 0x7B, 0xE4), ring));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(ring / 2 + 0.5, ring / 2 + 0.5, size - ring - 1, size - ring - 1));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2B, 0x7B, 0xE4));
    p.drawEllipse(QPointF(size / 2.0, size / 2.0), size * 0.14, size * 0.14);
    icon.addPixmap(pixmap);
  }
  return icon;
}

TraySession::TraySession(ServiceContext& context, LinkOpener open_link, QObject* parent)
    : QObject(parent), context_(context), open_link_(std::move(open_link)), menu_(std::make_unique<QMenu>()) {
  product_action_ = menu_->addAction(QString());
  menu_->addSeparator();
  credits_action_ = menu_->addAction(QString());
  exit_action_ = menu_->addAction(QString());
  connect(menu_.get(), &QMenu::triggered, this, &TraySession::on_menu_action);
  // Freed menu memory goes back once the menu has closed.
  connect(menu_.get(), &QMenu::aboutToHide, this, [] { QTimer::singleShot(0, [] { trim_working_set(); }); });

  icon_ = new QSystemTrayIcon(tray_icon_image(), this);
  icon_->setContextMenu(menu_.get());
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    // Each button release of a double click counts; the start guard keeps it to one start.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
      context_.launcher.activate_main_program();
  });
  refresh_texts();
}

TraySession::~TraySession() = default;

void TraySession::start(bool with_update_check) {
  // Qt docks the icon as soon as a tray appears, and again after the tray restarts.
  icon_->show();

  server_ = new inst::InstanceServer([this](const std::string& m) { on_instance_message(m); }, this);
  if (auto listening = server_->listen(inst::ROLE_SERVICE); !listening)
    std::fprintf(stderr, "QuorvantixService: %s\n", listening.error().message.c_str());

  drag_hook_ = install_drag_hook(context_, this);

  trim_timer_ = new QTimer(this);
  trim_timer_->setSingleShot(true);
  connect(trim_timer_, &QTimer::timeout, [] { trim_working_set(); });
  trim_timer_->start(TRIM_AFTER_START_MS);

  if (with_update_check) update_check_ = start_update_check(context_, [] {});
}

void TraySession::on_instance_message(const std::string& message) {
  if (message == inst::MSG_SETTINGS_CHANGED) on_settings_changed();
}

void TraySession::on_settings_changed() {
  context_.language.apply_on_change(context_.config);
  refresh_texts();
  trim_working_set();
}

void TraySession::refresh_texts() {
  using namespace text_key;
  const std::string product = context_.tr(PRODUCT);
  icon_->setToolTip(q(product));
  product_action_->setText(q(product));
  credits_action_->setText(q(context_.tr(CREDITS_WORD) + " " + context_.tr(CREDIT_NAME)));
  exit_action_->setText(q(context_.tr(EXIT)));
  menu_->setLayoutDirection(context_.language.current() == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
}

void TraySession::on_menu_action(QAction* action) {
  if (action == product_action_) {
    context_.launcher.activate_main_program();
  } else if (action == credits_action_) {
    open_link_(MAKER_HOME_URL);
  } else if (action == exit_action_) {
    icon_->hide();
    QCoreApplication::quit();
  }
}

}  // namespace service
