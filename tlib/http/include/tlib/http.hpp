#pragma once

// Blocking HTTP client: one request from start to finish on the calling thread. All requests
// share one process-wide libcurl configuration; each opens and closes its own connection.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tlib::http {

using Duration = std::chrono::nanoseconds;

// The response body is refused beyond this size (decoded size when decompressing).
inline constexpr std::size_t MAX_RESPONSE_BODY = 8 * 1024 * 1024;
// Bodies go out and come in in pieces of at most this size.
inline constexpr std::size_t TRANSFER_PIECE = 16 * 1024;
inline constexpr long MAX_REDIRECTS = 10;
inline constexpr Duration DEFAULT_CONNECT_TIMEOUT = std::chrono::seconds(10);
inline constexpr Duration DEFAULT_TRANSFER_TIMEOUT = std::chrono::seconds(30);

struct HttpRequest {
  std::string url;  // must begin "http://" or "https://"
  std::vector<std::pair<std::string, std::string>> headers;  // sent in this order
  std::string body;                                          // bytes, sent as given
  std::string user_agent;                                    // "User-Agent" when not blank
  // Name resolution, connecting and the TLS handshake together.
  Duration connect_timeout = DEFAULT_CONNECT_TIMEOUT;
  // Once connected: the longest stretch in which nothing is sent or received.
  Duration transfer_timeout = DEFAULT_TRANSFER_TIMEOUT;
  bool method_post = false;  // "POST" when set, else "GET"
  bool follow_redirects = true;
  bool decompress = false;  // offer and decode gzip and deflate

  static HttpRequest get(std::string url);
  static HttpRequest post(std::string url, std::string body);

  // Appends the pair unless the value is blank; returns the request so that calls chain.
  HttpRequest& header(std::string_view name, std::string_view value);
  HttpRequest& set_user_agent(std::string_view text);
};

struct HttpResponse {
  std::uint16_t status = 0;  // always 200..299
  std::string body;
};

struct HttpError {
  enum class Case { Status, Transport };
  Case which = Case::Transport;
  std::uint16_t status = 0;  // Case::Status: the code outside 200..299 (the body is dropped)
  std::string message;       // Case::Transport: names the failing step and its cause

  static HttpError from_status(std::uint16_t code) { return {Case::Status, code, {}}; }
  static HttpError transport(std::string text) { return {Case::Transport, 0, std::move(text)}; }
  bool is_status() const { return which == Case::Status; }
};

// Process-wide settings read by every request.
struct HttpSettings {
  // Certificates to trust instead of the system's store (for a private or test CA). Empty:
  // the system store. Peer and host verification are always on.
  std::filesystem::path ca_file;
};
void http_configure(HttpSettings settings);

// True when the text, without white space at both ends, begins with exactly "http://" or
// "https://" (case-sensitive).
bool is_http_url(std::string_view text);

// For URLs that come from outside (a server's answer): an absolute http or https URL with a
// host and no control characters, judged on the text without white space at both ends.
bool is_absolute_web_url(std::string_view text);

// Creates the process-wide state on first use; later calls return at once.
std::expected<void, HttpError> http_session();

std::expected<HttpResponse, HttpError> http_send(const HttpRequest& request);

}  // namespace tlib::http
