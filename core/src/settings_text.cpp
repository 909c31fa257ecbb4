// Reading and writing the line form of the settings file.
#include <charconv>

#include "core/settings.hpp"
#include "utf8_text.hpp"

namespace core {

namespace {

bool is_key_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// std::from_chars takes no leading plus, so the sign is cut off and only a minus is put back.
// Converting with the minus in place lets the smallest 64-bit value parse, which its positive
// digits alone would overflow. A second sign, as in "--5", fails the digit test.
std::optional<std::int64_t> parse_int(std::string_view v) {
  const bool negative = !v.empty() && v[0] == '-';
  std::string_view digits = (!v.empty() && (v[0] == '+' || v[0] == '-')) ? v.substr(1) : v;
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  std::string text = negative ? "-" : "";
  text += digits;
  std::int64_t out = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The up-to-four characters after "\u"; consumes them from `pos`.
std::optional<char32_t> parse_unicode_escape(std::string_view inner, std::size_t& pos) {
  // Steps over whole UTF-8 characters, not bytes, so that `pos` never lands inside a multi-byte
  // one. Fewer than four characters are accepted only where the quoted text ends; a non-hex
  // character among them rejects the value.
  std::size_t end = pos;
  for (int n = 0; n < 4 && end < inner.size(); ++n) {
    if (!utf8::next(inner, end)) return std::nullopt;
  }
  std::string_view digits = inner.substr(pos, end - pos);
  pos = end;
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  char32_t value = 0;
  for (char c : digits) {
    const int h = hex_value(c);
    if (h < 0) return std::nullopt;
    // For "0041" the value runs 0, 0, 4, 65, which is "A".
    value = value * 16 + static_cast<char32_t>(h);
  }
  // Surrogates have no UTF-8 form, so an escaped surrogate pair is rejected and not joined into
  // one character.
  if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return std::nullopt;
  return value;
}

// The caller has already seen the opening quote. The size test refuses a lone quote, which would
// otherwise serve as both the opening and the closing one.
std::optional<std::string> parse_quoted(std::string_view v) {
  if (v.size() < 2 || v.back() != '"') return std::nullopt;
  const std::string_view inner = v.substr(1, v.size() - 2);
  std::string out;
  std::size_t pos = 0;
  while (pos < inner.size()) {
    const char c = inner[pos];
    if (c == '"') return std::nullopt;
    if (c != '\\') {
      out += c;
      ++pos;
      continue;
    }
    // For a value such as "abc\" the final quote was taken as the closing one, leaving a backslash
    // with nothing to escape.
    if (pos + 1 >= inner.size()) return std::nullopt;
    const char e = inner[pos + 1];
    pos += 2;
    switch (e) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        auto cp = parse_unicode_escape(inner, pos);
        if (!cp) return std::nullopt;
        utf8::append(out, *cp);
        break;
      }
      default: return std::nullopt;
    }
  }
  return out;
}

void write_quoted(std::string& out, std::string_view s) {
  static constexpr char hex[] = "0123456789ABCDEF";
  out += '"';
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (u < 0x20) {
          out += "\\u00";
          out += hex[u >> 4];
          out += hex[u & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

}  // namespace

std::string_view strip_bom(std::string_view text) {
  static constexpr std::string_view bom = "\xEF\xBB\xBF";
  while (text.starts_with(bom)) text.remove_prefix(bom.size());
  return text;
}

// A line that does not parse is skipped without stopping the rest. Skipped lines leave no entry,
// so text later produced from the entries does not contain them.
std::vector<SettingEntry> parse_settings_text(std::string_view text) {
  std::vector<SettingEntry> entries;
  text = strip_bom(text);
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);

    // Splits at the first "=", so a quoted value may hold more of them.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = utf8::trim_space(line.substr(0, eq));
    const std::string_view value = utf8::trim_space(line.substr(eq + 1));
    if (key.empty() || value.empty()) continue;
    bool key_ok = true;
    for (char c : key) key_ok = key_ok && is_key_char(c);
    // The first usable line for a key wins. A line with a bad value adds no entry, so a later line
    // for the same key still counts.
    if (!key_ok || find_setting(entries, key)) continue;

    if (value[0] == '"') {
      auto s = parse_quoted(value);
      if (!s) continue;
      entries.push_back({std::string(key), std::move(*s)});
    } else {
      auto n = parse_int(value);
      if (!n) continue;
      entries.push_back({std::string(key), *n});
    }
  }
  return entries;
}

std::string settings_text(const std::vector<SettingEntry>& entries) {
  std::string out;
  for (const auto& e : entries) {
    out += e.key;
    out += " = ";
    if (const auto* n = std::get_if<std::int64_t>(&e.value)) {
      // The longest 64-bit integer, -9223372036854775808, takes 20 characters, so to_chars cannot
      // run out of room.
      char buf[24];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *n);
      out.append(buf, end);
    } else {
      write_quoted(out, std::get<std::string>(e.value));
    }
    out += '\n';
  }
  return out;
}

}  // namespace core
