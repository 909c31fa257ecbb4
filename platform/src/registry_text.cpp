#include <charconv>

#include "platform/registry.hpp"

namespace platform::registry {
namespace {

constexpr std::string_view HEADER = "TARVONET REGISTRY 1";
constexpr std::string_view ROOT = "HKEY_CURRENT_USER";
constexpr std::string_view DWORD_PREFIX = "dword:";
constexpr std::string_view QWORD_PREFIX = "hex(b):";
constexpr char HEX[] = "0123456789abcdef";

// Quoted text with the .reg escapes for backslash and quote, plus escapes for control bytes
// so that any byte string survives a round trip on one line.
void append_quoted(std::string& out, std::string_view s) {
  out.push_back('"');
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20 || u == 0x7F) {
          out += "\\x";
          out.push_back(HEX[u >> 4]);
          out.push_back(HEX[u & 0xF]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text at the start of `s`, leaving `s` after the closing quote.
std::optional<std::string> take_quoted(std::string_view& s) {
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string out;
  std::size_t i = 1;
  for (; i < s.size() && s[i] != '"'; ++i) {
    if (s[i] != '\\') {
      out.push_back(s[i]);
      continue;
    }
    if (++i >= s.size()) return std::nullopt;
    switch (s[i]) {
      case '\\': out.push_back('\\'); break;
      case '"': out.push_back('"'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'x': {
        if (i + 2 >= s.size()) return std::nullopt;
        const int hi = hex_digit(s[i + 1]), lo = hex_digit(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  if (i >= s.size()) return std::nullopt;
  s.remove_prefix(i + 1);
  return out;
}

std::optional<Value> parse_data(std::string_view s) {
  if (s.starts_with('"')) {
    auto text = take_quoted(s);
    if (!text || !s.empty()) return std::nullopt;
    return Value::string(std::move(*text));
  }
  if (s.starts_with(DWORD_PREFIX)) {
    s.remove_prefix(DWORD_PREFIX.size());
    std::uint32_t v = 0;
    if (s.size() != 8) return std::nullopt;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return Value::dword(v);
  }
  if (s.starts_with(QWORD_PREFIX)) {
    s.remove_prefix(QWORD_PREFIX.size());
    // Eight bytes, least significant first, as regedit writes REG_QWORD.
    if (s.size() != 8 * 3 - 1) return std::nullopt;
    std::uint64_t v = 0;
    for (int b = 0; b < 8; ++b) {
      const int hi = hex_digit(s[b * 3]), lo = hex_digit(s[b * 3 + 1]);
      if (hi < 0 || lo < 0 || (b < 7 && s[b * 3 + 2] != ',')) return std::nullopt;
      v |= static_cast<std::uint64_t>(hi * 16 + lo) << (8 * b);
    }
    return Value::qword(v);
  }
  return std::nullopt;
}

void append_value(std::string& out, const Value& v) {
  if (const auto* s = v.as_string()) {
    append_quoted(out, *s);
  } else if (const auto d = v.as_dword()) {
    char buf[8];
    for (int i = 0; i < 8; ++i) buf[i] = HEX[(*d >> (28 - 4 * i)) & 0xF];
    out += DWORD_PREFIX;
    out.append(buf, 8);
  } else {
    const std::uint64_t q = *v.as_qword();
    out += QWORD_PREFIX;
    for (int b = 0; b < 8; ++b) {
      if (b) out.push_back(',');
      const unsigned byte = (q >> (8 * b)) & 0xFF;
      out.push_back(HEX[byte >> 4]);
      out.push_back(HEX[byte & 0xF]);
    }
  }
}

}  // namespace

std::string format_hive(const Hive& hive) {
  std::string out(HEADER);
  out += "\n";
  for (const auto& key : hive.keys()) {
    out += "\n[";
    out += ROOT;
    out += "\\";
    out += key.path;
    out += "]\n";
    for (const auto& e : key.values) {
      if (e.name.empty()) {
        out.push_back('@');
      } else {
        append_quoted(out, e.name);
      }
      out.push_back('=');
      append_value(out, e.value);
      out.push_back('\n');
    }
  }
  return out;
}

std::expected<Hive, std::string> parse_hive(std::string_view text) {
  Hive hive;
  std::string current;  // the key the value lines belong to
  std::size_t line_no = 0;
  bool first = true;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    ++line_no;
    if (line.ends_with('\r')) line.remove_suffix(1);
    const auto fail = [&](std::string_view why) {
      return std::unexpected("line " + std::to_string(line_no) + ": " + std::string(why));
    };
    if (line.empty() || line.starts_with(';')) continue;
    if (first && line == HEADER) {
      first = false;
      continue;
    }
    first = false;
    if (line.starts_with('[')) {
      if (!line.ends_with(']')) return fail("unterminated key line");
      std::string_view path = line.substr(1, line.size() - 2);
      if (!path.starts_with(ROOT) || (path.size() > ROOT.size() && path[ROOT.size()] != '\\'))
        return fail("key outside HKEY_CURRENT_USER");
      path.remove_prefix(ROOT.size());
      if (!Hive::valid_key_path(path)) return fail("invalid key path");
      current = std::string(path);
      hive.create_key(current);
      continue;
    }
    if (current.empty()) return fail("value outside a key");
    std::string name;
    if (line.starts_with("@=")) {
      line.remove_prefix(1);
    } else {
      auto n = take_quoted(line);
      if (!n) return fail("bad value name");
      name = std::move(*n);
    }
    if (!Hive::valid_value_name(name)) return fail("invalid value name");
    if (!line.starts_with('=')) return fail("missing '='");
    line.remove_prefix(1);
    auto value = parse_data(line);
    if (!value) return fail("bad value data");
    hive.set(current, name, std::move(*value));
  }
  return hive;
}

}  // namespace platform::registry
