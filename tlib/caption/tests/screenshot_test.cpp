// Pictures of a host window with its caption, light and dark, left to right and right to left,
// against reference PNGs. Fuzzy: text antialiasing may differ by a little between font builds.
#include <QDir>
#include <QImage>
#include <QLabel>

#include <cstdlib>

#include "caption_fixture.hpp"
#include "qv/image_compare.hpp"

using namespace caption_test;

namespace {

// Text antialiasing may differ by a little; the caption's flat areas may not drift.
constexpr qv::test::PictureTolerance TOLERANCE{48, 0.01};

struct Scene {
  const char* name;
  bool dark;
  bool rtl;
};

struct ScreenshotTest : CaptionFixture, ::testing::WithParamInterface<Scene> {};

TEST_P(ScreenshotTest, MatchesTheReference) {
  const Scene scene = GetParam();
  tlib::caption_set_dark(scene.dark);
  tlib::caption_set_rtl(scene.rtl);
  tlib::CaptionOptions options;
  options.bottom_line = true;
  make_window(options, {360, 120});
  auto* client = new QLabel(QStringLiteral("client area"));
  client->setAlignment(Qt::AlignCenter);
  client->setAutoFillBackground(true);
  QPalette palette = client->palette();
  palette.setColor(QPalette::Window, scene.dark ? QColor(0x2B2B2B) : QColor(0xF3F3F3));
  palette.setColor(QPalette::WindowText, scene.dark ? Qt::white : Qt::black);
  client->setPalette(palette);
  window->set_client_widget(client);
  caption->set_image_button_state(0);
  caption->apply_theme(true);
  // Hover the close button, so that one picture per scene shows a hover state.
  // The same point twice in a row would be dropped as no movement.
  QTest::mouseMove(caption, free_band_point());
  QTest::mouseMove(caption, button_centre(tlib::CaptionButtonKind::close));
  const QImage actual = window->grab().toImage().convertToFormat(QImage::Format_RGB32);

  const QString name = QStringLiteral("caption_%1").arg(QString::fromUtf8(scene.name));
  const QString reference =
      QString::fromUtf8(std::getenv("QV_CAPTION_REFERENCE_DIR")) + QStringLiteral("/") + name + QStringLiteral(".png");
  const auto check = qv::test::check_against_reference(actual, reference, QDir::currentPath(), name, TOLERANCE);
  if (check.written) GTEST_SKIP() << "wrote " << reference.toStdString();
  ASSERT_TRUE(check.found) << "missing " << reference.toStdString();
  ASSERT_TRUE(check.comparison.same_size) << actual.width() << "x" << actual.height();
  EXPECT_LE(check.comparison.differing_share, TOLERANCE.differing_share);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ScreenshotTest,
                         ::testing::Values(Scene{"light_ltr", false, false}, Scene{"dark_ltr", true, false},
                                           Scene{"light_rtl", false, true}, Scene{"dark_rtl", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
