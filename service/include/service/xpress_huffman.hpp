// Decoder of the LZ77+Huffman ("XPRESS Huffman") compression format, Windows compression
// format 4. Input is untrusted: every read and every copy is bounds-checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace service {

// Unpacks `input` into exactly `output_size` bytes; an error text names the fault.
std::expected<std::vector<std::uint8_t>, std::string> xpress_huffman_decompress(std::span<const std::uint8_t> input,
                                                                                std::size_t output_size);

}  // namespace service
