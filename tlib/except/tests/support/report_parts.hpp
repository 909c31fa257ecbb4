// Test helpers that take crash reports apart.
#pragma once

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "qv/test_support.hpp"

namespace crash_test {

// The reports the crash-box stand-in received, in order.
inline std::vector<std::string> box_reports(const std::string& box_output) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while ((pos = box_output.find("=== box", pos)) != std::string::npos) {
    const std::size_t start = box_output.find('\n', pos) + 1;
    const std::size_t end = box_output.find("\n=== end\n", start);
    if (end == std::string::npos) break;
    out.push_back(box_output.substr(start, end - start));
    pos = end;
  }
  return out;
}

struct Frame {
  std::string module;
  std::string offset;  // hexadecimal, as printed
};

// The call stack lines below the thread header.
inline std::vector<Frame> call_stack(const std::string& report) {
  std::vector<Frame> frames;
  std::size_t pos = report.find("thread ($");
  if (pos == std::string::npos) return frames;
  pos = report.find("\r\n", pos) + 2;
  static const std::regex line(R"(^[0-9A-F]{16} \+([0-9A-F?]{8,}) (.*)$)");
  while (pos < report.size()) {
    const std::size_t end = report.find("\r\n", pos);
    const std::string l = report.substr(pos, end - pos);
    std::smatch m;
    if (!std::regex_match(l, m, line)) break;
    frames.push_back({m[2], m[1]});
    pos = end + 2;
  }
  return frames;
}

// The function addr2line gives for an offset in `binary`. Frames below the first hold return
// addresses, which may already lie in the next function after a call that does not return:
// those are looked up one byte earlier.
inline std::string function_at(const std::string& binary, const std::string& offset, bool return_address = false) {
  unsigned long long value = std::stoull(offset, nullptr, 16);
  if (return_address && value > 0) --value;
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%llx", value);
  const auto r = qv::test::run({"addr2line", "-f", "-C", "-e", binary, hex});
  return r.out.substr(0, r.out.find('\n'));
}

// The value of a header line ("label             : value").
inline std::string header_value(const std::string& report, std::string label) {
  label.resize(18, ' ');
  label += ": ";
  const std::size_t pos = report.find("\r\n" + label);
  const std::size_t start = pos == std::string::npos ? (report.starts_with(label) ? label.size() : std::string::npos)
                                                     : pos + 2 + label.size();
  if (start == std::string::npos) return "<missing>";
  return report.substr(start, report.find("\r\n", start) - start);
}

}  // namespace crash_test
