#pragma once
// Parsers of the compound value forms; each stores its records in the sheet's
// arena and returns a css_value whose aux is the record count.
#include <cstdint>

#include "css/tokenizer.hpp"
#include "css/values.hpp"

namespace tui {

struct StyleSheet;

// Token range helpers: [begin, end) inside a list.
struct TokenSpan {
  const CssToken* tokens;
  int end;
};

bool parse_bg_longhand(StyleSheet& sheet, int property, const TokenList& list, CssValue& out);
bool parse_background(StyleSheet& sheet, const TokenList& list, CssValue& layers, uint32_t& color);
bool parse_image(StyleSheet& sheet, TokenSpan span, int& index, BgLayer& layer);
bool parse_url(StyleSheet& sheet, TokenSpan span, int& index, uint32_t& name);
bool parse_gradient(StyleSheet& sheet, TokenSpan span, int& index, const Gradient*& out);
// Number of items used: 0 when there is no position, -1 when it is malformed.
int parse_position(TokenSpan span, int& index, CssLength& x, CssLength& y);
bool parse_bg_size(TokenSpan span, int& index, BgLayer& layer);
bool parse_repeat(const CssToken& token, uint8_t& repeat_x, uint8_t& repeat_y);
bool parse_position_value(StyleSheet& sheet, const TokenList& list, CssValue& out);

bool parse_shadows(StyleSheet& sheet, const TokenList& list, CssValue& out);
bool parse_transform_list(StyleSheet& sheet, const TokenList& list, CssValue& out);
bool parse_single_transform(StyleSheet& sheet, int property, const TokenList& list, CssValue& out);
bool parse_filters(StyleSheet& sheet, const TokenList& list, CssValue& out);

bool parse_timing_function(TokenSpan span, int& index, TimingFunction& out);
bool parse_transitions(StyleSheet& sheet, const TokenList& list, CssValue& out);
bool parse_animations(StyleSheet& sheet, const TokenList& list, CssValue& out);

bool parse_track_list(StyleSheet& sheet, int property, const TokenList& list, CssValue& out);
bool parse_track_size(const CssToken& token, bool allow_fr, CssLength& out);
bool parse_grid_line(const CssToken* tokens, int count, CssValue& out);
bool parse_grid_areas(StyleSheet& sheet, const TokenList& list, CssValue& out);

bool parse_content(StyleSheet& sheet, const TokenList& list, CssValue& out);
// Decodes CSS string escapes into out (capacity bytes); returns the bytes written.
size_t css_unescape(const char* text, size_t length, char* out, size_t capacity);

// Index just past the ")" that closes the function or "(" at index (nesting counted);
// -1 when unclosed.
int matching_paren(TokenSpan span, int index);

}  // namespace tui
