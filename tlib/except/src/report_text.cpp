/*
 * Turns raw strings, clock values and durations into the text pieces of a crash report. The public
 * functions share no state, and apart from truncate_report, which shortens its argument in place,
 * they return new values. The length limits go through utf8_prefix_length, so a cut made in bytes
 * does not split a UTF-8 character.
 */
#include "tlib/except/report_text.hpp"

#include <time.h>

#include <charconv>

#include "tlib/text.hpp"

namespace tlib::except {

std::string project_name(std::string_view text) {
  std::string out;
  for (char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out.push_back(c);
  }
  return out;
}

std::string fallback_exe_name(std::string_view text) { return project_name(text) + ".exe"; }

// CR and LF are replaced one by one, so a CRLF pair yields the replacement twice; one_line treats
// the pair as one break.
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

// Steps back from max_bytes while the byte there is a continuation byte (10xxxxxx), so the cut
// lands before a lead byte. For the bytes 61 C3 A9 and a limit of 2, text[2] is A9, so k drops to
// 1 and the two-byte character is left out whole.
std::size_t utf8_prefix_length(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text.size();
  std::size_t k = max_bytes;
  while (k > 0 && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80) --k;
  return k;
}

namespace {

// The width is a minimum: longer numbers keep all their digits. The largest 64-bit value has 20
// digits, so the conversion always fits the buffer.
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
  std::string_view t = tlib::trim_white_space(joined);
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

// Hours are not folded into days: 3'725'000 ms gives 01:02:05, and 100 hours give 100:00:00.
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
  // The mark's size is taken off before the cut, so text and mark together stay within
  // REPORT_MAX_BYTES.
  text.resize(utf8_prefix_length(text, REPORT_MAX_BYTES - TRUNCATION_MARK.size()));
  text.append(TRUNCATION_MARK);
}

}  // namespace tlib::except
