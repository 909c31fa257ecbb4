// SipHash-1-3 over two 64-bit words, keyed per call: the random-name generator's mixer.
#pragma once

#include <array>
#include <cstdint>

namespace core {

using SipKey = std::array<std::uint64_t, 2>;
SipKey random_sip_key();
std::uint64_t precise_time_ns();
std::uint64_t siphash13(const SipKey& key, std::uint64_t a, std::uint64_t b);

}  // namespace core
