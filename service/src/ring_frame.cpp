// The drop ring's frame parameters: opening, conversion morph, result and fade, then the radii
// and colours they give. And the labels, laid out once per size and text.
#include "ring_frame.hpp"

#include <QFont>
#include <QPainter>
#include <QStaticText>

#include <map>

#include "service/ring_renderer.hpp"

namespace service::ring_frame {

Frame frame_parameters(const DropRingModel& m, double now) {
  using namespace ring_math;
  const bool anim = m.animations();
  Frame f{};
  f.s = m.placement().scale;
  f.c = m.placement().size / 2.0;
  const double p = anim_progress(m.show_time(), OPEN_S, now, anim);
  f.d = f.s * (0.86 + 0.14 * back_out(p));
  f.sweep = cubic_out(p);
  f.alpha = anim_progress(m.show_time(), 0.12, now, anim);
  if (m.progress_active()) {
    f.l = cubic_in_out(anim_progress(m.drop_time(), MORPH_S, now, anim));
    f.v = clamp01((f.l - 0.75) * 4);
    f.percent_v = f.v;
    double fraction = m.shown_fraction();
    if (m.result() == RingResult::Running) {
      if (m.done() >= 1) {
        f.arc_length = fraction * TWO_PI;
      } else {
        f.arc_indeterminate = true;
        const double turns = anim ? (now - m.drop_time()) / INDETERMINATE_TURN_S : 0.0;
        f.arc_start = turns * TWO_PI - INDETERMINATE_ARC;
        f.arc_length = INDETERMINATE_ARC;
      }
    } else {
      f.result_known = true;
      f.e = anim_progress(m.done_time(), 0.32, now, anim);
      f.percent_v *= std::max(0.0, 1 - 4 * f.e);
      f.d *= 1 + 0.06 * std::sin(PI * anim_progress(m.done_time(), 0.3, now, anim));
      fraction = cubic_out(f.e) * (1 - fraction) + fraction;
      f.arc_length = fraction * TWO_PI;
      f.result_length = cubic_out(f.e) * TWO_PI;
      f.result_colour = m.palette()[m.result() == RingResult::Success ? SUCCESS : FAILURE];
    }
  }
  if (m.fade_start() >= 0) {
    const double q = std::pow(anim_progress(m.fade_start(), FADE_S, now, anim), 3);
    f.alpha *= 1 - q;
    f.d *= m.progress_active() ? 1 + 0.1 * q : 1 - 0.08 * q;
  }
  const double l = f.l, d = f.d;
  f.r0 = (40 - 13.5 * l) * d;
  f.r1 = (100 - 66.5 * l) * d;
  f.rc = (34 - 8.5 * l) * d;
  f.gap = (4 - 8 * l) * d;
  f.bulge = 6 * (1 - l) * d;
  f.corner = 5 * (1 - l) * d;
  f.rim = std::max(1.0, f.s);
  f.mid = (f.r0 + f.r1) / 2;
  f.thick = f.r1 - f.r0;
  const Palette& pal = m.palette();
  for (int i = 0; i < 6; ++i) {
    const double level = m.levels()[i];
    f.fill[i] = lerp_color(lerp_color(pal[FILL], pal[ACCENT], level), pal[TRACK], l);
    f.rim_colour[i] = lerp_color(lerp_color(pal[RIM], pal[ACCENT], level), pal[TRACK], l);
  }
  return f;
}

double reveal(const Frame& f, double direction) {
  return clamp01((f.sweep * REVEAL_SWEEP - wrap_angle(direction + SECTOR_HALF)) / 0.6);
}

namespace {

QColor qcolor(std::uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

QFont label_font(int pixels) {
  QFont font;
  font.setPixelSize(pixels);
  font.setWeight(QFont::DemiBold);
  return font;
}

// Laid-out labels by size: the frame is drawn every 16 ms and its texts rarely change. The
// cache belongs to the GUI thread, where every frame is drawn.
const QStaticText& laid_out(int pixels, const QString& text) {
  static std::map<std::pair<int, QString>, QStaticText> cache;
  auto it = cache.find({pixels, text});
  if (it == cache.end()) {
    if (cache.size() > 256) cache.clear();
    QStaticText st(text);
    st.setTextFormat(Qt::PlainText);
    st.prepare(QTransform(), label_font(pixels));
    it = cache.emplace(std::make_pair(pixels, text), std::move(st)).first;
  }
  return it->second;
}

}  // namespace

Labels layout_labels(const DropRingModel& m, const Frame& f) {
  using namespace ring_math;
  const Palette& pal = m.palette();
  const double labels_visible = std::max(0.0, 1 - 3 * f.l);
  const bool show_percent = m.progress_active() && f.percent_v > 0;
  Labels labels;
  if (labels_visible <= 0 && !show_percent) return labels;
  labels.pixels = std::max(1, static_cast<int>(std::lround((m.phase() == RingPhase::Converting ? 13 : 14) * f.d)));
  // Glyphs may overhang their layout box a little, and anti-aliasing by a pixel.
  const int overhang = labels.pixels / 4 + 2;
  const auto label = [&](double cx, double cy, const QString& text, std::uint32_t c) {
    const QStaticText& st = laid_out(labels.pixels, text);
    const QPointF at(cx - st.size().width() / 2, cy - st.size().height() / 2);
    const QRect area = QRectF(at, st.size()).toAlignedRect().adjusted(-overhang, -overhang, overhang, overhang);
    labels.items.push_back({at, st, c, area});
    labels.area |= area;
  };
  if (labels_visible > 0) {
    for (int i = 0; i < 6; ++i) {
      const double level = m.levels()[i];
      const double direction = i * PI / 3;
      const Vec at = on_circle((f.bulge * level + f.r0 + f.r1) / 2, direction);
      const std::uint32_t c =
          lerp_color(f.fill[i], lerp_color(pal[TEXT], pal[ACCENT_TEXT], level), reveal(f, direction) * labels_visible);
      label(f.c + at.x, f.c + at.y, QString::fromLatin1(SECTOR_LABELS[i].data(), SECTOR_LABELS[i].size()), c);
    }
    if (m.file_count() > 0) label(f.c, f.c, QString::number(m.file_count()), lerp_color(pal[DISC], pal[TEXT], labels_visible));
  }
  if (show_percent) label(f.c, f.c, QString::fromStdString(progress_text(m)), lerp_color(pal[DISC], pal[TEXT], f.percent_v));
  return labels;
}

void draw_labels(QImage& colour, QPoint origin, const Labels& labels) {
  if (labels.items.empty()) return;
  QPainter painter(&colour);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(label_font(labels.pixels));
  // Moved by whole pixels only, so every glyph lands on the same fraction of a pixel.
  for (const Label& label : labels.items) {
    painter.setPen(qcolor(label.colour));
    painter.drawStaticText(label.at - QPointF(origin), label.text);
  }
}

}  // namespace service::ring_frame
