/*
 * Starts named threads that have an alternate signal stack, so that a handler installed with
 * SA_ONSTACK can still run after the thread's own stack has overflowed. The kernel keeps that
 * setting per thread: thread_main holds an AltSignalStack around the body, while the main thread
 * gets static storage that is never released.
 */
#include "tlib/except/thread_start.hpp"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <memory>

namespace tlib::except {

namespace {

struct ThreadStart {
  std::string name;
  std::function<void()> body;
};

void* thread_main(void* arg) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(arg));
  // Linux allows 15 bytes plus the terminator and rejects longer names outright, so the name is
  // cut first.
  pthread_setname_np(pthread_self(), start->name.substr(0, 15).c_str());
  AltSignalStack alt_stack;
  start->body();
  return nullptr;
}

}  // namespace

AltSignalStack::AltSignalStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
      current.ss_size >= ALT_SIGNAL_STACK_BYTES) {
    // A large enough stack is kept as it is. restore_ and mapping_ are not touched here, so the
    // destructor leaves a stack it does not own alone.
    active_ = true;
    return;
  }
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  mapping_size_ = ALT_SIGNAL_STACK_BYTES + page;
  void* p = mmap(nullptr, mapping_size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (p == MAP_FAILED) return;
  mapping_ = p;
  mprotect(p, page, PROT_NONE);  // guard below the stack
  stack_t ss{};
  // Stacks grow downwards, so the guard page takes the low end and the usable part starts one page
  // above it.
  ss.ss_sp = static_cast<char*>(p) + page;
  ss.ss_size = ALT_SIGNAL_STACK_BYTES;
  if (sigaltstack(&ss, &previous_) == 0) {
    active_ = true;
    restore_ = true;
  } else {
    munmap(mapping_, mapping_size_);
    mapping_ = nullptr;
  }
}

// Has to run on the thread that ran the constructor. The kernel is pointed away from the mapping
// before it is unmapped; otherwise a late signal would run on freed memory.
AltSignalStack::~AltSignalStack() {
  if (restore_) {
    // Whoever had a stack here before (a sanitizer runtime, say) gets it back.
    if (previous_.ss_flags & SS_DISABLE) {
      stack_t off{};
      off.ss_flags = SS_DISABLE;
      sigaltstack(&off, nullptr);
    } else {
      sigaltstack(&previous_, nullptr);
    }
  }
  if (mapping_) munmap(mapping_, mapping_size_);
}

// A stack_size of 0 keeps the default. On success the thread is joinable, so the caller has to
// join or detach it. The pthread calls return their error code directly instead of setting errno.
std::expected<pthread_t, std::error_code> start_thread(std::string name, std::function<void()> body,
                                                       std::size_t stack_size) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (stack_size != 0) {
    const int rc = pthread_attr_setstacksize(&attr, stack_size);
    if (rc != 0) {
      pthread_attr_destroy(&attr);
      return std::unexpected(std::error_code(rc, std::generic_category()));
    }
  }
  // Copied now because the next line moves the name away.
  const std::string short_name = name.substr(0, 15);
  auto* start = new ThreadStart{std::move(name), std::move(body)};
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, thread_main, start);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    // thread_main takes ownership of start only if the thread exists, so a failed creation has to
    // free it here.
    delete start;
    return std::unexpected(std::error_code(rc, std::generic_category()));
  }
  // Named from both sides: the name is there when this returns, and before the body runs.
  pthread_setname_np(thread, short_name.c_str());
  return thread;
}

std::string current_thread_name() {
  // On Linux the main thread's id equals the process id.
  if (gettid() == getpid()) return "main";
  char name[16] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return {};
  return name;
}

namespace detail {

void install_thread_alt_stack_for_main() {
  // Static, because the kernel keeps using this memory until the process ends. There is one
  // buffer, so only one thread may install it.
  alignas(64) static char storage[ALT_SIGNAL_STACK_BYTES];
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
      current.ss_size >= ALT_SIGNAL_STACK_BYTES) {
    return;
  }
  stack_t ss{};
  ss.ss_sp = storage;
  ss.ss_size = sizeof storage;
  sigaltstack(&ss, nullptr);
}

}  // namespace detail

}  // namespace tlib::except
