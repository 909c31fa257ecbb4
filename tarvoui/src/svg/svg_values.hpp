// Attribute values of the SVG subset: numbers and colours in the CSS grammar, number lists and
// transform lists. Every number that comes out is finite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tui {

// Affine matrix a b c d e f: x' = a x + c y + e, y' = b x + d y + f.
struct SvgMatrix {
  float m[6] = {1, 0, 0, 1, 0, 0};
};

// Applies `inner` first, then `outer`.
SvgMatrix svg_multiply(const SvgMatrix& outer, const SvgMatrix& inner);
void svg_apply(const SvgMatrix& matrix, float x, float y, float* out_x, float* out_y);
bool svg_matrix_finite(const SvgMatrix& matrix);

// A number at text[position] after separators (white space, and commas when allowed).
bool svg_read_number(std::string_view text, std::size_t& position, float& out, bool commas = true);
// A whole value that is a number optionally followed by "px" (white space around allowed).
bool svg_length(std::string_view value, float& out);
// A number optionally followed by "%"; percent tells which.
bool svg_number_or_percent(std::string_view value, float& out, bool& percent);
// One CSS colour and nothing else; "currentcolor" gives SVG_CURRENT_COLOUR.
bool svg_colour(std::string_view value, std::uint32_t& out);
// Multiplies the functions of a transform list (rightmost applied first) onto `matrix`.
void svg_transform_list(std::string_view value, SvgMatrix& matrix);
std::string_view svg_trim(std::string_view text);

}  // namespace tui
