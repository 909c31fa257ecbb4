// Every document of the layout corpus against the rectangles headless Chromium gave for it.
#include "layout_harness/corpus_check.hpp"

namespace {

using namespace tui_layout_test;

std::filesystem::path corpus_dir() { return tests_dir() / "layout_corpus"; }

class LayoutCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(LayoutCorpus, RectanglesMatchChromium) { expect_matches_chromium(corpus_dir(), GetParam()); }

INSTANTIATE_TEST_SUITE_P(Documents, LayoutCorpus, ::testing::ValuesIn(corpus_names(corpus_dir())),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
