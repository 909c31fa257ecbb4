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

enum AnimKind : std::uint8_t { ANIM_FLOAT = 0, ANIM_LENGTH = 1, ANIM_COLOR = 2, ANIM_TRANSFORM = 3 };

struct AnimValue {
  std::uint8_t kind;
  std::uint16_t count;  // transform operations
  union {
    float number;
    CssLength length;
    std::uint32_t color;
  };
  TransformOp ops[MAX_ANIM_TRANSFORMS];
};

struct AnimatableProperty {
  std::int16_t property;
  std::uint8_t kind;
  bool layout;
  bool inherited;
};

// Row index of a property in the animatable table, or -1.
int animatable_index(int property);
const AnimatableProperty& animatable_row(int index);
AnimValue read_anim_value(const ComputedStyle& style, int index);
void write_anim_value(ComputedStyle& style, int index, const AnimValue& value);
bool anim_equal(const AnimValue& a, const AnimValue& b);
bool anim_interpolable(const AnimValue& a, const AnimValue& b);
AnimValue anim_interpolate(const AnimValue& from, const AnimValue& to, double progress);
// Eased progress of x in [0, 1].
double evaluate_timing(const TimingFunction& timing, double x);

struct TransitionRecord {
  std::int16_t property;  // animatable index
  double start;
  float duration, delay;
  TimingFunction timing;
  AnimValue from, to, current;
};

struct AnimationInstance {
  Atom name;
  double start;
  float duration, delay;
  TimingFunction timing;
  float iterations;  // negative: infinite
  bool alternate, forwards, finished;
  std::uint8_t property_count, keyframe_count;
  std::int16_t properties[MAX_ANIMATED_PROPERTIES];  // animatable indexes
  AnimValue base[MAX_ANIMATED_PROPERTIES];
  AnimValue output[MAX_ANIMATED_PROPERTIES];
  float offsets[32];
  // keyframe_count x property_count, keyframe by keyframe; heap-owned
  AnimValue* values;
  std::uint8_t* declared;
};

}  // namespace tui

struct tui::AnimationState {
  tui::TransitionRecord* transitions;
  std::uint16_t transition_count, transition_capacity;
  tui::AnimationInstance* instances[tui::MAX_INSTANCES];
  std::uint16_t instance_count;
  std::uint32_t list_index;
};

namespace tui {

// Called by the restyle for every recomputed node, after the new style is computed and before
// it is stored: updates transitions and animations and writes their values into the style.
void start_transitions(Document* document, Node* node, const ComputedStyle* old_style, ComputedStyle* fresh);
// Restyles, then advances everything running; returns how many still run and leaves the
// next-frame delay in the document.
int animations_tick(Document* document, double now_ms);
void anim_state_free(Node* node);

}  // namespace tui
