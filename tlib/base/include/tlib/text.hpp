#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tlib {

// Length in bytes of a Unicode White_Space character that starts at s[i], or 0.
std::size_t white_space_length_at(std::string_view s, std::size_t i);

// The text without Unicode White_Space at either end.
std::string_view trim_white_space(std::string_view s);

// True when the text is empty or only Unicode White_Space.
inline bool is_blank(std::string_view s) { return trim_white_space(s).empty(); }

// The text when it holds something other than white space, else nothing.
std::optional<std::string> non_blank(std::optional<std::string> text);

// ASCII-only case folding and comparison; other bytes are compared as they are.
std::string ascii_lower(std::string_view s);
bool equals_ascii_ci(std::string_view a, std::string_view b);

}  // namespace tlib
