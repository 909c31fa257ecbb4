/*
 * Builds requests by value: get() and post() keep every default they do not set, and the chaining
 * setters edit in place.
 */
#include "tlib/http.hpp"
#include "tlib/text.hpp"

namespace tlib::http {

HttpRequest HttpRequest::get(std::string url) {
  HttpRequest r;
  r.url = std::move(url);
  return r;
}

HttpRequest HttpRequest::post(std::string url, std::string body) {
  HttpRequest r;
  r.url = std::move(url);
  r.body = std::move(body);
  r.method_post = true;
  return r;
}

HttpRequest& HttpRequest::header(std::string_view name, std::string_view value) {
  if (!is_blank(value)) headers.emplace_back(std::string(name), std::string(value));
  return *this;
}

HttpRequest& HttpRequest::set_user_agent(std::string_view text) {
  // Replaces any earlier text; a blank one is stored and later skipped by build_headers().
  user_agent = std::string(text);
  return *this;
}

}  // namespace tlib::http
