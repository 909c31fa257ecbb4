// The text services behind a document's measurer and the painter: up to 64 text formats, a
// width cache and a layout cache. The caches are Qt-free and talk to the font machinery
// through TextBackend, so that their rules can be driven by a fake in tests. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "atoms/atom.hpp"
#include "text/measurer.hpp"

namespace tui {

inline constexpr int TEXT_FORMAT_CAPACITY = 64;
inline constexpr std::size_t TEXT_CACHE_MAX_BYTES = 512;
inline constexpr int WIDTH_CACHE_SETS = 2048;
inline constexpr int LAYOUT_CACHE_SETS = 1024;
inline constexpr int CACHE_WAYS = 4;
inline constexpr float WEIGHT_MIN = 100;
inline constexpr float WEIGHT_MAX = 950;

// A shaped run of text ready to paint; what it holds belongs to the backend.
struct TextLayout {
  virtual ~TextLayout() = default;
};

struct TextFormatRequest {
  std::string family;  // first family of the list, generic names mapped
  std::string language;
  float size;
  int weight;  // clamped
  bool italic;
};

struct TextBackend {
  virtual ~TextBackend() = default;
  // Null when the format cannot be made.
  virtual void* create_format(const TextFormatRequest& request) = 0;
  virtual void release_format(void* format) = 0;
  // Advance width including trailing white space; negative when no layout could be made.
  virtual float measure(void* format, std::string_view text, float letter_spacing) = 0;
  // False when the line metrics are unavailable.
  virtual bool font_metrics(void* format, float* ascent, float* descent) = 0;
  virtual std::shared_ptr<TextLayout> layout(void* format, std::string_view text, bool rtl, std::uint8_t decoration,
                                             float letter_spacing, float* baseline, float* left_edge) = 0;
  // Changes when fonts are registered; every cached format, width and layout is dropped then.
  virtual std::int32_t font_generation() = 0;
};

struct TextFormat {
  Atom family;
  Atom language;
  float size;
  float weight;
  std::uint8_t italic;
  void* handle;
  std::uint64_t identity;  // never reused, so cache keys of dropped formats cannot match
  float ascent, descent;
  bool metrics_known;
};

// The first family of a CSS font-family list with the generic names mapped to the names
// fontconfig resolves ("sans-serif", "serif", "monospace"); empty becomes "sans-serif".
std::string first_font_family(std::string_view list);

class TextServices {
 public:
  explicit TextServices(std::unique_ptr<TextBackend> backend);
  ~TextServices();
  TextServices(const TextServices&) = delete;
  TextServices& operator=(const TextServices&) = delete;

  const TextFormat* format_get(const AtomTable* atoms, const FontDesc* font);
  float measure(const AtomTable* atoms, const FontDesc* font, const char* text, std::size_t length);
  void metrics(const AtomTable* atoms, const FontDesc* font, float* ascent, float* descent);
  std::shared_ptr<TextLayout> layout_get(const TextFormat* format, const FontDesc* font, const char* text,
                                         std::size_t length, bool rtl, float* baseline, float* left_edge);
  TextBackend& backend() { return *backend_; }
  int format_count() const { return format_count_; }

 private:
  struct WidthEntry {
    std::uint64_t format = 0;
    std::uint32_t hash = 0;
    float letter_spacing = 0;
    std::string text;
    float width = 0;
    bool used = false;
  };
  struct LayoutEntry {
    std::uint64_t format = 0;
    std::uint32_t hash = 0;
    std::uint8_t decoration = 0;
    bool rtl = false;
    float letter_spacing = 0;
    std::string text;
    std::shared_ptr<TextLayout> layout;
    float baseline = 0, left_edge = 0;
    bool used = false;
  };

  void check_generation();
  void clear_caches();
  void release_formats();

  std::unique_ptr<TextBackend> backend_;
  TextFormat formats_[TEXT_FORMAT_CAPACITY];
  int format_count_ = 0;
  std::uint64_t next_identity_ = 1;
  std::int32_t generation_ = 0;
  bool generation_known_ = false;
  std::unique_ptr<WidthEntry[]> widths_;
  std::unique_ptr<LayoutEntry[]> layouts_;
};

}  // namespace tui
