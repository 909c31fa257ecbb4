/*
 * Hands out memory by moving an offset through a chain of heap blocks. An allocation tries the
 * current block, then later ones left over from a rewind or reset, and appends a new block only
 * when none fits. Rewind and reset make space reusable but keep the blocks; only arena_free gives
 * them back. arena_init must run before the first allocation.
 */
#include "memory/arena.hpp"

#include <cstdlib>
#include <cstring>

#include "memory/memory.hpp"

namespace tui {
namespace {

// The usable area starts after the header, kept at the strictest fundamental alignment.
constexpr std::uint64_t HEADER_SIZE =
    (sizeof(ArenaBlock) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

unsigned char* usable(ArenaBlock* block) { return reinterpret_cast<unsigned char*>(block) + HEADER_SIZE; }

// Candidate placement inside one block; false when it does not fit.
bool try_place(ArenaBlock* block, std::uint64_t size, std::uint64_t alignment, void** out) {
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(usable(block));
  const std::uintptr_t bump = start + block->used;
  // Rounds the address itself up, not the offset, since a block is not aligned beyond what the
  // heap gives: 0x1005 with alignment 8 becomes 0x1008. The mask works only for powers of two,
  // which arena_alloc checks first.
  const std::uintptr_t candidate = (bump + (alignment - 1)) & ~static_cast<std::uintptr_t>(alignment - 1);
  if (candidate < bump) return false;
  const std::uint64_t offset = candidate - start;
  // Compares by subtraction, as offset + size could wrap.
  if (offset > block->capacity || size > block->capacity - offset) return false;
  block->used = offset + size;
  *out = reinterpret_cast<void*>(candidate);
  return true;
}

ArenaBlock* new_block(std::uint64_t capacity) {
  if (capacity > SIZE_MAX - HEADER_SIZE) return nullptr;
  auto* block = static_cast<ArenaBlock*>(mem_alloc(static_cast<std::size_t>(HEADER_SIZE + capacity)));
  if (!block) return nullptr;
  block->next = nullptr;
  block->capacity = capacity;
  block->used = 0;
  return block;
}

}  // namespace

std::uint64_t arena_init(Arena* arena, std::uint64_t block_size) {
  arena->first = nullptr;
  arena->current = nullptr;
  arena->block_size = block_size ? block_size : ARENA_DEFAULT_BLOCK_SIZE;
  arena->total = 0;
  return arena->block_size;
}

void* arena_alloc(Arena* arena, std::uint64_t size, std::uint64_t alignment) {
  if (size == 0) size = 1;
  if (alignment == 0) alignment = 1;
  if ((alignment & (alignment - 1)) != 0) return nullptr;
  if (size > ARENA_MAX_REQUEST || alignment > ARENA_MAX_REQUEST) return nullptr;
  void* out = nullptr;
  ArenaBlock* block = arena->current;
  while (block) {
    if (try_place(block, size, alignment, &out)) {
      // Moving on leaves the room at the end of earlier blocks unused until a rewind or reset.
      arena->current = block;
      arena->total += size;
      return out;
    }
    // Stops on the last block so that the new one can be linked behind it; block is null only for
    // an arena without blocks.
    if (!block->next) break;
    block = block->next;
  }
  // A fresh block holds the request whatever the alignment gap turns out to be; both terms are
  // capped above, so the sum cannot wrap.
  std::uint64_t capacity = arena->block_size > size + alignment ? arena->block_size : size + alignment;
  ArenaBlock* fresh = new_block(capacity);
  if (!fresh) return nullptr;
  if (block) {
    block->next = fresh;
  } else {
    arena->first = fresh;
  }
  if (!try_place(fresh, size, alignment, &out)) return nullptr;  // cannot happen: capacity covers it
  arena->current = fresh;
  arena->total += size;
  return out;
}

void* arena_calloc(Arena* arena, std::uint64_t size, std::uint64_t alignment) {
  void* p = arena_alloc(arena, size, alignment);
  if (p) std::memset(p, 0, static_cast<std::size_t>(size ? size : 1));
  return p;
}

char* arena_strdup(Arena* arena, const char* text, std::uint64_t length) {
  // Adding the terminator would wrap this length to 0.
  if (length == UINT64_MAX) return nullptr;
  auto* copy = static_cast<char*>(arena_alloc(arena, length + 1, 1));
  if (!copy) return nullptr;
  if (length) std::memcpy(copy, text, static_cast<std::size_t>(length));
  copy[length] = '\0';
  return copy;
}

void arena_mark(ArenaMark* mark, const Arena* arena) {
  mark->block = arena->current;
  mark->used = arena->current ? arena->current->used : 0;
  mark->total = arena->total;
}

// Pointers handed out after the mark become invalid. A mark taken before the first block existed
// has a null block, and then the whole chain is emptied.
void arena_rewind(Arena* arena, const ArenaMark* mark) {
  ArenaBlock* after = mark->block ? mark->block->next : arena->first;
  for (ArenaBlock* b = after; b; b = b->next) b->used = 0;
  if (mark->block) mark->block->used = mark->used;
  arena->total = mark->total;
  arena->current = mark->block ? mark->block : arena->first;
}

void arena_reset(Arena* arena) {
  for (ArenaBlock* b = arena->first; b; b = b->next) b->used = 0;
  arena->current = arena->first;
  arena->total = 0;
}

void arena_free(Arena* arena) {
  ArenaBlock* b = arena->first;
  while (b) {
    // Read before the block that holds it is freed.
    ArenaBlock* next = b->next;
    mem_free(b);
    b = next;
  }
  arena->first = nullptr;
  arena->current = nullptr;
  arena->block_size = 0;
  arena->total = 0;
}

}  // namespace tui
