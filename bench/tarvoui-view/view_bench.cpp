// Prints, side by side in one run:
// - measuring 200 label strings warm from the caches (target 2 us per string) and cold (target
//   at most 5 x QFontMetricsF::horizontalAdvance of the same strings);
// - a full paint of a 1000 x 700 main-window-like document at scale 1 and 1.5 (targets 4 and
//   8 ms), next to QPainter drawing the same rectangles and texts directly;
// - a caret-sized damaged repaint (target 0.2 ms).
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "tarvoui_view/view.hpp"
#include "text/qt_text_backend.hpp"
#include "window/qt_view.hpp"
#include "main_window_document.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Times text measuring and painting of the view library beside the equivalent Qt calls and prints
// both with their targets. Each figure is the fastest of several rounds. The text part compares a
// primed service, a newly built one and plain font metrics on the same strings. The paint part
// renders a document once per scale, then repaints its stored display list in full and for a
// caret-sized area. The measured widths are summed, and the exit status comes from that sum and
// not from the targets.
template <typename F>
double best_ms(int rounds, F&& f) {
  double best = 1e30;
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  return best;
}

std::vector<std::string> labels() {
  std::vector<std::string> out;
  const char* words[] = {"Convert", "Output folder", "Quality", "Resize to width", "Keep originals", "PNG",
                         "Add files", "Remove", "Settings", "Language", "Theme", "Dark"};
  // The number makes all 200 strings distinct, so a string cache gets no repeats within a pass.
  // The 12 must match the length of words.
  for (int i = 0; i < 200; ++i) out.push_back(std::string(words[i % 12]) + " " + std::to_string(i));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to happen before the application object is built, since Qt chooses its platform plugin
  // there. A value set by the user is kept.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  tarvoui_view::install_qt_services();

  // Text.
  const std::vector<std::string> texts = labels();
  tui::AtomTable atoms{};
  tui::atom_table_init(&atoms);
  const tui::FontDesc font{tui::atom(&atoms, "sans-serif", 10), 13, 400, 0, 0, 0, 0};
  tui::TextServices& services = tui::qt_text_services();
  double sink = 0;
  // An untimed pass that fills the caches for the warm figure.
  for (const auto& t : texts) sink += services.measure(&atoms, &font, t.data(), t.size());
  const double warm = best_ms(20, [&] {
    for (const auto& t : texts) sink += services.measure(&atoms, &font, t.data(), t.size());
  });
  const double cold = best_ms(5, [&] {
    // A new service each round starts with no cached results, and its construction is part of the
    // cold time.
    tui::TextServices fresh(tui::make_qt_text_backend());
    for (const auto& t : texts) sink += fresh.measure(&atoms, &font, t.data(), t.size());
  });
  QFont qfont("sans-serif");
  // The same 13 pixels as in the font description above, so both sides measure text of the same
  // size.
  qfont.setPixelSize(13);
  const double metrics = best_ms(5, [&] {
    QFontMetricsF fm(qfont);
    // The conversion to QString is timed as well.
    for (const auto& t : texts) sink += fm.horizontalAdvance(QString::fromStdString(t));
  });
  // Milliseconds per pass times 1000 / 200 give microseconds per string: 0.4 ms is 2 us.
  std::printf("measure 200 labels: warm %.2f us/string (target 2), cold %.1f us/string, "
              "QFontMetricsF %.1f us/string, cold/QFontMetricsF %.2f (target <= 5)\n",
              warm * 1000 / 200, cold * 1000 / 200, metrics * 1000 / 200, cold / metrics);

  // Paint.
  for (const float scale : {1.0f, 1.5f}) {
    tui_host* host = tui_host_create();
    tui_load_css(host, view_bench::CSS, std::strlen(view_bench::CSS));
    const std::string html = view_bench::main_window_document();
    tui_load_html(host, html.data(), html.size());
    // Has to come before the timed paints, which reuse the frame and the display list and so leave
    // style and layout out of the figures.
    tarvoui_view::render_offscreen(host, 1000, 700, scale);
    tui::QtView& v = tui::qt_view(host->view);
    const double full = best_ms(20, [&] {
      // The two null arguments stand for no damage rectangle and no item bounds, so the whole
      // frame is painted.
      v.painter.paint(v.frame, scale, host->current, &host->document->atoms, 0xFFF4F4F6, nullptr, nullptr);
    });
    // As a frame does it: the damage with each item's bounds, so that the rest is skipped.
    const tui_rect caret{500, 650, 2, 18};
    // Needs one entry per display item, in the order of the same list that is painted below.
    std::vector<tui_rect> bounds(host->current.count);
    tui::display_item_bounds(&host->current, bounds.data());
    const double damaged = best_ms(50, [&] {
      v.painter.paint(v.frame, scale, host->current, &host->document->atoms, 0xFFF4F4F6, &caret, bounds.data());
    });
    // The same kinds of primitives drawn with QPainter directly.
    QImage direct(v.frame.size(), QImage::Format_ARGB32_Premultiplied);
    const double qt = best_ms(20, [&] {
      QPainter p(&direct);
      p.setRenderHint(QPainter::Antialiasing);
      // Lets the coordinates below stay in the document's 1000 x 700 units at either scale.
      p.scale(scale, scale);
      p.fillRect(QRectF(0, 0, 1000, 700), QColor(0xF4, 0xF4, 0xF6));
      p.fillRect(QRectF(0, 0, 1000, 56), QColor(0xEE, 0xEE, 0xF2));
      p.setFont(qfont);
      for (int i = 0; i < 28; ++i) {
        // Follows the sheet's geometry: the bar takes 40 + 16 + 1 = 57, and the list's margin and
        // border add 9, giving 66. Rows repeat every 21, and odd i is tinted as nth-child(2n)
        // does, which counts from one.
        p.fillRect(QRectF(9, 66 + i * 21, 982, 20), i % 2 ? QColor(0xF8, 0xF8, 0xFB) : Qt::white);
        p.drawText(QPointF(17, 80 + i * 21), QString("photo_%1.heic").arg(i));
        p.drawText(QPointF(800, 80 + i * 21), "Converted to PNG, 1.2 MB");
      }
      for (int i = 0; i < 8; ++i) p.drawRoundedRect(QRectF(8 + i * 90, 8, 80, 26), 4, 4);
    });
    std::printf("paint 1000x700 at %.1f: full %.2f ms (target %d), QPainter direct %.2f ms, ratio %.2f; "
                "caret repaint %.3f ms (target 0.2)\n",
                scale, full, scale == 1 ? 4 : 8, qt, full / qt, damaged);
    tui_host_destroy(host);
  }
  tui::atom_table_free(&atoms);
  // Using the sum here also keeps the measuring calls from being optimised away.
  return sink > 0 ? 0 : 1;
}
