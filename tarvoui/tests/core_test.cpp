// Arena, atom table, tag table and the byte utilities.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "memory/arena.hpp"
#include "atoms/atom.hpp"
#include "atoms/hash.hpp"
#include "dom/tags.hpp"

using namespace tui;

TEST(Arena, AlignmentAndTotals) {
  Arena a;
  // Passing 0 selects the default block size, and the return value is the size actually chosen.
  EXPECT_EQ(arena_init(&a, 0), ARENA_DEFAULT_BLOCK_SIZE);
  void* p1 = arena_alloc(&a, 3, 1);
  void* p2 = arena_alloc(&a, 8, 8);
  void* p0 = arena_alloc(&a, 0, 0);  // counts as 1 byte, alignment 1
  ASSERT_TRUE(p1 && p2 && p0);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p2) % 8, 0u);
  // The total sums requested sizes only: 3 + 8 + 1 = 12. Padding skipped to align p2 is not
  // counted, and the zero-byte request is charged as 1.
  EXPECT_EQ(a.total, 3u + 8u + 1u);
  EXPECT_EQ(arena_alloc(&a, 8, 3), nullptr);  // not a power of two
  auto* z = static_cast<unsigned char*>(arena_calloc(&a, 100, 16));
  ASSERT_NE(z, nullptr);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(z[i], 0);
  // The length limits the copy to 5 of the 11 characters. The comparison also proves that a
  // terminator is added, because the source has a space at that position.
  char* s = arena_strdup(&a, "hello world", 5);
  EXPECT_STREQ(s, "hello");
  arena_free(&a);
  EXPECT_EQ(a.first, nullptr);
}

// A request larger than the configured block size must still succeed: 1000 bytes cannot fit in a
// 256-byte block, so the arena moves to a new one. The block pointers saved here show which block
// served each request.
TEST(Arena, OversizedRequestGetsOwnBlockThenSmallOnesFollowIt) {
  Arena a;
  arena_init(&a, 256);
  ASSERT_NE(arena_alloc(&a, 10, 1), nullptr);
  ArenaBlock* small_block = a.current;
  void* big = arena_alloc(&a, 1000, 64);
  ASSERT_NE(big, nullptr);
  EXPECT_NE(a.current, small_block);
  EXPECT_GE(a.current->capacity, 1000u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(big) % 64, 0u);
  ArenaBlock* big_block = a.current;
  // The big block keeps the alignment slack, so a tiny request still lands in it.
  if (big_block->capacity - big_block->used >= 1) {
    ASSERT_NE(arena_alloc(&a, 1, 1), nullptr);
    EXPECT_EQ(a.current, big_block);
  }
  arena_free(&a);
}

// Each refusal has to come back as nullptr before a wrapped size can look small. With UINT64_MAX -
// 8 and alignment 16, for example, adding 15 to round up would wrap around to 6.
TEST(Arena, RefusesSizesThatOverflow) {
  Arena a;
  arena_init(&a, 0);
  EXPECT_EQ(arena_alloc(&a, UINT64_MAX, 1), nullptr);
  EXPECT_EQ(arena_alloc(&a, UINT64_MAX - 8, 16), nullptr);
  EXPECT_EQ(arena_alloc(&a, ARENA_MAX_REQUEST + 1, 1), nullptr);
  // UINT64_MAX / 2 + 1 is 2^63, a genuine power of two, so this is refused for its size and not by
  // the power-of-two check.
  EXPECT_EQ(arena_alloc(&a, 16, UINT64_MAX / 2 + 1), nullptr);
  // One more byte for the terminator would wrap this length to 0.
  EXPECT_EQ(arena_strdup(&a, "x", UINT64_MAX), nullptr);
  EXPECT_NE(arena_alloc(&a, 16, 8), nullptr);  // still usable afterwards
  arena_free(&a);
}

TEST(Arena, MarkRewindAndResetReuseMemory) {
  Arena a;
  arena_init(&a, 128);
  arena_alloc(&a, 40, 8);
  ArenaMark m;
  arena_mark(&m, &a);
  // This is the first address handed out after the mark, so getting it again later shows that the
  // rewind restored the exact position inside the block and not just the total.
  void* first_after_mark = arena_alloc(&a, 16, 8);
  for (int i = 0; i < 50; ++i) arena_alloc(&a, 60, 8);  // spills into several blocks
  // The total is read from the mark after the arena has moved on, so the mark has to be a snapshot
  // that later allocations leave alone.
  const std::uint64_t total_at_mark = m.total;
  arena_rewind(&a, &m);
  EXPECT_EQ(a.total, total_at_mark);
  EXPECT_EQ(arena_alloc(&a, 16, 8), first_after_mark);
  // Emptied blocks are reused, not reallocated.
  int blocks = 0;
  for (ArenaBlock* b = a.first; b; b = b->next) ++blocks;
  // The 16-byte request above and these 50 repeat the sequence that followed the mark, so they
  // need exactly the blocks that are already linked.
  for (int i = 0; i < 50; ++i) arena_alloc(&a, 60, 8);
  int blocks_after = 0;
  for (ArenaBlock* b = a.first; b; b = b->next) ++blocks_after;
  EXPECT_EQ(blocks, blocks_after);
  arena_reset(&a);
  EXPECT_EQ(a.total, 0u);
  // A reset keeps the block list and only moves the arena back to its first block.
  EXPECT_EQ(a.current, a.first);
  arena_free(&a);
}

// Atom 0 stands both for the empty string and for "not found", so a stored name never gets id 0.
// Names are case-sensitive unless one of the lower variants folds them first.
TEST(Atoms, CaseAndFolding) {
  AtomTable t;
  ASSERT_TRUE(atom_table_init(&t));
  const Atom upper = atom(&t, "Div", 3);
  const Atom lower = atom(&t, "div", 3);
  EXPECT_NE(upper, 0u);
  EXPECT_NE(upper, lower);
  EXPECT_EQ(atom_lower(&t, "Div", 3), lower);
  EXPECT_EQ(atom_lower(&t, "div", 3), lower);
  EXPECT_EQ(atom(&t, "div", 3), lower);
  EXPECT_EQ(atom_find(&t, "span", 4), 0u);
  EXPECT_EQ(atom_find(&t, "Div", 3), upper);
  // "DIV" itself was never stored. It is found because the lookup folds it to "div" first.
  EXPECT_EQ(atom_find_lower(&t, "DIV", 3), lower);
  EXPECT_EQ(atom(&t, "", 0), 0u);
  EXPECT_EQ(atom_find(&t, "", 0), 0u);
  EXPECT_STREQ(atom_text(&t, 0), "");
  EXPECT_STREQ(atom_text(&t, lower), "div");
  // An id outside the table yields an empty string and length 0, so callers need no null check.
  EXPECT_STREQ(atom_text(&t, 9999), "");
  EXPECT_EQ(atom_length(&t, upper), 3u);
  EXPECT_EQ(atom_length(&t, 9999), 0u);
  // Longer than the stack fold buffer.
  std::string long_name(200, 'Q');
  const Atom folded = atom_lower(&t, long_name.data(), long_name.size());
  EXPECT_EQ(std::string(atom_text(&t, folded)), std::string(200, 'q'));
  EXPECT_EQ(atom_find_lower(&t, long_name.data(), long_name.size()), folded);
  atom_table_free(&t);
}

TEST(Atoms, GrowthHappensAtThe128thAtom) {
  AtomTable t;
  ASSERT_TRUE(atom_table_init(&t));
  auto name = [](int i) { return "n" + std::to_string(i); };
  for (int i = 1; i <= 126; ++i) atom(&t, name(i).data(), name(i).size());
  // Entry 0 is taken by the empty atom, so 126 names give a count of 127.
  ASSERT_EQ(t.count, 127u);
  // The 127th distinct atom grows nothing.
  atom(&t, name(127).data(), name(127).size());
  // The count is now 128, which exactly fills the entries, and 2 * 128 equals the 256 slots. The
  // next atom is the first to exceed both.
  EXPECT_EQ(t.entry_capacity, 128u);
  EXPECT_EQ(t.slot_capacity, 256u);
  // The 128th doubles both arrays.
  atom(&t, name(128).data(), name(128).size());
  EXPECT_EQ(t.entry_capacity, 256u);
  EXPECT_EQ(t.slot_capacity, 512u);
  for (int i = 129; i <= 5000; ++i) atom(&t, name(i).data(), name(i).size());
  for (int i = 1; i <= 5000; ++i) {
    const Atom id = atom_find(&t, name(i).data(), name(i).size());
    // Ids are handed out in insertion order and must survive every growth, since callers keep them
    // as plain numbers.
    ASSERT_EQ(static_cast<int>(id), i);
    ASSERT_EQ(std::string(atom_text(&t, id)), name(i));
  }
  // The slots stay at most half full. With the empty atom the count is 5001, so at least 10002
  // slots are needed.
  EXPECT_LE(2ull * t.count, t.slot_capacity);
  atom_table_free(&t);
}

TEST(Hash, Fnv1a) {
  // Empty input leaves the FNV-1a offset basis unchanged.
  EXPECT_EQ(hash_bytes("", 0), 2166136261u);
  EXPECT_EQ(hash_bytes("a", 1), 0xE40C292Cu);
  EXPECT_EQ(hash_bytes("foobar", 6), 0xBF9CF968u);
}

// The last two cases differ only in bit 0x20: 0x89 against 0xA9, and "[" (0x5B) against "{"
// (0x7B). A fold that sets this bit on any byte would wrongly match them.
TEST(Keyword, FoldsOnlyAsciiLetters) {
  struct Case { const char* text; const char* keyword; int want; };
  const Case cases[] = {
      {"VALUE", "value", 1}, {"val", "value", 0}, {"values", "value", 0}, {"", "", 1},
      {"Ab-C", "ab-c", 1},   {"\xC3\x89", "\xC3\xA9", 0},  {"[", "{", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(keyword_eq(c.text, std::strlen(c.text), c.keyword), c.want) << c.text;
}

TEST(Tags, LookupIsExactAndCoversAllIds) {
  EXPECT_EQ(tag_lookup("div", 3), TAG_DIV);
  EXPECT_EQ(tag_lookup("DIV", 3), -1);
  EXPECT_EQ(tag_lookup("a", 1), TAG_A);
  EXPECT_EQ(tag_lookup("ul", 2), TAG_UL);
  EXPECT_EQ(tag_lookup("h7", 2), -1);
  // A prefix of a tag name and a name with an extra letter must both miss, so the length takes
  // part in the comparison.
  EXPECT_EQ(tag_lookup("di", 2), -1);
  EXPECT_EQ(tag_lookup("divv", 4), -1);
  EXPECT_EQ(tag_lookup("", 0), -1);
  // The round trip from id to name and back catches a name table that is out of step with the ids.
  for (int id = 0; id < TAG_COUNT; ++id) {
    const char* name = tag_name(static_cast<std::int16_t>(id));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(tag_lookup(name, std::strlen(name)), id) << name;
  }
  EXPECT_EQ(tag_name(TAG_COUNT), nullptr);
}
