/*
 * Checks URLs at two levels: a plain prefix test, and tests that let libcurl split the URL and
 * then look at its parts. The parsing checks go through parse_url and url_part, whose small owner
 * types give libcurl's memory back on every return path. A part that cannot be read comes out as
 * an empty string, which the callers treat as missing.
 */
#include <memory>

#include "http_internal.hpp"
#include "tlib/text.hpp"

namespace tlib::http {
namespace {

// Limits of the original client's URL split (host 256 units, path and query 2048 each,
// terminator included).
constexpr std::size_t MAX_HOST_LENGTH = 255;
constexpr std::size_t MAX_PATH_LENGTH = 2047;

struct UrlDeleter {
  void operator()(CURLU* u) const { detail::curl().url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// Owns a string allocated by libcurl, which must go back through libcurl's own free function.
struct CurlText {
  char* text = nullptr;
  ~CurlText() {
    if (text) detail::curl().free_text(text);
  }
};

// Works on UTF-8 bytes: C2 85 is refused as a C1 control, while C2 A0, a no-break space, passes.
bool has_control_character(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // C1 controls U+0080..U+009F
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F &&
        static_cast<unsigned char>(s[i + 1]) >= 0x80)
      return true;
  }
  return false;
}

// Parses an absolute URL with libcurl's parser; nothing when it refuses it.
UrlHandle parse_url(std::string_view text) {
  // A NUL inside the text would end c_str() early, and libcurl would then judge only the part
  // before it.
  if (text.find('\0') != std::string_view::npos || !detail::curl_api()) return nullptr;
  UrlHandle u(detail::curl().url());
  if (!u) return nullptr;
  // A string_view need not end in NUL, so a terminated copy is made for the C interface.
  const std::string copy(text);
  if (detail::curl().url_set(u.get(), CURLUPART_URL, copy.c_str(), 0) != CURLUE_OK) return nullptr;
  return u;
}

std::string url_part(CURLU* u, CURLUPart part) {
  CurlText t;
  if (detail::curl().url_get(u, part, &t.text, 0) != CURLUE_OK || !t.text) return {};
  // The std::string result is built before t is destroyed, so the text is copied before it is
  // freed.
  return t.text;
}

}  // namespace

bool is_http_url(std::string_view text) {
  const std::string_view t = trim_white_space(text);
  return t.starts_with("http://") || t.starts_with("https://");
}

bool is_absolute_web_url(std::string_view text) {
  const std::string_view t = trim_white_space(text);
  if (t.empty() || has_control_character(t)) return false;
  const UrlHandle u = parse_url(t);
  if (!u) return false;
  const std::string scheme = url_part(u.get(), CURLUPART_SCHEME);
  if (scheme != "http" && scheme != "https") return false;
  return !url_part(u.get(), CURLUPART_HOST).empty();
}

namespace detail {

std::expected<void, std::string> check_request_url(std::string_view url) {
  if (auto api = curl_api(); !api) return std::unexpected(api.error());
  const UrlHandle u = parse_url(url);
  if (!u) return std::unexpected("the URL cannot be split into its parts");
  const std::string host = url_part(u.get(), CURLUPART_HOST);
  if (host.empty()) return std::unexpected("the URL names no host");
  if (host.size() > MAX_HOST_LENGTH) return std::unexpected("the host name is too long");
  const std::string path = url_part(u.get(), CURLUPART_PATH);
  const std::string query = url_part(u.get(), CURLUPART_QUERY);
  // The query comes without its "?", so one is added for it: 2046 characters count as 2047 and
  // pass, 2047 are refused.
  if (path.size() > MAX_PATH_LENGTH || (query.empty() ? 0 : query.size() + 1) > MAX_PATH_LENGTH)
    return std::unexpected("the path or the query is too long");
  return {};
}

}  // namespace detail
}  // namespace tlib::http
