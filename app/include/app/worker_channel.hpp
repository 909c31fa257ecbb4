// The worker's messages to the window, and the unbounded channel that carries them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace app {

// The window's wake-up after each message (posted as a custom event by the window side).
inline constexpr std::uint32_t WM_APP_WORKER_PROGRESS = 0x8001;

enum class RowState : std::uint8_t { Ready = 0, Converting = 1, Succeeded = 2, Failed = 3 };

struct WorkerMsg {
  enum class Kind : std::uint8_t { Progress = 0, Finished = 1 };
  Kind kind = Kind::Progress;
  RowState state = RowState::Ready;
  std::uint64_t index = 0;  // the entry's index in the window's conversion list
  std::uint64_t done = 0;   // files finished so far, for the progress bar
  std::string reason;       // why a file failed, when the engine said

  friend bool operator==(const WorkerMsg&, const WorkerMsg&) = default;
};

struct ChannelState;

// The sending end; any thread. send() is false once the receiving end is gone (the message is
// dropped).
class WorkerSender {
 public:
  WorkerSender() = default;
  explicit WorkerSender(std::shared_ptr<ChannelState> state) : state_(std::move(state)) {}
  bool send(const WorkerMsg& msg) const;

 private:
  std::shared_ptr<ChannelState> state_;
};

// The receiving end, kept by the window while a run lasts. Dropping it makes later sends fail.
class WorkerReceiver {
 public:
  WorkerReceiver() = default;
  explicit WorkerReceiver(std::shared_ptr<ChannelState> state) : state_(std::move(state)) {}
  WorkerReceiver(WorkerReceiver&&) = default;
  WorkerReceiver& operator=(WorkerReceiver&& other) noexcept;
  WorkerReceiver(const WorkerReceiver&) = delete;
  WorkerReceiver& operator=(const WorkerReceiver&) = delete;
  ~WorkerReceiver();

  // Every message waiting now, oldest first; may be empty.
  std::vector<WorkerMsg> take_all();

 private:
  void close();
  std::shared_ptr<ChannelState> state_;
};

std::pair<WorkerSender, WorkerReceiver> make_worker_channel();

}  // namespace app
