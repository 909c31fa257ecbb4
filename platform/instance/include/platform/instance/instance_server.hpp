// The listening side of an instance socket; lives on the thread of a Qt event loop.
#pragma once

#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/instance/instance.hpp"

class QLocalServer;
class QLocalSocket;

namespace platform::instance {

class InstanceServer : public QObject {
 public:
  using Handler = std::function<void(const std::string& message)>;

  explicit InstanceServer(Handler handler, QObject* parent = nullptr);
  ~InstanceServer() override;

  // Listens on this process's socket of `role` (0600 in the 0700 folder).
  Result<void> listen(std::string_view role);
  // Listens at an exact path (tests and callers with a fixed place).
  Result<void> listen_at(const std::filesystem::path& path);
  const std::filesystem::path& path() const { return path_; }

 private:
  void on_new_connection();
  void on_ready_read(QLocalSocket* socket);

  Handler handler_;
  QLocalServer* server_ = nullptr;
  std::filesystem::path path_;
};

// True when the peer of a connected local socket runs under this process's user id.
bool peer_is_same_user(int socket_fd);

}  // namespace platform::instance
