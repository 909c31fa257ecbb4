/*
 * Shapes text with QTextLayout at one reference size and multiplies the results by a factor kept
 * in the format. A format handle is a heap QtFormat that create_format makes and release_format
 * deletes; measuring and layout go through the same shaping routine, so both set spacing and
 * options alike. Application fonts held in memory are loaded into Qt's database when a format
 * first names them, and dropped once the registry generation has moved on. One process-wide
 * TextServices owns such a backend, and two plain functions expose it as a TextMeasurer.
 */
#include "text/qt_text_backend.hpp"

#include <QByteArray>
#include <QFontDatabase>
#include <QRawFont>
#include <QString>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>
#include <string>
#include <vector>

#include "text/font_registry.hpp"

namespace tui {
namespace {

// Once this many are loaded, further registered names are passed to Qt as ordinary family names.
constexpr std::size_t REGISTERED_FONT_CAPACITY = 16;
constexpr std::size_t FONT_KEY_MAX_BYTES = 63;

// A request for 16 px gives scale 0.25, so an advance of 100 at the reference size counts as 25.
struct QtFormat {
  QFont font;  // at the reference size
  float scale;  // requested size / reference size
};

// The id is what Qt needs to remove the font again; the family is the name Qt knows it by, which
// can differ from the key.
struct RegisteredFont {
  std::string key;
  int id;
  QString family;
};

// Matches exact lower-case names, the spelling first_font_family returns for the generic families.
QFont::StyleHint style_hint(const std::string& family) {
  if (family == "serif") return QFont::Serif;
  if (family == "monospace") return QFont::Monospace;
  if (family == "sans-serif") return QFont::SansSerif;
  return QFont::AnyStyle;
}

class QtTextBackend final : public TextBackend {
 public:
  ~QtTextBackend() override { drop_registered(); }

  void* create_format(const TextFormatRequest& request) override {
    auto* f = new QtFormat;
    QString family = QString::fromStdString(request.family);
    // The name the application registered may not be the one inside the font data, so Qt's own
    // family name replaces it.
    if (const RegisteredFont* reg = registered(request.family)) family = reg->family;
    f->font.setFamilies({family});
    f->font.setStyleHint(style_hint(request.family));
    f->font.setPixelSize(static_cast<int>(TEXT_REFERENCE_PX));
    f->font.setWeight(static_cast<QFont::Weight>(request.weight));
    f->font.setItalic(request.italic);
    f->font.setHintingPreference(QFont::PreferNoHinting);
    f->font.setKerning(true);
    f->scale = request.size / TEXT_REFERENCE_PX;
    return f;
  }

  void release_format(void* format) override { delete static_cast<QtFormat*>(format); }

  float measure(void* format, std::string_view text, float letter_spacing) override {
    const auto* f = static_cast<QtFormat*>(format);
    QTextLayout layout;
    // The -1 tells TextServices::measure to use its estimate instead.
    if (!shape(*f, text, false, letter_spacing, layout)) return -1;
    return static_cast<float>(layout.lineAt(0).horizontalAdvance()) * f->scale;
  }

  // Design units straight from the face, so the values are not rounded to reference pixels.
  bool font_metrics(void* format, float* ascent, float* descent) override {
    const auto* f = static_cast<QtFormat*>(format);
    QRawFont raw = QRawFont::fromFont(f->font);
    if (!raw.isValid() || raw.unitsPerEm() <= 0) return false;
    // With the pixel size equal to the units per em, ascent and descent read as design units: 800
    // of 1000 units at 16 px gives 12.8.
    raw.setPixelSize(raw.unitsPerEm());
    // Multiplying the reference size by the scale gives back the requested size.
    const double size = TEXT_REFERENCE_PX * f->scale;
    *ascent = static_cast<float>(raw.ascent() * size / raw.unitsPerEm());
    *descent = static_cast<float>(raw.descent() * size / raw.unitsPerEm());
    return true;
  }

  std::shared_ptr<TextLayout> layout(void* format, std::string_view text, bool rtl, std::uint8_t decoration,
                                     float letter_spacing, float* baseline, float* left_edge) override {
    const auto* f = static_cast<QtFormat*>(format);
    QTextLayout layout;
    if (!shape(*f, text, rtl, letter_spacing, layout)) return nullptr;
    auto out = std::make_shared<QtTextLayout>();
    const QTextLine line = layout.lineAt(0);
    // Glyph positions count down from the top of the line, so taking off the ascent puts the
    // baseline at 0. With ascent 60 and k 0.25, a glyph at (100, 60) moves to (25, 0).
    const qreal line_ascent = line.ascent();
    const qreal k = f->scale;
    for (QGlyphRun run : layout.glyphRuns()) {
      QRawFont raw = run.rawFont();
      // Font size and positions shrink together; scaling just the positions would crowd full-size
      // reference glyphs.
      raw.setPixelSize(raw.pixelSize() * k);
      QList<QPointF> positions = run.positions();
      for (QPointF& p : positions) p = QPointF(p.x() * k, (p.y() - line_ascent) * k);
      run.setRawFont(raw);
      run.setPositions(positions);
      run.setUnderline(decoration & DECORATION_UNDERLINE);
      run.setStrikeOut(decoration & DECORATION_LINE_THROUGH);
      out->runs.push_back(run);
    }
    out->width = static_cast<float>(line.horizontalAdvance() * k);
    float ascent = 0, descent = 0;
    // The face's own ascent is preferred, so the baseline agrees with what font_metrics reports;
    // the shaped line's ascent is the fallback.
    if (!font_metrics(format, &ascent, &descent)) ascent = static_cast<float>(line_ascent * k);
    *baseline = ascent;
    *left_edge = 0;  // runs are laid out in visual order from the origin in both directions
    return out;
  }

  std::int32_t font_generation() override { return font_registry_generation(); }

 private:
  // Leaves one line in the layout. Callers may use lineAt(0) after a true result, and an invalid
  // line is reported as false.
  static bool shape(const QtFormat& format, std::string_view text, bool rtl, float letter_spacing,
                    QTextLayout& layout) {
    QFont font = format.font;
    // Spacing is given at the requested size, so it is enlarged here to survive the later scaling:
    // 2 px at scale 0.25 is set as 8.
    if (letter_spacing != 0 && std::isfinite(letter_spacing) && format.scale > 0)
      font.setLetterSpacing(QFont::AbsoluteSpacing, letter_spacing / format.scale);
    layout.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Qt mirrors a plain left alignment for right-to-left text; the absolute flag keeps the line
    // starting at the left edge.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return line.isValid();
  }

  // Fonts the application registered from memory join Qt's database once per generation.
  const RegisteredFont* registered(const std::string& name) {
    // Done before the search, so that an entry from an older generation cannot be returned.
    if (font_registry_generation() != generation_) {
      drop_registered();
      generation_ = font_registry_generation();
    }
    std::string key;
    // Lowering ASCII letters makes lookups ignore case: MyFont and myfont share an entry. Other
    // bytes are kept as they are.
    for (char c : name.substr(0, FONT_KEY_MAX_BYTES)) key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    for (const RegisteredFont& r : fonts_) {
      if (r.key == key) return &r;
    }
    std::uint64_t size = 0;
    const unsigned char* data = registered_font_data(name.data(), name.size(), &size);
    // A miss is not remembered, so the same name is looked up again next time.
    if (!data || size == 0 || fonts_.size() >= REGISTERED_FONT_CAPACITY) return nullptr;
    const int id = QFontDatabase::addApplicationFontFromData(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (id < 0) return nullptr;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    fonts_.push_back(RegisteredFont{key, id, families.isEmpty() ? QString::fromStdString(name) : families.first()});
    // Points into fonts_, which may reallocate when another font is added or be emptied by a
    // generation change; copy what is needed at once, as create_format does.
    return &fonts_.back();
  }

  // Also run by the destructor, so fonts added through this object leave Qt's database with it.
  void drop_registered() {
    for (const RegisteredFont& r : fonts_) QFontDatabase::removeApplicationFont(r.id);
    fonts_.clear();
  }

  std::vector<RegisteredFont> fonts_;
  std::int32_t generation_ = -1;
};

// This and the next function ignore the context pointer, because there is a single set of services
// to call.
float services_measure(void*, const AtomTable* atoms, const FontDesc* font, const char* text, std::size_t length) {
  return qt_text_services().measure(atoms, font, text, length);
}

void services_metrics(void*, const AtomTable* atoms, const FontDesc* font, float* ascent, float* descent) {
  qt_text_services().metrics(atoms, font, ascent, descent);
}

}  // namespace

std::unique_ptr<TextBackend> make_qt_text_backend() { return std::make_unique<QtTextBackend>(); }

TextServices& qt_text_services() {
  // Never destroyed: fonts and layouts must not outlive the application object at exit.
  static TextServices* services = new TextServices(make_qt_text_backend());
  return *services;
}

// Making the measurer does not create the services; that happens when a callback first runs.
TextMeasurer qt_text_measurer() { return TextMeasurer{nullptr, services_measure, services_metrics}; }

}  // namespace tui
