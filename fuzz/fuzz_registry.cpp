// The registry store's text form, read and written back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/registry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto hive = platform::registry::parse_hive(text);
  // Refused text ends the run here, as there is no Hive to format; only accepted input reaches the
  // writer and the second parse.
  if (!hive) return 0;
  const auto again = platform::registry::parse_hive(platform::registry::format_hive(*hive));
  (void)again;
  return 0;
}
