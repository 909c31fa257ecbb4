// Pictures of the main window at the end of a run under an X server, light and dark, left to
// right and in Arabic, against reference PNGs (QV_UPDATE_REFERENCES=1 writes them anew). Fuzzy:
// text antialiasing may differ a little between font builds; the fonts are the Debian packages
// the module lists.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFont>

#include <cstdlib>

#include "app/main_window.hpp"
#include "core/translate.hpp"
#include "qv/image_compare.hpp"
#include "qv/test_support.hpp"
#include "window_x11_support.hpp"

namespace app_test {
namespace {

namespace fs = std::filesystem;
using app::RowState;
using app::WorkerMsg;

// The second value is the largest share of pixels that may differ, here 1 %.
constexpr qv::test::PictureTolerance TOLERANCE{48, 0.01};

// `name` serves as the test's name and as part of the picture's file name, so it must be unique
// and fit for both.
struct Scene {
  const char* name;
  const char* scheme;
  const char* language;
};

class MainWindowScreenshot : public ::testing::TestWithParam<Scene> {};

TEST_P(MainWindowScreenshot, TheEndOfARunMatchesTheReference) {
  const Scene scene = GetParam();
  qv::test::TempDir dir;
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
  fs::create_directories(dir / "run");
  fs::permissions(dir / "run", fs::perms::owner_all);
  // Set before the window is built, so that its "system" theme resolves to the scene's scheme.
  setenv("QUORVANTIX_COLOR_SCHEME", scene.scheme, 1);
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
  core::set_language(scene.language);

  app::MainState state;
  state.theme = "system";
  state.format = "PNG";
  // The direction comes from the language set just above; asked earlier, it would give that of the
  // previous scene.
  app::MainWindow window(std::move(state), core::is_rtl());
  ASSERT_TRUE(window.ready());
  // A fixed icon keeps the picture independent of the icons installed on the machine.
  window.setWindowIcon(qv::test::fixed_test_icon());
  std::vector<app::ConvJob> jobs;
  window.set_worker_start([&](app::ConvJob job) {
    jobs.push_back(std::move(job));
    return true;
  });
  for (const char* name : {"holiday.png", "scan-0042.png", "notes.png"})
    qv::test::write_bytes(dir / name, std::string("\x89PNG\r\n\x1a\n", 8));
  window.add_paths({dir / "holiday.png", dir / "scan-0042.png", dir / "notes.png"});
  window.move(100, 80);
  window.show();
  // Waits for the focus too, so that each picture shows an active window.
  ASSERT_TRUE(spin_until([&] { return exposed(window) && window.isActiveWindow(); }));
  pointer_to(QPoint(1200, 1000));  // no hover anywhere

  // A run of three files, the second one failing with its reason.
  window.start_run();
  ASSERT_EQ(jobs.size(), 1u);
  // Only posts the message. The four reports are handled in order while the wait below runs the
  // event loop.
  const auto report = [&](WorkerMsg msg) { app::post_progress(jobs.back().sender, jobs.back().wake_window, msg); };
  report({WorkerMsg::Kind::Progress, RowState::Succeeded, 0, 1, {}});
  report({WorkerMsg::Kind::Progress, RowState::Failed, 1, 2, "not a PNG file"});
  report({WorkerMsg::Kind::Progress, RowState::Succeeded, 2, 3, {}});
  report({WorkerMsg::Kind::Finished, RowState::Ready, 0, 3, {}});
  ASSERT_TRUE(spin_until([&] { return !window.state().converting; }));
  // The condition is never true, so this runs events for the full 300 ms.
  spin_until([] { return false; }, 300);  // the view's last frame

  // One format without alpha, so only colours are compared.
  const QImage actual = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QString name = QStringLiteral("main_window_%1").arg(QString::fromUtf8(scene.name));
  const QString reference = QStringLiteral(QV_APP_REFERENCE_DIR "/") + name + QStringLiteral(".png");
  const auto check = qv::test::check_against_reference(actual, reference, QDir::currentPath(), name, TOLERANCE);
  // Done before the checks, because a skip or a failed assertion leaves the test at once and the
  // variable would reach the next scene.
  unsetenv("QUORVANTIX_COLOR_SCHEME");
  // When references are written there is nothing to compare with, so the test reports a skip
  // instead of a pass.
  if (check.written) GTEST_SKIP() << "wrote " << reference.toStdString();
  ASSERT_TRUE(check.found) << "missing " << reference.toStdString();
  // The size comes first, since a share of differing pixels means something only for pictures of
  // equal size.
  ASSERT_TRUE(check.comparison.same_size) << actual.width() << "x" << actual.height();
  EXPECT_LE(check.comparison.differing_share, TOLERANCE.differing_share)
      << "see " << name.toStdString() << ".actual.png in " << QDir::currentPath().toStdString();
}

// Scheme and direction are crossed, giving four pictures. The last argument names each test after
// its scene instead of its number.
INSTANTIATE_TEST_SUITE_P(Scenes, MainWindowScreenshot,
                         ::testing::Values(Scene{"light_ltr", "light", "en"}, Scene{"dark_ltr", "dark", "en"},
                                           Scene{"light_ar", "light", "ar"}, Scene{"dark_ar", "dark", "ar"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app_test

int main(int argc, char** argv) { return app_test::run_window_tests(argc, argv); }
