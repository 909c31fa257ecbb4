#include "tlib/dialog/colour_scheme.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tlib/dialog/common.hpp"
#include "tlib/text.hpp"

namespace tlib::dialog {

namespace {

constexpr unsigned SCHEME_DARK = 1;
constexpr unsigned SCHEME_LIGHT = 2;

// Without an address libdbus would try to launch a bus of its own; no bus then means no portal.
bool session_bus_known() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  return runtime && *runtime && std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", ec);
}

// The portal wraps the value in one or two variants.
std::optional<bool> scheme_from(QVariant value) {
  while (value.metaType() == QMetaType::fromType<QDBusVariant>()) value = qvariant_cast<QDBusVariant>(value).variant();
  bool ok = false;
  const unsigned scheme = value.toUInt(&ok);
  if (!ok) return std::nullopt;
  if (scheme == SCHEME_DARK) return true;
  if (scheme == SCHEME_LIGHT) return false;
  return std::nullopt;
}

}  // namespace

std::optional<bool> portal_prefers_dark() {
  if (!session_bus_known()) return std::nullopt;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return std::nullopt;
  // Only a running portal: starting one could take longer than the window's start.
  const QDBusConnectionInterface* names = bus.interface();
  if (!names || !names->isServiceRegistered(QString::fromLatin1(PORTAL_SERVICE)).value()) return std::nullopt;
  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(PORTAL_SERVICE), QString::fromLatin1(PORTAL_PATH),
                                                     QString::fromLatin1(PORTAL_SETTINGS), QStringLiteral("Read"));
  call << QString::fromLatin1(APPEARANCE_NAMESPACE) << QString::fromLatin1(COLOR_SCHEME_KEY);
  const QDBusMessage reply = bus.call(call, QDBus::Block, PORTAL_TIMEOUT_MS);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    debug_log("colour scheme: no answer from the settings portal");
    return std::nullopt;
  }
  return scheme_from(reply.arguments().front());
}

bool system_prefers_dark() {
  if (const char* forced = std::getenv("QUORVANTIX_COLOR_SCHEME")) {
    if (tlib::equals_ascii_ci(forced, "dark")) return true;
    if (tlib::equals_ascii_ci(forced, "light")) return false;
  }
  if (const auto portal = portal_prefers_dark()) return *portal;
  if (const char* gtk = std::getenv("GTK_THEME"); gtk && tlib::ascii_lower(gtk).find("dark") != std::string::npos)
    return true;
  const QPalette pal = QGuiApplication::palette();
  return pal.color(QPalette::Window).lightness() < pal.color(QPalette::WindowText).lightness();
}

ColourSchemeWatcher::ColourSchemeWatcher(std::function<void(bool dark)> changed, QObject* parent)
    : QObject(parent), changed_(std::move(changed)) {
  if (!session_bus_known()) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // Qt follows the name's owner, so a portal started after us is heard as well. Qt 6.4 answers
  // false here even when the match rule is in place, so the answer is not taken as the outcome.
  (void)bus.connect(QString::fromLatin1(PORTAL_SERVICE), QString::fromLatin1(PORTAL_PATH), QString::fromLatin1(PORTAL_SETTINGS),
                    QStringLiteral("SettingChanged"), this,
                    SLOT(on_setting_changed(QDBusMessage)));
  watching_ = true;
}

void ColourSchemeWatcher::on_setting_changed(const QDBusMessage& message) {
  const QVariantList arguments = message.arguments();
  if (arguments.size() < 2 || arguments[0].toString() != QLatin1String(APPEARANCE_NAMESPACE) ||
      arguments[1].toString() != QLatin1String(COLOR_SCHEME_KEY))
    return;
  if (changed_) changed_(system_prefers_dark());
}

}  // namespace tlib::dialog
