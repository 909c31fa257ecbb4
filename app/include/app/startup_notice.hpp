// The start-up notice and update request: on a background thread, ask the maker's
// initialisation endpoint whether this version and language have an update or a notice, show
// the update question and then the notice bar, and tell the main window whether the user took
// the update. Failures reach nobody. Beside it, the extension refresh renews the file-manager
// registration at every window start.
#pragma once

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tlib/dialog/message_box.hpp"
#include "tlib/kind_error.hpp"
#include "tlib/update.hpp"

namespace app {

inline constexpr std::string_view INIT_VERSION = "2.2.0.0";
// Settings keys: the endpoint's host (no request without one) and the certificates the HTTP
// client trusts in place of the system store.
inline constexpr std::string_view UPDATE_HOST_KEY = "update_host";
inline constexpr std::string_view UPDATE_CA_FILE_KEY = "update_ca_file";

// Asked for at exit: waits end at once and no further step starts.
class StopSignal {
 public:
  void request();
  bool requested() const;
  // False when stopped before the time was up.
  bool wait_for(std::chrono::nanoseconds duration) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopped_ = false;
};

struct InitRequestArgs {
  std::string language;  // "--lang" value, else the locale name; normalised by the check
  std::string title;     // the translated product name
  QPointer<QWidget> owner;  // owner of the question and host of the bar
  // The closing message: true when the user took the update (the window then closes).
  std::function<void(bool accepted)> notify;
};

// What the request thread reaches outside; tests replace them.
struct InitRequestHooks {
  std::function<std::expected<std::string, tlib::KindError>(const tlib::update::UpdateQuery&,
                                                            std::optional<std::string_view>)>
      check = [](const auto& q, auto c) { return tlib::update::check_update(q, c); };
  std::function<std::expected<tlib::dialog::MessageBoxResult, tlib::KindError>(const tlib::dialog::MessageBoxRequest&)>
      ask = [](const auto& r) { return tlib::dialog::show_message_box(r); };
  std::function<bool(std::string_view)> open_url;
  std::function<std::expected<void, tlib::KindError>(const QPointer<QWidget>&, std::string_view, std::string_view)>
      open_bar;
};

// The query of the start-up request; the endpoint URL comes from the caller.
tlib::update::UpdateQuery init_query(std::string url, std::string language);

// The endpoint URL from the settings' host; none when no usable host is set. Also hands the
// settings' CA file to the HTTP client.
std::optional<std::string> configured_init_url();

// The request thread's body. Returns whether the user took the update; the closing message
// has been sent with it.
bool run_init_request(const tlib::update::UpdateQuery& query, const InitRequestArgs& args, const InitRequestHooks& hooks,
                      const StopSignal& stop);

// Renews the extension's registration; as root nothing is done (it would write root's files
// and load a library from a folder the user may write).
void refresh_shell_extension();

// Owns the start-up threads and joins them at exit, so none runs on while the program's
// statics go: stop cuts the retry waits short and no step starts after it, so the join waits
// at most for one attempt's time-outs or the registration call under way.
class StartupTasks {
 public:
  StartupTasks() = default;
  ~StartupTasks();
  StartupTasks(const StartupTasks&) = delete;
  StartupTasks& operator=(const StartupTasks&) = delete;

  void start_init_request(tlib::update::UpdateQuery query, InitRequestArgs args, InitRequestHooks hooks = {});
  void start_extension_refresh(std::function<void()> refresh = refresh_shell_extension);
  // Stops and joins every thread; later calls do nothing. On the GUI thread it keeps serving
  // events meanwhile: a question under way is carried out there and must not wait forever.
  void finish();

 private:
  void spawn(std::function<void()> body);

  StopSignal stop_;
  std::atomic<int> running_{0};
  std::vector<std::thread> threads_;
};

}  // namespace app
