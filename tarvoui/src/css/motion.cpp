// Timing functions, "transition" and "animation" lists.
#include <string_view>

#include "css/ascii.hpp"
#include "css/basic_values.hpp"
#include "css/compound_values.hpp"
#include "css/declarations.hpp"
#include "css/sheet_alloc.hpp"
#include "css/vocabulary.hpp"

namespace tui {

namespace {

using css_ascii::ieq;

// Parses timing functions and the comma-separated transition and animation lists. Both list
// parsers collect entries in a fixed local array, sort the tokens of an entry by trying one kind
// after another, and hand the finished array to this helper, which copies it through the sheet and
// wraps it as a list value. Timing tokens are recognised by is_timing_start and then consumed by
// parse_timing_function, so the two must agree on the accepted names.
template <class T>
bool store(StyleSheet& sheet, uint8_t kind, const T* items, int count, CssValue& out) {
  const T* stored = sheet_copy(sheet, items, static_cast<size_t>(count));
  if (!stored) return false;
  out = make_list(kind, stored, count);
  return true;
}

// Looks at the name alone and leaves the arguments to parse_timing_function. The list parsers ask
// this before they look for a name; otherwise "ease" would be taken for a property or an
// animation.
bool is_timing_start(const CssToken& token) {
  if (token.kind == TOK_FUNCTION)
    return ieq(token.text, token.text_length, "steps") || ieq(token.text, token.text_length, "cubic-bezier");
  static constexpr const char* kNames[] = {"linear", "ease", "ease-in", "ease-out", "ease-in-out",
                                           "step-start", "step-end"};
  for (const char* n : kNames)
    if (token_is(token, n)) return true;
  return false;
}

}  // namespace

// Moves index past the function only on success, but resets out as soon as there is a token to
// read. Kinds 0 to 4 are the named curves, 5 is cubic-bezier() and 6 is steps().
bool parse_timing_function(TokenSpan span, int& index, TimingFunction& out) {
  if (index >= span.end) return false;
  const CssToken& t = span.tokens[index];
  out = TimingFunction{};
  if (t.kind == TOK_IDENT) {
    static constexpr struct { const char* name; uint8_t kind; } kNamed[] = {
        {"linear", 0}, {"ease", 1}, {"ease-in", 2}, {"ease-out", 3}, {"ease-in-out", 4}};
    for (const auto& e : kNamed)
      if (token_is(t, e.name)) {
        out.kind = e.kind;
        ++index;
        return true;
      }
    if (token_is(t, "step-start") || token_is(t, "step-end")) {
      // The keywords are stored as one-step functions: step-start equals steps(1, start) with p
      // holding 1 and 1, and step-end equals steps(1, end) with 1 and 0.
      out.kind = 6;
      out.p[0] = 1;
      out.p[1] = token_is(t, "step-start") ? 1.0f : 0.0f;
      ++index;
      return true;
    }
    return false;
  }
  if (t.kind != TOK_FUNCTION) return false;
  int k = index + 1;
  // Gives null past the end of the span, so a function cut short fails instead of reading beyond
  // the tokens.
  auto at = [&](int at_index) -> const CssToken* { return at_index < span.end ? &span.tokens[at_index] : nullptr; };
  if (ieq(t.text, t.text_length, "steps")) {
    const CssToken* n = at(k);
    if (!n || n->kind != TOK_NUMBER || !(n->number >= 1)) return false;
    const int32_t steps = saturate_to_int(n->number);
    ++k;
    // Without a second argument the position stays 0, the same as "end" or "jump-end".
    float position = 0;
    if (at(k) && at(k)->kind == TOK_COMMA) {
      ++k;
      const CssToken* p = at(k);
      if (!p) return false;
      if (token_is(*p, "jump-end") || token_is(*p, "end")) position = 0;
      else if (token_is(*p, "jump-start") || token_is(*p, "start")) position = 1;
      else if (token_is(*p, "jump-none")) position = 2;
      else if (token_is(*p, "jump-both")) position = 3;
      else return false;
      // jump-none is refused with a single step, so steps(1, jump-none) fails and steps(2,
      // jump-none) passes.
      if (position == 2 && steps < 2) return false;
      ++k;
    }
    if (!at(k) || at(k)->kind != TOK_CLOSE_PAREN) return false;
    out.kind = 6;
    out.p[0] = static_cast<float>(steps);
    out.p[1] = position;
    index = k + 1;
    return true;
  }
  if (ieq(t.text, t.text_length, "cubic-bezier")) {
    // Needs exactly four numbers with commas between them; j > 0 keeps the first from expecting a
    // comma.
    for (int j = 0; j < 4; ++j) {
      if (j > 0) {
        if (!at(k) || at(k)->kind != TOK_COMMA) return false;
        ++k;
      }
      if (!at(k) || at(k)->kind != TOK_NUMBER) return false;
      out.p[j] = at(k)->number;
      ++k;
    }
    if (!at(k) || at(k)->kind != TOK_CLOSE_PAREN) return false;
    out.kind = 5;
    index = k + 1;
    return true;
  }
  return false;
}

// Each pass of the outer loop reads one entry up to its comma. A name and a duration are both
// required, so an empty list fails too.
bool parse_transitions(StyleSheet& sheet, const TokenList& list, CssValue& out) {
  TransitionEntry entries[MAX_TRANSITIONS];
  int count = 0;
  TokenSpan s{list.tokens, list.count};
  int i = 0;
  while (true) {
    TransitionEntry e;
    bool have_duration = false, have_name = false;
    const ShorthandEntry* shorthand = nullptr;
    while (i < s.end && s.tokens[i].kind != TOK_COMMA) {
      const CssToken& t = s.tokens[i];
      float ms;
      if (parse_time(t, ms)) {
        // Times are told apart by order: in "opacity 200ms 50ms" the first is the duration and the
        // second the delay.
        if (!have_duration) e.duration = ms, have_duration = true;
        else e.delay = ms;
        ++i;
      } else if (is_timing_start(t)) {
        if (!parse_timing_function(s, i, e.timing)) return false;
      } else if (t.kind == TOK_IDENT && !have_name) {
        have_name = true;
        if (std::string_view(t.text, t.text_length) == "all") {
          // -1 stands for all properties; other entries hold a property id.
          e.property = -1;
        } else {
          const int id = property_lookup(t.text, t.text_length);
          // Custom properties can't be transitioned. A negative id means no such longhand, so the
          // name is then tried as a shorthand.
          if (id == P_CUSTOM) return false;
          if (id >= 0) {
            e.property = static_cast<int16_t>(id);
          } else {
            shorthand = shorthand_lookup(t.text, t.text_length);
            if (!shorthand) return false;
          }
        }
        ++i;
      } else {
        return false;
      }
    }
    if (!have_name || !have_duration) return false;
    if (shorthand) {
      // A shorthand becomes one entry per longhand, all with the same times and curve. The limit
      // is tested inside the loop because one name can add several entries.
      for (int k = 0; k < shorthand->count; ++k) {
        if (count == MAX_TRANSITIONS) return false;
        entries[count] = e;
        entries[count++].property = shorthand->longhands[k];
      }
    } else {
      if (count == MAX_TRANSITIONS) return false;
      entries[count++] = e;
    }
    if (i == s.end) break;
    ++i;
    // A comma must be followed by another entry, so a trailing one fails.
    if (i == s.end) return false;
  }
  return store(sheet, VK_TRANSITIONS, entries, count, out);
}

bool parse_animations(StyleSheet& sheet, const TokenList& list, CssValue& out) {
  AnimationEntry entries[MAX_ANIMATIONS];
  int count = 0;
  TokenSpan s{list.tokens, list.count};
  int i = 0;
  while (true) {
    // Tested before the entry is read, so storing it at the end of the pass is within bounds.
    if (count == MAX_ANIMATIONS) return false;
    AnimationEntry e;
    bool have_duration = false, have_name = false;
    while (i < s.end && s.tokens[i].kind != TOK_COMMA) {
      const CssToken& t = s.tokens[i];
      float ms;
      if (parse_time(t, ms)) {
        if (!have_duration) e.duration = ms, have_duration = true;
        else e.delay = ms;
        ++i;
      } else if (is_timing_start(t)) {
        if (!parse_timing_function(s, i, e.timing)) return false;
      } else if (t.kind == TOK_NUMBER) {
        e.iterations = t.number;
        ++i;
      } else if (token_is(t, "infinite")) {
        // -1 marks endless repetition; a number is stored as the iteration count.
        e.iterations = -1, ++i;
      } else if (token_is(t, "alternate")) {
        e.alternate = 1, ++i;
      } else if (token_is(t, "forwards") || token_is(t, "both")) {
        // "forwards" and "both" set the same flag.
        e.forwards = 1, ++i;
      } else if (token_is(t, "normal")) {
        ++i;
      } else if (t.kind == TOK_IDENT || t.kind == TOK_STRING) {
        // Any identifier not matched above is the animation name, and a second one fails. An
        // unquoted name such as "alternate" never gets here, because its keyword branch comes
        // first.
        if (have_name) return false;
        have_name = true;
        e.name = sheet_atom(sheet, t.text, t.text_length);
        if (!e.name) return false;
        ++i;
      } else {
        return false;
      }
    }
    if (!have_name || !have_duration) return false;
    entries[count++] = e;
    if (i == s.end) break;
    ++i;
    if (i == s.end) return false;
  }
  return store(sheet, VK_ANIMATIONS, entries, count, out);
}

}  // namespace tui
