#include "service/update_answer.hpp"

#include <nlohmann/json.hpp>

#include "tlib/http.hpp"
#include "tlib/text.hpp"

namespace service {

namespace {

using nlohmann::json;

// Field sizes of the answer: longer values are cut to these many characters.
constexpr std::size_t LINK_CHARS = 1023;
constexpr std::size_t STYLE_CHARS = 15;
constexpr std::size_t TEXT_CHARS = 511;
constexpr std::size_t FLAG_CHARS = 63;

std::string first_chars(const std::string& s, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; i < s.size() && n < count; ++n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return s.substr(0, i);
}

// A member along a dotted path as text: a string as it is, a number or true/false as its JSON
// text; null, an object, an array or nothing at all is absent.
std::optional<std::string> member_text(const json& root, std::initializer_list<const char*> path, std::size_t chars) {
  const json* at = &root;
  for (const char* name : path) {
    if (!at->is_object()) return std::nullopt;
    const auto it = at->find(name);
    if (it == at->end()) return std::nullopt;
    at = &*it;
  }
  if (at->is_string()) return first_chars(at->get<std::string>(), chars);
  if (at->is_number() || at->is_boolean()) return first_chars(at->dump(), chars);
  return std::nullopt;
}

std::optional<std::string> link(const json& root, std::initializer_list<const char*> path) {
  auto text = member_text(root, path, LINK_CHARS);
  if (!text || !tlib::http::is_absolute_web_url(*text)) return std::nullopt;
  return std::string(tlib::trim_white_space(*text));
}

}  // namespace

UpdateAnswer read_update_answer(std::string_view body) {
  UpdateAnswer answer;
  const json root = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!root.is_object()) return answer;
  answer.update = link(root, {"update"});
  answer.notify = link(root, {"notify"});
  answer.url = link(root, {"info", "url"});
  answer.text = member_text(root, {"info", "text"}, TEXT_CHARS).value_or("");
  const std::string style = tlib::ascii_lower(member_text(root, {"info", "style"}, STYLE_CHARS).value_or(""));
  answer.style = style == "hold" ? UpdateStyle::Hold : style == "note" ? UpdateStyle::Note : UpdateStyle::None;
  const std::string flag = tlib::ascii_lower(member_text(root, {"info", "flag"}, FLAG_CHARS).value_or(""));
  answer.stay_on_top = flag.find("stayontop") != std::string::npos;
  return answer;
}

}  // namespace service
