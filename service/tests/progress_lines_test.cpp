// The "/conv" protocol on the caller's side: the list written and the lines read back.
#include <gtest/gtest.h>

#include "service/progress_lines.hpp"
#include "service/uri_list.hpp"

namespace {

using namespace service;

// Checks the text passed to and from a conversion without starting a process: progress lines
// parsed one by one, raw chunks joined into lines, names turned into the list for the child, and
// dropped URIs turned into paths. Each test calls the functions directly on literal input.
TEST(ProgressLines, LinesAndOutcomes) {
  struct Case {
    const char* line;
    std::optional<ProgressEvent::Kind> kind;
    std::int32_t total;
    Outcome outcome;  // after the line, starting from Failure
  };
  using K = ProgressEvent::Kind;
  // A bad number still gives an event, "12a" with total 0, while a wrong count of fields gives
  // none. A total too large for 32 bits is capped at INT32_MAX.
  const std::vector<Case> cases = {
      {"TOTAL 12", K::Total, 12, Outcome::Failure},
      {"TOTAL 12a", K::Total, 0, Outcome::Failure},
      {"TOTAL 99999999999", K::Total, INT32_MAX, Outcome::Failure},
      {"TOTAL", std::nullopt, 0, Outcome::Failure},
      {"OK 1", K::FileDone, 0, Outcome::Failure},
      {"FAIL\t2", K::FileDone, 0, Outcome::Failure},
      {"OK 1 2", std::nullopt, 0, Outcome::Failure},
      {"ok 1", std::nullopt, 0, Outcome::Failure},
      {"DONE 3 0 0", std::nullopt, 0, Outcome::Success},
      {"DONE 2 1 0", std::nullopt, 0, Outcome::Failure},
      {"DONE 0 0 0", std::nullopt, 0, Outcome::Failure},
      {"DONE 1 0 1", std::nullopt, 0, Outcome::Cancelled},
      {"DONE 3 00 0", std::nullopt, 0, Outcome::Failure},  // exact text "0"
      {"DONE 3 0 0 x", std::nullopt, 0, Outcome::Failure},
      {"a b c d e f", std::nullopt, 0, Outcome::Failure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Outcome outcome = Outcome::Failure;
    const auto e = parse_progress_line(c.line, outcome);
    EXPECT_EQ(e.has_value(), c.kind.has_value());
    if (e && c.kind) {
      EXPECT_EQ(e->kind, *c.kind);
      EXPECT_EQ(e->total, c.total);
    }
    EXPECT_EQ(outcome, c.outcome);
  }
}

TEST(ProgressLines, AssemblerCutsLongLinesAndKeepsTheLastOne) {
  LineAssembler a;
  const std::string long_line(300, 'x');
  // The chunk ends inside a line, so "DONE 2 0" stays in the assembler, the next feed extends it
  // and finish hands it out once. The overlong line is cut and its rest thrown away, or there
  // would be more than three lines.
  auto lines = a.feed("TOTAL 2\r\nOK 1\n" + long_line + "\nDONE 2 0");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "TOTAL 2");
  EXPECT_EQ(lines[2], std::string(MAX_PROGRESS_LINE_BYTES, 'x'));
  EXPECT_TRUE(a.feed(" 0").empty());
  EXPECT_EQ(a.finish(), "DONE 2 0 0");
  EXPECT_EQ(a.finish(), std::nullopt);
}

TEST(ProgressLines, NamesThatCannotBeListedAreSkipped) {
  const auto list = build_path_list({"/a/one.png", "/a/two\nlines.png", "/a/cr\r.png", "/a/bad\xFF.png", "", "/a/日本.png"});
  // An extra blank line ends the list and is not counted as written. An empty name would produce
  // the same blank line.
  EXPECT_EQ(list.bytes, "/a/one.png\n/a/日本.png\n\n");
  EXPECT_EQ(list.written, 2);
  EXPECT_EQ(list.skipped, 4);
}

TEST(UriList, LocalPathsAsBytes) {
  const auto paths = local_paths_from_uri_list(
      "# comment\r\nfile:///tmp/a%20b.png\r\nfile://localhost/tmp/c.png\r\nfile://elsewhere/tmp/d.png\r\n"
      "http://x/y.png\r\nfile:/tmp/e%0Af.png\r\nfile:///tmp/%FF.png");
  // Escapes are decoded to raw bytes, so a newline and a byte that is not UTF-8 both survive here;
  // build_path_list is what skips such names. Another host or scheme drops the entry.
  EXPECT_EQ(paths, (std::vector<std::string>{"/tmp/a b.png", "/tmp/c.png", "/tmp/e\nf.png", "/tmp/\xFF.png"}));
}

}  // namespace
