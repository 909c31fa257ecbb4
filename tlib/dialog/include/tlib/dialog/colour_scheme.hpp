// The desktop's light or dark choice as the freedesktop settings portal tells it, and a watch on
// its changes. `system_prefers_dark` (common.hpp) asks the portal after the override.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QDBusMessage;

namespace tlib::dialog {

inline constexpr const char* PORTAL_SERVICE = "org.freedesktop.portal.Desktop";
inline constexpr const char* PORTAL_PATH = "/org/freedesktop/portal/desktop";
inline constexpr const char* PORTAL_SETTINGS = "org.freedesktop.portal.Settings";
inline constexpr const char* APPEARANCE_NAMESPACE = "org.freedesktop.appearance";
inline constexpr const char* COLOR_SCHEME_KEY = "color-scheme";
// A portal that does not answer in this time counts as absent.
inline constexpr int PORTAL_TIMEOUT_MS = 500;

// The portal's "color-scheme": 1 dark, 2 light; none for 0 (no preference), no session bus,
// no portal or any other answer.
std::optional<bool> portal_prefers_dark();

// Calls back with `system_prefers_dark()` after the portal announces a new colour scheme. Lives
// on the GUI thread; without a session bus it never calls.
class ColourSchemeWatcher : public QObject {
  Q_OBJECT

 public:
  explicit ColourSchemeWatcher(std::function<void(bool dark)> changed, QObject* parent = nullptr);
  // Whether a session bus was there to watch on.
  bool watching() const { return watching_; }

 private slots:
  void on_setting_changed(const QDBusMessage& message);

 private:
  std::function<void(bool)> changed_;
  bool watching_ = false;
};

}  // namespace tlib::dialog
