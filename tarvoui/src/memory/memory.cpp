/*
 * Wraps the C heap functions with a countdown that can force a null result and a counter of null
 * results. Each allocating call asks should_fail first and passes its outcome through counted.
 */
#include "memory/memory.hpp"

#include <atomic>
#include <cstdlib>

namespace tui {
namespace {

std::atomic<long> g_countdown{-1};
std::atomic<bool> g_sticky{false};
std::atomic<unsigned long> g_failures{0};

bool should_fail() {
  long n = g_countdown.load(std::memory_order_relaxed);
  if (n < 0) return false;
  // A countdown of 2 lets two calls through and refuses the third. Unless sticky is set, it then
  // drops to -1, which switches it off.
  if (n == 0) {
    if (!g_sticky.load(std::memory_order_relaxed)) g_countdown.store(-1, std::memory_order_relaxed);
    return true;
  }
  g_countdown.store(n - 1, std::memory_order_relaxed);
  return false;
}

void* counted(void* result) {
  if (!result) g_failures.fetch_add(1, std::memory_order_relaxed);
  return result;
}

}  // namespace

void* mem_alloc(std::size_t size) { return counted(should_fail() ? nullptr : std::malloc(size)); }

void* mem_calloc(std::size_t count, std::size_t size) {
  return counted(should_fail() ? nullptr : std::calloc(count, size));
}

// On a forced failure the old block is untouched and still belongs to the caller.
void* mem_realloc(void* pointer, std::size_t size) {
  return counted(should_fail() ? nullptr : std::realloc(pointer, size));
}

unsigned long allocation_failures() { return g_failures.load(std::memory_order_relaxed); }

void mem_free(void* pointer) { std::free(pointer); }

void set_allocation_failure(long successes, bool sticky) {
  g_sticky.store(sticky, std::memory_order_relaxed);
  g_countdown.store(successes, std::memory_order_relaxed);
}

}  // namespace tui
