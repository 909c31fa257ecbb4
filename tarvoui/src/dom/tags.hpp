// The HTML tags the library knows, by small id. Other names are elements with tag id -1:
// styled by name, without built-in behaviour.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tui {

enum TagId : std::int16_t {
  TAG_UNKNOWN = -1,
  TAG_A = 0, TAG_BODY, TAG_BR, TAG_BUTTON, TAG_CAPTION, TAG_COL, TAG_COLGROUP, TAG_DIV, TAG_FOOTER,
  TAG_H1, TAG_H2, TAG_H3, TAG_H4, TAG_H5, TAG_H6, TAG_HEAD, TAG_HEADER, TAG_HR, TAG_HTML, TAG_IMG,
  TAG_INPUT, TAG_LABEL, TAG_LI, TAG_LINK, TAG_MAIN, TAG_META, TAG_NAV, TAG_OL, TAG_OPTION, TAG_P,
  TAG_SCRIPT, TAG_SECTION, TAG_SELECT, TAG_SPAN, TAG_STYLE, TAG_TABLE, TAG_TBODY, TAG_TD, TAG_TEXTAREA,
  TAG_TFOOT, TAG_TH, TAG_THEAD, TAG_TITLE, TAG_TR, TAG_UL,
  TAG_COUNT
};

// Exact comparison: callers pass lower-cased names.
std::int16_t tag_lookup(const char* name, std::size_t length);
// Name of a known tag id, or null.
const char* tag_name(std::int16_t tag);

}  // namespace tui
