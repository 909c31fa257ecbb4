/*
 * Runs one HTTP request over libcurl and sorts its outcome into a 2xx response, a status error or
 * a transport error. http_send() checks the URL, sets up an easy handle and passes it to
 * run_transfer(), which drives a private multi handle until the transfer ends. Meanwhile libcurl
 * calls the on_* callbacks on the same thread, and they share one Transfer on http_send()'s stack.
 * Afterwards http_send() reads the flags in that Transfer before libcurl's result code, because a
 * callback that stops the transfer leaves only a general code behind.
 */
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "http_internal.hpp"
#include "platform/utf8.hpp"
#include "tlib/text.hpp"

namespace tlib::http {
namespace {

using Clock = std::chrono::steady_clock;

// Korean lead-ins for error messages, with the cause appended: not a full URL, URL not parsed,
// header not added, not sent, no response received, body not read, redirect not followed.
constexpr std::string_view LEAD_URL = "주소는 전체 URL(https://...)이어야 합니다: ";
constexpr std::string_view LEAD_SPLIT = "주소를 해석하지 못했습니다: ";
constexpr std::string_view LEAD_HEADERS = "요청 헤더를 추가하지 못했습니다: ";
constexpr std::string_view LEAD_SEND = "보내지 못했습니다: ";
constexpr std::string_view LEAD_RECEIVE = "응답을 받지 못했습니다: ";
constexpr std::string_view LEAD_BODY = "본문을 읽지 못했습니다: ";
constexpr std::string_view LEAD_REDIRECT = "리디렉션을 따르지 못했습니다: ";
constexpr long MAX_TIMEOUT_MS = INT_MAX;
// Poll at least this often so that the transfer time-out is judged promptly.
constexpr long MAX_POLL_MS = 200;

// Rounds down to whole milliseconds, then keeps the result in 1..INT_MAX: 500 microseconds gives 0
// and so 1, while 30 seconds gives 30000.
long clamp_timeout_ms(Duration d) {
  // A zero time-out would mean "no limit" (or 300 s) to libcurl.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  return static_cast<long>(std::clamp<std::int64_t>(ms, 1, MAX_TIMEOUT_MS));
}

// The explicit length 3 keeps the NUL in the search set; built from the bare literal, the view
// would end before it.
bool has_line_break_or_nul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos; }

// Ignores ASCII case, as header names do, so a caller's "accept" counts as "Accept".
bool header_named(const HttpRequest& r, std::string_view name) {
  return std::any_of(r.headers.begin(), r.headers.end(),
                     [&](const auto& h) { return equals_ascii_ci(h.first, name); });
}

// The deleters call through the loaded table, whose pointers are null after a failed load, so
// handles may exist only once curl_api() has succeeded.
struct EasyDeleter {
  void operator()(CURL* c) const { detail::curl().easy_cleanup(c); }
};
struct MultiDeleter {
  void operator()(CURLM* m) const { detail::curl().multi_cleanup(m); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { detail::curl().slist_free_all(l); }
};

// What the callbacks see and record during one request.
struct Transfer {
  CURL* easy = nullptr;
  // A view of the request's body, not a copy; the request outlives it because http_send() blocks
  // until the transfer is over.
  std::string_view upload;
  std::size_t uploaded = 0;
  std::string body;
  bool connected = false;
  bool response_started = false;  // a status line of a final answer arrived
  bool headers_done = false;
  bool body_too_large = false;
  bool went_secure = false;  // some hop of this request used HTTPS
  bool downgraded = false;   // a later hop would have gone back to plain HTTP
  std::uint16_t refused_status = 0;  // set when a non-2xx body started: stop reading it
  // Restarted by on_prerequest(), so time spent resolving and connecting for the first hop does
  // not count as idle.
  Clock::time_point last_activity = Clock::now();
};

// Called before every hop's request is sent, redirects included.
int on_prerequest(void* user, char*, char*, int, int) {
  auto* t = static_cast<Transfer*>(user);
  const char* url = nullptr;
  detail::curl().easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &url);
  const bool secure = url && std::string_view(url).starts_with("https://");
  // Once on HTTPS, never back to HTTP, however the chain of redirects began.
  if (!secure && t->went_secure) {
    // The abort reaches http_send() only as a general callback error, so this flag carries the
    // real reason. Example: http to https sets went_secure, and a further hop to http stops here
    // before its request is sent.
    t->downgraded = true;
    return CURL_PREREQFUNC_ABORT;
  }
  t->went_secure = t->went_secure || secure;
  t->connected = true;
  t->last_activity = Clock::now();
  return CURL_PREREQFUNC_OK;
}

std::size_t on_read(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t room = std::min(size * count, TRANSFER_PIECE);
  // Once everything is uploaded this is 0, which tells libcurl that the body has ended.
  const std::size_t n = std::min(room, t->upload.size() - t->uploaded);
  std::memcpy(buffer, t->upload.data() + t->uploaded, n);
  t->uploaded += n;
  t->last_activity = Clock::now();
  return n;
}

// A 307 or 308 redirect sends the body again from the start.
int on_seek(void* user, curl_off_t offset, int origin) {
  auto* t = static_cast<Transfer*>(user);
  // An offset equal to the body size is allowed and leaves nothing to send; a larger one would
  // make the subtraction in on_read() wrap around.
  if (origin != SEEK_SET || offset < 0 || static_cast<std::uint64_t>(offset) > t->upload.size())
    return CURL_SEEKFUNC_CANTSEEK;
  t->uploaded = static_cast<std::size_t>(offset);
  return CURL_SEEKFUNC_OK;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  const std::string_view line(data, n);
  t->last_activity = Clock::now();
  // Each status line opens a new header block, so after a redirect or an interim answer
  // headers_done speaks for the latest block only.
  if (line.starts_with("HTTP/")) {
    t->response_started = true;
    t->headers_done = false;
  } else if (line == "\r\n" || line == "\n") {
    t->headers_done = true;
  }
  return n;
}

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  t->last_activity = Clock::now();
  long code = 0;
  detail::curl().easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
  // libcurl discards the body of a redirect it follows, so the code seen here belongs to the
  // answer being kept. A 404 page is recorded by its code and the download stops at its first
  // piece.
  if (code < 200 || code > 299) {
    t->refused_status = static_cast<std::uint16_t>(code & 0xFFFF);
    return CURL_WRITEFUNC_ERROR;
  }
  // Comparing with the room left avoids an overflowing sum. With 8192 bytes of room, a piece of
  // 8192 is taken and one of 8193 is refused whole.
  if (n > MAX_RESPONSE_BODY - t->body.size()) {
    t->body_too_large = true;
    return CURL_WRITEFUNC_ERROR;
  }
  t->body.append(data, n);
  return n;
}

// The lead text for a failure, from how far the exchange got.
std::string_view lead_for(const Transfer& t) {
  if (t.headers_done) return LEAD_BODY;
  if (t.response_started) return LEAD_RECEIVE;
  if (!t.connected || t.uploaded < t.upload.size()) return LEAD_SEND;
  return LEAD_RECEIVE;
}

std::string too_large_text() {
  return std::string(LEAD_BODY) + "응답 본문이 " + std::to_string(MAX_RESPONSE_BODY) + " 바이트를 넘습니다";
}

// Builds the header list: the user agent first, then the caller's pairs in order, then the
// removal of libcurl's own defaults that the original client never sent.
std::expected<curl_slist*, std::string> build_headers(const HttpRequest& r) {
  std::unique_ptr<curl_slist, ListDeleter> list;
  const auto add = [&](const std::string& line) {
    // On failure the old list is untouched and still owned here. On success the returned head is
    // usually the same pointer, so ownership must be released before reset(), which would
    // otherwise free the list it is about to hold.
    curl_slist* next = detail::curl().slist_append(list.get(), line.c_str());
    if (!next) return false;
    (void)list.release();
    list.reset(next);
    return true;
  };
  if (!is_blank(r.user_agent)) {
    // A line break would let a stored text add headers of its own.
    if (has_line_break_or_nul(r.user_agent)) return std::unexpected("User-Agent: the value holds a line break");
    if (!add("User-Agent: " + r.user_agent)) return std::unexpected("out of memory");
  }
  for (const auto& [name, value] : r.headers) {
    // A colon inside the name would end it early and turn the rest into part of the value.
    if (name.empty() || name.find(':') != name.npos || has_line_break_or_nul(name) ||
        name.find_first_of(" \t") != name.npos)
      return std::unexpected("the header name \"" + platform::utf8_lossy(name) + "\" is not valid");
    if (has_line_break_or_nul(value)) return std::unexpected(name + ": the value holds a line break");
    if (!add(name + ": " + value)) return std::unexpected("out of memory");
  }
  // A name with nothing after the colon tells libcurl to leave that header out. If the caller gave
  // the header, theirs stands and nothing is added.
  const auto drop_default = [&](std::string_view name) {
    return header_named(r, name) || add(std::string(name) + ":");
  };
  if (!drop_default("Accept")) return std::unexpected("out of memory");
  // Without an Expect header, libcurl does not hold a large body back to wait for a 100 answer.
  if (r.method_post && (!drop_default("Content-Type") || !drop_default("Expect")))
    return std::unexpected("out of memory");
  return list.release();
}

// Drives the transfer itself so that the transfer time-out counts from the last byte moved,
// not from the start of the whole request.
std::expected<CURLcode, std::string> run_transfer(CURL* easy, Transfer& t, long transfer_ms) {
  std::unique_ptr<CURLM, MultiDeleter> multi(detail::curl().multi_init());
  if (!multi) return std::unexpected("curl_multi_init: out of memory");
  if (detail::curl().multi_add_handle(multi.get(), easy) != CURLM_OK) return std::unexpected("curl_multi_add_handle failed");
  // Declared after multi, so it is destroyed first: the easy handle is detached on every return
  // path before the multi handle is cleaned up.
  struct Detach {
    CURLM* m;
    CURL* e;
    ~Detach() { detail::curl().multi_remove_handle(m, e); }
  } detach{multi.get(), easy};
  const auto limit = std::chrono::milliseconds(transfer_ms);
  for (;;) {
    int running = 0;
    if (const CURLMcode mc = detail::curl().multi_perform(multi.get(), &running); mc != CURLM_OK)
      return std::unexpected(std::string("curl_multi_perform: ") + detail::curl().multi_strerror(mc));
    if (running == 0) break;
    const auto now = Clock::now();
    long wait_ms = MAX_POLL_MS;
    // Until the first request is about to go out, only libcurl's connect time-out applies.
    if (t.connected) {
      const auto idle = now - t.last_activity;
      if (idle >= limit)
        return std::unexpected("no data moved for " + std::to_string(transfer_ms) + " ms (transfer time-out)");
      // The cast rounds down, so 1 ms is added to wake just past the limit: 49.6 ms left becomes
      // 50. Without it, a remainder under 1 ms would give a wait of 0 and a busy loop.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - idle).count() + 1;
      wait_ms = std::min<long>(wait_ms, static_cast<long>(left));
    }
    long suggested = -1;
    detail::curl().multi_timeout(multi.get(), &suggested);
    // A negative suggestion means libcurl has no timer pending; 0 asks for another perform at
    // once.
    if (suggested >= 0) wait_ms = std::min(wait_ms, suggested);
    if (const CURLMcode mc = detail::curl().multi_poll(multi.get(), nullptr, 0, static_cast<int>(wait_ms), nullptr);
        mc != CURLM_OK)
      return std::unexpected(std::string("curl_multi_poll: ") + detail::curl().multi_strerror(mc));
  }
  int left = 0;
  // The result is copied out before detach runs, since the message does not survive removing the
  // handle.
  while (CURLMsg* msg = detail::curl().multi_info_read(multi.get(), &left))
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) return msg->data.result;
  return std::unexpected("the transfer ended without a result");
}

}  // namespace

std::expected<HttpResponse, HttpError> http_send(const HttpRequest& request) {
  if (!is_http_url(request.url)) return std::unexpected(HttpError::transport(std::string(LEAD_URL) + request.url));
  // Must succeed before the first curl() call below. A URL with the wrong beginning has already
  // been turned away without loading libcurl.
  if (auto api = detail::curl_api(); !api) return std::unexpected(HttpError::transport(std::string(LEAD_SEND) + api.error()));
  if (auto split = detail::check_request_url(request.url); !split)
    return std::unexpected(HttpError::transport(std::string(LEAD_SPLIT) + split.error()));
  const bool secure = trim_white_space(request.url).starts_with("https://");

  auto share = detail::shared_handle();
  if (!share) return std::unexpected(std::move(share.error()));
  const HttpSettings settings = detail::current_settings();

  std::unique_ptr<CURL, EasyDeleter> easy(detail::curl().easy_init());
  if (!easy) return std::unexpected(HttpError::transport("curl_easy_init: out of memory"));
  auto headers = build_headers(request);
  if (!headers) return std::unexpected(HttpError::transport(std::string(LEAD_HEADERS) + headers.error()));
  // libcurl keeps a pointer to this list and does not copy it, so it has to live until the
  // transfer has ended.
  const std::unique_ptr<curl_slist, ListDeleter> header_list(*headers);

  Transfer t;
  t.easy = easy.get();
  t.upload = request.body;
  // Starts empty, so that a failure without detail can be told from one that has some.
  char error_buffer[CURL_ERROR_SIZE] = {};
  CURL* c = easy.get();
  detail::curl().easy_setopt(c, CURLOPT_ERRORBUFFER, error_buffer);
  detail::curl().easy_setopt(c, CURLOPT_SHARE, *share);
  // Keeps libcurl from using signals for time-outs, which would disturb a program with several
  // threads.
  detail::curl().easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  detail::curl().easy_setopt(c, CURLOPT_URL, request.url.c_str());
  detail::curl().easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // easy_setopt is variadic and converts nothing, so numeric options need a real long (or
  // curl_off_t for the _LARGE ones); hence the casts and L suffixes.
  detail::curl().easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  // Redirects are bounded and never leave HTTPS once the request started on it.
  detail::curl().easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
  detail::curl().easy_setopt(c, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
  detail::curl().easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  detail::curl().easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, clamp_timeout_ms(request.connect_timeout));
  detail::curl().easy_setopt(c, CURLOPT_TCP_KEEPALIVE, 1L);
  detail::curl().easy_setopt(c, CURLOPT_TCP_KEEPIDLE, 30L);
  detail::curl().easy_setopt(c, CURLOPT_TCP_KEEPINTVL, 15L);
  // Sets the lowest version accepted; newer TLS versions can still be negotiated.
  detail::curl().easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  detail::curl().easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  detail::curl().easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings.ca_file.empty()) detail::curl().easy_setopt(c, CURLOPT_CAINFO, settings.ca_file.c_str());
  if (request.decompress) {
    detail::curl().easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  } else {
    // Hands the body over exactly as the server encoded it, even when it is marked as gzip.
    detail::curl().easy_setopt(c, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  }
  // Stops early when the declared length is already over the limit. on_write() still counts, for
  // answers that declare no length or grow when decoded.
  detail::curl().easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MAX_RESPONSE_BODY));
  if (request.method_post) {
    detail::curl().easy_setopt(c, CURLOPT_POST, 1L);
    // Giving the size up front lets libcurl announce it as Content-Length instead of sending the
    // body in chunks.
    detail::curl().easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    detail::curl().easy_setopt(c, CURLOPT_READFUNCTION, on_read);
    detail::curl().easy_setopt(c, CURLOPT_READDATA, &t);
    detail::curl().easy_setopt(c, CURLOPT_SEEKFUNCTION, on_seek);
    detail::curl().easy_setopt(c, CURLOPT_SEEKDATA, &t);
  } else {
    detail::curl().easy_setopt(c, CURLOPT_HTTPGET, 1L);
  }
  detail::curl().easy_setopt(c, CURLOPT_HTTPHEADER, header_list.get());
  detail::curl().easy_setopt(c, CURLOPT_PREREQFUNCTION, on_prerequest);
  detail::curl().easy_setopt(c, CURLOPT_PREREQDATA, &t);
  detail::curl().easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  detail::curl().easy_setopt(c, CURLOPT_HEADERDATA, &t);
  detail::curl().easy_setopt(c, CURLOPT_WRITEFUNCTION, on_write);
  detail::curl().easy_setopt(c, CURLOPT_WRITEDATA, &t);

  const auto result = run_transfer(c, t, clamp_timeout_ms(request.transfer_timeout));
  if (!result) return std::unexpected(HttpError::transport(std::string(lead_for(t)) + result.error()));
  // Comes before the result code because on_write() ended the transfer itself, which libcurl
  // reports as a write error.
  if (t.refused_status != 0) return std::unexpected(HttpError::from_status(t.refused_status));
  if (t.body_too_large || *result == CURLE_FILESIZE_EXCEEDED)
    return std::unexpected(HttpError::transport(too_large_text()));
  if (t.downgraded)
    return std::unexpected(HttpError::transport(std::string(LEAD_REDIRECT) + "a redirect from HTTPS to HTTP is refused"));
  // A request that began on HTTPS and is redirected to HTTP ends up here, refused by the redirect
  // protocol list; the downgraded flag covers chains that began on HTTP.
  if (*result == CURLE_UNSUPPORTED_PROTOCOL || *result == CURLE_TOO_MANY_REDIRECTS)
    return std::unexpected(HttpError::transport(std::string(LEAD_REDIRECT) + detail::curl_error_text(*result, error_buffer)));
  if (*result != CURLE_OK)
    return std::unexpected(HttpError::transport(std::string(lead_for(t)) + detail::curl_error_text(*result, error_buffer)));
  // libcurl takes a connection closed inside the header block for a complete answer.
  if (!t.headers_done)
    return std::unexpected(HttpError::transport(std::string(LEAD_RECEIVE) + "the connection closed inside the header block"));

  // An answer without a body never reaches on_write(), so its status is judged here: a 204
  // succeeds with an empty body, while an empty 404, or an empty 302 when redirects are off,
  // becomes a status error.
  long code = 0;
  detail::curl().easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
  const auto status = static_cast<std::uint16_t>(code & 0xFFFF);
  if (status < 200 || status > 299) return std::unexpected(HttpError::from_status(status));
  return HttpResponse{status, std::move(t.body)};
}

}  // namespace tlib::http
