// The tray program's update request on a worker thread: up to six attempts with a wait after
// each failure. Stopping ends a wait at once; a request in flight ends within its time-outs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "tlib/http.hpp"

namespace service {

struct UpdateRequest {
  std::string url;
  std::string language;  // sent normalised
  std::string version;
  std::optional<std::string> install_id;  // none: the registry's, made when missing
  int attempts = 6;
  std::chrono::milliseconds initial_wait{0};
  std::chrono::milliseconds retry_wait{10000};
};

class UpdateWorker {
 public:
  // `done` runs on the worker thread with the answer's body, or none after the last failure
  // or a stop.
  using Done = std::function<void(std::optional<std::string> body)>;

  UpdateWorker() = default;
  ~UpdateWorker() { stop(); }
  UpdateWorker(const UpdateWorker&) = delete;
  UpdateWorker& operator=(const UpdateWorker&) = delete;

  // False for an unusable request (no URL, no attempts) or while a worker still runs.
  bool start(UpdateRequest request, Done done);
  // Ends the waits, then joins the worker.
  void stop();
  // True while the worker sits in a wait (before a retry, or the initial one).
  bool waiting();

 private:
  void run(UpdateRequest request, Done done);
  // Waits, unless stopped first; false when stopped.
  bool wait(std::chrono::milliseconds how_long);

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool waiting_ = false;
};

// The "hold" request after the user ticked the check box: the version and the command only.
tlib::http::HttpRequest make_hold_request(const std::string& url, const std::string& version);
// Sends it on a thread of its own that nobody waits for.
void send_hold_request(std::string url, std::string version);

}  // namespace service
