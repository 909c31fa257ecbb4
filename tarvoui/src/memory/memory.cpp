#include "memory/memory.hpp"

#include <atomic>
#include <cstdlib>

namespace tui {
namespace {

std::atomic<long> g_countdown{-1};
std::atomic<bool> g_sticky{false};

bool should_fail() {
  long n = g_countdown.load(std::memory_order_relaxed);
  if (n < 0) return false;
  if (n == 0) {
    if (!g_sticky.load(std::memory_order_relaxed)) g_countdown.store(-1, std::memory_order_relaxed);
    return true;
  }
  g_countdown.store(n - 1, std::memory_order_relaxed);
  return false;
}

}  // namespace

void* mem_alloc(std::size_t size) { return should_fail() ? nullptr : std::malloc(size); }

void* mem_calloc(std::size_t count, std::size_t size) { return should_fail() ? nullptr : std::calloc(count, size); }

void* mem_realloc(void* pointer, std::size_t size) { return should_fail() ? nullptr : std::realloc(pointer, size); }

void mem_free(void* pointer) { std::free(pointer); }

void set_allocation_failure(long successes, bool sticky) {
  g_sticky.store(sticky, std::memory_order_relaxed);
  g_countdown.store(successes, std::memory_order_relaxed);
}

}  // namespace tui
