#include "service/update_worker.hpp"

#include "tlib/http.hpp"
#include "tlib/update.hpp"

namespace service {

bool UpdateWorker::start(UpdateRequest request, Done done) {
  if (request.url.empty() || request.attempts <= 0 || request.retry_wait.count() < 0 ||
      request.initial_wait.count() < 0)
    return false;
  if (thread_.joinable()) stop();
  {
    std::lock_guard lock(mutex_);
    stopping_ = false;
  }
  thread_ = std::thread(&UpdateWorker::run, this, std::move(request), std::move(done));
  return true;
}

void UpdateWorker::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool UpdateWorker::wait(std::chrono::milliseconds how_long) {
  std::unique_lock lock(mutex_);
  waiting_ = true;
  const bool stopped = wake_.wait_for(lock, how_long, [this] { return stopping_; });
  waiting_ = false;
  return !stopped;
}

bool UpdateWorker::waiting() {
  std::lock_guard lock(mutex_);
  return waiting_;
}

void UpdateWorker::run(UpdateRequest request, Done done) {
  std::optional<std::string> body;
  if (wait(request.initial_wait)) {
    tlib::update::UpdateQuery query;
    query.url = request.url;
    query.version = request.version;
    query.language = request.language;
    query.user_agent = tlib::update::platform_user_agent();
    query.install_id = request.install_id;
    for (int attempt = 1; attempt <= request.attempts; ++attempt) {
      // Every failure is tried again, a busy server's status as much as a lost connection.
      auto answer = tlib::update::check_update(query);
      if (answer) {
        body = std::move(*answer);
        break;
      }
      if (attempt == request.attempts || !wait(request.retry_wait)) break;
    }
  }
  if (done) done(std::move(body));
}

tlib::http::HttpRequest make_hold_request(const std::string& url, const std::string& version) {
  auto request = tlib::http::HttpRequest::get(url);
  request.header("User-Version", version).header("User-Command", tlib::update::HOLD_COMMAND);
  request.set_user_agent(tlib::update::platform_user_agent());
  return request;
}

void send_hold_request(std::string url, std::string version) {
  std::thread([request = make_hold_request(url, version)] { (void)tlib::http::http_send(request); }).detach();
}

}  // namespace service
