// The caller's side of the "/conv" pipe protocol: the list written to the child and the
// progress lines read back from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace service {

inline constexpr std::size_t MAX_PROGRESS_LINE_BYTES = 255;  // longer lines are cut

// The child's outcome, as the ring shows it.
enum class Outcome { Success = 0, Failure = 1, Cancelled = 2 };

struct ProgressEvent {
  enum class Kind { Total, FileDone } kind;
  std::int32_t total = 0;  // for Total
};

// Splits bytes from the child into lines: LF ends a line, CR is dropped, bytes after the
// first 255 of a line are dropped. finish() hands out a last line that had no LF.
class LineAssembler {
 public:
  std::vector<std::string> feed(std::string_view bytes);
  std::optional<std::string> finish();

 private:
  std::string line_;
  bool started_ = false;
};

// One line: a "TOTAL" or "OK"/"FAIL" line gives an event; a "DONE" line sets `outcome`;
// anything else is ignored.
std::optional<ProgressEvent> parse_progress_line(std::string_view line, Outcome& outcome);

// The "TOTAL" number: decimal digits only (else 0), saturating at INT32_MAX.
std::int32_t parse_total(std::string_view token);

// The list for the child's standard input: each name and LF, then an empty line. Names the
// list cannot carry (LF or CR inside, not UTF-8, empty) are left out and counted: a line break
// would split a name in two or end the list early.
struct PathList {
  std::string bytes;
  int written = 0;
  int skipped = 0;
};
PathList build_path_list(const std::vector<std::string>& paths);

}  // namespace service
