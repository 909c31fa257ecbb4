#pragma once
// Parsers of the simple value forms: lengths, angles, times, colours and the
// length functions calc/min/max/clamp.
#include <cstdint>

#include "css/tokenizer.hpp"
#include "css/values.hpp"

namespace tui {

struct StyleSheet;

bool parse_length(const CssToken& token, CssLength& out);
bool parse_angle(const CssToken& token, float& degrees);
bool parse_time(const CssToken& token, float& milliseconds);

// Reads a colour at list[index]; on success moves index past it.
bool parse_color(const TokenList& list, int& index, uint32_t& color);
// The same over a token range [index, end).
bool parse_color_range(const CssToken* tokens, int end, int& index, uint32_t& color);

// The list must be exactly one function token, its arguments and the final ")".
bool parse_length_function(StyleSheet& sheet, const TokenList& list, CssValue& out);
// Evaluates a calc()-like function at tokens[index] (a function token) up to its ")";
// used by gradient stops. Returns the sum and moves index past the ")".
bool parse_calc_sum_at(const CssToken* tokens, int end, int& index, LinearSum& out);

// Float to integer without overflow: truncates toward zero and saturates.
int32_t saturate_to_int(float value);

}  // namespace tui
