#include "service/progress_lines.hpp"

#include <limits>
#include <utility>

#include "platform/utf8.hpp"

namespace service {

namespace {

constexpr std::size_t MAX_TOKENS = 5;

// Up to MAX_TOKENS + 1 tokens split at spaces and tabs (one more tells a line is too long).
std::vector<std::string_view> split_tokens(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < line.size() && tokens.size() <= MAX_TOKENS) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

}  // namespace

std::vector<std::string> LineAssembler::feed(std::string_view bytes) {
  std::vector<std::string> lines;
  for (const char c : bytes) {
    if (c == '\n') {
      lines.push_back(std::move(line_));
      line_.clear();
      started_ = false;
    } else if (c != '\r') {
      started_ = true;
      if (line_.size() < MAX_PROGRESS_LINE_BYTES) line_ += c;
    }
  }
  return lines;
}

std::optional<std::string> LineAssembler::finish() {
  if (!started_ && line_.empty()) return std::nullopt;
  started_ = false;
  return std::exchange(line_, {});
}

std::int32_t parse_total(std::string_view token) {
  std::int64_t value = 0;
  for (const char c : token) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    if (value > std::numeric_limits<std::int32_t>::max()) value = std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(value);
}

std::optional<ProgressEvent> parse_progress_line(std::string_view line, Outcome& outcome) {
  const auto tokens = split_tokens(line);
  if (tokens.size() == 2) {
    if (tokens[0] == "TOTAL") return ProgressEvent{ProgressEvent::Kind::Total, parse_total(tokens[1])};
    if (tokens[0] == "OK" || tokens[0] == "FAIL") return ProgressEvent{ProgressEvent::Kind::FileDone, 0};
    return std::nullopt;
  }
  if (tokens.size() == 4 && tokens[0] == "DONE") {
    const auto ok = tokens[1], fail = tokens[2], cancelled = tokens[3];
    if (cancelled != "0") outcome = Outcome::Cancelled;
    else if (fail != "0" || ok == "0") outcome = Outcome::Failure;
    else outcome = Outcome::Success;
  }
  return std::nullopt;
}

PathList build_path_list(const std::vector<std::string>& paths) {
  PathList list;
  for (const auto& p : paths) {
    if (p.empty() || p.find_first_of("\r\n") != std::string::npos || !platform::is_valid_utf8(p)) {
      ++list.skipped;
      continue;
    }
    list.bytes += p;
    list.bytes += '\n';
    ++list.written;
  }
  list.bytes += '\n';
  return list;
}

}  // namespace service
