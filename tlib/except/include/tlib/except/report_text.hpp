// Small text operations shared by the report builders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tlib::except {

inline constexpr std::size_t REPORT_MAX_BYTES = 61440;
inline constexpr std::string_view TRUNCATION_MARK = "\r\n... (truncated)\r\n";

// The ASCII letters of `text`, in order; the project name on the report server.
std::string project_name(std::string_view text);
// project_name(text) + ".exe": the name the report server knows the program by.
std::string fallback_exe_name(std::string_view text);
// Every CR and every LF, each on its own, replaced by `replacement`.
std::string replace_line_breaks(std::string_view text, std::string_view replacement);
// A message or log line as it enters a report: line breaks as " / ", trimmed, at most 250 bytes.
std::string one_line(std::string_view text);
// Local time as YYYY-MM-DD HH:MM:SS.
std::string format_local_time();
// HH:MM:SS with at least two digits each (hours may grow beyond two).
std::string format_up_time(std::uint64_t milliseconds);
// Cuts a text longer than REPORT_MAX_BYTES at a character boundary and appends the mark.
void truncate_report(std::string& text);
// The longest prefix of at most `max_bytes` bytes that does not split a UTF-8 character.
std::size_t utf8_prefix_length(std::string_view text, std::size_t max_bytes);

}  // namespace tlib::except
