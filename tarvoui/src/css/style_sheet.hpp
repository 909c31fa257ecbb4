#pragma once
// A parsed style sheet: rules with compiled selectors and declarations, keyframe
// sets, font faces, and the facts the cascade uses to limit restyling.
#include <cstddef>
#include <cstdint>

#include "memory/arena.hpp"
#include "atoms/atom.hpp"
#include "css/declarations.hpp"
#include "css/selector.hpp"

namespace tui {

struct MediaCondition {
  float min_width = -1, max_width = -1, min_height = -1, max_height = -1;
  uint8_t never = 0;
  uint8_t color_scheme = 0;  // 0 any, 1 dark, 2 light
  int8_t hover = -1;         // -1 any, 1 hover, 0 none
  int8_t pointer = -1;       // -1 any, 2 fine, 1 coarse, 0 unknown (never matches)
  uint8_t orientation = 0;   // 0 any, 1 landscape, 2 portrait
};

struct MediaEnv {
  float width = 0, height = 0;
  bool dark = false;
  bool coarse_pointer = false;
};

struct CssRule {
  const ComplexSelector* selectors = nullptr;
  uint16_t selector_count = 0;
  const Declaration* declarations = nullptr;
  uint16_t declaration_count = 0;
  uint32_t order = 0;
  const MediaCondition* media = nullptr;
};

inline constexpr int MAX_KEYFRAMES = 32;
struct Keyframe {
  float offset = 0;
  const Declaration* declarations = nullptr;
  uint16_t declaration_count = 0;
};
struct KeyframesSet {
  Atom name = 0;
  uint32_t count = 0;
  Keyframe frames[MAX_KEYFRAMES];
};

inline constexpr int MAX_FONT_FACES = 16;
struct FontFace {
  Atom family = 0;
  Atom source = 0;
};

inline constexpr int MAX_HAS_COMPOUNDS = 8;
inline constexpr int MAX_DATA_ATTRIBUTES = 8;
inline constexpr uint8_t DATA_ATTRIBUTES_OVERFLOW = 255;

enum SheetFlag : uint32_t {
  SHEET_STRUCTURAL = 1,
  SHEET_PSEUDO_ELEMENTS = 2,
  SHEET_SELECTION = 4,
  SHEET_HAS = 8,
  SHEET_HAS_FULL_RESTYLE = 16,
  SHEET_MEDIA = 32,
};

struct StyleSheet {
  Arena arena{};
  AtomTable* atoms = nullptr;
  CssRule* rules = nullptr;
  uint32_t rule_count = 0, rule_capacity = 0;
  KeyframesSet* keyframes = nullptr;
  uint32_t keyframes_count = 0, keyframes_capacity = 0;
  FontFace faces[MAX_FONT_FACES];
  uint32_t face_count = 0;
  // Built and owned by the cascade; dropped whenever the sheet is parsed again.
  void* rule_index = nullptr;
  void (*free_rule_index)(void*) = nullptr;
  uint32_t flags = 0;
  const Selector* has_compounds[MAX_HAS_COMPOUNDS] = {};
  uint8_t has_count = 0;
  Atom data_attributes[MAX_DATA_ATTRIBUTES] = {};
  uint8_t data_attribute_count = 0;
  uint32_t next_order = 0;
  bool out_of_memory = false;  // set by any failed allocation during a parse
};

enum CssStatus : int { CSS_OK = 0, CSS_OUT_OF_MEMORY = 5 };

void style_sheet_init(StyleSheet& sheet, AtomTable* atoms);
void style_sheet_free(StyleSheet& sheet);
void style_sheet_reset(StyleSheet& sheet);

// Parses a whole style sheet text into the sheet (added to what it holds).
// CSS_OUT_OF_MEMORY after storing "css: out of memory" as the thread's last error.
int css(StyleSheet& sheet, const char* text, size_t length);

bool parse_rules(StyleSheet& sheet, const char* text, size_t length, const MediaCondition* media,
                 int depth);
size_t block_end(const char* text, size_t length, size_t open_brace);

const MediaCondition* parse_media_condition(StyleSheet& sheet, const char* prelude, size_t length);
bool media_matches(const MediaCondition* condition, const MediaEnv& env);

bool parse_keyframes(StyleSheet& sheet, const char* prelude, size_t prelude_length, const char* block,
                     size_t block_length);
const KeyframesSet* find_keyframes(const StyleSheet& sheet, Atom name);
void parse_font_face(StyleSheet& sheet, const char* block, size_t length);
bool supports_condition(StyleSheet& sheet, const char* text, size_t length, size_t& position);

// The user-agent sheet text and a helper that parses it.
extern const char* const USER_AGENT_CSS;
int load_user_agent_sheet(StyleSheet& sheet);

}  // namespace tui
