// Offscreen rendering for the painter tests: a host on the Qt backend with a windowless
// view, and a pixel comparison with a fuzzy rule.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <string>

#include "host/host.hpp"
#include "tarvoui_view/view.hpp"
#include "view_test_support.hpp"
#include "window/qt_view.hpp"

namespace tui_view_test {

struct PixelDifference {
  double mean = 0;        // mean absolute difference per channel, 0..255
  double far_share = 0;   // share of pixels with a channel off by more than 32
  bool same_size = false;
};

// Both images are flattened onto white first.
inline PixelDifference compare(const QImage& a_in, const QImage& b_in) {
  PixelDifference d;
  if (a_in.size() != b_in.size() || a_in.isNull()) return d;
  d.same_size = true;
  auto flat = [](const QImage& in) {
    QImage out(in.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, in);
    return out;
  };
  const QImage a = flat(a_in), b = flat(b_in);
  double total = 0;
  long far = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      const int dr = std::abs(qRed(pa[x]) - qRed(pb[x]));
      const int dg = std::abs(qGreen(pa[x]) - qGreen(pb[x]));
      const int db = std::abs(qBlue(pa[x]) - qBlue(pb[x]));
      total += dr + dg + db;
      if (dr > 32 || dg > 32 || db > 32) ++far;
    }
  }
  const double pixels = static_cast<double>(a.width()) * a.height();
  d.mean = total / (3 * pixels);
  d.far_share = static_cast<double>(far) / pixels;
  return d;
}

struct PaintFixture : ::testing::Test {
  tui_host* host = nullptr;
  static void SetUpTestSuite() {
    app();
    register_box_font();
    tarvoui_view::install_qt_services();
  }
  void SetUp() override { host = tui_host_create(); }
  void TearDown() override {
    if (host) tui_host_destroy(host);
  }
  tui_document* doc() { return tui_host_document(host); }
  void load(const std::string& css, const std::string& html) {
    const std::string sheet = "html,body{margin:0;padding:0}body{background:#fff}" + css;
    ASSERT_EQ(tui_load_css(host, sheet.data(), sheet.size()), 0) << tui_last_error();
    ASSERT_EQ(tui_load_html(host, html.data(), html.size()), 0) << tui_last_error();
  }
  QImage render(int w, int h, float scale = 1) { return tarvoui_view::render_offscreen(host, w, h, scale).copy(); }
  tui::QtView& view() { return tui::qt_view(host->view); }
};

}  // namespace tui_view_test
