// Chained-block bump allocator. Memory is handed out in blocks and never freed piece by piece:
// a document keeps its nodes here, style sheets and layout passes keep their own arenas.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tui {

inline constexpr std::uint64_t ARENA_DEFAULT_BLOCK_SIZE = 65536;
// No single request of a UI document comes near this; larger ones are refused, not attempted.
inline constexpr std::uint64_t ARENA_MAX_REQUEST = std::uint64_t{1} << 30;

struct ArenaBlock {
  ArenaBlock* next;
  std::uint64_t capacity;  // usable bytes after the header
  std::uint64_t used;      // bytes taken from the start of the usable area, alignment gaps included
};

struct Arena {
  ArenaBlock* first;
  ArenaBlock* current;
  std::uint64_t block_size;
  std::uint64_t total;  // sizes requested since set-up or the last reset, without alignment
};

struct ArenaMark {
  ArenaBlock* block;
  std::uint64_t used;
  std::uint64_t total;
};

// Returns the block size in force (ARENA_DEFAULT_BLOCK_SIZE for 0).
std::uint64_t arena_init(Arena* arena, std::uint64_t block_size);
// Size 0 counts as 1, alignment 0 as 1; a non-power-of-two alignment or a size that cannot be
// had returns null. Memory is not zeroed.
void* arena_alloc(Arena* arena, std::uint64_t size, std::uint64_t alignment);
void* arena_calloc(Arena* arena, std::uint64_t size, std::uint64_t alignment);
char* arena_strdup(Arena* arena, const char* text, std::uint64_t length);
void arena_mark(ArenaMark* mark, const Arena* arena);
void arena_rewind(Arena* arena, const ArenaMark* mark);
void arena_reset(Arena* arena);
void arena_free(Arena* arena);

template <class T>
T* arena_new_zeroed(Arena* arena) {
  return static_cast<T*>(arena_calloc(arena, sizeof(T), alignof(T)));
}

}  // namespace tui
