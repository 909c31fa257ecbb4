// The paint corpus: documents rendered offscreen against headless Chromium's screenshots of
// the same documents (same box font, same prelude). Goldens are refreshed with
// paint_harness/render_chromium.py; CHROMIUM_VERSION names the Chromium that made them.
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <string>

#include "corpus_document.hpp"
#include "paint_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using tui_view_test::PaintFixture;

const fs::path CORPUS = fs::path(QV_SOURCE_DIR) / "tarvoui/view/tests/paint_corpus";
const fs::path PRELUDE = fs::path(QV_SOURCE_DIR) / "tarvoui/tests/layout_harness/corpus_prelude.css";

// Calibrated once against Chromium 156: antialiasing of curved and diagonal edges differs by a
// few levels on a small share of pixels.
constexpr double MAX_MEAN = 1.0;
constexpr double MAX_FAR_SHARE = 0.005;
// Blurs and shadows use our three-box approximation where Chromium uses its own kernels.
constexpr double MAX_MEAN_BLURRED = 3.0;
constexpr double MAX_FAR_SHARE_BLURRED = 0.03;

bool blurred(const std::string& name) {
  return name.starts_with("filter-blur") || name.starts_with("filter-drop-shadow") || name.starts_with("box-shadow") ||
         name.starts_with("backdrop");
}

struct PaintCorpusTest : PaintFixture {};

TEST_F(PaintCorpusTest, DocumentsMatchChromium) {
  const std::string prelude = qv::test::read_text(PRELUDE);
  int documents = 0;
  for (const auto& entry : fs::directory_iterator(CORPUS)) {
    if (entry.path().extension() != ".html") continue;
    const std::string name = entry.path().stem().string();
    ++documents;
    const auto corpus_doc = tui_layout_test::split_corpus_document(qv::test::read_text(entry.path()), prelude);
    TearDown();
    SetUp();
    ASSERT_EQ(tui_load_css(host, corpus_doc.css.data(), corpus_doc.css.size()), 0) << name;
    ASSERT_EQ(tui_load_html(host, corpus_doc.html.data(), corpus_doc.html.size()), 0) << name;
    for (const auto& image : fs::directory_iterator(CORPUS)) {
      const std::string file = image.path().filename().string();
      if (!file.ends_with(".image.png")) continue;
      const auto bytes = qv::test::read_bytes(image.path());
      ASSERT_EQ(tui_image_set(doc(), file.data(), file.size(), bytes.data(), bytes.size()), 0) << file;
    }
    const int w = static_cast<int>(corpus_doc.width), h = static_cast<int>(corpus_doc.height);
    const QImage ours = render(w, h);
    auto golden_path = entry.path();
    golden_path.replace_extension(".png");
    const QImage golden = QImage(QString::fromStdString(golden_path.string())).copy(0, 0, w, h);
    ASSERT_FALSE(golden.isNull()) << name << ": no golden PNG";
    const tui_view_test::PixelDifference d = tui_view_test::compare(ours, golden);
    ASSERT_TRUE(d.same_size) << name;
    const bool loose = blurred(name);
    EXPECT_LT(d.mean, loose ? MAX_MEAN_BLURRED : MAX_MEAN) << name;
    EXPECT_LT(d.far_share, loose ? MAX_FAR_SHARE_BLURRED : MAX_FAR_SHARE) << name;
  }
  EXPECT_GT(documents, 0);
}

}  // namespace
