// Inline formatting documents against Chromium's rectangles; spans stand for the per-line client rectangles.
#include "layout_harness/corpus_check.hpp"

namespace {

using namespace tui_layout_test;

std::filesystem::path corpus_dir() { return tests_dir() / "inline_corpus"; }

class InlineCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(InlineCorpus, RectanglesMatchChromium) { expect_matches_chromium(corpus_dir(), GetParam()); }

INSTANTIATE_TEST_SUITE_P(Documents, InlineCorpus, ::testing::ValuesIn(corpus_names(corpus_dir())),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
