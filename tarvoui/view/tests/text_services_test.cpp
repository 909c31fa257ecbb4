// Text measuring through Qt (exact at fractional sizes, fallback faces, weights) and the cache
// rules of the text services, driven through a fake backend.
#include <gtest/gtest.h>

#include <QFont>
#include <QRawFont>
#include <QTextLayout>
#include <cmath>
#include <string>

#include "atoms/atom.hpp"
#include "text/qt_text_backend.hpp"
#include "text/text_caches.hpp"
#include "view_test_support.hpp"

namespace {

using tui::FontDesc;

// Checks text measuring on two levels. The cache tests give TextServices a fake backend that
// counts its calls and computes widths by a simple rule, so a hit or a miss shows in the counters.
// The Qt tests use the shared services of qt_text_services with real fonts and compare widths,
// metrics and the faces chosen. A font descriptor names its family by an atom, so each test owns
// an atom table for its whole life and passes that table along with the descriptor.
struct Atoms {
  tui::AtomTable table{};
  Atoms() { tui::atom_table_init(&table); }
  ~Atoms() { tui::atom_table_free(&table); }
  tui::Atom operator()(const std::string& s) { return tui::atom(&table, s.data(), s.size()); }
};

// Quotes are removed and a quote left open takes the rest of the text. Generic names are lowered,
// while other names keep their case and inner spaces. An empty list and system-ui both end as
// sans-serif.
TEST(FirstFontFamily, ListsAndGenericNames) {
  const struct {
    const char* list;
    const char* family;
  } cases[] = {
      {"'My Face', serif", "My Face"}, {"\"Two Words\"", "Two Words"}, {"serif, Arial", "serif"},
      {"  Sans-Serif ", "sans-serif"}, {"system-ui", "sans-serif"},     {"", "sans-serif"},
      {"MONOSPACE", "monospace"},      {"Noto Sans  , x", "Noto Sans"}, {"'unclosed", "unclosed"},
  };
  for (const auto& c : cases) EXPECT_EQ(tui::first_font_family(c.list), c.family) << c.list;
}

// Records what the services ask of the font machinery.
struct FakeBackend : tui::TextBackend {
  int formats_made = 0, formats_released = 0, measures = 0, layouts = 0;
  std::int32_t generation = 0;
  tui::TextFormatRequest last{};
  void* create_format(const tui::TextFormatRequest& r) override {
    last = r;
    ++formats_made;
    // The format is just its size on the heap. measure reads it back, and release_format must be
    // called once for each to free it.
    return new float(r.size);
  }
  void release_format(void* f) override {
    ++formats_released;
    delete static_cast<float*>(f);
  }
  float measure(void* f, std::string_view text, float spacing) override {
    ++measures;
    // The width counts bytes: "hello" at size 10 with no spacing gives 50.
    return static_cast<float>(text.size()) * (*static_cast<float*>(f) + spacing);
  }
  bool font_metrics(void*, float* a, float* d) override {
    *a = 1;
    *d = 2;
    return true;
  }
  std::shared_ptr<tui::TextLayout> layout(void*, std::string_view, bool, std::uint8_t, float, float* b,
                                          float* l) override {
    ++layouts;
    *b = 3;
    *l = 0;
    // A new object for each call lets the tests tell a cached layout from a new one by comparing
    // pointers.
    return std::make_shared<tui::TextLayout>();
  }
  std::int32_t font_generation() override { return generation; }
};

struct CacheTest : ::testing::Test {
  // services takes ownership; this plain pointer only looks at the counters and is valid as long
  // as services lives. It must stay declared first, because services is initialised from it.
  FakeBackend* fake = new FakeBackend;
  tui::TextServices services{std::unique_ptr<tui::TextBackend>(fake)};
  Atoms atoms;
  FontDesc font(float size, float spacing = 0, float weight = 400) {
    return FontDesc{atoms("Face"), size, weight, 0, 0, spacing, 0};
  }
  float measure(const FontDesc& f, const std::string& text) {
    return services.measure(&atoms.table, &f, text.data(), text.size());
  }
};

TEST_F(CacheTest, HitsReturnTheMissWidthWithoutAskingAgain) {
  const FontDesc f = font(10);
  EXPECT_EQ(measure(f, ""), 0);
  EXPECT_EQ(fake->formats_made, 0);  // the empty text makes no format
  const float miss = measure(f, "hello");
  EXPECT_EQ(measure(f, "hello"), miss);
  EXPECT_EQ(fake->measures, 1);
  const std::string long_text(600, 'x');
  measure(f, long_text);
  measure(f, long_text);
  EXPECT_EQ(fake->measures, 3);  // over 512 bytes: never cached
}

TEST_F(CacheTest, LetterSpacingIsPartOfTheKeyExactly) {
  // Both spacings scale to the same integer below 1/64 px, so only an exact compare keeps them apart.
  const float a = measure(font(10, 0.001f), "ab");
  // The fake gives 20.002 and 20.004, so a shared cache entry would show as equal widths.
  const float b = measure(font(10, 0.002f), "ab");
  EXPECT_NE(a, b);
  EXPECT_EQ(fake->measures, 2);
}

TEST_F(CacheTest, TheSixtyFifthFormatEvictsTheOldestAndFlushesBothCaches) {
  const FontDesc first = font(1);
  measure(first, "text");
  float baseline = 0, left = 0;
  services.layout_get(services.format_get(&atoms.table, &first), &first, "text", 4, false, &baseline, &left);
  // With the format of size 1 made above, sizes 2 up to the capacity fill the cache exactly,
  // without a release.
  for (int i = 2; i <= tui::TEXT_FORMAT_CAPACITY; ++i) measure(font(static_cast<float>(i)), "x");
  EXPECT_EQ(services.format_count(), tui::TEXT_FORMAT_CAPACITY);
  EXPECT_EQ(fake->formats_released, 0);
  measure(font(1000), "x");
  EXPECT_EQ(fake->formats_released, 1);
  EXPECT_EQ(services.format_count(), tui::TEXT_FORMAT_CAPACITY);
  const int measures = fake->measures;
  measure(font(2), "x");  // its format stays, but the flush took every width
  EXPECT_EQ(fake->measures, measures + 1);
  measure(first, "text");  // its format was the oldest one
  // The count is the full cache, plus size 1000, plus the first format made again. Measuring size
  // 2 made none.
  EXPECT_EQ(fake->formats_made, tui::TEXT_FORMAT_CAPACITY + 2);
}

TEST_F(CacheTest, AFontRegistryGenerationChangeDropsEverything) {
  const FontDesc f = font(12);
  measure(f, "abc");
  // The services have to notice the new generation on the next call: the old format is released
  // and the same text is measured a second time.
  fake->generation = 1;
  measure(f, "abc");
  EXPECT_EQ(fake->formats_released, 1);
  EXPECT_EQ(fake->measures, 2);
  float ascent = 0, descent = 0;
  services.metrics(&atoms.table, &f, &ascent, &descent);
  EXPECT_EQ(ascent, 1);
  EXPECT_EQ(descent, 2);
}

TEST_F(CacheTest, LayoutsAreKeyedByDirectionAndDecoration) {
  FontDesc f = font(12);
  const tui::TextFormat* format = services.format_get(&atoms.table, &f);
  float b = 0, l = 0;
  // Holding this pointer keeps the layout alive, so a later one can't get the same address and
  // pass for it.
  const auto one = services.layout_get(format, &f, "ab", 2, false, &b, &l);
  EXPECT_EQ(services.layout_get(format, &f, "ab", 2, false, &b, &l), one);
  EXPECT_NE(services.layout_get(format, &f, "ab", 2, true, &b, &l), one);
  f.decoration = tui::DECORATION_UNDERLINE;
  EXPECT_NE(services.layout_get(format, &f, "ab", 2, false, &b, &l), one);
  EXPECT_EQ(fake->layouts, 3);
  EXPECT_EQ(b, 3);
}

TEST_F(CacheTest, WeightsAreClamped) {
  const struct {
    float weight;
    int created;
  } cases[] = {{50, 100}, {1200, 950}, {1000, 950}, {450.7f, 450}, {NAN, 400}};
  // The size grows with each row so that every row needs a new format. With one size, the rows for
  // 1200 and 1000 would both ask for 950 and the second could be answered from the cache, leaving
  // last unchanged. NAN needs its own rule, since every comparison with it is false.
  float size = 1;
  for (const auto& c : cases) {
    measure(font(size++, 0, c.weight), "x");
    EXPECT_EQ(fake->last.weight, c.created) << c.weight;
  }
}

struct QtTextTest : ::testing::Test {
  static void SetUpTestSuite() {
    // Qt's font database needs the application object, so it is created before the font is
    // registered.
    tui_view_test::app();
    ASSERT_TRUE(tui_view_test::register_box_font()) << "python3-fonttools is needed for the box font";
  }
  Atoms atoms;
  tui::TextServices& services = tui::qt_text_services();
  float measure(const std::string& family, float size, const std::string& text, float spacing = 0) {
    const FontDesc f{atoms(family), size, 400, 0, 0, spacing, 0};
    return services.measure(&atoms.table, &f, text.data(), text.size());
  }
  // Family names of the faces the runs of a laid-out text use.
  QStringList faces(const std::string& family, const std::string& text) {
    const FontDesc f{atoms(family), 16, 400, 0, 0, 0, 0};
    float b = 0, l = 0;
    const auto layout = services.layout_get(services.format_get(&atoms.table, &f), &f, text.data(), text.size(),
                                            false, &b, &l);
    QStringList out;
    // An empty list stands for a failed layout, and the caller checks for it.
    if (!layout) return out;
    for (const QGlyphRun& run : static_cast<const tui::QtTextLayout&>(*layout).runs) out << run.rawFont().familyName();
    return out;
  }
};

TEST_F(QtTextTest, TheBoxFontMeasuresExactlyAtFractionalSizes) {
  // Each glyph of the box font, the space included, is one em wide: 7 times 13.5 is 94.5 and 5
  // times 10.25 is 51.25. Spacing follows every glyph, also the last, so 3 times 11.5 is 34.5. The
  // ascent is 0.8 em and the descent 0.2 em.
  EXPECT_NEAR(measure("TarvoBox", 13.5f, "abcdefg"), 94.5f, 0.01f);
  EXPECT_NEAR(measure("'TarvoBox', serif", 10.25f, "ab cd"), 51.25f, 0.01f);
  EXPECT_NEAR(measure("TarvoBox", 10, "abc", 1.5f), 34.5f, 0.01f);
  float ascent = 0, descent = 0;
  const FontDesc f{atoms("TarvoBox"), 12.5f, 400, 0, 0, 0, 0};
  services.metrics(&atoms.table, &f, &ascent, &descent);
  EXPECT_NEAR(ascent, 10, 0.02f);
  EXPECT_NEAR(descent, 2.5f, 0.02f);
}

TEST_F(QtTextTest, DejaVuAgreesWithQTextLayoutAtIntegerSizes) {
  const std::string text = "The quick brown fox, jumps over 13 lazy dogs.";
  for (int size : {9, 12, 13, 16, 24}) {
    QFont font("DejaVu Sans");
    font.setPixelSize(size);
    // Hinting and rounded advances would make the reference width depend on the pixel grid; this
    // and the design metrics below keep it fractional.
    font.setHintingPreference(QFont::PreferNoHinting);
    QTextLayout layout(QString::fromStdString(text), font);
    QTextOption option;
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // QTextLayout rounds each advance to 1/64 px at the size itself; we shape at the
    // reference size, so the two may differ by half of that per glyph.
    const double tolerance = static_cast<double>(text.size()) / 128;
    // The text has 45 ASCII characters, so the tolerance is about 0.35 px for the whole line.
    EXPECT_NEAR(measure("DejaVu Sans", static_cast<float>(size), text), line.horizontalAdvance(), tolerance) << size;
  }
}

TEST_F(QtTextTest, ScriptsTheFaceLacksTakeFallbackFaces) {
  for (const std::string text : {"\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", "\xE4\xB8\xAD\xE6\x96\x87",
                                 "\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A"}) {
    EXPECT_GT(measure("TarvoBox", 16, text), 0) << text;
    const QStringList used = faces("TarvoBox", text);
    // Without this check an empty list would pass, as the loop below would compare nothing. The
    // faces are checked because a positive width alone could also come from placeholder glyphs of
    // the box font.
    ASSERT_FALSE(used.isEmpty()) << text;
    for (const QString& face : used) EXPECT_NE(face, "TarvoBox") << text;
  }
}

}  // namespace
