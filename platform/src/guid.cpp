#include "platform/guid.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

Guid new_guid() {
  Guid g{};
  std::size_t got = 0;
  while (got < g.size()) {
    const ssize_t n = getrandom(g.data() + got, g.size() - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::abort();  // no entropy source at all: nothing sensible to name files with
    }
    got += static_cast<std::size_t>(n);
  }
  g[6] = static_cast<std::uint8_t>((g[6] & 0x0F) | 0x40);
  g[8] = static_cast<std::uint8_t>((g[8] & 0x3F) | 0x80);
  return g;
}

std::string guid_text(const Guid& g) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(38);
  s.push_back('{');
  for (std::size_t i = 0; i < g.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s.push_back('-');
    s.push_back(hex[g[i] >> 4]);
    s.push_back(hex[g[i] & 0xF]);
  }
  s.push_back('}');
  return s;
}

}  // namespace platform
