// Text through Qt: HarfBuzz shaping and fontconfig fallback inside QTextLayout. Text is shaped
// once at a reference pixel size with hinting off and scaled to the requested size, so that
// fractional sizes measure exactly (FreeType scales design units linearly without hinting).
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <memory>

#include "text/text_caches.hpp"

namespace tui {

inline constexpr float TEXT_REFERENCE_PX = 64;

// Glyph runs already at the requested size; y positions are relative to the baseline.
struct QtTextLayout : TextLayout {
  QList<QGlyphRun> runs;
  float width = 0;
};

std::unique_ptr<TextBackend> make_qt_text_backend();

// Process-wide services for every view (made on first use; needs a QGuiApplication).
TextServices& qt_text_services();
// The document measurer over qt_text_services().
TextMeasurer qt_text_measurer();

}  // namespace tui
