// "@media" conditions: a flat record of bounds and preferences; query lists
// and "not"/"only" are not part of the dialect and make a condition that never holds.
#include "css/ascii.hpp"
#include "css/basic_values.hpp"
#include "css/sheet_alloc.hpp"
#include "css/style_sheet.hpp"
#include "css/vocabulary.hpp"

namespace tui {

namespace {

// Parses a media prelude into one MediaCondition and later tests it against the current
// environment. parse_media_condition tokenises the text and passes each well-formed parenthesised
// feature to this function, which fills in one field. Anything unsupported sets the never flag,
// which nothing clears, so one bad part defeats the whole condition. media_matches then requires
// all the recorded fields to hold together.
void feature(MediaCondition& condition, const CssToken& name, const CssToken* value) {
  auto is = [&](const char* expected) { return token_is(name, expected); };
  if (!value) {
    // A bare feature asks for the capability itself: "(hover)" stores the same 1 as "(hover:
    // hover)", and "(pointer)" the same 2 as "(pointer: fine)".
    if (is("hover")) condition.hover = 1;
    else if (is("pointer")) condition.pointer = 2;
    else condition.never = 1;
    return;
  }
  if (value->kind != TOK_IDENT) {
    CssLength l;
    float* bound = is("min-width") ? &condition.min_width : is("max-width") ? &condition.max_width
                   : is("min-height") ? &condition.min_height : is("max-height") ? &condition.max_height : nullptr;
    // Bounds are compared directly with the environment's width and height, so a length in another
    // unit makes the condition fail.
    if (!bound || !parse_length(*value, l) || l.unit != UNIT_PX) {
      condition.never = 1;
      return;
    }
    *bound = l.value;
    return;
  }
  if (is("prefers-color-scheme")) {
    condition.color_scheme = token_is(*value, "dark") ? 1 : token_is(*value, "light") ? 2 : 0;
  } else if (is("hover")) {
    condition.hover = token_is(*value, "hover") ? 1 : 0;
  } else if (is("pointer")) {
    condition.pointer = token_is(*value, "fine") ? 2 : token_is(*value, "coarse") ? 1 : 0;
  } else if (is("orientation")) {
    condition.orientation = token_is(*value, "landscape") ? 1 : 2;
  } else if (is("prefers-reduced-motion")) {
    // "no-preference" adds no restriction; any other value makes the condition never hold.
    if (!token_is(*value, "no-preference")) condition.never = 1;
  } else {
    condition.never = 1;
  }
}

}  // namespace

// A malformed prelude still yields a record, with never set. Null is returned when the allocation
// fails, and callers must tell that apart from "no condition", because media_matches accepts null
// as a match.
const MediaCondition* parse_media_condition(StyleSheet& sheet, const char* prelude, size_t length) {
  MediaCondition m;
  CssCursor cur{prelude, length, 0};
  CssToken t;
  for (next_token_nonspace(cur, t); t.kind != TOK_END; next_token_nonspace(cur, t)) {
    if (t.kind == TOK_IDENT) {
      // "and", "screen" and "all" add no restriction and are skipped; any other bare word rules
      // the condition out.
      if (!token_is(t, "and") && !token_is(t, "screen") && !token_is(t, "all")) m.never = 1;
      continue;
    }
    if (t.kind != TOK_OPEN_PAREN) {
      m.never = 1;
      continue;
    }
    CssToken name, next;
    next_token_nonspace(cur, name);
    if (name.kind != TOK_IDENT) {
      m.never = 1;
      // Resynchronise after the group.
      while (name.kind != TOK_END && name.kind != TOK_CLOSE_PAREN) next_token_nonspace(cur, name);
      continue;
    }
    next_token_nonspace(cur, next);
    if (next.kind == TOK_CLOSE_PAREN) {
      feature(m, name, nullptr);
      continue;
    }
    CssToken value, close;
    // A feature value is a single token followed directly by ")": "(min-width: 600px)" reaches
    // feature() with 600px.
    if (next.kind == TOK_COLON) {
      next_token_nonspace(cur, value);
      next_token_nonspace(cur, close);
      if (close.kind == TOK_CLOSE_PAREN && value.kind != TOK_END) {
        feature(m, name, &value);
        continue;
      }
      // Skipping resumes from the last token read, so a group that ends right there is not
      // overrun.
      next = close;
    }
    m.never = 1;
    while (next.kind != TOK_END && next.kind != TOK_CLOSE_PAREN) next_token_nonspace(cur, next);
  }
  auto* stored = static_cast<MediaCondition*>(sheet_calloc(sheet, sizeof(MediaCondition), alignof(MediaCondition)));
  if (!stored) return nullptr;
  *stored = m;
  return stored;
}

bool media_matches(const MediaCondition* condition, const MediaEnv& env) {
  if (!condition) return true;
  if (condition->never) return false;
  // A negative bound means unset. Both limits are inclusive, so min-width 600 holds at 600. The
  // negated comparison also makes a NaN size fail.
  if (condition->min_width >= 0 && !(env.width >= condition->min_width)) return false;
  if (condition->max_width >= 0 && !(env.width <= condition->max_width)) return false;
  if (condition->min_height >= 0 && !(env.height >= condition->min_height)) return false;
  if (condition->max_height >= 0 && !(env.height <= condition->max_height)) return false;
  if (condition->color_scheme == 1 && !env.dark) return false;
  if (condition->color_scheme == 2 && env.dark) return false;
  if (condition->hover == 1 && env.coarse_pointer) return false;
  // Here 0 is a requirement too, so a condition that doesn't mention hover must carry a value
  // other than 0 or 1.
  if (condition->hover == 0 && !env.coarse_pointer) return false;
  if (condition->pointer == 2 && env.coarse_pointer) return false;
  if (condition->pointer == 1 && !env.coarse_pointer) return false;
  if (condition->pointer == 0) return false;
  if (condition->orientation == 1 && !(env.width >= env.height)) return false;
  if (condition->orientation == 2 && !(env.width < env.height)) return false;
  return true;
}

}  // namespace tui
