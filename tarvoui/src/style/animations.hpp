// Transitions and keyframe animations on the document clock.
#pragma once

#include <cstdint>

#include "dom/document.hpp"
#include "style/computed_style.hpp"

namespace tui {

inline constexpr int ANIMATABLE_COUNT = 42;
inline constexpr int MAX_INSTANCES = 8;
inline constexpr int MAX_ANIMATED_PROPERTIES = 16;
inline constexpr int MAX_ANIM_TRANSFORMS = 4;

enum anim_kind : std::uint8_t { ANIM_FLOAT = 0, ANIM_LENGTH = 1, ANIM_COLOR = 2, ANIM_TRANSFORM = 3 };

struct anim_value {
  std::uint8_t kind;
  std::uint16_t count;  // transform operations
  union {
    float number;
    css_length length;
    std::uint32_t color;
  };
  transform_op ops[MAX_ANIM_TRANSFORMS];
};

struct animatable_property {
  std::int16_t property;
  std::uint8_t kind;
  std::uint8_t layout;
  std::uint8_t inherited;
};

// Row index of a property in the animatable table, or -1.
int animatable_index(int property);
const animatable_property& animatable_row(int index);
anim_value read_anim_value(const computed_style& style, int index);
void write_anim_value(computed_style& style, int index, const anim_value& value);
bool anim_equal(const anim_value& a, const anim_value& b);
bool anim_interpolable(const anim_value& a, const anim_value& b);
anim_value anim_interpolate(const anim_value& from, const anim_value& to, double progress);
// Eased progress of x in [0, 1].
double evaluate_timing(const timing_function& timing, double x);

struct transition_record {
  std::int16_t property;  // animatable index
  double start;
  float duration, delay;
  timing_function timing;
  anim_value from, to, current;
};

struct animation_instance {
  Atom name;
  double start;
  float duration, delay;
  timing_function timing;
  float iterations;  // negative: infinite
  std::uint8_t alternate, forwards, finished;
  std::uint8_t property_count, keyframe_count;
  std::int16_t properties[MAX_ANIMATED_PROPERTIES];  // animatable indexes
  anim_value base[MAX_ANIMATED_PROPERTIES];
  anim_value output[MAX_ANIMATED_PROPERTIES];
  float offsets[32];
  // keyframe_count x property_count, keyframe by keyframe; heap-owned
  anim_value* values;
  std::uint8_t* declared;
};

}  // namespace tui

struct tui::animation_state {
  tui::transition_record* transitions;
  std::uint16_t transition_count, transition_capacity;
  tui::animation_instance* instances[tui::MAX_INSTANCES];
  std::uint16_t instance_count;
  std::uint32_t list_index;
};

namespace tui {

// Called by the restyle for every recomputed node, after the new style is computed and before
// it is stored: updates transitions and animations and writes their values into the style.
void start_transitions(Document* document, Node* node, const computed_style* old_style, computed_style* fresh);
// Restyles, then advances everything running; returns how many still run and leaves the
// next-frame delay in the document.
int animations_tick(Document* document, double now_ms);
void anim_state_free(Node* node);

}  // namespace tui
