// Every table document of the layout corpus (layout_corpus/table) against the rectangles headless Chromium gave for it
// (golden files written by layout_harness/render_chromium.py; the Chromium version is in
// layout_corpus/CHROMIUM_VERSION).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "layout_harness/corpus_document.hpp"
#include "qv/test_support.hpp"

namespace {

namespace fs = std::filesystem;
// A coordinate may differ by up to 0.015625 px, so an error of 0.02 px already fails.
constexpr double TOLERANCE = 1.0 / 64.0;

fs::path corpus_dir() { return qv::test::source_dir() / "tarvoui" / "tests" / "layout_corpus" / "table"; }

// Binary mode keeps line endings as they are in the file. A file that cannot be opened yields an
// empty string rather than an error.
std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> corpus_names() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(corpus_dir())) {
    if (e.path().extension() == ".html") names.push_back(e.path().stem().string());
  }
  // Directory iteration has no specified order; sorting keeps the order of the tests stable.
  std::sort(names.begin(), names.end());
  return names;
}

class TableCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(TableCorpus, RectanglesMatchChromium) {
  const std::string name = GetParam();
  const fs::path golden = corpus_dir() / (name + ".json");
  // An assertion, so the test ends here instead of parsing an empty string as JSON.
  ASSERT_TRUE(fs::exists(golden)) << "no golden file for " << name << "; run layout_harness/render_chromium.py on layout_corpus/table";
  const auto expected = nlohmann::json::parse(read_text(golden));
  const std::string prelude = read_text(qv::test::source_dir() / "tarvoui" / "tests" / "layout_harness" /
                                        "corpus_prelude.css");
  const auto doc = tui_layout_test::split_corpus_document(read_text(corpus_dir() / (name + ".html")), prelude);
  tui_host* host = tui_host_create();
  ASSERT_NE(host, nullptr);
  const auto rects = tui_layout_test::lay_out(host, doc);
  // The comparisons below read only rects, so the host can go first and is released even when they
  // fail.
  tui_host_destroy(host);
  // Catches elements that were laid out but are not in the golden file; the loop below finds the
  // opposite case.
  EXPECT_EQ(rects.size(), expected.size()) << tui_layout_test::rects_json(rects);
  for (const auto& [id, want] : expected.items()) {
    const auto it = rects.find(id);
    if (it == rects.end()) {
      ADD_FAILURE() << "#" << id << " was not laid out";
      // Goes on to the next element, so one run reports each mismatch of the document.
      continue;
    }
    const double got[4] = {it->second.x, it->second.y, it->second.width, it->second.height};
    static const char* const fields[4] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(got[i], want[i].get<double>(), TOLERANCE) << "#" << id << " " << fields[i];
    }
  }
}

// The directory is listed while tests are registered, so a new .html file becomes a test without a
// code change. Its stem is used as the test name, which GoogleTest limits to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Documents, TableCorpus, ::testing::ValuesIn(corpus_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
