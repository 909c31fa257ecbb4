#pragma once

#include <curl/curl.h>

#include <expected>
#include <string>
#include <string_view>

#include "curl_library.hpp"
#include "tlib/http.hpp"

namespace tlib::http::detail {

// Shorthand for the loaded libcurl entry points.
inline const CurlApi& curl() { return loaded_curl(); }

// The share handle that carries the DNS cache and TLS sessions between requests.
std::expected<CURLSH*, HttpError> shared_handle();
HttpSettings current_settings();

// libcurl's description of a failure: the detail from the error buffer when there is one,
// else the code's text, then the code itself.
std::string curl_error_text(CURLcode code, const char* error_buffer);

// Splits the URL as stored; an error gives the reason. Parts that do not fit the limits of
// the original client are refused the same way.
std::expected<void, std::string> check_request_url(std::string_view url);

}  // namespace tlib::http::detail
