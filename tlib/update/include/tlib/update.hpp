#pragma once

// The update and notice check: one GET to the maker's initialisation endpoint and the
// decoding of its JSON answer. Retries and what is shown belong to the caller.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tlib/kind_error.hpp"

namespace tlib::update {

using Duration = std::chrono::nanoseconds;

// The endpoint's fixed scheme and path; the host is a setting with no default.
inline constexpr std::string_view INIT_PATH = "/init/quorvantix";
// Where the installation identifier lives (HKEY_CURRENT_USER).
inline constexpr std::string_view INSTALL_ID_KEY = "Software\\Tarvonet";
inline constexpr std::string_view INSTALL_ID_VALUE = "TUID";
inline constexpr std::string_view HOLD_COMMAND = "hold";

struct UpdateQuery {
  std::string url;         // full endpoint URL
  std::string version;     // "User-Version"
  std::string language;    // any tag; sent normalised as "User-Language"
  std::string user_agent;  // "User-Agent"
  std::optional<std::string> install_id;  // absent: the "TUID" registry value
  Duration connect_timeout = std::chrono::seconds(5);
  Duration transfer_timeout = std::chrono::seconds(10);
  Duration retry_wait = std::chrono::seconds(10);  // for check_update_with_retries
  std::uint32_t attempts = 6;                      // for check_update_with_retries
  bool debug = false;                              // "User-Debug"
};

enum class NoticeStyle : std::uint8_t { None = 0, Hold = 1, Note = 2 };

struct UpdateResponse {
  std::optional<std::string> update;  // download URL: offer the update
  std::optional<std::string> notify;  // URL behind the notice bar: show the bar
  std::optional<std::string> text;    // check-box label or link text
  std::optional<std::string> url;     // link target
  std::optional<std::string> error;   // the server's error text
  bool stay_on_top = false;
  NoticeStyle style = NoticeStyle::None;
};

// "https://" + host + INIT_PATH, or nothing when no usable host is configured (then no
// request is to be made at all). A host is a name or address with an optional port.
std::optional<std::string> init_endpoint_url(std::string_view host);

// "Mozilla/5.0 (X11; Linux <machine>)" for the machine this runs on.
std::string platform_user_agent();

// One attempt; returns the answer's body as UTF-8 text (invalid bytes replaced). Errors:
// "config" (URL), "http" (status outside 200..299), "network" (anything else in transit).
std::expected<std::string, KindError> check_update(const UpdateQuery& query,
                                                   std::optional<std::string_view> command = std::nullopt);

// Up to `query.attempts` attempts (at least one), waiting `query.retry_wait` after each
// "network" error but the last; any other error or a success ends it at once.
using SleepFunction = std::function<void(Duration)>;
std::expected<std::string, KindError> check_update_with_retries(const UpdateQuery& query,
                                                                std::optional<std::string_view> command = std::nullopt,
                                                                const SleepFunction& sleep = {});

// Decodes the answer; kind "parse" when it is not a valid response object.
std::expected<UpdateResponse, KindError> parse_update_response(std::string_view body);

// The installation identifier from the registry, made and stored under the registry lock
// when missing, blank or not a text. Kind "registry" on failure.
std::expected<std::string, KindError> load_install_id();

// A new identifier: 8 hex digits of r1, the UTC date YYMMDD, 4 hex digits of r2's low
// 16 bits, the UTC time HHMMSS, 8 hex digits of r3 (upper case, 32 characters in all).
std::string format_install_id(std::uint32_t r1, std::uint32_t r2, std::uint32_t r3,
                              std::chrono::system_clock::time_point now);

}  // namespace tlib::update
