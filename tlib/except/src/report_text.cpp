#include "tlib/except/report_text.hpp"

#include <time.h>

#include <array>
#include <charconv>

namespace tlib::except {

std::string project_name(std::string_view text) {
  std::string out;
  for (char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out.push_back(c);
  }
  return out;
}

std::string fallback_exe_name(std::string_view text) { return project_name(text) + ".exe"; }

std::string replace_line_breaks(std::string_view text, std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      out.append(replacement);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::size_t utf8_prefix_length(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text.size();
  std::size_t k = max_bytes;
  while (k > 0 && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80) --k;
  return k;
}

namespace {

// Length of the Unicode white-space character at `pos`, or 0.
std::size_t white_space_at(std::string_view s, std::size_t pos) {
  const auto c = static_cast<unsigned char>(s[pos]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  auto rest = s.substr(pos);
  static constexpr std::array<std::string_view, 19> kWide = {
      "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
      "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
      "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
      "\xE3\x80\x80"};
  for (auto w : kWide) {
    if (rest.starts_with(w)) return w.size();
  }
  return 0;
}

std::string_view trim(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    const std::size_t w = white_space_at(s, start);
    if (w == 0) break;
    start += w;
  }
  s.remove_prefix(start);
  // Trailing white space: walk back to the start of each trailing character.
  while (!s.empty()) {
    std::size_t begin = s.size() - 1;
    while (begin > 0 && (static_cast<unsigned char>(s[begin]) & 0xC0) == 0x80) --begin;
    const std::size_t w = white_space_at(s, begin);
    if (w == 0 || begin + w != s.size()) break;
    s.remove_suffix(w);
  }
  return s;
}

void append_padded(std::string& out, std::uint64_t value, int width) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  for (int n = static_cast<int>(end - buf); n < width; ++n) out.push_back('0');
  out.append(buf, end);
}

}  // namespace

std::string one_line(std::string_view text) {
  std::string joined;
  joined.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      joined.append(" / ");
      ++i;
    } else if (text[i] == '\r' || text[i] == '\n') {
      joined.append(" / ");
    } else {
      joined.push_back(text[i]);
    }
  }
  std::string_view t = trim(joined);
  return std::string(t.substr(0, utf8_prefix_length(t, 250)));
}

std::string format_local_time() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  std::string out;
  append_padded(out, static_cast<std::uint64_t>(local.tm_year + 1900), 4);
  out.push_back('-');
  append_padded(out, static_cast<std::uint64_t>(local.tm_mon + 1), 2);
  out.push_back('-');
  append_padded(out, static_cast<std::uint64_t>(local.tm_mday), 2);
  out.push_back(' ');
  append_padded(out, static_cast<std::uint64_t>(local.tm_hour), 2);
  out.push_back(':');
  append_padded(out, static_cast<std::uint64_t>(local.tm_min), 2);
  out.push_back(':');
  append_padded(out, static_cast<std::uint64_t>(local.tm_sec), 2);
  return out;
}

std::string format_up_time(std::uint64_t ms) {
  std::string out;
  append_padded(out, ms / 3'600'000, 2);
  out.push_back(':');
  append_padded(out, ms / 60'000 % 60, 2);
  out.push_back(':');
  append_padded(out, ms / 1000 % 60, 2);
  return out;
}

void truncate_report(std::string& text) {
  if (text.size() <= REPORT_MAX_BYTES) return;
  text.resize(utf8_prefix_length(text, REPORT_MAX_BYTES - TRUNCATION_MARK.size()));
  text.append(TRUNCATION_MARK);
}

}  // namespace tlib::except
