#include "parallel_rows.hpp"

#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace service {

namespace {

constexpr int MAX_HELPERS = 3;

struct Batch {
  std::atomic<int> next{0};
  int count = 0;
  const std::function<void(int)>* body = nullptr;
  std::mutex mutex;
  std::condition_variable all_done;
  int finished = 0;
};

void take_indices(Batch& batch) {
  int done_here = 0;
  for (int i; (i = batch.next.fetch_add(1, std::memory_order_relaxed)) < batch.count; ++done_here) (*batch.body)(i);
  if (done_here == 0) return;
  std::lock_guard lock(batch.mutex);
  batch.finished += done_here;
  if (batch.finished == batch.count) batch.all_done.notify_one();
}

// Never destroyed: its idle threads may outlive every other static of the program.
QThreadPool& pool() {
  static QThreadPool* instance = [] {
    auto* p = new QThreadPool;
    p->setMaxThreadCount(MAX_HELPERS);
    return p;
  }();
  return *instance;
}

}  // namespace

void run_in_parallel(int count, int helpers, const std::function<void(int)>& body) {
  if (count <= 0) return;
  helpers = std::min({helpers, MAX_HELPERS, count - 1});
  if (helpers <= 0) {
    for (int i = 0; i < count; ++i) body(i);
    return;
  }
  auto batch = std::make_shared<Batch>();
  batch->count = count;
  batch->body = &body;
  for (int h = 0; h < helpers; ++h) pool().start([batch] { take_indices(*batch); });
  take_indices(*batch);
  std::unique_lock lock(batch->mutex);
  batch->all_done.wait(lock, [&] { return batch->finished == batch->count; });
}

}  // namespace service
