#include "dom/tags.hpp"

#include "text/name_table.hpp"

namespace tui {
namespace {

// Sorted by name in byte order; the ids happen to follow the same order.
constexpr NameEntry KNOWN_TAGS[] = {
    {"a", TAG_A},           {"body", TAG_BODY},       {"br", TAG_BR},         {"button", TAG_BUTTON},
    {"caption", TAG_CAPTION}, {"col", TAG_COL},       {"colgroup", TAG_COLGROUP}, {"div", TAG_DIV},
    {"footer", TAG_FOOTER}, {"h1", TAG_H1},           {"h2", TAG_H2},         {"h3", TAG_H3},
    {"h4", TAG_H4},         {"h5", TAG_H5},           {"h6", TAG_H6},         {"head", TAG_HEAD},
    {"header", TAG_HEADER}, {"hr", TAG_HR},           {"html", TAG_HTML},     {"img", TAG_IMG},
    {"input", TAG_INPUT},   {"label", TAG_LABEL},     {"li", TAG_LI},         {"link", TAG_LINK},
    {"main", TAG_MAIN},     {"meta", TAG_META},       {"nav", TAG_NAV},       {"ol", TAG_OL},
    {"option", TAG_OPTION}, {"p", TAG_P},             {"script", TAG_SCRIPT}, {"section", TAG_SECTION},
    {"select", TAG_SELECT}, {"span", TAG_SPAN},       {"style", TAG_STYLE},   {"table", TAG_TABLE},
    {"tbody", TAG_TBODY},   {"td", TAG_TD},           {"textarea", TAG_TEXTAREA}, {"tfoot", TAG_TFOOT},
    {"th", TAG_TH},         {"thead", TAG_THEAD},     {"title", TAG_TITLE},   {"tr", TAG_TR},
    {"ul", TAG_UL},
};
static_assert(sizeof(KNOWN_TAGS) / sizeof(KNOWN_TAGS[0]) == TAG_COUNT);

}  // namespace

std::int16_t tag_lookup(const char* name, std::size_t length) {
  return static_cast<std::int16_t>(name_table_lookup(KNOWN_TAGS, TAG_COUNT, name, length));
}

const char* tag_name(std::int16_t tag) {
  return (tag >= 0 && tag < TAG_COUNT) ? KNOWN_TAGS[tag].name : nullptr;
}

}  // namespace tui
