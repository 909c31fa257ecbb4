#include "svg/svg_markup.hpp"

namespace tui {
namespace {

std::size_t skip_past(std::string_view text, std::size_t position, std::string_view end) {
  const std::size_t at = text.find(end, position);
  return at == std::string_view::npos ? text.size() : at + end.size();
}

bool ends_name(char c) { return svg_is_space(c) || c == '/' || c == '>'; }

}  // namespace

std::string_view SvgTag::attribute(std::string_view attribute_name) const {
  for (int i = 0; i < attribute_count; ++i) {
    if (attributes[i].name == attribute_name) return attributes[i].value;
  }
  return {};
}

std::size_t svg_next_tag(std::string_view text, std::size_t p, SvgTag& tag) {
  tag.kind = SVG_MARKUP_END_OF_TEXT;
  tag.name = {};
  tag.self_closing = false;
  tag.attribute_count = 0;
  p = text.find('<', p);
  if (p == std::string_view::npos) return text.size();
  const std::string_view rest = text.substr(p);
  if (rest.starts_with("<!--")) {
    tag.kind = SVG_MARKUP_OTHER;
    return skip_past(text, p + 4, "-->");
  }
  if (rest.starts_with("<!") || rest.starts_with("<?")) {
    tag.kind = SVG_MARKUP_OTHER;
    return skip_past(text, p + 2, ">");
  }
  ++p;
  tag.kind = SVG_MARKUP_START;
  if (p < text.size() && text[p] == '/') {
    tag.kind = SVG_MARKUP_END;
    ++p;
  }
  const std::size_t name_start = p;
  while (p < text.size() && !ends_name(text[p])) ++p;
  tag.name = text.substr(name_start, p - name_start);
  while (p < text.size()) {
    const char c = text[p];
    if (c == '>') return p + 1;
    if (svg_is_space(c)) {
      ++p;
      continue;
    }
    if (c == '/') {
      tag.self_closing = true;
      ++p;
      continue;
    }
    const std::size_t attr_start = p;
    while (p < text.size() && !ends_name(text[p]) && text[p] != '=') ++p;
    const std::string_view name = text.substr(attr_start, p - attr_start);
    std::string_view value;
    std::size_t q = p;
    while (q < text.size() && svg_is_space(text[q])) ++q;
    if (q < text.size() && text[q] == '=') {
      ++q;
      while (q < text.size() && svg_is_space(text[q])) ++q;
      if (q < text.size() && (text[q] == '"' || text[q] == '\'')) {
        const char quote = text[q++];
        std::size_t end = text.find(quote, q);
        if (end == std::string_view::npos) end = text.size();
        value = text.substr(q, end - q);
        p = end < text.size() ? end + 1 : end;
      } else {
        const std::size_t value_start = q;
        while (q < text.size() && !svg_is_space(text[q]) && text[q] != '>') ++q;
        value = text.substr(value_start, q - value_start);
        p = q;
      }
    }
    if (name.empty() && p == attr_start) ++p;  // a stray '=' cannot stall the scan
    if (!name.empty() && tag.attribute_count < SVG_MAX_ATTRIBUTES)
      tag.attributes[tag.attribute_count++] = SvgAttribute{name, value};
  }
  return text.size();
}

std::size_t svg_skip_element(std::string_view text, std::size_t p, std::string_view name) {
  int depth = 1;
  SvgTag tag;
  while (depth > 0) {
    p = svg_next_tag(text, p, tag);
    if (tag.kind == SVG_MARKUP_END_OF_TEXT) break;
    if (tag.name != name) continue;
    if (tag.kind == SVG_MARKUP_START && !tag.self_closing) ++depth;
    if (tag.kind == SVG_MARKUP_END) --depth;
  }
  return p;
}

}  // namespace tui
