/*
 * Cuts markup out of the text by searching for '<' and hands back names and values as views, so
 * the text must outlive every tag read from it. Each call to svg_next_tag resets the tag and
 * returns the position to pass to the next call; a caller loops until the kind is END_OF_TEXT.
 * svg_skip_element drives the same scanner to step over a whole subtree.
 */
#include "svg/svg_markup.hpp"

namespace tui {
namespace {

std::size_t skip_past(std::string_view text, std::size_t position, std::string_view end) {
  const std::size_t at = text.find(end, position);
  return at == std::string_view::npos ? text.size() : at + end.size();
}

bool ends_name(char c) { return svg_is_space(c) || c == '/' || c == '>'; }

}  // namespace

// The first attribute of that name wins. An absent attribute and an empty one both give an empty
// view, so callers cannot tell them apart.
std::string_view SvgTag::attribute(std::string_view attribute_name) const {
  for (int i = 0; i < attribute_count; ++i) {
    if (attributes[i].name == attribute_name) return attributes[i].value;
  }
  return {};
}

std::size_t svg_next_tag(std::string_view text, std::size_t pos, SvgTag& tag) {
  tag.kind = SVG_MARKUP_END_OF_TEXT;
  tag.name = {};
  tag.self_closing = false;
  tag.attribute_count = 0;
  pos = text.find('<', pos);
  if (pos == std::string_view::npos) return text.size();
  const std::string_view rest = text.substr(pos);
  if (rest.starts_with("<!--")) {
    tag.kind = SVG_MARKUP_OTHER;
    return skip_past(text, pos + 4, "-->");
  }
  if (rest.starts_with("<!") || rest.starts_with("<?")) {
    tag.kind = SVG_MARKUP_OTHER;
    return skip_past(text, pos + 2, ">");
  }
  ++pos;
  tag.kind = SVG_MARKUP_START;
  if (pos < text.size() && text[pos] == '/') {
    tag.kind = SVG_MARKUP_END;
    ++pos;
  }
  const std::size_t name_start = pos;
  while (pos < text.size() && !ends_name(text[pos])) ++pos;
  tag.name = text.substr(name_start, pos - name_start);
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '>') return pos + 1;
    if (svg_is_space(c)) {
      ++pos;
      continue;
    }
    if (c == '/') {
      tag.self_closing = true;
      ++pos;
      continue;
    }
    const std::size_t attr_start = pos;
    while (pos < text.size() && !ends_name(text[pos]) && text[pos] != '=') ++pos;
    const std::string_view name = text.substr(attr_start, pos - attr_start);
    std::string_view value;
    // q looks ahead for '=' while pos stays at the end of the name, so an attribute without a
    // value keeps an empty value and the scan resumes right after its name.
    std::size_t q = pos;
    while (q < text.size() && svg_is_space(text[q])) ++q;
    if (q < text.size() && text[q] == '=') {
      ++q;
      while (q < text.size() && svg_is_space(text[q])) ++q;
      if (q < text.size() && (text[q] == '"' || text[q] == '\'')) {
        const char quote = text[q++];
        std::size_t end = text.find(quote, q);
        if (end == std::string_view::npos) end = text.size();
        value = text.substr(q, end - q);
        pos = end < text.size() ? end + 1 : end;
      } else {
        const std::size_t value_start = q;
        while (q < text.size() && !svg_is_space(text[q]) && text[q] != '>') ++q;
        value = text.substr(value_start, q - value_start);
        pos = q;
      }
    }
    if (name.empty() && pos == attr_start) ++pos;  // a stray '=' cannot stall the scan
    // Attributes past the limit are still scanned, so the position stays right, but they are
    // dropped.
    if (!name.empty() && tag.attribute_count < SVG_MAX_ATTRIBUTES)
      tag.attributes[tag.attribute_count++] = SvgAttribute{name, value};
  }
  return text.size();
}

// Starts at depth 1 because the caller has already read the opening tag. Only tags of the same
// name count: in "<g></g></g>" the depth goes 2, 1, 0. A missing end tag ends the skip at the end
// of the text.
std::size_t svg_skip_element(std::string_view text, std::size_t pos, std::string_view name) {
  int depth = 1;
  SvgTag tag;
  while (depth > 0) {
    pos = svg_next_tag(text, pos, tag);
    if (tag.kind == SVG_MARKUP_END_OF_TEXT) break;
    if (tag.name != name) continue;
    if (tag.kind == SVG_MARKUP_START && !tag.self_closing) ++depth;
    if (tag.kind == SVG_MARKUP_END) --depth;
  }
  return pos;
}

}  // namespace tui
