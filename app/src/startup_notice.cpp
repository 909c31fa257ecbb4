#include "app/startup_notice.hpp"

#include <unistd.h>

#include <QCoreApplication>
#include <QThread>

#include "app/shell_extension.hpp"
#include "core/settings.hpp"
#include "tlib/dialog/shell.hpp"
#include "tlib/dialog/update_bar.hpp"
#include "tlib/http.hpp"
#include "tlib/language_tag.hpp"
#include "tlib/update_notice_texts.hpp"

namespace app {

namespace update = tlib::update;

namespace {

constexpr std::string_view NETWORK_KIND = "network";

// Server-supplied addresses are opened only as absolute http or https URLs.
bool web_url(const std::optional<std::string>& text) { return text && tlib::http::is_absolute_web_url(*text); }

tlib::dialog::MessageBoxRequest update_question(const InitRequestArgs& args, const tlib::lang::UpdateNoticeTexts& texts,
                                                const update::UpdateResponse& answer) {
  tlib::dialog::MessageBoxRequest r;
  r.owner = args.owner.data();
  r.title = args.title;
  r.text = std::string(texts.heading);
  r.extra_text = tlib::lang::update_question_message(texts);
  if (answer.style == update::NoticeStyle::Hold && answer.text) r.check_label = *answer.text;
  if (answer.style == update::NoticeStyle::Note && answer.text && web_url(answer.url)) {
    r.link_text = *answer.text;
    r.link_url = *answer.url;
  }
  r.icon = tlib::dialog::ICON_WARNING;
  r.topmost = answer.stay_on_top;
  return r;
}

}  // namespace

void StopSignal::request() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

bool StopSignal::requested() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

bool StopSignal::wait_for(std::chrono::nanoseconds duration) const {
  std::unique_lock lock(mutex_);
  return !changed_.wait_for(lock, duration, [this] { return stopped_; });
}

update::UpdateQuery init_query(std::string url, std::string language) {
  update::UpdateQuery q;
  q.url = std::move(url);
  q.version = std::string(INIT_VERSION);
  q.language = std::move(language);
  q.user_agent = update::platform_user_agent();
  return q;  // time-outs, wait and attempts: the check's defaults (5 s, 10 s, 10 s, 6)
}

std::optional<std::string> configured_init_url() {
  const core::Settings settings = core::load_settings();
  const std::string ca_file = core::setting_str(settings, UPDATE_CA_FILE_KEY, "");
  if (!ca_file.empty()) tlib::http::http_configure({std::filesystem::path(ca_file)});
  return update::init_endpoint_url(core::setting_str(settings, UPDATE_HOST_KEY, ""));
}

bool run_init_request(const update::UpdateQuery& query, const InitRequestArgs& args, const InitRequestHooks& hooks,
                      const StopSignal& stop) {
  const auto finish = [&](bool accepted) {
    if (args.notify) args.notify(accepted);
    return accepted;
  };
  std::expected<std::string, tlib::KindError> body = std::unexpected(tlib::KindError{});
  for (std::uint32_t attempt = 1;; ++attempt) {
    if (stop.requested()) return finish(false);
    body = hooks.check(query, std::nullopt);
    if (body || body.error().kind != NETWORK_KIND || attempt >= query.attempts) break;
    if (!stop.wait_for(query.retry_wait)) return finish(false);
  }
  if (!body) return finish(false);
  const auto answer = update::parse_update_response(*body);
  if (!answer || stop.requested()) return finish(false);
  const auto& texts = tlib::lang::update_notice_texts(tlib::lang::normalize_language_tag(args.language));

  bool accepted = false;
  if (web_url(answer->update)) {
    const auto reply = hooks.ask(update_question(args, texts, *answer));
    if (reply) {
      accepted = reply->accepted;
      if (accepted && hooks.open_url) hooks.open_url(*answer->update);
      if (reply->checked && !stop.requested()) (void)hooks.check(query, update::HOLD_COMMAND);
    }
  }
  if (web_url(answer->notify) && hooks.open_bar && !stop.requested())
    (void)hooks.open_bar(args.owner, texts.bar_label, *answer->notify);
  return finish(accepted);
}

void refresh_shell_extension() {
  if (::geteuid() == 0) return;
  (void)sync_shell_extension(true, 0);
}

StartupTasks::~StartupTasks() { finish(); }

void StartupTasks::spawn(std::function<void()> body) {
  ++running_;
  threads_.emplace_back([this, body = std::move(body)] {
    body();
    --running_;
  });
}

void StartupTasks::start_init_request(update::UpdateQuery query, InitRequestArgs args, InitRequestHooks hooks) {
  if (!hooks.open_url) hooks.open_url = [](std::string_view url) { return tlib::dialog::open_url(url); };
  if (!hooks.open_bar)
    hooks.open_bar = [](const QPointer<QWidget>& host, std::string_view label, std::string_view url) {
      return tlib::dialog::open_update_bar(host, label, url);
    };
  spawn([this, query = std::move(query), args = std::move(args), hooks = std::move(hooks)] {
    run_init_request(query, args, hooks, stop_);
  });
}

void StartupTasks::start_extension_refresh(std::function<void()> refresh) { spawn(std::move(refresh)); }

void StartupTasks::finish() {
  stop_.request();
  const QCoreApplication* app = QCoreApplication::instance();
  const bool gui_thread = app && QThread::currentThread() == app->thread();
  while (running_ > 0) {
    if (gui_thread)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (auto& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

}  // namespace app
