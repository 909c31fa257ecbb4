/*
 * Spreads numbered bands of work over short-lived threads, as many as the thread cap allows.
 * band_count turns a row count into a number of bands, which a caller can pass to run_bands, where
 * order does not matter, or to run_bands_ordered, where results are consumed in index order on the
 * calling thread. Both join their helpers before they return or rethrow, so callbacks may refer to
 * the caller's locals. The cap is the one state shared between calls.
 */
#include "tlib_image/parallel.hpp"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tlib::image {

namespace {

constexpr std::size_t BANDS_PER_THREAD = 4;  // evens out bands that cost more than others

std::atomic<unsigned> g_thread_cap{0};

// Counts the CPUs this process may run on, which can be fewer than the machine has.
// hardware_concurrency may return 0, hence the floor of 1.
unsigned default_threads() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

// Starts up to `extra` threads running body; a thread the system refuses is simply not there.
std::vector<std::thread> start_threads(unsigned extra, const std::function<void()>& body) {
  std::vector<std::thread> threads;
  threads.reserve(extra);
  for (unsigned i = 0; i < extra; ++i) {
    try {
      threads.emplace_back(body);
    } catch (const std::system_error&) {
      break;
    }
  }
  return threads;
}

}  // namespace

void set_thread_cap(unsigned threads) { g_thread_cap.store(threads, std::memory_order_relaxed); }

// A cap of 0 means the CPU count, which is measured once and then kept for the life of the
// process.
unsigned thread_cap() {
  const unsigned cap = g_thread_cap.load(std::memory_order_relaxed);
  static const unsigned cores = default_threads();
  return cap ? cap : cores;
}

// With a cap of 4 and min_rows 64, 1000 rows give 15 bands, while 10000 rows would give 156 and
// are held to 16.
std::size_t band_count(std::size_t rows, std::size_t min_rows) {
  if (rows == 0) return 0;
  const std::size_t most = std::max<std::size_t>(1, rows / std::max<std::size_t>(1, min_rows));
  return std::min(most, std::size_t{thread_cap()} * BANDS_PER_THREAD);
}

void run_bands(std::size_t count, const std::function<void(std::size_t)>& fn) {
  if (count == 0) return;
  const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(thread_cap(), count));
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) fn(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex failure_lock;
  std::exception_ptr failure;
  const std::function<void()> body = [&] {
    for (;;) {
      // Relaxed order is enough: the counter only hands each index out once, and join makes the
      // bands' results visible to the caller.
      const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= count || stop.load(std::memory_order_relaxed)) return;
      try {
        fn(i);
      } catch (...) {
        std::lock_guard lock(failure_lock);
        if (!failure) failure = std::current_exception();
        // Bands already running finish, no new ones start, and only the first exception is kept.
        stop = true;
      }
    }
  };
  std::vector<std::thread> helpers = start_threads(threads - 1, body);
  // The caller works too, so all bands get done even if no helper could be started.
  body();
  for (auto& t : helpers) t.join();
  if (failure) std::rethrow_exception(failure);
}

// produce runs on helpers in any order, consume on the calling thread from 0 upwards; a false from
// consume ends the run early.
void run_bands_ordered(std::size_t count, std::size_t window, const std::function<void(std::size_t)>& produce,
                       const std::function<bool(std::size_t)>& consume) {
  if (count == 0) return;
  const unsigned producers = static_cast<unsigned>(std::min<std::size_t>(std::max(1u, thread_cap() - 1), count));
  if (thread_cap() <= 1 || count == 1) {
    for (std::size_t i = 0; i < count; ++i) {
      produce(i);
      if (!consume(i)) return;
    }
    return;
  }
  // With a window of 0 no producer could pass its wait, and the consumer would wait for ever.
  window = std::max<std::size_t>(window, 1);
  std::mutex m;
  std::condition_variable cv;
  std::vector<char> done(count, 0);
  std::size_t next = 0, consumed = 0;
  bool stop = false;
  std::exception_ptr failure;
  const std::function<void()> body = [&] {
    std::unique_lock lock(m);
    for (;;) {
      // Limits how far producers run ahead: with window 3 and 2 bands consumed, indices up to 4
      // may start.
      cv.wait(lock, [&] { return stop || next >= count || next < consumed + window; });
      if (stop || next >= count) return;
      const std::size_t i = next++;
      lock.unlock();
      try {
        produce(i);
        // Both paths retake the lock, since done, stop and failure are guarded by it and the next
        // wait needs it held.
        lock.lock();
        done[i] = 1;
      } catch (...) {
        lock.lock();
        if (!failure) failure = std::current_exception();
        stop = true;
      }
      cv.notify_all();
    }
  };
  std::vector<std::thread> helpers = start_threads(producers, body);
  if (helpers.empty()) {
    for (std::size_t i = 0; i < count; ++i) {
      produce(i);
      if (!consume(i)) return;
    }
    return;
  }
  std::exception_ptr consume_failure;
  for (std::size_t i = 0; i < count; ++i) {
    {
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return stop || done[i]; });
      // A band that was finished before the stop is still consumed; only a missing one ends the
      // loop here.
      if (!done[i]) break;
    }
    bool go_on = false;
    // An exception must not leave while helpers are joinable, as destroying such a thread ends the
    // process. It is held until after the joins.
    try {
      go_on = consume(i);
    } catch (...) {
      consume_failure = std::current_exception();
    }
    std::lock_guard lock(m);
    ++consumed;
    if (!go_on) stop = true;
    cv.notify_all();
    if (stop) break;
  }
  {
    std::lock_guard lock(m);
    stop = true;
    cv.notify_all();
  }
  for (auto& t : helpers) t.join();
  if (failure) std::rethrow_exception(failure);
  if (consume_failure) std::rethrow_exception(consume_failure);
}

}  // namespace tlib::image
