// The settings file reader, and its writer over what the reader took.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto entries = core::parse_settings_text(text);
  const auto again = core::parse_settings_text(core::settings_text(entries));
  (void)again;
  return 0;
}
