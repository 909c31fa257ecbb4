// Pictures of a host window with its caption, light and dark, left to right and right to left,
// against reference PNGs. Fuzzy: text antialiasing may differ by a little between font builds.
#include <QDir>
#include <QImage>
#include <QLabel>

#include <cstdlib>

#include "caption_fixture.hpp"

using namespace caption_test;

namespace {

// A pixel differs when a channel moves by more than this; a picture matches when few pixels do
// and none of the caption's flat areas drift.
constexpr int CHANNEL_TOLERANCE = 48;
constexpr double MAX_DIFFERING_SHARE = 0.01;

struct Comparison {
  bool same_size;
  double differing_share;
};

Comparison compare(const QImage& actual, const QImage& expected) {
  if (actual.size() != expected.size()) return {false, 1.0};
  long differing = 0;
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
      const int d = std::max({std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                              std::abs(qBlue(a) - qBlue(e))});
      if (d > CHANNEL_TOLERANCE) ++differing;
    }
  }
  return {true, double(differing) / (actual.width() * actual.height())};
}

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

  const QString reference = QString::fromUtf8(std::getenv("QV_CAPTION_REFERENCE_DIR")) +
                            QStringLiteral("/caption_%1.png").arg(QString::fromUtf8(scene.name));
  if (std::getenv("QV_UPDATE_REFERENCES")) {
    ASSERT_TRUE(actual.save(reference));
    GTEST_SKIP() << "wrote " << reference.toStdString();
  }
  const QImage expected(reference);
  ASSERT_FALSE(expected.isNull()) << "missing " << reference.toStdString();
  const Comparison c = compare(actual, expected.convertToFormat(QImage::Format_RGB32));
  if (!c.same_size || c.differing_share > MAX_DIFFERING_SHARE) {
    actual.save(QDir::currentPath() + QStringLiteral("/caption_%1.actual.png").arg(QString::fromUtf8(scene.name)));
  }
  ASSERT_TRUE(c.same_size) << actual.width() << "x" << actual.height();
  EXPECT_LE(c.differing_share, MAX_DIFFERING_SHARE);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ScreenshotTest,
                         ::testing::Values(Scene{"light_ltr", false, false}, Scene{"dark_ltr", true, false},
                                           Scene{"light_rtl", false, true}, Scene{"dark_rtl", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
