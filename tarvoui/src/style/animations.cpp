// Transition records and keyframe instances of the animated nodes, and the per-frame tick.
#include "style/animations.hpp"

#include <cmath>
#include <new>

#include "memory/memory.hpp"
#include "css/style_sheet.hpp"
#include "dom/dom.hpp"
#include "dom/owned_parts.hpp"
#include "style/cascade.hpp"

namespace tui {
namespace {

constexpr double NO_FRAME = 1e300;

void free_instance(AnimationInstance* instance) {
  if (!instance) return;
  mem_free(instance->values);
  mem_free(instance->declared);
  mem_free(instance);
}

void free_state_memory(AnimationState* state) {
  if (!state) return;
  for (std::uint16_t i = 0; i < state->instance_count; ++i) free_instance(state->instances[i]);
  mem_free(state->transitions);
  mem_free(state);
}

void leave_list(Document* document, const Node* node) {
  for (std::uint32_t i = 0; i < document->animated_count; ++i) {
    if (document->animated[i] == node) {
      document->animated[i] = document->animated[--document->animated_count];
      return;
    }
  }
}

bool join_list(Document* document, Node* node) {
  const std::uint32_t n = document->animated_count;
  if (n == 0 || (n >= 16 && (n & (n - 1)) == 0)) {
    const std::uint32_t capacity = n < 16 ? 16 : n * 2;
    void* grown = mem_realloc(document->animated, sizeof(Node*) * capacity);
    if (!grown) return false;
    document->animated = static_cast<Node**>(grown);
  }
  document->animated[document->animated_count++] = node;
  return true;
}

AnimationState* ensure_state(Document* document, Node* node) {
  if (node->animation) return node->animation;
  owned_part_releasers().animation = free_state_memory;
  auto* s = static_cast<AnimationState*>(mem_calloc(1, sizeof(AnimationState)));
  if (!s) return nullptr;
  if (!join_list(document, node)) {
    mem_free(s);
    return nullptr;
  }
  s->list_index = document->animated_count - 1;
  node->animation = s;
  return s;
}

// Values go straight into the style; a transform list needs arena storage of its own.
void write_value(Document* document, ComputedStyle& style, int index, const AnimValue& value) {
  if (value.kind != ANIM_TRANSFORM) {
    write_anim_value(style, index, value);
    return;
  }
  if (value.count == 0) {
    style.other.transforms = nullptr;
    style.other.transform_count = 0;
    return;
  }
  auto* ops = static_cast<TransformOp*>(
      arena_alloc(&document->style_arena, sizeof(TransformOp) * value.count, alignof(TransformOp)));
  if (!ops) return;
  std::memcpy(static_cast<void*>(ops), value.ops, sizeof(TransformOp) * value.count);
  style.other.transforms = ops;
  style.other.transform_count = value.count;
}

bool may_animate(const Node* node, const ComputedStyle* fresh) {
  if (fresh->layout.display == DISPLAY_NONE) return false;
  for (const Node* a = node->parent; a && a->kind == NODE_ELEMENT; a = a->parent) {
    if (a->computed_style && a->computed_style->layout.display == DISPLAY_NONE) return false;
  }
  return true;
}

const TransitionEntry* entry_for(const ComputedStyle& style, int property) {
  for (std::uint16_t i = style.other.transition_count; i > 0; --i) {
    const TransitionEntry& e = style.other.transitions[i - 1];
    if (e.property == property || e.property == -1) return &e;
  }
  return nullptr;
}

bool add_transition(Document* document, Node* node, const TransitionRecord& record) {
  AnimationState* s = ensure_state(document, node);
  if (!s) return false;
  if (s->transition_count == s->transition_capacity) {
    const std::uint32_t capacity = s->transition_capacity ? s->transition_capacity * 2u : 4u;
    if (capacity > 0xFFFF) return false;
    void* grown = mem_realloc(s->transitions, sizeof(TransitionRecord) * capacity);
    if (!grown) return false;
    s->transitions = static_cast<TransitionRecord*>(grown);
    s->transition_capacity = static_cast<std::uint16_t>(capacity);
  }
  std::memcpy(static_cast<void*>(&s->transitions[s->transition_count++]), &record, sizeof record);
  return true;
}

void remove_transition(AnimationState* state, std::uint16_t index) {
  state->transitions[index] = state->transitions[--state->transition_count];
}

// --- keyframe instances ---

// Where a keyframe instance stands at a time: in its delay, between its keyframes, or past its
// last iteration (an instance of no duration is done at once).
enum class InstancePhase { Waiting, Running, Done };

InstancePhase instance_state(const AnimationInstance& instance, double now, double& progress) {
  const double elapsed = (now - instance.start) - instance.delay;
  if (elapsed < 0) {
    progress = 0;
    return InstancePhase::Waiting;
  }
  if (instance.duration <= 0) {
    progress = 1;
    return InstancePhase::Done;
  }
  const double q = elapsed / instance.duration;
  const double d = std::floor(q);
  if (instance.iterations >= 0 && instance.iterations <= d) {
    const double last = std::floor(std::fmax(instance.iterations - 1.0, 0.0));
    progress = instance.alternate && std::fmod(last, 2.0) == 1.0 ? 0 : 1;
    return InstancePhase::Done;
  }
  progress = q - d;
  if (instance.alternate && std::fmod(d, 2.0) == 1.0) progress = 1 - progress;
  return InstancePhase::Running;
}

void apply_instance(Document* document, AnimationInstance& instance, ComputedStyle& style, double x, bool restore) {
  for (std::uint8_t k = 0; k < instance.property_count; ++k) {
    AnimValue out = instance.base[k];
    if (!restore) {
      double lo_offset = 0, hi_offset = 1;
      const AnimValue* lo = &instance.base[k];
      const AnimValue* hi = &instance.base[k];
      for (std::uint8_t f = 0; f < instance.keyframe_count; ++f) {
        if (!instance.declared[f * instance.property_count + k]) continue;
        const double o = instance.offsets[f];
        const AnimValue* v = &instance.values[f * instance.property_count + k];
        if (o <= x && o >= lo_offset) {
          lo_offset = o;
          lo = v;
        }
      }
      bool have_hi = false;
      for (std::uint8_t f = 0; f < instance.keyframe_count; ++f) {
        if (!instance.declared[f * instance.property_count + k]) continue;
        const double o = instance.offsets[f];
        if (o >= x && (!have_hi || o <= hi_offset)) {
          hi_offset = o;
          hi = &instance.values[f * instance.property_count + k];
          have_hi = true;
        }
      }
      const double local = hi_offset == lo_offset ? 1 : (x - lo_offset) / (hi_offset - lo_offset);
      const double eased = evaluate_timing(instance.timing, local);
      if (anim_interpolable(*lo, *hi)) out = anim_interpolate(*lo, *hi, eased);
      else out = eased < 0.5 ? *lo : *hi;
    }
    instance.output[k] = out;
    write_value(document, style, instance.properties[k], out);
  }
}

AnimationInstance* build_instance(Document* document, Node* node, const ComputedStyle& style,
                                  const AnimationEntry& entry) {
  if (!document->author_sheet) return nullptr;
  const KeyframesSet* set = find_keyframes(*document->author_sheet, entry.name);
  if (!set || set->count == 0 || set->count > 32) return nullptr;
  auto* a = static_cast<AnimationInstance*>(mem_calloc(1, sizeof(AnimationInstance)));
  if (!a) return nullptr;
  for (std::uint32_t f = 0; f < set->count; ++f) {
    for (std::uint16_t i = 0; i < set->frames[f].declaration_count; ++i) {
      const int index = animatable_index(set->frames[f].declarations[i].property);
      if (index < 0) continue;
      bool seen = false;
      for (std::uint8_t k = 0; k < a->property_count; ++k) seen |= a->properties[k] == index;
      if (!seen && a->property_count < MAX_ANIMATED_PROPERTIES) a->properties[a->property_count++] = static_cast<std::int16_t>(index);
    }
  }
  const std::size_t cells = static_cast<std::size_t>(set->count) * a->property_count;
  if (a->property_count == 0 ||
      !(a->values = static_cast<AnimValue*>(mem_calloc(cells, sizeof(AnimValue)))) ||
      !(a->declared = static_cast<std::uint8_t*>(mem_calloc(cells, 1)))) {
    free_instance(a);
    return nullptr;
  }
  a->name = entry.name;
  a->keyframe_count = static_cast<std::uint8_t>(set->count);
  for (std::uint8_t k = 0; k < a->property_count; ++k) a->base[k] = a->output[k] = read_anim_value(style, a->properties[k]);
  ComputedStyle copy;
  for (std::uint32_t f = 0; f < set->count; ++f) {
    const Keyframe& frame = set->frames[f];
    a->offsets[f] = frame.offset;
    copy_style(&copy, &style);
    apply_keyframe_declarations(document, node, &copy, frame.declarations, frame.declaration_count);
    for (std::uint8_t k = 0; k < a->property_count; ++k) {
      bool declared = false;
      for (std::uint16_t i = 0; i < frame.declaration_count; ++i) {
        declared |= animatable_index(frame.declarations[i].property) == a->properties[k];
      }
      if (!declared) continue;
      a->declared[f * a->property_count + k] = 1;
      a->values[f * a->property_count + k] = read_anim_value(copy, a->properties[k]);
    }
  }
  a->duration = entry.duration;
  a->delay = entry.delay;
  a->timing = entry.timing;
  a->iterations = entry.iterations;
  a->alternate = entry.alternate;
  a->forwards = entry.forwards;
  a->start = document->current_time;
  return a;
}

void update_animations(Document* document, Node* node, ComputedStyle& fresh) {
  AnimationState* s = node->animation;
  if (fresh.other.animation_count == 0) {
    if (s) {
      for (std::uint16_t i = 0; i < s->instance_count; ++i) free_instance(s->instances[i]);
      s->instance_count = 0;
    }
    return;
  }
  AnimationInstance* made[MAX_INSTANCES] = {};
  int count = 0;
  for (std::uint16_t i = 0; i < fresh.other.animation_count && count < MAX_INSTANCES; ++i) {
    const AnimationEntry& e = fresh.other.animations[i];
    if (e.name == atom_find(&document->atoms, "none", 4) && e.name) continue;
    AnimationInstance* a = build_instance(document, node, fresh, e);
    if (!a) continue;
    for (std::uint16_t k = 0; s && k < s->instance_count; ++k) {
      AnimationInstance* old = s->instances[k];
      if (old && old->name == a->name && old->duration == a->duration && old->delay == a->delay &&
          old->iterations == a->iterations && old->alternate == a->alternate) {
        a->start = old->start;
        a->finished = old->finished;
        free_instance(old);
        s->instances[k] = nullptr;
        break;
      }
    }
    made[count++] = a;
  }
  if (s) {
    for (std::uint16_t k = 0; k < s->instance_count; ++k) free_instance(s->instances[k]);
    s->instance_count = 0;
  }
  if (count && !(s = ensure_state(document, node))) {
    for (int i = 0; i < count; ++i) free_instance(made[i]);
    return;
  }
  for (int i = 0; i < count; ++i) s->instances[i] = made[i];
  if (s) s->instance_count = static_cast<std::uint16_t>(count);
  for (int i = 0; i < count; ++i) {
    double progress = 0;
    const InstancePhase phase = instance_state(*made[i], document->current_time, progress);
    if (phase == InstancePhase::Running || (phase == InstancePhase::Done && made[i]->forwards)) apply_instance(document, *made[i], fresh, progress, false);
  }
}

void drop_state_if_empty(Node* node) {
  AnimationState* s = node->animation;
  if (s && s->transition_count == 0 && s->instance_count == 0) anim_state_free(node);
}

void invalidate_for(Node* node, int index) {
  const AnimatableProperty& row = animatable_row(index);
  std::uint8_t bits = DIRTY_PAINT;
  if (row.layout) bits |= DIRTY_LAYOUT;
  if (row.inherited) bits |= DIRTY_STYLE;
  node_invalidate(node, bits);
}

double smallest_offset_step(const AnimationInstance& instance) {
  double g = 1;
  for (std::uint8_t f = 0; f < instance.keyframe_count; ++f) {
    if (instance.offsets[f] > 0 && instance.offsets[f] < 1 && instance.offsets[f] < g) g = instance.offsets[f];
  }
  if (g >= 1) return 1;
  for (std::uint8_t f = 0; f < instance.keyframe_count; ++f) {
    const double m = instance.offsets[f] / g;
    if (std::fabs(m - std::round(m)) > 0.001) return -1;
  }
  return g;
}

double next_frame_time(double now, double start, double delay, double duration, const TimingFunction& timing,
                       double step_fraction) {
  if (timing.kind != 6 || timing.p[0] <= 0) return now;
  if (now < start + delay) return start + delay;
  if (step_fraction < 0) return now;
  const double period = duration * step_fraction / timing.p[0];
  if (period < 1) return now;
  const double elapsed = now - start - delay;
  return start + delay + (std::floor(elapsed / period) + 1) * period;
}

}  // namespace

void anim_state_free(Node* node) {
  if (!node->animation) return;
  leave_list(node->document, node);
  free_state_memory(node->animation);
  node->animation = nullptr;
}

void start_transitions(Document* document, Node* node, const ComputedStyle* old_style, ComputedStyle* fresh) {
  const double now = document->current_time;
  if (!may_animate(node, fresh)) {
    anim_state_free(node);
    return;
  }
  if (AnimationState* s = node->animation) {
    for (std::uint16_t i = 0; i < s->transition_count;) {
      TransitionRecord& r = s->transitions[i];
      const AnimValue target = read_anim_value(*fresh, r.property);
      if (!anim_equal(target, r.to)) {
        r.from = r.current;
        r.to = target;
        r.start = now;
        if (!anim_interpolable(r.from, r.to)) {
          remove_transition(s, i);
          continue;
        }
      }
      write_value(document, *fresh, r.property, r.current);
      ++i;
    }
  }
  if (old_style && fresh->other.transition_count) {
    for (int index = 0; index < ANIMATABLE_COUNT; ++index) {
      AnimationState* s = node->animation;
      bool has_record = false;
      for (std::uint16_t i = 0; s && i < s->transition_count; ++i) has_record |= s->transitions[i].property == index;
      if (has_record) continue;
      const AnimValue from = read_anim_value(*old_style, index);
      const AnimValue to = read_anim_value(*fresh, index);
      if (anim_equal(from, to) || !anim_interpolable(from, to)) continue;
      const TransitionEntry* e = entry_for(*fresh, animatable_row(index).property);
      if (!e || (e->duration <= 0 && e->delay <= 0)) continue;
      TransitionRecord r;
      std::memset(static_cast<void*>(&r), 0, sizeof r);
      r.property = static_cast<std::int16_t>(index);
      r.start = now;
      r.duration = e->duration;
      r.delay = e->delay;
      r.timing = e->timing;
      r.from = from;
      r.to = to;
      r.current = from;
      if (add_transition(document, node, r)) write_value(document, *fresh, index, from);
    }
  }
  update_animations(document, node, *fresh);
  drop_state_if_empty(node);
}

int animations_tick(Document* document, double now) {
  document->current_time = now;
  restyle(document);
  int running = 0;
  double earliest = NO_FRAME;
  for (std::uint32_t i = 0; i < document->animated_count;) {
    Node* node = document->animated[i];
    AnimationState* s = node->animation;
    ComputedStyle* style = node->computed_style;
    if (!style || !s) {
      if (s) {
        free_state_memory(s);
        node->animation = nullptr;
      }
      document->animated[i] = document->animated[--document->animated_count];
      continue;
    }
    for (std::uint16_t k = 0; k < s->transition_count;) {
      TransitionRecord& r = s->transitions[k];
      const double duration = r.duration > 0 ? r.duration : 1;
      const double p = (now - r.start - r.delay) / duration;
      if (p >= 1 || r.duration <= 0) {
        r.current = r.to;
        write_value(document, *style, r.property, r.current);
        invalidate_for(node, r.property);
        remove_transition(s, k);
        continue;
      }
      if (p > 0) {
        r.current = anim_interpolate(r.from, r.to, evaluate_timing(r.timing, p));
        write_value(document, *style, r.property, r.current);
        invalidate_for(node, r.property);
      }
      ++running;
      earliest = std::fmin(earliest, next_frame_time(now, r.start, r.delay, r.duration, r.timing, 1));
      ++k;
    }
    for (std::uint16_t k = 0; k < s->instance_count; ++k) {
      AnimationInstance& a = *s->instances[k];
      double progress = 0;
      const InstancePhase phase = instance_state(a, now, progress);
      if (phase == InstancePhase::Running) {
        apply_instance(document, a, *style, progress, false);
        for (std::uint8_t p = 0; p < a.property_count; ++p) invalidate_for(node, a.properties[p]);
      }
      if (phase != InstancePhase::Done) {
        ++running;
        earliest = std::fmin(earliest, next_frame_time(now, a.start, a.delay, a.duration, a.timing, smallest_offset_step(a)));
      } else if (!a.finished) {
        a.finished = true;
        apply_instance(document, a, *style, progress, !a.forwards);
        for (std::uint8_t p = 0; p < a.property_count; ++p) invalidate_for(node, a.properties[p]);
      }
    }
    if (s->transition_count == 0 && s->instance_count == 0) {
      free_state_memory(s);
      node->animation = nullptr;
      document->animated[i] = document->animated[--document->animated_count];
      continue;
    }
    ++i;
  }
  document->next_animation_delay = 0;
  if (running && earliest < 1e299 && earliest > now)
    document->next_animation_delay = static_cast<float>(earliest - now);
  return running;
}

}  // namespace tui
