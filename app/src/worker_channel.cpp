#include "app/worker_channel.hpp"

#include <deque>
#include <mutex>

namespace app {

struct ChannelState {
  std::mutex mutex;
  std::deque<WorkerMsg> queue;
  bool receiver_alive = true;
};

bool WorkerSender::send(const WorkerMsg& msg) const {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  if (!state_->receiver_alive) return false;
  state_->queue.push_back(msg);
  return true;
}

WorkerReceiver& WorkerReceiver::operator=(WorkerReceiver&& other) noexcept {
  if (this != &other) {
    close();
    state_ = std::move(other.state_);
  }
  return *this;
}

WorkerReceiver::~WorkerReceiver() { close(); }

void WorkerReceiver::close() {
  if (!state_) return;
  std::lock_guard lock(state_->mutex);
  state_->receiver_alive = false;
  state_->queue.clear();
}

std::vector<WorkerMsg> WorkerReceiver::take_all() {
  std::vector<WorkerMsg> out;
  if (!state_) return out;
  std::lock_guard lock(state_->mutex);
  out.assign(state_->queue.begin(), state_->queue.end());
  state_->queue.clear();
  return out;
}

std::pair<WorkerSender, WorkerReceiver> make_worker_channel() {
  auto state = std::make_shared<ChannelState>();
  return {WorkerSender(state), WorkerReceiver(state)};
}

}  // namespace app
