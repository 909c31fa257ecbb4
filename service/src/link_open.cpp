#include "service/link_open.hpp"

#include <unistd.h>

#include <QProcess>
#include <QString>
#include <QUrl>

namespace service {

bool is_openable_link(std::string_view url) {
  for (const unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return false;
  const QUrl parsed(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())), QUrl::StrictMode);
  const QString scheme = parsed.scheme().toLower();
  return parsed.isValid() && (scheme == "http" || scheme == "https") && !parsed.host().isEmpty();
}

bool open_link(std::string_view url) {
  if (!is_openable_link(url) || geteuid() == 0) return false;
  return QProcess::startDetached("xdg-open", {QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size()))});
}

}  // namespace service
