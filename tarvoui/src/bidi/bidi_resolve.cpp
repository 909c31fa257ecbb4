// Level resolution for one paragraph (rules P2-P3, X1-X10 for isolates, W1-W7, N0-N2, I1-I2)
// and the line rules L1 and L2.
#include <algorithm>
#include <cstring>

#include "bidi/bidi.hpp"
#include "memory/memory.hpp"

namespace tui {
namespace {

constexpr int MAX_DEPTH = 125;
// Stands for "no match" or "no run". bidi_resolve turns away counts of UINT32_MAX / 16 and above,
// so no real index can equal it.
constexpr std::uint32_t NONE = UINT32_MAX;
constexpr std::size_t BRACKET_STACK = 63;

bool is_initiator(std::uint8_t bidi_type) {
  return bidi_type == BIDI_LRI || bidi_type == BIDI_RLI || bidi_type == BIDI_FSI;
}
bool is_isolate_control(std::uint8_t bidi_type) { return bidi_type >= BIDI_LRI && bidi_type <= BIDI_PDI; }
bool is_neutral(std::uint8_t bidi_type) {
  return bidi_type == BIDI_B || bidi_type == BIDI_S || bidi_type == BIDI_WS || bidi_type == BIDI_ON ||
         is_isolate_control(bidi_type);
}
// Direction a resolved class counts as in N0-N2: 0 L, 1 R (numbers included), -1 neutral.
int strong_dir(std::uint8_t bidi_type) {
  if (bidi_type == BIDI_L) return 0;
  if (bidi_type == BIDI_R || bidi_type == BIDI_AL || bidi_type == BIDI_EN || bidi_type == BIDI_AN) return 1;
  return -1;
}

// Canonical equivalents of the angle brackets pair with each other.
std::uint32_t canonical_bracket(std::uint32_t code_point) {
  if (code_point == 0x2329) return 0x3008;
  if (code_point == 0x232A) return 0x3009;
  return code_point;
}

// Slices of the one block that bidi_resolve allocates and frees. t, match and run_at are indexed
// by paragraph entry, run_start and run_end by run; the values in those two are positions in ids,
// not entries. seq and pairs are overwritten for each sequence.
struct Work {
  std::uint8_t* t;       // working classes
  std::uint32_t* match;  // initiator -> matching PDI, PDI -> its initiator; NONE otherwise
  std::uint32_t* ids;    // entries that X9 keeps
  std::uint32_t* run_start;
  std::uint32_t* run_end;  // into ids
  std::uint32_t* run_at;   // entry starting a run -> that run
  std::uint32_t* seq;      // entries of the current isolating run sequence
  std::uint64_t* pairs;    // bracket pairs: sequence positions open << 32 | close
};

// Rewrites the working classes in place, reaching them through idx so that neighbours in the
// sequence count as adjacent even when an isolate lies between them. The passes must keep this
// order, since later ones read what earlier ones wrote.
void weak_rules(std::uint8_t* types, const std::uint32_t* idx, std::size_t count, std::uint8_t sos) {
  std::uint8_t prev = sos;
  for (std::size_t k = 0; k < count; ++k) {  // W1
    std::uint8_t& c = types[idx[k]];
    if (c == BIDI_NSM) c = prev;
    prev = is_isolate_control(c) ? std::uint8_t{BIDI_ON} : c;
  }
  std::uint8_t strong = sos;
  for (std::size_t k = 0; k < count; ++k) {  // W2, W3
    std::uint8_t& c = types[idx[k]];
    if (c == BIDI_L || c == BIDI_R || c == BIDI_AL) strong = c;
    // Has to run while AL still differs from R; after the next loop, digits that follow Arabic
    // letters could no longer be told from other digits.
    if (c == BIDI_EN && strong == BIDI_AL) c = BIDI_AN;
  }
  for (std::size_t k = 0; k < count; ++k) {
    if (types[idx[k]] == BIDI_AL) types[idx[k]] = BIDI_R;
  }
  // A separator needs a neighbour on both sides, so the first and last entries are left out. EN CS
  // EN becomes three EN, while EN CS CS EN stays as it is because neither CS has a number on both
  // sides.
  for (std::size_t k = 1; k + 1 < count; ++k) {  // W4
    std::uint8_t& c = types[idx[k]];
    const std::uint8_t a = types[idx[k - 1]];
    const std::uint8_t b = types[idx[k + 1]];
    if (c == BIDI_ES && a == BIDI_EN && b == BIDI_EN) c = BIDI_EN;
    else if (c == BIDI_CS && a == b && (a == BIDI_EN || a == BIDI_AN)) c = a;
  }
  for (std::size_t k = 0; k < count;) {  // W5
    if (types[idx[k]] != BIDI_ET) {
      ++k;
      continue;
    }
    std::size_t e = k;
    while (e < count && types[idx[e]] == BIDI_ET) ++e;
    if ((k > 0 && types[idx[k - 1]] == BIDI_EN) || (e < count && types[idx[e]] == BIDI_EN)) {
      for (std::size_t j = k; j < e; ++j) types[idx[j]] = BIDI_EN;
    }
    k = e;
  }
  for (std::size_t k = 0; k < count; ++k) {  // W6
    std::uint8_t& c = types[idx[k]];
    if (c == BIDI_ES || c == BIDI_ET || c == BIDI_CS) c = BIDI_ON;
  }
  strong = sos;
  for (std::size_t k = 0; k < count; ++k) {  // W7
    std::uint8_t& c = types[idx[k]];
    if (c == BIDI_L || c == BIDI_R) strong = c;
    // Digits in left-to-right context become plain L, so at an even level they keep that level
    // instead of gaining two in resolve_sequence.
    if (c == BIDI_EN && strong == BIDI_L) c = BIDI_L;
  }
}

// BD16: bracket pairs of the sequence, sorted by opening position; returns their count.
std::size_t find_bracket_pairs(const std::uint8_t* types, const std::uint32_t* cps, const std::uint32_t* idx,
                               std::size_t m, std::uint64_t* pairs) {
  std::uint32_t stack_close[BRACKET_STACK];
  std::uint32_t stack_pos[BRACKET_STACK];
  std::size_t depth = 0;
  std::size_t count = 0;
  for (std::size_t k = 0; k < m; ++k) {
    const std::uint32_t i = idx[k];
    if (types[i] != BIDI_ON) continue;
    const std::uint32_t cp = cps[i];
    if (const std::uint32_t close = bidi_closing_bracket(cp)) {
      if (depth == BRACKET_STACK) return 0;  // overflow: no pairs in this sequence at all
      stack_close[depth] = canonical_bracket(close);
      stack_pos[depth++] = static_cast<std::uint32_t>(k);
    } else if (bidi_opening_bracket(cp)) {
      const std::uint32_t want = canonical_bracket(cp);
      // Searches from the innermost opener outwards. A match also drops the openers above it, so
      // in "( [ )" the square bracket stays unpaired; a closer without a match leaves the stack
      // alone.
      for (std::size_t s = depth; s-- > 0;) {
        if (stack_close[s] == want) {
          // With the opener in the high half, a plain integer sort orders pairs by opening
          // position. They are found in closing order: "a(b[c]d)" stores 3-5 before 1-7, and the
          // sort swaps them.
          pairs[count++] = std::uint64_t{stack_pos[s]} << 32 | k;
          depth = s;
          break;
        }
      }
    }
  }
  std::sort(pairs, pairs + count);
  return count;
}

// Needs the pairs sorted by opener: an outer pair is resolved first, and its new class then serves
// as strong context for the pairs inside it.
void bracket_rule(std::uint8_t* types, const std::uint8_t* classes, const std::uint32_t* idx, std::size_t m,
                  const std::uint64_t* pairs, std::size_t count, int embedding, int sos) {
  for (std::size_t p = 0; p < count; ++p) {
    const std::size_t open = pairs[p] >> 32;
    const std::size_t close = pairs[p] & 0xFFFFFFFFu;
    bool same = false;
    bool opposite = false;
    for (std::size_t k = open + 1; k < close && !same; ++k) {
      const int d = strong_dir(types[idx[k]]);
      if (d == embedding) same = true;
      else if (d >= 0) opposite = true;
    }
    int dir;
    if (same) {
      dir = embedding;
    } else if (opposite) {
      // Only opposite text was found inside, so the nearest strong class before the opener
      // decides, or sos if there is none. At embedding 1 with Latin letters in the brackets, a
      // preceding L gives 0 and a preceding R gives 1.
      int context = sos;
      for (std::size_t k = open; k-- > 0;) {
        const int d = strong_dir(types[idx[k]]);
        if (d >= 0) {
          context = d;
          break;
        }
      }
      dir = context != embedding ? 1 - embedding : embedding;
    } else {
      continue;
    }
    const std::uint8_t c = dir ? BIDI_R : BIDI_L;
    for (const std::size_t b : {open, close}) {
      types[idx[b]] = c;
      // Looks at the original classes because W1 has already replaced NSM in the working ones.
      // Marks attached to a bracket must follow it to its new direction.
      for (std::size_t k = b + 1; k < m && classes[idx[k]] == BIDI_NSM; ++k) types[idx[k]] = c;
    }
  }
}

void neutral_rules(std::uint8_t* types, const std::uint32_t* idx, std::size_t count, int embedding, int sos, int eos) {
  for (std::size_t k = 0; k < count;) {
    if (!is_neutral(types[idx[k]])) {
      ++k;
      continue;
    }
    std::size_t end = k;
    while (end < count && is_neutral(types[idx[end]])) ++end;
    // Both neighbours of the stretch are non-neutral here. At embedding 1, a space between R and L
    // sees 1 and 0, which disagree, so it takes the embedding and becomes R.
    const int before = k == 0 ? sos : strong_dir(types[idx[k - 1]]);
    const int after = end == count ? eos : strong_dir(types[idx[end]]);
    const std::uint8_t c = (before == after ? before : embedding) ? BIDI_R : BIDI_L;
    for (std::size_t j = k; j < end; ++j) types[idx[j]] = c;
    k = end;
  }
}

void resolve_sequence(const Work& work, const std::uint8_t* classes, const std::uint32_t* cps, std::size_t count,
                      std::uint8_t* levels, int sos, int eos) {
  const std::uint32_t* idx = work.seq;
  const int level = levels[idx[0]];
  const int e = level & 1;
  weak_rules(work.t, idx, count, sos ? BIDI_R : BIDI_L);
  if (cps)
    bracket_rule(work.t, classes, idx, count, work.pairs, find_bracket_pairs(work.t, cps, idx, count, work.pairs), e,
                 sos);
  neutral_rules(work.t, idx, count, e, sos, eos);
  for (std::size_t k = 0; k < count; ++k) {  // I1, I2
    const std::uint32_t i = idx[k];
    const std::uint8_t c = work.t[i];
    // At an even level R rises by one and numbers by two; at an odd level L and numbers rise by
    // one. Stack levels stop at 125, so the highest result is 126.
    if (!e) {
      if (c == BIDI_R) levels[i] += 1;
      else if (c == BIDI_AN || c == BIDI_EN) levels[i] += 2;
    } else if (c == BIDI_L || c == BIDI_EN || c == BIDI_AN) {
      levels[i] += 1;
    }
  }
}

void explicit_levels(const std::uint8_t* classes, const std::uint32_t* match, std::size_t count, int para,
                     std::uint8_t* levels) {
  std::uint8_t stack[MAX_DEPTH + 2];
  std::size_t top = 0;
  stack[0] = static_cast<std::uint8_t>(para);
  std::size_t overflow = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t c = classes[i];
    if (is_initiator(c)) {
      levels[i] = stack[top];
      const bool rtl =
          c == BIDI_RLI || (c == BIDI_FSI && first_strong(classes, i + 1, match[i] == NONE ? count : match[i]) == 1);
      // Picks the next odd level for right-to-left and the next even one for left-to-right: from
      // 0, RLI gives 1 and LRI gives 2; from 1 they give 3 and 2.
      const int next = rtl ? (stack[top] + 1) | 1 : (stack[top] + 2) & ~1;
      // Once one isolate does not fit, the ones nested in it are only counted, so that their PDIs
      // use up the count before a real stack entry is popped.
      if (next <= MAX_DEPTH && overflow == 0) stack[++top] = static_cast<std::uint8_t>(next);
      else ++overflow;
    } else if (c == BIDI_PDI) {
      if (overflow) --overflow;
      else if (top) --top;
      levels[i] = stack[top];
    } else if (c == BIDI_B) {
      levels[i] = static_cast<std::uint8_t>(para);
    } else {
      levels[i] = stack[top];
    }
  }
}

}  // namespace

// Returns the paragraph level, or -1 when the work block cannot be had; every level is then set to
// the paragraph level. An empty paragraph writes nothing and is level 0 unless the mode is RTL. A
// null code_points skips bracket pairing.
int bidi_resolve(const std::uint8_t* classes, const std::uint32_t* code_points, std::size_t count, int mode,
                 std::uint8_t* levels) {
  if (count == 0) return mode == BIDI_MODE_RTL ? 1 : 0;
  // Bracket pairs (two words each, at most one per two entries), six word arrays, classes and
  // the chained flag of each run.
  const std::uint64_t bytes = std::uint64_t{count} * (8 * 4 + 2);
  void* block = count < (UINT32_MAX / 16) ? mem_alloc(static_cast<std::size_t>(bytes)) : nullptr;
  int para = mode == BIDI_MODE_RTL ? 1 : 0;
  if (!block) {
    if (mode == BIDI_MODE_FIRST_STRONG) para = first_strong(classes, 0, count) == 1 ? 1 : 0;
    std::memset(levels, para, count);
    return -1;
  }
  Work w{};
  auto* words_base = static_cast<std::uint32_t*>(block);
  // The pairs come first because they need the widest alignment; words and then bytes follow, so
  // no slice needs padding.
  w.pairs = reinterpret_cast<std::uint64_t*>(words_base);
  w.match = words_base + 2 * count;
  w.ids = w.match + count;
  w.run_start = w.ids + count;
  w.run_end = w.run_start + count;
  w.run_at = w.run_end + count;
  w.seq = w.run_at + count;
  w.t = reinterpret_cast<std::uint8_t*>(w.seq + count);

  // BD9 first: FSI and P2 both look inside isolates.
  std::uint32_t* open = w.seq;  // borrowed as the matching stack
  std::size_t depth = 0;
  for (std::size_t i = 0; i < count; ++i) {
    w.match[i] = NONE;
    if (is_initiator(classes[i])) {
      open[depth++] = static_cast<std::uint32_t>(i);
    } else if (classes[i] == BIDI_PDI && depth) {
      const std::uint32_t o = open[--depth];
      w.match[o] = static_cast<std::uint32_t>(i);
      w.match[i] = o;
    } else if (classes[i] == BIDI_B) {
      depth = 0;
    }
  }
  if (mode == BIDI_MODE_FIRST_STRONG) para = first_strong(classes, 0, count) == 1 ? 1 : 0;
  explicit_levels(classes, w.match, count, para, levels);

  // X9, BD7.
  std::memcpy(w.t, classes, count);
  std::size_t kept = 0;
  std::size_t runs = 0;
  for (std::size_t i = 0; i < count; ++i) {
    w.run_at[i] = NONE;
    if (classes[i] == BIDI_BN) continue;
    // Compares with the last kept entry, not the previous one, so a BN inside a run does not split
    // it.
    if (kept == 0 || levels[w.ids[kept - 1]] != levels[i]) {
      if (runs) w.run_end[runs - 1] = static_cast<std::uint32_t>(kept);
      w.run_start[runs] = static_cast<std::uint32_t>(kept);
      w.run_at[i] = static_cast<std::uint32_t>(runs++);
    }
    w.ids[kept++] = static_cast<std::uint32_t>(i);
  }
  if (runs) w.run_end[runs - 1] = static_cast<std::uint32_t>(kept);

  // BD13, X10: each sequence begins with a run that no isolate initiator continues into.
  std::uint8_t* chained = w.t + count;
  std::memset(chained, 0, runs);
  for (std::size_t r = 0; r < runs; ++r) {
    if (chained[r]) continue;
    const std::uint32_t first = w.ids[w.run_start[r]];
    std::size_t m = 0;
    std::size_t cur = r;
    for (;;) {
      for (std::uint32_t k = w.run_start[cur]; k < w.run_end[cur]; ++k) w.seq[m++] = w.ids[k];
      const std::uint32_t last = w.seq[m - 1];
      // A PDI lies after its initiator, so cur only grows: the loop ends, and chained[cur] is set
      // before the outer loop reaches that run. A PDI that does not start a run has NONE in run_at
      // and ends the sequence here.
      if (!is_initiator(classes[last]) || w.match[last] == NONE || w.run_at[w.match[last]] == NONE) break;
      cur = w.run_at[w.match[last]];
      chained[cur] = 1;
    }
    const std::uint32_t first_pos = w.run_start[r];
    const int level = levels[first];
    const int before = first_pos > 0 ? levels[w.ids[first_pos - 1]] : para;
    const std::uint32_t last = w.seq[m - 1];
    int after = para;
    // When the sequence ends in an initiator, the paragraph level stands in for the text that
    // follows. sos and eos are the parity of the higher adjoining level: 1 against 2 gives 0,
    // left-to-right.
    if (!is_initiator(classes[last]) && w.run_end[cur] < kept) after = levels[w.ids[w.run_end[cur]]];
    resolve_sequence(w, classes, code_points, m, levels, std::max(level, before) & 1, std::max(level, after) & 1);
  }
  for (std::size_t i = 0; i < count; ++i) {
    // Going forwards carries the level of the last real entry through several BN in a row.
    if (classes[i] == BIDI_BN) levels[i] = i ? levels[i - 1] : static_cast<std::uint8_t>(para);
  }
  mem_free(block);
  return para;
}

// Walks backwards so that trailing tells whether only whitespace, BN or isolate controls lie
// between an entry and the next separator or the end. It needs the original classes, as resolution
// turns whitespace into L or R.
void bidi_l1(const std::uint8_t* classes, std::uint8_t* levels, std::size_t count, int paragraph_level) {
  bool trailing = true;
  for (std::size_t i = count; i-- > 0;) {
    const std::uint8_t c = classes[i];
    if (c == BIDI_S || c == BIDI_B) {
      levels[i] = static_cast<std::uint8_t>(paragraph_level);
      trailing = true;
    } else if (c == BIDI_WS || c == BIDI_BN || is_isolate_control(c)) {
      if (trailing) levels[i] = static_cast<std::uint8_t>(paragraph_level);
    } else {
      trailing = false;
    }
  }
}

// Fills order so that order[v] is the logical index shown at visual position v. For levels 0 1 2
// 2, the pass at level 2 gives 0 1 3 2 and the pass at level 1 gives 0 2 3 1, so the level 2 pair
// reads in its original order again. Without an odd level nothing is reversed.
void bidi_reorder(const std::uint8_t* levels, std::size_t count, std::uint32_t* order) {
  std::uint8_t highest = 0;
  std::uint8_t lowest_odd = 255;
  for (std::size_t i = 0; i < count; ++i) {
    order[i] = static_cast<std::uint32_t>(i);
    highest = std::max(highest, levels[i]);
    if (levels[i] & 1) lowest_odd = std::min(lowest_odd, levels[i]);
  }
  for (int level = highest; level >= lowest_odd && level > 0; --level) {
    for (std::size_t k = 0; k < count;) {
      if (levels[order[k]] < level) {
        ++k;
        continue;
      }
      std::size_t e = k;
      while (e < count && levels[order[e]] >= level) ++e;
      std::reverse(order + k, order + e);
      k = e;
    }
  }
}

}  // namespace tui
