/*
 * Exercises the URL checks and http_send against real loopback servers instead of mocks. Most
 * tests build an HttpRequest for a server path, send it, and compare either the JSON that the echo
 * path returns or the HttpError. Errors fall into two groups, told apart by is_status(): an HTTP
 * status outside 2xx, or a failure of some other step whose message starts with a fixed Korean
 * phrase for that step. Client settings are process-wide, so the fixture sets them again before
 * each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "loopback_server.hpp"
#include "tlib/http.hpp"
#include "tlib/text.hpp"

namespace {

using namespace std::chrono_literals;
using tlib::http::HttpError;
using tlib::http::HttpRequest;
using tlib::http::http_send;
using nlohmann::json;

class HttpClient : public tlib::test::LoopbackSuite {
 protected:
  // Makes the client trust the suite's CA. It runs before each test, which also undoes the empty
  // settings that the certificate test leaves behind.
  void SetUp() override { tlib::http::http_configure({.ca_file = ca_->ca_pem()}); }

  // A failed request is recorded as a test failure and gives a null json, so the body is parsed
  // only after a success.
  static json send_json(const HttpRequest& r) {
    auto res = http_send(r);
    EXPECT_TRUE(res.has_value()) << res.error().message;
    if (!res) return {};
    return json::parse(res->body);
  }
  // Keeps the echoed order and any repeated names, which a map would lose.
  static std::vector<std::pair<std::string, std::string>> headers_of(const json& echo) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& h : echo["headers"]) out.emplace_back(h[0], h[1]);
    return out;
  }
  static bool has_header(const json& echo, std::string_view name) {
    for (const auto& [k, v] : headers_of(echo))
      if (tlib::equals_ascii_ci(k, name)) return true;
    return false;
  }
  // Returns the elapsed seconds and hands the result over through out. The steady clock keeps
  // changes of the system time out of the measurement.
  static double seconds_for(const HttpRequest& r, std::expected<tlib::http::HttpResponse, HttpError>& out) {
    const auto t0 = std::chrono::steady_clock::now();
    out = http_send(r);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }

};

TEST(HttpUrl, SchemeCheckIsExactAndTrimmed) {
  struct Case {
    std::string_view url;
    bool http, web;
  } cases[] = {
      {"https://example.com/x", true, true},
      {"  http://example.com  ", true, true},
      {"http://", true, false},
      {"HTTPS://example.com", false, true},  // a server's URL may spell the scheme in capitals
      {"ftp://example.com", false, false},
      {"javascript:alert(1)", false, false},
      {"file:///etc/passwd", false, false},
      {"https://", true, false},
      {"https://@/x", true, false},
      {"https://exa\nmple.com", true, false},
      {"https://example.com/\x7F", true, false},
      {"https://example.com/\xC2\x85x", true, false},
      {"//example.com", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tlib::http::is_http_url(c.url), c.http) << c.url;
    EXPECT_EQ(tlib::http::is_absolute_web_url(c.url), c.web) << c.url;
  }
}

// Linux lists the files mapped into the process here. The leading slash makes the search match a
// file name that starts with libcurl, not just any text containing it.
bool libcurl_mapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("/libcurl") != std::string::npos) return true;
  return false;
}

// Each test runs in a process of its own, so this one sees the program before any request.
TEST(HttpUrl, LibcurlIsMappedOnlyOnceAUrlNeedsIt) {
  // The order matters: the first check must come before any call that loads libcurl, because the
  // library is expected to be mapped from then on.
  EXPECT_FALSE(libcurl_mapped());
  EXPECT_TRUE(tlib::http::is_absolute_web_url("https://example.com/"));
  EXPECT_TRUE(libcurl_mapped());
}

TEST_F(HttpClient, GetSendsUserAgentFirstThenHeadersInOrder) {
  auto r = HttpRequest::get(server_->https("/echo?a=1&b=2"));
  r.set_user_agent("Agent/1.0 (X11; Linux x86_64)");
  // The blank and the empty value are expected to be left out altogether, so only X-Zeta, X-Alpha
  // and X-Mid reach the server, in the order they were added and not sorted.
  r.header("X-Zeta", "1").header("X-Alpha", "2").header("X-Blank", "  ").header("X-Empty", "").header("X-Mid", "3");
  const json echo = send_json(r);
  EXPECT_EQ(echo["method"], "GET");
  EXPECT_EQ(echo["path"], "/echo?a=1&b=2");
  std::vector<std::string> names;
  // Drops headers the test did not set, such as Host, so that the comparison covers just the agent
  // and the X- names.
  for (const auto& [k, v] : headers_of(echo))
    if (k == "User-Agent" || k.starts_with("X-")) names.push_back(k + "=" + v);
  EXPECT_EQ(names, (std::vector<std::string>{"User-Agent=Agent/1.0 (X11; Linux x86_64)", "X-Zeta=1", "X-Alpha=2",
                                              "X-Mid=3"}));
  // Neither header may appear unless the caller asks for it; the compression test below covers the
  // case where Accept-Encoding is sent.
  EXPECT_FALSE(has_header(echo, "Accept-Encoding"));
  EXPECT_FALSE(has_header(echo, "Accept"));
}

TEST_F(HttpClient, UrlWithoutPathRequestsRootAndBlankAgentSendsNone) {
  auto r = HttpRequest::get(server_->https(""));
  r.set_user_agent("   ");
  const json echo = send_json(r);
  EXPECT_EQ(echo["path"], "/");
  EXPECT_FALSE(has_header(echo, "User-Agent"));
}

TEST_F(HttpClient, PostSendsTheBodyExactly) {
  // The fixed seed gives the same 300,000 bytes in each run. Random bytes include NULs and line
  // breaks, which would expose code that treats the body as text.
  std::string body(300'000, '\0');
  std::mt19937 rng(7);
  for (char& c : body) c = static_cast<char>(rng());
  // The empty body is a case of its own: it must still go out as a POST with length 0.
  for (const std::string& b : {body, std::string()}) {
    auto r = HttpRequest::post(server_->https("/echo"), b);
    r.header("Content-Type", "application/octet-stream");
    const json echo = send_json(r);
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echo["body_length"], b.size());
    // An independent tool computes the expected digest. Its output starts with 64 hex digits,
    // followed by a file name column that substr cuts off.
    const auto sha = qv::test::run({"sha256sum"}, b);
    EXPECT_EQ(echo["body_sha256"], sha.out.substr(0, 64));
    // libcurl can add "Expect: 100-continue" to large HTTP/1.1 uploads on its own, so its absence
    // has to be checked.
    EXPECT_FALSE(has_header(echo, "Expect"));
  }
  // A 307 redirect sends the body again.
  const json again = send_json(HttpRequest::post(server_->https("/redirect?code=307&to=/echo"), body));
  EXPECT_EQ(again["path"], "/echo");
  EXPECT_EQ(again["method"], "POST");
  EXPECT_EQ(again["body_length"], body.size());
  // Without a type of the caller's, none is made up.
  const json echo = send_json(HttpRequest::post(server_->https("/echo"), "a=b"));
  EXPECT_FALSE(has_header(echo, "Content-Type"));
}

TEST_F(HttpClient, HeaderWithLineBreakIsRefusedBeforeSending) {
  // Covers CRLF, a bare LF, a colon or line break in the name, and a NUL in the value. The
  // explicit length 3 keeps the NUL, since a plain literal would end at "a".
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"User-Union", "id\r\nX-Injected: 1"}, {"User-Union", "id\nX: 1"}, {"Bad:Name", "v"},
           {"Bad\nName", "v"}, {"User-Union", std::string("a\0b", 3)}}) {
    auto r = HttpRequest::get(server_->https("/echo"));
    // Added to the list directly, so the refusal must come from http_send and not from the
    // header() helper.
    r.headers.emplace_back(name, value);
    const auto res = http_send(r);
    ASSERT_FALSE(res.has_value()) << name;
    EXPECT_FALSE(res.error().is_status());
    EXPECT_TRUE(res.error().message.starts_with("요청 헤더를 추가하지 못했습니다: ")) << res.error().message;
  }
  auto r = HttpRequest::get(server_->https("/echo"));
  // The user agent also becomes a header line, so the same rule has to hold for it.
  r.set_user_agent("UA\r\nX-Injected: 1");
  EXPECT_FALSE(http_send(r).has_value());
}

TEST_F(HttpClient, StatusOutside2xxIsAStatusError) {
  for (int code : {301, 304, 404, 500, 503}) {
    auto r = HttpRequest::get(server_->https("/status/" + std::to_string(code)));
    // With redirects off, 301 reaches the caller as a status instead of being followed.
    r.follow_redirects = false;
    const auto res = http_send(r);
    ASSERT_FALSE(res.has_value()) << code;
    EXPECT_TRUE(res.error().is_status());
    EXPECT_EQ(res.error().status, code);
  }
  // 204 is the counterpart: it lies within 2xx and has no body, so an empty body must not count as
  // a failure.
  const auto ok = http_send(HttpRequest::get(server_->https("/status/204")));
  ASSERT_TRUE(ok.has_value()) << ok.error().message;
  EXPECT_EQ(ok->status, 204);
  EXPECT_TRUE(ok->body.empty());
}

// Each case fails at a different point: the scheme check, the split of the URL, or the connection.
// The 300-letter host exceeds the limit of 255, and the path of over 2100 characters exceeds 2047.
TEST_F(HttpClient, TransportFailuresNameTheirStep) {
  struct Case {
    // Capitals are refused here although is_absolute_web_url accepts them, so http_send has the
    // stricter scheme rule.
    std::string url;
    std::string_view lead;
  } cases[] = {
      {"HTTPS://127.0.0.1/", "주소는 전체 URL(https://...)이어야 합니다: "},
      {"ftp://127.0.0.1/", "주소는 전체 URL(https://...)이어야 합니다: "},
      {"https://" + std::string(300, 'a') + ".test/", "주소를 해석하지 못했습니다: "},
      {server_->https("/") + std::string(2100, 'p'), "주소를 해석하지 못했습니다: "},
      {"http://127.0.0.1:" + std::to_string(tlib::test::refused_port()) + "/", "보내지 못했습니다: "},
  };
  for (const auto& c : cases) {
    const auto res = http_send(HttpRequest::get(c.url));
    ASSERT_FALSE(res.has_value()) << c.url;
    EXPECT_FALSE(res.error().is_status());
    EXPECT_TRUE(res.error().message.starts_with(c.lead)) << res.error().message;
  }
}

TEST_F(HttpClient, AnswerEndingInsideItsHeaderBlockIsNotASuccess) {
  // Byte counts into "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n" (57 bytes).
  struct Case {
    int bytes;
    // The cuts fall before any byte, after the status line (17), inside the first header name
    // (27), and after both header lines but before the blank line (55). Only all 57 bytes make a
    // complete header block.
    bool ok;
  } cases[] = {{0, false}, {17, false}, {27, false}, {55, false}, {57, true}};
  // Plain and TLS connections can report an early close differently, so both must give the same
  // result.
  for (const bool secure : {false, true}) {
    for (const Case& c : cases) {
      const std::string path = "/cut-head/" + std::to_string(c.bytes);
      const auto res = http_send(HttpRequest::get(secure ? server_->https(path) : server_->http(path)));
      ASSERT_EQ(res.has_value(), c.ok) << path << " secure " << secure;
      if (c.ok) {
        EXPECT_EQ(res->status, 200);
        EXPECT_TRUE(res->body.empty());
        continue;
      }
      EXPECT_FALSE(res.error().is_status());
      EXPECT_TRUE(res.error().message.starts_with("응답을 받지 못했습니다: ")) << path << ": " << res.error().message;
    }
  }
}

TEST_F(HttpClient, ServerCertificateMustChainToTheConfiguredCa) {
  // Replaces the settings made in SetUp; the next SetUp puts the test CA back.
  tlib::http::http_configure({});  // the system store does not know the test CA
  const auto res = http_send(HttpRequest::get(server_->https("/echo")));
  ASSERT_FALSE(res.has_value());
  EXPECT_FALSE(res.error().is_status());
  // Plain HTTP is unaffected.
  EXPECT_TRUE(http_send(HttpRequest::get(server_->http("/echo"))).has_value());
}

// The limit is 8 * 1024 * 1024 = 8388608 bytes and is inclusive: that size passes and one byte
// more fails. A chunked answer announces no total length, so there the excess shows only by
// counting what arrives.
TEST_F(HttpClient, BodyLimitIsEightMebibytes) {
  const auto exact = http_send(HttpRequest::get(server_->https("/bytes/8388608?chunked")));
  ASSERT_TRUE(exact.has_value()) << exact.error().message;
  EXPECT_EQ(exact->body.size(), tlib::http::MAX_RESPONSE_BODY);
  for (const char* path : {"/bytes/8388609?chunked", "/bytes/20000000", "/bytes/20000000?chunked"}) {
    const auto res = http_send(HttpRequest::get(server_->https(path)));
    ASSERT_FALSE(res.has_value()) << path;
    EXPECT_FALSE(res.error().is_status());
    // The message must name the limit, so that the user can tell this failure from a broken
    // connection.
    EXPECT_NE(res.error().message.find("8388608"), std::string::npos) << res.error().message;
  }
}

TEST_F(HttpClient, ConnectTimeoutCoversAStalledHandshake) {
  auto r = HttpRequest::get(server_->stalled_https("/"));
  // Only the connect limit is shortened, so a failure after about one second shows that it covers
  // the TLS handshake and not just the TCP connection.
  r.connect_timeout = 1s;
  std::expected<tlib::http::HttpResponse, HttpError> res;
  const double s = seconds_for(r, res);
  ASSERT_FALSE(res.has_value());
  EXPECT_FALSE(res.error().is_status());
  // The lower bound rules out an immediate failure for some other reason; the upper bound shows
  // that the one-second limit ended the wait.
  EXPECT_GE(s, 0.9);
  EXPECT_LT(s, 2.0);
}

TEST_F(HttpClient, TransferTimeoutFiresWhenTheServerGoesQuiet) {
  auto r = HttpRequest::get(server_->https("/sleep/10000"));
  r.transfer_timeout = 1s;
  std::expected<tlib::http::HttpResponse, HttpError> res;
  const double s = seconds_for(r, res);
  ASSERT_FALSE(res.has_value());
  EXPECT_FALSE(res.error().is_status());
  // The lead text places the failure in the receiving step, after the request went out.
  EXPECT_TRUE(res.error().message.starts_with("응답을 받지 못했습니다: ")) << res.error().message;
  EXPECT_GE(s, 0.9);
  EXPECT_LT(s, 2.0);
}

TEST_F(HttpClient, ZeroTimeoutIsTheShortestLimitNotNone) {
  auto r = HttpRequest::get(server_->https("/sleep/5000"));
  // libcurl itself reads a timeout of 0 as no limit. Here zero must still end the request quickly,
  // hence the bound of two seconds.
  r.transfer_timeout = 0s;
  std::expected<tlib::http::HttpResponse, HttpError> res;
  const double s = seconds_for(r, res);
  EXPECT_FALSE(res.has_value());
  EXPECT_LT(s, 2.0);
}

// A redirect may stay on HTTPS or move up from HTTP to HTTPS, but a step from HTTPS down to HTTP
// ends the request with a transport error.
TEST_F(HttpClient, RedirectsStayOnHttps) {
  const std::string to_http = server_->https("/redirect?to=" + server_->http("/echo"));
  const auto down = http_send(HttpRequest::get(to_http));
  ASSERT_FALSE(down.has_value());
  EXPECT_FALSE(down.error().is_status());
  EXPECT_TRUE(down.error().message.starts_with("리디렉션을 따르지 못했습니다: ")) << down.error().message;

  // %3F keeps the question mark inside the value of "to"; the server is expected to decode it, so
  // the next request asks for "/echo?r".
  const auto same = http_send(HttpRequest::get(server_->https("/redirect?to=/echo%3Fr")));
  ASSERT_TRUE(same.has_value()) << same.error().message;
  EXPECT_EQ(json::parse(same->body)["path"], "/echo?r");

  const auto up = http_send(HttpRequest::get(server_->http("/redirect?to=" + server_->https("/echo"))));
  EXPECT_TRUE(up.has_value()) << up.error().message;

  // http -> https -> http: the second hop is a downgrade even though the chain began on HTTP.
  const std::string back_down = server_->https("/redirect?to=" + server_->http("/echo"));
  std::string escaped;
  // Escapes the separators so that the inner URL stays one value of the outer "to":
  // "/redirect?to=" becomes "/redirect%3Fto%3D". Unescaped, an "&" would end the value early.
  for (const char c : back_down) escaped += (c == '?' ? "%3F" : c == '=' ? "%3D" : c == '&' ? "%26" : std::string(1, c));
  const auto chain = http_send(HttpRequest::get(server_->http("/redirect?to=" + escaped)));
  ASSERT_FALSE(chain.has_value());
  EXPECT_EQ(chain.error().message, "리디렉션을 따르지 못했습니다: a redirect from HTTPS to HTTP is refused");

  auto off = HttpRequest::get(server_->https("/redirect?code=301&to=/echo"));
  off.follow_redirects = false;
  const auto kept = http_send(off);
  ASSERT_FALSE(kept.has_value());
  EXPECT_TRUE(kept.error().is_status());
  EXPECT_EQ(kept.error().status, 301);

  // The target is itself a redirect, so two hops must be followed before /status/200 answers.
  const auto loop = http_send(HttpRequest::get(server_->https("/redirect?to=/redirect%3Fto%3D/status/200")));
  EXPECT_TRUE(loop.has_value());
}

TEST_F(HttpClient, CompressedBodiesAreDecodedOnlyWhenAsked) {
  for (const char* path : {"/gzip", "/deflate"}) {
    auto raw = http_send(HttpRequest::get(server_->https(path)));
    ASSERT_TRUE(raw.has_value());
    // Without decompress the caller gets the bytes as sent, in which the plain word does not
    // appear.
    EXPECT_EQ(raw->body.find("hello"), std::string::npos) << path;
    auto r = HttpRequest::get(server_->https(path));
    r.decompress = true;
    auto decoded = http_send(r);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message;
    EXPECT_TRUE(decoded->body.starts_with("hello, ")) << path;
  }
  auto r = HttpRequest::get(server_->https("/echo"));
  r.decompress = true;
  std::string offered;
  for (const auto& [k, v] : headers_of(send_json(r)))
    if (k == "Accept-Encoding") offered = v;
  // The offer names just the two encodings tested above, and it is sent only because decompress is
  // set.
  EXPECT_EQ(offered, "gzip, deflate");
}

// Eight threads send four requests each, so 32 successes are expected. Each thread asks for its
// own path, so an answer that reached the wrong thread would not be counted.
TEST_F(HttpClient, ConcurrentRequestsShareTheSessionSafely) {
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      for (int k = 0; k < 4; ++k) {
        auto res = http_send(HttpRequest::get(server_->https("/echo?t=" + std::to_string(i))));
        if (res && json::parse(res->body)["path"] == "/echo?t=" + std::to_string(i)) ++ok;
      }
    });
  // Joining comes first, so the count is final when it is checked.
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok.load(), 32);
}

}  // namespace
