#include "service/translation_resource.hpp"

#include <cstring>

#include "service/xpress_huffman.hpp"

extern "C" const unsigned char qv_service_translations[];
extern "C" const unsigned char qv_service_translations_end[];

namespace service {

std::expected<std::string, std::string> unpack_resource(std::span<const std::uint8_t> resource) {
  if (resource.empty()) return std::unexpected(std::string("empty resource"));
  if (resource.size() < PACKED_HEADER_BYTES || std::memcmp(resource.data(), PACKED_MAGIC.data(), PACKED_MAGIC.size()) != 0)
    return std::string(reinterpret_cast<const char*>(resource.data()), resource.size());
  const std::uint32_t count = resource[4] | resource[5] << 8 | resource[6] << 16 | std::uint32_t{resource[7]} << 24;
  if (count > MAX_UNPACKED_BYTES) return std::unexpected(std::string("unpacked size too large"));
  auto bytes = xpress_huffman_decompress(resource.subspan(PACKED_HEADER_BYTES), count);
  if (!bytes) return std::unexpected(bytes.error());
  return std::string(bytes->begin(), bytes->end());
}

std::span<const std::uint8_t> builtin_translation_resource() {
  return {qv_service_translations, static_cast<std::size_t>(qv_service_translations_end - qv_service_translations)};
}

}  // namespace service
