#pragma once

// libcurl is loaded when the first request or URL check needs it: a program that never goes on
// the network never maps libcurl and the dozens of TLS, name and compression libraries behind it.

#include <curl/curl.h>

#include <expected>
#include <string>

namespace tlib::http::detail {

struct CurlApi {
  CURLcode (*global_init)(long flags);
  const char* (*easy_strerror)(CURLcode code);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...);
  CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...);
  void (*easy_cleanup)(CURL* easy);
  CURLM* (*multi_init)();
  CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy);
  CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy);
  CURLMcode (*multi_perform)(CURLM* multi, int* running);
  CURLMcode (*multi_timeout)(CURLM* multi, long* ms);
  CURLMcode (*multi_poll)(CURLM* multi, curl_waitfd* extra, unsigned int extra_count, int timeout_ms, int* ret);
  CURLMsg* (*multi_info_read)(CURLM* multi, int* left);
  const char* (*multi_strerror)(CURLMcode code);
  CURLMcode (*multi_cleanup)(CURLM* multi);
  CURLSH* (*share_init)();
  CURLSHcode (*share_setopt)(CURLSH* share, CURLSHoption option, ...);
  curl_slist* (*slist_append)(curl_slist* list, const char* text);
  void (*slist_free_all)(curl_slist* list);
  CURLU* (*url)();
  CURLUcode (*url_set)(CURLU* url, CURLUPart part, const char* text, unsigned int flags);
  CURLUcode (*url_get)(const CURLU* url, CURLUPart part, char** text, unsigned int flags);
  void (*url_cleanup)(CURLU* url);
  void (*free_text)(void* p);
};

// The table, loaded on the first call; or why libcurl could not be loaded (every call then says
// the same). Never unloaded.
std::expected<const CurlApi*, std::string> curl_api();

// The table once curl_api() has succeeded: for code that only runs on a handle made from it.
const CurlApi& loaded_curl();

}  // namespace tlib::http::detail
