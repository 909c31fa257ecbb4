// The flex and grid documents of the layout corpus against Chromium's rectangles.
#include "layout_harness/corpus_check.hpp"

namespace {

using namespace tui_layout_test;

std::filesystem::path corpus_dir() { return tests_dir() / "layout_corpus/flex_grid"; }

class FlexGridCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(FlexGridCorpus, RectanglesMatchChromium) { expect_matches_chromium(corpus_dir(), GetParam()); }

INSTANTIATE_TEST_SUITE_P(Documents, FlexGridCorpus, ::testing::ValuesIn(corpus_names(corpus_dir())),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
