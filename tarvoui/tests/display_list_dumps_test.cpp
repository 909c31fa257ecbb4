// Display lists of the documents in display_list_dumps/ against their reviewed dumps (one line
// per item). With TARVOUI_WRITE_DUMPS set the dumps are rewritten instead, for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display_list_dump.hpp"
#include "layout_harness/corpus_document.hpp"
#include "qv/test_support.hpp"

namespace {

namespace fs = std::filesystem;

// Runs one test for each .html document in the dumps directory: it lays the document out with the
// shared prelude style sheet, builds its display list and compares the text with the .txt of the
// same stem. names() scans the directory when the suite is instantiated, so a new pair of files
// needs no change here.
fs::path dumps_dir() { return qv::test::source_dir() / "tarvoui" / "tests" / "display_list_dumps"; }

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> names() {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dumps_dir())) {
    if (e.path().extension() == ".html") out.push_back(e.path().stem().string());
  }
  // Directory iteration has no specified order; sorting keeps the test order stable.
  std::sort(out.begin(), out.end());
  return out;
}

class DisplayListDumps : public ::testing::TestWithParam<std::string> {};

TEST_P(DisplayListDumps, MatchTheReviewedDump) {
  const std::string name = GetParam();
  const std::string prelude =
      read_text(qv::test::source_dir() / "tarvoui" / "tests" / "layout_harness" / "corpus_prelude.css");
  const auto doc = tui_layout_test::split_corpus_document(read_text(dumps_dir() / (name + ".html")), prelude);
  tui_host* host = tui_host_create();
  ASSERT_NE(host, nullptr);
  tui_layout_test::lay_out(host, doc);
  tui::DisplayList list{};
  EXPECT_EQ(tui::build_display_list(tui_host_document(host), &list), 0);
  // The string is a copy, so the list and host can be released before the assertion below that may
  // return early.
  const std::string got = tui_paint_test::dump_list(list);
  tui::display_list_free(&list);
  tui_host_destroy(host);
  const fs::path dump = dumps_dir() / (name + ".txt");
  // Only whether the variable is set counts, so a value of 0 rewrites the dump too.
  if (std::getenv("TARVOUI_WRITE_DUMPS")) {
    std::ofstream(dump, std::ios::binary) << got;
    return;
  }
  ASSERT_TRUE(fs::exists(dump)) << "no dump for " << name << "; run with TARVOUI_WRITE_DUMPS=1 and review it";
  EXPECT_EQ(got, read_text(dump));
}

// The file stem becomes the test name, and GoogleTest accepts only letters, digits and underscores
// there.
INSTANTIATE_TEST_SUITE_P(Documents, DisplayListDumps, ::testing::ValuesIn(names()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
