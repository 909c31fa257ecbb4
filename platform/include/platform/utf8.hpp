// UTF-8 checks and the lossy conversion that every module shares, so that text mended in one
// place compares equal to the same text mended in another.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// U+FFFD REPLACEMENT CHARACTER, encoded.
inline constexpr std::string_view UTF8_REPLACEMENT = "\xEF\xBF\xBD";

// Well-formed UTF-8 as the Unicode standard defines it: no overlong forms, no surrogates,
// nothing above U+10FFFF and no sequence cut short.
bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8, each maximal invalid subpart replaced by one U+FFFD (the Unicode
// standard's recommended practice, which browsers follow): a sequence cut short is one fault,
// while each byte of an overlong form, a surrogate or a value above U+10FFFF is a fault of its
// own, since no well-formed sequence starts that way.
std::string utf8_lossy(std::string_view bytes);

// UTF-8 checked piece by piece, for a stream read in chunks that may split a character.
class Utf8Validator {
 public:
  // False once anything fed so far is not UTF-8.
  bool feed(std::string_view bytes);
  // True when nothing fed so far is wrong and no character is left unfinished.
  bool complete() const { return !bad_ && need_ == 0; }

 private:
  std::size_t need_ = 0;  // continuation bytes still to come
  unsigned char low_ = 0x80, high_ = 0xBF;  // range of the next continuation byte
  bool bad_ = false;
};

}  // namespace platform
