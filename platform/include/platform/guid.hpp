#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

using Guid = std::array<std::uint8_t, 16>;

// 16 random bytes with the version-4 and variant bits set.
Guid new_guid();
// The 38-character upper-case brace form, e.g. "{0F8FAD5B-D9CB-469F-A165-70867728950E}".
std::string guid_text(const Guid& guid);
inline std::string new_guid_text() { return guid_text(new_guid()); }

}  // namespace platform
