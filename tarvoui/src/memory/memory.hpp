// Heap allocation of the library. Everything goes through here so tests can make the n-th
// allocation fail and check that each caller reports "out of memory" and leaks nothing.
#pragma once

#include <cstddef>

namespace tui {

void* mem_alloc(std::size_t size);
void* mem_calloc(std::size_t count, std::size_t size);
void* mem_realloc(void* pointer, std::size_t size);
void mem_free(void* pointer);

// Allocations refused so far (real or injected), so a pass can tell that it ran short.
unsigned long allocation_failures();

// Test hook: the allocation after `successes` more successful ones fails, and so do all
// later ones while `sticky` is set; a negative count turns failures off.
void set_allocation_failure(long successes, bool sticky = false);

}  // namespace tui
