/*
 * Runs the update check against a loopback HTTPS server that echoes requests as JSON, returns
 * chosen statuses or drops connections. Most tests start from one valid query, change a field or
 * the registry, and look at the headers the server received or the kind of error that came back.
 * Retry tests pass in a function that records pauses, so that only one of them really waits. The
 * last test covers building the endpoint URL and needs no server.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "loopback_server.hpp"
#include "platform/registry.hpp"
#include "tlib/http.hpp"
#include "tlib/update.hpp"

namespace {

using namespace std::chrono_literals;
using namespace tlib::update;
using nlohmann::json;
namespace reg = platform::registry;

class UpdateCheck : public tlib::test::LoopbackSuite {
 protected:
  void SetUp() override {
    // Gives the HTTP client the suite's own CA, by which it can verify the loopback server's
    // certificate.
    tlib::http::http_configure({.ca_file = ca_->ca_pem()});
    // Keeps the identifier in a directory of this test, away from any real registry.
    setenv("QUORVANTIX_REGISTRY_DIR", (registry_ / "reg").c_str(), 1);
  }

  static UpdateQuery query(const std::string& path) {
    UpdateQuery q;
    q.url = server_->https(path);
    q.version = "2.2.0.0";
    q.language = "ko-KR";
    q.user_agent = platform_user_agent();
    // Shorter than the defaults, so a hanging connection fails the test sooner.
    q.connect_timeout = 2s;
    q.transfer_timeout = 5s;
    return q;
  }
  // The headers the server saw, as (name, value) pairs in order.
  static std::vector<std::pair<std::string, std::string>> sent_headers(const UpdateQuery& q,
                                                                       std::optional<std::string_view> cmd = {}) {
    // Sends a real request each time, which also creates the stored identifier if the query gives
    // none.
    const auto body = check_update(q, cmd);
    EXPECT_TRUE(body.has_value()) << body.error().message;
    std::vector<std::pair<std::string, std::string>> out;
    // The failure is already recorded; returning here avoids reading a body that is not there.
    if (!body) return out;
    const json echo = json::parse(*body);
    // Headers the HTTP client adds by itself, such as Host, are left out so that the list can be
    // compared exactly.
    for (const auto& h : echo["headers"])
      if (h[0] == "User-Agent" || std::string(h[0]).starts_with("User-")) out.emplace_back(h[0], h[1]);
    return out;
  }
  static std::optional<std::string> header(const std::vector<std::pair<std::string, std::string>>& hs,
                                           std::string_view name) {
    for (const auto& [k, v] : hs)
      if (k == name) return v;
    return std::nullopt;
  }

  qv::test::TempDir registry_;
};

TEST_F(UpdateCheck, HeadersInOrderWithTheStoredIdentifier) {
  const auto q = query("/init/quorvantix");
  const auto hs = sent_headers(q);
  // Loaded after the request on purpose: the check must have stored the identifier it sent, and
  // this reads the same one back.
  const auto id = load_install_id();
  ASSERT_TRUE(id.has_value());
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(hs, (std::vector<P>{{"User-Agent", platform_user_agent()},
                                {"User-Version", "2.2.0.0"},
                                {"User-Language", "ko"},
                                {"User-Debug", "false"},
                                {"User-Union", *id}}));
  // The same identifier on every later run; the hold request adds its command last.
  const auto again = sent_headers(q, HOLD_COMMAND);
  EXPECT_EQ(header(again, "User-Union"), *id);
  EXPECT_EQ(again.back(), (P{"User-Command", "hold"}));
}

TEST_F(UpdateCheck, HeaderValuesFollowTheQuery) {
  // A blank version, language, identifier or command must leave its header out, whereas User-Debug
  // is always sent. "pt-Latn-PT" goes out as "pt-PT" and "fil" as "en". The identifier with a line
  // break loses its header altogether; it is not shortened to the part before the break.
  struct Case {
    std::string version, language;
    std::optional<std::string> install_id;
    bool debug;
    std::optional<std::string> command;
    std::optional<std::string> want_version, want_language, want_union, want_command;
    std::string want_debug;
  } cases[] = {
      {"  ", "zh_TW", "given-id", false, std::nullopt, std::nullopt, "zh-Hant", "given-id", std::nullopt, "false"},
      {"1.0", "", "  ", true, "  ", "1.0", std::nullopt, std::nullopt, std::nullopt, "true"},
      {"1", "pt-Latn-PT", "x", false, "hold", "1", "pt-PT", "x", "hold", "false"},
      {"1", "fil", "id\r\nX-Injected: yes", false, std::nullopt, "1", "en", std::nullopt, std::nullopt, "false"},
  };
  for (const auto& c : cases) {
    auto q = query("/init/quorvantix");
    q.version = c.version;
    q.language = c.language;
    q.install_id = c.install_id;
    q.debug = c.debug;
    const auto hs = sent_headers(q, c.command);
    EXPECT_EQ(header(hs, "User-Version"), c.want_version) << c.language;
    EXPECT_EQ(header(hs, "User-Language"), c.want_language) << c.language;
    EXPECT_EQ(header(hs, "User-Union"), c.want_union) << c.language;
    EXPECT_EQ(header(hs, "User-Command"), c.want_command) << c.language;
    EXPECT_EQ(header(hs, "User-Debug"), c.want_debug) << c.language;
    EXPECT_EQ(header(hs, "X-Injected"), std::nullopt);
  }
}

TEST_F(UpdateCheck, UrlIsCheckedThenSentTrimmed) {
  auto q = query("/init/quorvantix");
  // The scheme is matched in lower case only, so this is refused as a "config" error before any
  // connection is tried.
  q.url = "HTTPS://127.0.0.1/init/quorvantix";
  const auto bad = check_update(q);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().kind, "config");
  EXPECT_EQ(bad.error().message, "업데이트 주소는 전체 URL(https://...)이어야 합니다: HTTPS://127.0.0.1/init/quorvantix");
  // White space around the URL is accepted and removed, while the query string must reach the
  // server intact.
  q.url = "  " + server_->https("/init/quorvantix?x=1") + "\t";
  const auto body = check_update(q);
  ASSERT_TRUE(body.has_value()) << body.error().message;
  EXPECT_EQ(json::parse(*body)["path"], "/init/quorvantix?x=1");
}

TEST_F(UpdateCheck, UnwritableRegistryOnlyDropsTheIdentifier) {
  // A file in place of the parent directory makes the registry fail; the check must still succeed,
  // just without User-Union.
  qv::test::write_bytes(registry_ / "file", std::string("x"));
  setenv("QUORVANTIX_REGISTRY_DIR", (registry_ / "file" / "reg").c_str(), 1);
  const auto hs = sent_headers(query("/init/quorvantix"));
  EXPECT_EQ(header(hs, "User-Debug"), "false");
  EXPECT_EQ(header(hs, "User-Union"), std::nullopt);
}

TEST_F(UpdateCheck, StoredIdentifierWithLineBreakIsNotSent) {
  // Here the line break comes from the registry and not from the query; both sources go through
  // the same filter.
  ASSERT_TRUE(reg::set_value(INSTALL_ID_KEY, INSTALL_ID_VALUE, reg::Value::string("abc\r\nX-Injected: 1")));
  const auto hs = sent_headers(query("/init/quorvantix"));
  EXPECT_EQ(header(hs, "User-Union"), std::nullopt);
  EXPECT_EQ(header(hs, "X-Injected"), std::nullopt);
}

TEST_F(UpdateCheck, FailuresGiveTheirKinds) {
  // An answer did arrive, so this is "http" even though the request failed.
  const auto not_found = check_update(query("/status/404"));
  ASSERT_FALSE(not_found.has_value());
  EXPECT_EQ(not_found.error().kind, "http");
  EXPECT_EQ(not_found.error().message, "업데이트 서버가 404 응답을 보냈습니다.");
  auto q = query("/");
  // A port that refuses connections fails at once, with no timeout to wait for.
  q.url = "https://127.0.0.1:" + std::to_string(tlib::test::refused_port()) + "/init/quorvantix";
  const auto refused = check_update(q);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, "network");
  EXPECT_TRUE(refused.error().message.starts_with("업데이트 서버에 연결하지 못했습니다: ")) << refused.error().message;
}

TEST_F(UpdateCheck, OnlyNetworkErrorsAreRetried) {
  std::vector<Duration> waits;
  // Takes the place of the real sleep, so pauses are counted without being spent.
  const SleepFunction record = [&](Duration d) { waits.push_back(d); };

  auto q = query("/");
  q.url = "https://127.0.0.1:" + std::to_string(tlib::test::refused_port()) + "/";
  q.attempts = 4;
  q.retry_wait = 25ms;
  EXPECT_EQ(check_update_with_retries(q, {}, record).error().kind, "network");
  EXPECT_EQ(waits, std::vector<Duration>(3, 25ms));  // four attempts, three pauses

  // The recorder only appends, so the list is emptied before each scenario.
  waits.clear();
  auto status = query("/status/500");
  EXPECT_EQ(check_update_with_retries(status, {}, record).error().kind, "http");
  EXPECT_TRUE(waits.empty());

  waits.clear();
  // The server drops the first two requests for this path, so the third attempt succeeds after two
  // pauses, well within the default of 6 attempts.
  auto flaky = query("/drop/" + std::to_string(::getpid()) + "/2");
  const auto body = check_update_with_retries(flaky, {}, record);
  ASSERT_TRUE(body.has_value()) << body.error().message;
  EXPECT_EQ(*body, "ok after 2");
  EXPECT_EQ(waits.size(), 2u);

  // The real pause, kept short.
  auto once = q;
  // Two attempts against the refusing port mean exactly one pause, and with no sleep function
  // passed it is spent in this thread.
  once.attempts = 2;
  once.retry_wait = 300ms;
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(check_update_with_retries(once).has_value());
  // Only a lower bound is checked, because a busy machine may take longer.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 300ms);
}

TEST(UpdateEndpoint, HostSettingBuildsTheUrlOrNothing) {
  EXPECT_EQ(init_endpoint_url("update.example.com"), "https://update.example.com/init/quorvantix");
  EXPECT_EQ(init_endpoint_url(" update.example.com:8443 "), "https://update.example.com:8443/init/quorvantix");
  // These hosts would add a path, user, query or fragment, lack a name, or hold white space. Each
  // must give nothing, so that no request is made to an address that was not meant.
  for (const char* bad : {"", "   ", "evil.example/other", "a b", "user@host", "host?x", "host#x", ":443", "h\nx"})
    EXPECT_EQ(init_endpoint_url(bad), std::nullopt) << bad;
  EXPECT_TRUE(platform_user_agent().starts_with("Mozilla/5.0 (X11; Linux "));
}

}  // namespace
