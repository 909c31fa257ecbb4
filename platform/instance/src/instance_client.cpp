/*
 * Sends one message line to a listening instance over its local socket and blocks until the bytes
 * have left the process; the message is checked before a connection is tried.
 */
#include <QLocalSocket>

#include "platform/instance/instance.hpp"

namespace platform::instance {

Result<void> send_to_socket(const std::filesystem::path& path, std::string_view message,
                            std::chrono::milliseconds timeout) {
  if (!valid_message(message)) return std::unexpected(InstanceError{"not a message line"});
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(path.string()), QIODevice::WriteOnly);
  const auto fail = [&](const char* what) {
    return std::unexpected(InstanceError{path.string() + ": " + what + ": " + socket.errorString().toStdString()});
  };
  // The timeout bounds each wait on its own, so the whole call can take longer than this.
  const int wait_ms = static_cast<int>(timeout.count());
  if (!socket.waitForConnected(wait_ms)) return fail("cannot connect");
  std::string line(message);
  line += '\n';
  if (socket.write(line.data(), static_cast<qint64>(line.size())) != static_cast<qint64>(line.size()))
    return fail("cannot write");
  // write() may only fill Qt's buffer, so success waits until that buffer is empty; it does not
  // mean the peer has read the line.
  while (socket.bytesToWrite() > 0)
    if (!socket.waitForBytesWritten(wait_ms)) return fail("cannot write");
  socket.disconnectFromServer();
  return {};
}

}  // namespace platform::instance
