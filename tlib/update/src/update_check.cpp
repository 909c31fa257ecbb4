/*
 * Builds the endpoint URL and sends the update check, once or with retries. A single attempt
 * validates the URL, adds the User-* headers whose values are usable, and sorts failures into
 * kinds; the retry loop relies on those kinds to decide whether another attempt makes sense. A
 * missing installation identifier does not stop a check.
 */
#include <sys/utsname.h>

#include <algorithm>
#include <thread>

#include "platform/utf8.hpp"
#include "tlib/http.hpp"
#include "tlib/language_tag.hpp"
#include "tlib/text.hpp"
#include "tlib/update.hpp"

namespace tlib::update {
namespace {

bool has_control_character(std::string_view s) {
  // The cast matters where char is signed: bytes from 0x80 up would be negative there, and UTF-8
  // text would count as control characters.
  for (const char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

// Brackets and colons allow "[::1]:8443"; "/", "@", "?" and "#" are kept out because they would
// change how the finished URL is split.
bool is_host_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == ':' || c == '[' || c == ']';
}

// The identifier to send, if any. One that holds control characters is left out rather than
// sent: a line break in it would otherwise end the header.
std::optional<std::string> install_id_for(const UpdateQuery& q) {
  std::optional<std::string> id;
  // An identifier given in the query, even a blank one, keeps the registry from being read, so "
  // " means that no identifier is sent.
  if (q.install_id) {
    id = q.install_id;
  } else if (auto loaded = load_install_id()) {
    id = std::move(*loaded);
  }
  if (!id || is_blank(*id) || has_control_character(*id)) return std::nullopt;
  return id;
}

}  // namespace

std::optional<std::string> init_endpoint_url(std::string_view host) {
  const std::string_view h = trim_white_space(host);
  if (h.empty() || h.front() == ':' || h.front() == '.') return std::nullopt;
  for (const char c : h)
    if (!is_host_character(c)) return std::nullopt;
  std::string url = "https://" + std::string(h) + std::string(INIT_PATH);
  if (!http::is_absolute_web_url(url)) return std::nullopt;
  return url;
}

std::string platform_user_agent() {
  utsname u{};
  const std::string machine = (uname(&u) == 0 && u.machine[0]) ? u.machine : "x86_64";
  return "Mozilla/5.0 (X11; Linux " + machine + ")";
}

std::expected<std::string, KindError> check_update(const UpdateQuery& q, std::optional<std::string_view> command) {
  if (!http::is_http_url(q.url))
    return std::unexpected(kind_error_new("config", "업데이트 주소는 전체 URL(https://...)이어야 합니다: " + q.url));

  auto request = http::HttpRequest::get(std::string(trim_white_space(q.url)));
  request.set_user_agent(q.user_agent);
  request.connect_timeout = q.connect_timeout;
  request.transfer_timeout = q.transfer_timeout;
  request.follow_redirects = true;
  request.decompress = false;

  if (!is_blank(q.version)) request.header("User-Version", q.version);
  // A blank language sends no header, while an unsupported one such as "fil" goes out as "en".
  if (!is_blank(q.language)) request.header("User-Language", lang::normalize_language_tag(q.language));
  request.header("User-Debug", q.debug ? "true" : "false");
  if (const auto id = install_id_for(q)) request.header("User-Union", *id);
  if (command && !is_blank(*command)) request.header("User-Command", *command);

  auto response = http::http_send(request);
  if (!response) {
    const http::HttpError& e = response.error();
    // Only failures other than a status become "network", the one kind that is retried.
    if (e.is_status())
      return std::unexpected(
          kind_error_new("http", "업데이트 서버가 " + std::to_string(e.status) + " 응답을 보냈습니다."));
    return std::unexpected(kind_error_new("network", "업데이트 서버에 연결하지 못했습니다: " + e.message));
  }
  return platform::utf8_lossy(response->body);
}

std::expected<std::string, KindError> check_update_with_retries(const UpdateQuery& q,
                                                                std::optional<std::string_view> command,
                                                                const SleepFunction& sleep) {
  // Zero attempts count as one, so there is a result to return.
  const std::uint32_t attempts = std::max<std::uint32_t>(q.attempts, 1);
  for (std::uint32_t i = 1;; ++i) {
    auto result = check_update(q, command);
    // The attempt count is tested before the pause: with 4 attempts the loop waits after the first
    // three and returns straight after the fourth.
    if (result || result.error().kind != "network" || i >= attempts) return result;
    if (sleep) {
      sleep(q.retry_wait);
    } else {
      std::this_thread::sleep_for(q.retry_wait);
    }
  }
}

}  // namespace tlib::update
