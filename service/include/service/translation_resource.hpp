// The translation resource: plain UTF-8 text, or "TPK1", a 32-bit little-endian count of
// unpacked bytes and the text packed with XPRESS Huffman.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace service {

inline constexpr std::string_view PACKED_MAGIC = "TPK1";
inline constexpr std::size_t PACKED_HEADER_BYTES = 8;
// A translation table is a few kilobytes; a header asking for more is damaged.
inline constexpr std::uint32_t MAX_UNPACKED_BYTES = 16u << 20;

// The text of the resource; an error text for an empty or damaged one.
std::expected<std::string, std::string> unpack_resource(std::span<const std::uint8_t> resource);

// The resource built into the program.
std::span<const std::uint8_t> builtin_translation_resource();

}  // namespace service
