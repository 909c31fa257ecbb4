/*
 * Expands var() references into a growing buffer that belongs to the document's cascade state, and
 * copies the arrays behind a parsed value into an arena. The writer alternates between copying
 * literal text and recursing into the replacement of a reference, so nested references resolve in
 * place. Since the buffer is reused, the text returned by substitute_var lasts only until the next
 * call for the same document.
 */
#include "style/var_substitution.hpp"

#include <cstring>

#include "memory/memory.hpp"

namespace tui {
namespace {

struct VarWriter {
  CascadeState& state;
  const AtomTable* atoms;
  const ComputedStyle* style;
  // An offset rather than a pointer, because reserve may move the buffer.
  std::size_t used = 0;

  bool reserve(std::size_t more) {
    // Testing more on its own first keeps the sum from wrapping around.
    if (more > VAR_BUFFER_LIMIT || used + more > VAR_BUFFER_LIMIT) return false;
    // One extra byte is kept for the terminator. With 250 bytes used and 10 more, need is 261, so
    // a capacity of 256 doubles to 512.
    const std::size_t need = used + more + 1;
    if (need <= state.var_capacity) return true;
    std::size_t capacity = state.var_capacity ? state.var_capacity : 256;
    while (capacity < need) capacity *= 2;
    char* grown = static_cast<char*>(mem_realloc(state.var_buffer, capacity));
    if (!grown) return false;
    state.var_buffer = grown;
    state.var_capacity = capacity;
    return true;
  }

  bool put(const char* text, std::size_t length) {
    if (length == 0) return true;
    if (!reserve(length)) return false;
    std::memcpy(state.var_buffer + used, text, length);
    used += length;
    return true;
  }

  const CustomProperty* lookup(const char* name, std::size_t name_length) const {
    // Declarations store custom names lower-cased, so references fold the same way.
    const Atom a = atom_find_lower(atoms, name, name_length);
    if (!a) return nullptr;
    // Searches from the end, so the last entry wins when a name occurs twice.
    for (std::uint16_t i = style->other.custom_count; i > 0; --i) {
      if (style->other.custom[i - 1].name == a) return &style->other.custom[i - 1];
    }
    return nullptr;
  }

  static bool blank(char c) { return c == ' ' || c == '\t'; }

  // Expands one piece of text. For "1px var(--x, 2px) solid" with --x unknown it writes "1px ",
  // recurses into "2px" and goes on at " solid". The depth limit also ends cycles such as a
  // property that refers to itself.
  bool run(const char* text, std::size_t length, int depth) {
    if (depth > MAX_VAR_DEPTH) return false;
    std::size_t i = 0;
    while (i < length) {
      const char* hit = nullptr;
      for (std::size_t k = i; k + 4 <= length; ++k) {
        if (text[k] == 'v' && text[k + 1] == 'a' && text[k + 2] == 'r' && text[k + 3] == '(') {
          hit = text + k;
          break;
        }
      }
      if (!hit) return put(text + i, length - i);
      if (!put(text + i, static_cast<std::size_t>(hit - (text + i)))) return false;
      std::size_t p = static_cast<std::size_t>(hit - text) + 4;
      while (p < length && blank(text[p])) ++p;
      const std::size_t name_start = p;
      while (p < length && !blank(text[p]) && text[p] != ')' && text[p] != ',') ++p;
      const std::size_t name_end = p;
      while (p < length && blank(text[p])) ++p;
      // Null means no comma was given. An empty fallback, as in "var(--x,)", is a non-null pointer
      // with length 0 and expands to nothing successfully.
      const char* fallback = nullptr;
      std::size_t fallback_n = 0;
      if (p < length && text[p] == ',') {
        ++p;
        while (p < length && blank(text[p])) ++p;
        const std::size_t start = p;
        // Counting parentheses keeps a fallback such as "var(--b, red)" whole, with its inner
        // comma and bracket.
        int nesting = 0;
        while (p < length && !(text[p] == ')' && nesting == 0)) {
          if (text[p] == '(') ++nesting;
          else if (text[p] == ')') --nesting;
          ++p;
        }
        fallback = text + start;
        fallback_n = p - start;
      }
      if (p >= length || text[p] != ')') return false;
      ++p;
      if (const CustomProperty* found = lookup(text + name_start, name_end - name_start)) {
        // A property that exists but fails to expand fails the whole text; the fallback is not
        // tried.
        if (!run(found->text, found->length, depth + 1)) return false;
      } else if (fallback) {
        if (!run(fallback, fallback_n, depth + 1)) return false;
      } else {
        return false;
      }
      i = p;
    }
    return true;
  }
};

// Replaces the pointer only after a successful copy. The copy is bytewise, so pointers inside the
// elements still refer to the source.
template <class T>
bool copy_array(Arena* arena, const void*& pointer, std::size_t count) {
  if (!pointer || count == 0) return true;
  auto* copy = static_cast<T*>(arena_alloc(arena, sizeof(T) * count, alignof(T)));
  if (!copy) return false;
  std::memcpy(static_cast<void*>(copy), pointer, sizeof(T) * count);
  pointer = copy;
  return true;
}

}  // namespace

const char* substitute_var(Document* document, const ComputedStyle* style, const char* text, std::size_t length,
                           std::size_t& out_length) {
  CascadeState* state = cascade_of(document);
  if (!state || !text) return nullptr;
  VarWriter w{*state, &document->atoms, style};
  // An empty result never reaches reserve through put, so reserve(0) makes sure there is a buffer
  // for the terminator.
  if (!w.run(text, length, 0) || !w.reserve(0)) return nullptr;
  state->var_buffer[w.used] = '\0';
  out_length = w.used;
  return state->var_buffer;
}

bool copy_value_arrays(Arena* arena, CssValue& value) {
  // For the array kinds aux is the element count; a negative one is treated as 0.
  const std::size_t n = value.aux > 0 ? static_cast<std::size_t>(value.aux) : 0;
  switch (value.kind) {
    case VK_TRANSFORMS: return copy_array<TransformOp>(arena, value.pointer, n);
    case VK_TRANSITIONS: return copy_array<TransitionEntry>(arena, value.pointer, n);
    case VK_ANIMATIONS: return copy_array<AnimationEntry>(arena, value.pointer, n);
    case VK_TRACKS: return copy_array<GridTrack>(arena, value.pointer, n);
    case VK_SHADOWS: return copy_array<Shadow>(arena, value.pointer, n);
    case VK_FILTERS: return copy_array<FilterOp>(arena, value.pointer, n);
    case VK_LENGTH_EXPR: return copy_array<LengthExpr>(arena, value.pointer, 1);
    case VK_GRID_AREAS: {
      if (!value.pointer) return true;
      const auto* areas = static_cast<const GridAreas*>(value.pointer);
      const std::size_t cells = n * areas->columns;
      // GridAreas already contains the first cell, so 2 rows of 3 columns add space for 5 more.
      const std::size_t bytes = sizeof(GridAreas) + sizeof(std::uint32_t) * (cells ? cells - 1 : 0);
      void* copy = arena_alloc(arena, bytes, alignof(GridAreas));
      if (!copy) return false;
      std::memcpy(copy, areas, bytes);
      value.pointer = copy;
      return true;
    }
    case VK_BACKGROUND: {
      if (!copy_array<BgLayer>(arena, value.pointer, n)) return false;
      auto* layers = const_cast<BgLayer*>(static_cast<const BgLayer*>(value.pointer));
      // The layers are copied first so that the new gradient pointers are written into the copy
      // and the source stays untouched.
      for (std::size_t i = 0; layers && i < n; ++i) {
        const void* g = layers[i].grad;
        if (!copy_array<Gradient>(arena, g, 1)) return false;
        layers[i].grad = static_cast<const Gradient*>(g);
      }
      return true;
    }
    default: return true;
  }
}

}  // namespace tui
