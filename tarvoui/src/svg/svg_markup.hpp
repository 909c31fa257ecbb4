// The tag scanner of the SVG subset: just enough XML to walk start and end tags with their
// attributes. Entities are not decoded and nothing is validated.
#pragma once

#include <cstddef>
#include <string_view>

namespace tui {

inline constexpr int SVG_MAX_ATTRIBUTES = 40;

struct SvgAttribute {
  std::string_view name;
  std::string_view value;
};

enum SvgMarkupKind { SVG_MARKUP_END_OF_TEXT, SVG_MARKUP_OTHER, SVG_MARKUP_START, SVG_MARKUP_END };

struct SvgTag {
  SvgMarkupKind kind;
  std::string_view name;
  bool self_closing;
  SvgAttribute attributes[SVG_MAX_ATTRIBUTES];
  int attribute_count;

  std::string_view attribute(std::string_view attribute_name) const;
};

// Reads the next piece of markup at or after position; comments, processing instructions and
// declarations come back as OTHER. Returns the position after it.
std::size_t svg_next_tag(std::string_view text, std::size_t position, SvgTag& tag);
// Position after the end tag that matches an open element of this name (nesting counted).
std::size_t svg_skip_element(std::string_view text, std::size_t position, std::string_view name);

inline bool svg_is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace tui
