#include "platform/instance/instance_server.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QVariant>

namespace platform::instance {

namespace fs = std::filesystem;

namespace {

// The bytes of a connection not yet ended by LF, kept on the socket itself.
constexpr const char* PENDING_PROPERTY = "qv_pending_line";

// A peer that breaks the framing gets nothing more delivered.
void drop_connection(QLocalSocket* socket) {
  socket->setProperty(PENDING_PROPERTY, QByteArray());
  socket->disconnect();
  socket->abort();
  socket->deleteLater();
}

}  // namespace

bool peer_is_same_user(int socket_fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(socket_fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
  return cred.uid == geteuid();
}

InstanceServer::InstanceServer(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {}

InstanceServer::~InstanceServer() {
  if (server_ && server_->isListening()) {
    server_->close();
    std::error_code ec;
    fs::remove(path_, ec);
  }
}

Result<void> InstanceServer::listen(std::string_view role) {
  auto path = socket_path(role, static_cast<long>(getpid()));
  if (!path) return std::unexpected(path.error());
  return listen_at(*path);
}

Result<void> InstanceServer::listen_at(const fs::path& path) {
  if (server_) return std::unexpected(InstanceError{path.string() + ": already listening"});
  // A socket under our own name was left by an ended process that had our pid.
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
    std::error_code ec;
    fs::remove(path, ec);
  }
  auto* server = new QLocalServer(this);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(QString::fromStdString(path.string()))) {
    std::string why = server->errorString().toStdString();
    delete server;
    return std::unexpected(InstanceError{path.string() + ": cannot listen: " + why});
  }
  // Only our user may connect; the folder is 0700 already, the socket needs no execute bit.
  std::error_code ec;
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, ec);
  server_ = server;
  path_ = path;
  connect(server_, &QLocalServer::newConnection, this, &InstanceServer::on_new_connection);
  return {};
}

void InstanceServer::on_new_connection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peer_is_same_user(static_cast<int>(socket->socketDescriptor()))) {
      socket->abort();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { on_ready_read(socket); });
    // A last line the peer ended without LF still counts once the peer has closed.
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
      on_ready_read(socket);
      const QByteArray rest = socket->property(PENDING_PROPERTY).toByteArray();
      socket->setProperty(PENDING_PROPERTY, QByteArray());
      const std::string line(rest.constData(), static_cast<std::size_t>(rest.size()));
      if (valid_message(line)) handler_(line);
    });
    if (socket->bytesAvailable() > 0) on_ready_read(socket);
  }
}

void InstanceServer::on_ready_read(QLocalSocket* socket) {
  QByteArray pending = socket->property(PENDING_PROPERTY).toByteArray();
  pending += socket->readAll();
  qsizetype start = 0;
  for (qsizetype lf; (lf = pending.indexOf('\n', start)) >= 0; start = lf + 1) {
    qsizetype end = lf;
    if (end > start && pending[end - 1] == '\r') --end;
    if (static_cast<std::size_t>(end - start) > MAX_MESSAGE_BYTES) {
      drop_connection(socket);
      return;
    }
    const std::string line(pending.constData() + start, static_cast<std::size_t>(end - start));
    if (valid_message(line)) handler_(line);
  }
  pending.remove(0, start);
  if (static_cast<std::size_t>(pending.size()) > MAX_MESSAGE_BYTES) {
    drop_connection(socket);
    return;
  }
  socket->setProperty(PENDING_PROPERTY, pending);
}

}  // namespace platform::instance
