// Small UTF-8 helpers shared by the settings reader and the translation table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core::utf8 {

// Decodes the scalar value at `pos` and advances past it; none on a malformed sequence.
std::optional<char32_t> next(std::string_view text, std::size_t& pos);
bool is_space(char32_t c);  // Unicode White_Space
std::string_view trim_space(std::string_view text);
void append(std::string& out, char32_t c);
std::string ascii_upper(std::string_view text);
std::string ascii_lower(std::string_view text);
bool iequals_ascii(std::string_view a, std::string_view b);

}  // namespace core::utf8
