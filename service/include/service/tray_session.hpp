// Tray mode: the notification-area icon with its menu, the instance socket on which the main
// program announces settings changes, the drag hook and the optional update check.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>

#include "service/drag_hook.hpp"
#include "service/update_check.hpp"

class QAction;
class QIcon;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace platform::instance {
class InstanceServer;
}

namespace service {

struct ServiceContext;

// The maker's home page of the credits item, and the product's page shown after the
// broken-installation message; settings of the build.
extern const char* const MAKER_HOME_URL;
extern const char* const PRODUCT_HOME_URL;

inline constexpr int TRIM_AFTER_START_MS = 3000;

class TraySession : public QObject {
 public:
  using LinkOpener = std::function<void(const std::string& url)>;

  TraySession(ServiceContext& context, LinkOpener open_link, QObject* parent = nullptr);
  ~TraySession() override;

  // Shows the icon, listens on the tray's instance socket, installs the drag hook and, when
  // asked, starts the update check.
  void start(bool with_update_check);
  // Re-reads the language from the settings file and shows every text in it.
  void on_settings_changed();
  // The message a line on the instance socket stands for.
  void on_instance_message(const std::string& message);

  QSystemTrayIcon& icon() { return *icon_; }
  QMenu& menu() { return *menu_; }

 private:
  void refresh_texts();
  void on_menu_action(QAction* action);

  ServiceContext& context_;
  LinkOpener open_link_;
  std::unique_ptr<QMenu> menu_;
  QSystemTrayIcon* icon_ = nullptr;
  QAction* product_action_ = nullptr;
  QAction* credits_action_ = nullptr;
  QAction* exit_action_ = nullptr;
  QTimer* trim_timer_ = nullptr;
  platform::instance::InstanceServer* server_ = nullptr;
  std::unique_ptr<DragHook> drag_hook_;
  std::unique_ptr<UpdateCheck> update_check_;
};

// Gives freed memory back to the system, as after the menu or a drag.
void trim_working_set();

// The tray's icon, drawn at run time so that no image file has to ship beside the program.
QIcon tray_icon_image();

}  // namespace service
