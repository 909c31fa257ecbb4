#include "service/uri_list.hpp"

#include <QByteArray>

#include "tlib/text.hpp"

namespace service {

std::vector<std::string> local_paths_from_uri_list(std::string_view text) {
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (line.size() < 5 || !tlib::equals_ascii_ci(line.substr(0, 5), "file:")) continue;
    std::string_view rest = line.substr(5);
    if (rest.starts_with("//")) {
      rest.remove_prefix(2);
      const std::size_t slash = rest.find('/');
      if (slash == std::string_view::npos) continue;
      const std::string_view host = rest.substr(0, slash);
      if (!host.empty() && !tlib::equals_ascii_ci(host, "localhost")) continue;
      rest.remove_prefix(slash);
    }
    if (!rest.starts_with('/')) continue;
    const QByteArray decoded = QByteArray::fromPercentEncoding(QByteArray(rest.data(), static_cast<qsizetype>(rest.size())));
    paths.emplace_back(decoded.constData(), static_cast<std::size_t>(decoded.size()));
  }
  return paths;
}

}  // namespace service
