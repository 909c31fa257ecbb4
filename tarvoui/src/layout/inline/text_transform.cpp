// text-transform on the Latin-1 letters only, in place on a copy, so byte offsets stay valid.
#include "memory/memory.hpp"
#include "layout/inline/inline_items.hpp"

namespace tui {
namespace {

// Two-byte Latin-1 letters: C3 80..BF is U+00C0..U+00FF.
bool latin1_upper(unsigned char second) { return second >= 0x80 && second <= 0x9E && second != 0x97; }
// 0xB7 is the division sign U+00F7, which lies among the small letters but has no capital.
bool latin1_lower(unsigned char second) { return second >= 0xA0 && second <= 0xBE && second != 0xB7; }

}  // namespace

// The length never changes: a small e acute, C3 A9, becomes C3 89, since the cases differ by 32 in
// the second byte just as they do in ASCII.
void transform_text_bytes(char* text, std::uint32_t length, std::uint8_t keyword) {
  auto* p = reinterpret_cast<unsigned char*>(text);
  bool word_start = true;
  for (std::uint32_t i = 0; i < length; ++i) {
    const unsigned char c = p[i];
    // A C3 in the last byte has no second byte to read, so it passes through unchanged.
    const bool pair = c == 0xC3 && i + 1 < length;
    const bool upper = keyword == KW_UPPERCASE || (keyword == KW_CAPITALIZE && word_start);
    if (keyword == KW_LOWERCASE) {
      if (c >= 'A' && c <= 'Z') p[i] = static_cast<unsigned char>(c + 32);
      else if (pair && latin1_upper(p[i + 1])) p[i + 1] = static_cast<unsigned char>(p[i + 1] + 32);
    } else if (upper) {
      if (c >= 'a' && c <= 'z') p[i] = static_cast<unsigned char>(c - 32);
      // U+00DF and U+00FF have no capital inside Latin-1 and stay.
      else if (pair && latin1_lower(p[i + 1])) p[i + 1] = static_cast<unsigned char>(p[i + 1] - 32);
    }
    // Tests the byte as it was read: "well-known" becomes "Well-Known", while a digit ends the
    // word start, so "3d" stays as it is.
    if (keyword == KW_CAPITALIZE) word_start = c == '\t' || c == '\n' || c == ' ' || c == '-';
    if (pair) ++i;
  }
}

void apply_text_transform(LayoutContext*, Node* text, std::uint8_t keyword) {
  LayoutBox* b = ensure_box(text);
  if (!b) return;
  // Freed ahead of the early returns, so those leave a null pointer and not the result of an
  // earlier keyword.
  mem_free(b->transformed_text);
  b->transformed_text = nullptr;
  if (keyword != KW_UPPERCASE && keyword != KW_LOWERCASE && keyword != KW_CAPITALIZE) return;
  if (!text->text) return;
  auto* copy = static_cast<char*>(mem_alloc(std::size_t{text->text_length} + 1));
  if (!copy) return;
  std::memcpy(copy, text->text, text->text_length);
  copy[text->text_length] = 0;
  transform_text_bytes(copy, text->text_length, keyword);
  b->transformed_text = copy;
}

}  // namespace tui
