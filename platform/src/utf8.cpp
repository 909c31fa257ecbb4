#include "platform/utf8.hpp"

namespace platform {

namespace {

constexpr unsigned char CONTINUATION_LOW = 0x80;
constexpr unsigned char CONTINUATION_HIGH = 0xBF;

// What a lead byte asks of the bytes after it. The second byte's range is narrower after
// E0, ED, F0 and F4: that is where overlong forms, surrogates and values past U+10FFFF would
// otherwise begin.
struct Lead {
  std::size_t continuations;  // 0 for ASCII; invalid leads are marked apart
  unsigned char second_low, second_high;
  bool valid;
};

Lead lead_of(unsigned char byte) {
  if (byte < 0x80) return {0, CONTINUATION_LOW, CONTINUATION_HIGH, true};
  if (byte >= 0xC2 && byte <= 0xDF) return {1, CONTINUATION_LOW, CONTINUATION_HIGH, true};
  if (byte == 0xE0) return {2, 0xA0, CONTINUATION_HIGH, true};
  if (byte == 0xED) return {2, CONTINUATION_LOW, 0x9F, true};
  if (byte >= 0xE1 && byte <= 0xEF) return {2, CONTINUATION_LOW, CONTINUATION_HIGH, true};
  if (byte == 0xF0) return {3, 0x90, CONTINUATION_HIGH, true};
  if (byte == 0xF4) return {3, CONTINUATION_LOW, 0x8F, true};
  if (byte >= 0xF1 && byte <= 0xF3) return {3, CONTINUATION_LOW, CONTINUATION_HIGH, true};
  return {0, 0, 0, false};  // a continuation byte, C0, C1 or F5 and above
}

// Length of the well-formed sequence at bytes[pos], or 0 when there is none; then
// `invalid_length` is the length of the maximal invalid subpart to replace.
std::size_t sequence_at(std::string_view bytes, std::size_t pos, std::size_t& invalid_length) {
  invalid_length = 1;
  const Lead lead = lead_of(static_cast<unsigned char>(bytes[pos]));
  if (!lead.valid) return 0;
  for (std::size_t k = 1; k <= lead.continuations; ++k) {
    if (pos + k >= bytes.size()) return 0;
    const auto byte = static_cast<unsigned char>(bytes[pos + k]);
    const unsigned char low = k == 1 ? lead.second_low : CONTINUATION_LOW;
    const unsigned char high = k == 1 ? lead.second_high : CONTINUATION_HIGH;
    if (byte < low || byte > high) return 0;
    invalid_length = k + 1;
  }
  return lead.continuations + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  Utf8Validator validator;
  return validator.feed(bytes) && validator.complete();
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    std::size_t invalid_length = 1;
    const std::size_t length = sequence_at(bytes, pos, invalid_length);
    if (length) {
      out.append(bytes.substr(pos, length));
      pos += length;
    } else {
      out.append(UTF8_REPLACEMENT);
      pos += invalid_length;
    }
  }
  return out;
}

bool Utf8Validator::feed(std::string_view bytes) {
  for (const char ch : bytes) {
    if (bad_) return false;
    const auto byte = static_cast<unsigned char>(ch);
    if (need_ > 0) {
      if (byte < low_ || byte > high_) {
        bad_ = true;
        break;
      }
      --need_;
      low_ = CONTINUATION_LOW;
      high_ = CONTINUATION_HIGH;
      continue;
    }
    const Lead lead = lead_of(byte);
    if (!lead.valid) {
      bad_ = true;
      break;
    }
    need_ = lead.continuations;
    low_ = lead.second_low;
    high_ = lead.second_high;
  }
  return !bad_;
}

}  // namespace platform
