// The Unicode bidirectional algorithm for one paragraph: isolates and paired brackets, without
// explicit embeddings and overrides (their controls classify as BN).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tui {

enum BidiClassId : std::uint8_t {
  BIDI_L, BIDI_R, BIDI_AL, BIDI_EN, BIDI_ES, BIDI_ET, BIDI_AN, BIDI_CS, BIDI_NSM,
  BIDI_BN, BIDI_B, BIDI_S, BIDI_WS, BIDI_ON, BIDI_LRI, BIDI_RLI, BIDI_FSI, BIDI_PDI,
};

enum BidiParagraphMode : int { BIDI_MODE_LTR = 1, BIDI_MODE_RTL = 2, BIDI_MODE_FIRST_STRONG = 3 };

std::uint8_t bidi_class(std::uint32_t code_point);

// The closing bracket paired with an opening one, 0 when the code point opens none.
std::uint32_t bidi_closing_bracket(std::uint32_t code_point);
// The opening bracket a closing one pairs with, 0 when the code point closes none.
std::uint32_t bidi_opening_bracket(std::uint32_t code_point);

// Resolves the embedding level of every entry (classes as input; code_points, which may be null,
// only feed bracket pairing). Returns the paragraph level, or -1 when working memory cannot be
// had, in which case every level is the paragraph level.
int bidi_resolve(const std::uint8_t* classes, const std::uint32_t* code_points, std::size_t count, int mode,
                 std::uint8_t* levels);
// Rule L1: separators and trailing white space back to the paragraph level.
void bidi_l1(const std::uint8_t* classes, std::uint8_t* levels, std::size_t count, int paragraph_level);
// Rule L2: order[visual position] = logical index.
void bidi_reorder(const std::uint8_t* levels, std::size_t count, std::uint32_t* order);

// 0 for L, 1 for R or AL, -1 when there is no strong class in [start, end) outside isolates.
int first_strong(const std::uint8_t* classes, std::size_t start, std::size_t end);
// 1 left-to-right, 2 right-to-left, 0 when there is no strong character outside isolates.
int text_direction(const char* text, std::size_t length);
// Whether the text holds R, AL or AN code points or isolate controls.
bool has_rtl(const char* text, std::size_t length);

}  // namespace tui
