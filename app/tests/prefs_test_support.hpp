// What the preferences tests share: the stored value of one settings key as text.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "core/settings.hpp"

namespace app_test {

// The integer or text stored under the key, "-" when there is none.
inline std::string stored_setting(std::string_view key) {
  const auto s = core::load_settings();
  const auto* v = core::find_setting(s.entries, key);
  if (!v) return "-";
  if (const auto* i = std::get_if<std::int64_t>(v)) return std::to_string(*i);
  return std::get<std::string>(*v);
}

}  // namespace app_test
