#pragma once
// Parsers of the compound value forms; each stores its records in the sheet's
// arena and returns a css_value whose aux is the record count.
#include <cstdint>

#include "css/tokenizer.hpp"
#include "css/values.hpp"

namespace tui {

struct style_sheet;

// Token range helpers: [begin, end) inside a list.
struct token_span {
  const css_token* tokens;
  int end;
};

bool parse_bg_longhand(style_sheet& sheet, int property, const token_list& list, css_value& out);
bool parse_background(style_sheet& sheet, const token_list& list, css_value& layers, uint32_t& color);
bool parse_image(style_sheet& sheet, token_span span, int& index, bg_layer& layer);
bool parse_url(style_sheet& sheet, token_span span, int& index, uint32_t& name);
bool parse_gradient(style_sheet& sheet, token_span span, int& index, const gradient*& out);
// Number of items used: 0 when there is no position, -1 when it is malformed.
int parse_position(token_span span, int& index, css_length& x, css_length& y);
bool parse_bg_size(token_span span, int& index, bg_layer& layer);
bool parse_repeat(const css_token& token, uint8_t& rx, uint8_t& ry);
bool parse_position_value(style_sheet& sheet, const token_list& list, css_value& out);

bool parse_shadows(style_sheet& sheet, const token_list& list, css_value& out);
bool parse_transform_list(style_sheet& sheet, const token_list& list, css_value& out);
bool parse_single_transform(style_sheet& sheet, int property, const token_list& list, css_value& out);
bool parse_filters(style_sheet& sheet, const token_list& list, css_value& out);

bool parse_timing_function(token_span span, int& index, timing_function& out);
bool parse_transitions(style_sheet& sheet, const token_list& list, css_value& out);
bool parse_animations(style_sheet& sheet, const token_list& list, css_value& out);

bool parse_track_list(style_sheet& sheet, int property, const token_list& list, css_value& out);
bool parse_track_size(const css_token& token, bool allow_fr, css_length& out);
bool parse_grid_line(const css_token* tokens, int count, css_value& out);
bool parse_grid_areas(style_sheet& sheet, const token_list& list, css_value& out);

bool parse_content(style_sheet& sheet, const token_list& list, css_value& out);
// Decodes CSS string escapes into out (capacity bytes); returns the bytes written.
size_t css_unescape(const char* text, size_t length, char* out, size_t capacity);

// Index just past the ")" that closes the function or "(" at index (nesting counted);
// -1 when unclosed.
int matching_paren(token_span span, int index);

}  // namespace tui
