// Painting of the band in device pixels: background, icon, title, buttons and the bottom line.
#include <QIcon>
#include <QPaintEvent>
#include <QPainter>
#include <QTextOption>

#include "caption_fonts.hpp"
#include "caption_glyphs.hpp"
#include "tlib/caption.hpp"

namespace tlib {

void Caption::paintEvent(QPaintEvent*) {
  const CaptionGeometry g = geometry_now();
  const int d = dpi();
  const qreal s = device_scale();
  const std::uint32_t bg = background();
  const bool rtl = caption_rtl();

  QPainter p(this);
  // Undoes the painter's device scale so that the geometry can be used in device pixels as it
  // stands: at 1.5, a band of 48 device pixels covers 32 logical ones.
  p.scale(1 / s, 1 / s);
  p.fillRect(QRect(0, 0, std::max(1, g.band_width), std::max(1, g.caption_height + g.line_height)),
             QColor::fromRgb(bg));

  if (g.icon_shown) {
    QIcon icon = host_->windowIcon();
    const QRect r(g.icon.left, g.icon.top, g.icon.right - g.icon.left, g.icon.bottom - g.icon.top);
    if (!icon.isNull()) icon.paint(&p, r);
  }

  const QString title = host_->windowTitle();
  if (draw_title_ && !title.isEmpty()) {
    p.setFont(caption_font(d, 1.0));
    p.setPen(QColor::fromRgb(caption_text_colour(bg, active_)));
    // When the buttons leave no room the width becomes 0 instead of negative, and the title is
    // elided to that.
    const QRect r(g.title.left, g.title.top, std::max(0, g.title.right - g.title.left), g.title.bottom - g.title.top);
    const QString shown = p.fontMetrics().elidedText(title, Qt::ElideRight, r.width());
    QTextOption option(Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    p.drawText(QRectF(r), shown, option);
  }

  for (const auto& b : g.buttons) {
    const auto kind = static_cast<std::uint8_t>(b.kind);
    const ButtonColours colours = caption_button_colours(b.kind, hover_ == kind, pressed_ == kind, bg, active_);
    const QRect r(b.rect.left, b.rect.top, b.rect.right - b.rect.left, b.rect.bottom - b.rect.top);
    // An idle button has the band's own colour, which is already painted, so only a differing face
    // is filled.
    if (colours.face != bg) p.fillRect(r, QColor::fromRgb(colours.face));
    // Bit 0 of image_state_ picks the mask: states 0 and 2 draw variant 0 and state 1 draws
    // variant 1. State 2 differs from 0 in act_on_button, which ignores its clicks.
    draw_caption_glyph(p, b.kind, host_zoomed(), r, d, QColor::fromRgb(colours.glyph), image_state_ & 1);
  }

  if (g.line_height > 0) {
    LineColours line{options_.bottom_line, options_.line_active, options_.line_inactive};
    // The line starts right under the caption part: at 144 DPI it takes rows 48 and 49 of a
    // 50-pixel band.
    p.fillRect(QRect(0, g.caption_height, g.band_width, g.line_height),
               QColor::fromRgb(caption_line_colour(caption_theme_known(), caption_dark(), active_, line, bg)));
  }
}

}  // namespace tlib
