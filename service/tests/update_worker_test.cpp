// The update request against a loopback server with short waits.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <future>

#include "loopback_server.hpp"
#include "platform/registry.hpp"
#include "service/update_worker.hpp"
#include "tlib/update.hpp"

namespace {

using namespace service;
using namespace std::chrono_literals;
namespace reg = platform::registry;

class UpdateWorkerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ca_ = new tlib::test::TestCa();
    server_ = new tlib::test::LoopbackServer(*ca_, files_.path());
    tlib::http::http_configure({ca_->ca_pem()});
  }
  static void TearDownTestSuite() {
    delete server_;
    delete ca_;
  }
  void SetUp() override { setenv("QUORVANTIX_REGISTRY_DIR", registry_.path().c_str(), 1); }

  std::optional<std::string> run(UpdateRequest r) {
    std::promise<std::optional<std::string>> done;
    UpdateWorker w;
    EXPECT_TRUE(w.start(std::move(r), [&](std::optional<std::string> body) { done.set_value(std::move(body)); }));
    return done.get_future().get();
  }
  static std::map<std::string, std::string> headers(const std::string& body) {
    std::map<std::string, std::string> h;
    const auto answer = nlohmann::json::parse(body);
    for (const auto& pair : answer.at("headers")) h[pair[0]] = pair[1];
    return h;
  }

  static inline qv::test::TempDir files_;
  static inline tlib::test::TestCa* ca_ = nullptr;
  static inline tlib::test::LoopbackServer* server_ = nullptr;
  qv::test::TempDir registry_;
};

TEST_F(UpdateWorkerTest, BusyFiveTimesThenTheAnswer) {
  UpdateRequest r;
  r.url = server_->https("/flaky/five/5/503");
  r.retry_wait = 10ms;
  r.version = "1.2.3";
  r.language = "pt_BR.UTF-8";
  const auto body = run(r);
  ASSERT_TRUE(body);
  EXPECT_EQ(nlohmann::json::parse(*body)["attempt"], 6);
  const auto h = headers(*body);
  EXPECT_EQ(h.at("User-Version"), "1.2.3");
  EXPECT_EQ(h.at("User-Language"), "pt-BR");
  EXPECT_EQ(h.at("User-Debug"), "false");
  EXPECT_EQ(h.at("User-Union").size(), 32u);
  EXPECT_EQ(h.count("User-Command"), 0u);
}

TEST_F(UpdateWorkerTest, SixFailuresGiveNothing) {
  UpdateRequest r;
  r.url = server_->https("/flaky/six/6/503");
  r.retry_wait = 5ms;
  EXPECT_FALSE(run(r));
}

TEST_F(UpdateWorkerTest, QuittingDuringARetryWaitEndsAtOnce) {
  UpdateRequest r;
  r.url = server_->https("/status/503");
  r.retry_wait = 60s;
  bool called = false;
  UpdateWorker w;
  ASSERT_TRUE(w.start(r, [&](std::optional<std::string> body) {
    called = true;
    EXPECT_FALSE(body);
  }));
  // Once the first attempt has failed the worker waits.
  for (int i = 0; i < 1000 && !w.waiting(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(w.waiting());
  const auto t0 = std::chrono::steady_clock::now();
  w.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 100ms);
  EXPECT_TRUE(called);
}

TEST_F(UpdateWorkerTest, RefusesUnusableRequests) {
  UpdateWorker w;
  EXPECT_FALSE(w.start({}, {}));
  UpdateRequest none;
  none.url = server_->https("/init");
  none.attempts = 0;
  EXPECT_FALSE(w.start(none, {}));
}

TEST_F(UpdateWorkerTest, HoldRequestSendsOnlyVersionAndCommand) {
  auto sent = tlib::http::http_send(make_hold_request(server_->https("/echo"), "1.2.3"));
  ASSERT_TRUE(sent);
  const auto h = headers(sent->body);
  EXPECT_EQ(h.at("User-Version"), "1.2.3");
  EXPECT_EQ(h.at("User-Command"), "hold");
  for (const char* absent : {"User-Language", "User-Debug", "User-Union"}) EXPECT_EQ(h.count(absent), 0u) << absent;
}

TEST_F(UpdateWorkerTest, MissingOrNonTextInstallIdIsMadeAnew) {
  for (const std::optional<reg::Value> stored : {std::optional<reg::Value>(), std::optional(reg::Value::dword(5)),
                                                 std::optional(reg::Value::string(""))}) {
    ASSERT_TRUE(reg::delete_value(tlib::update::INSTALL_ID_KEY, tlib::update::INSTALL_ID_VALUE));
    if (stored) ASSERT_TRUE(reg::set_value(tlib::update::INSTALL_ID_KEY, tlib::update::INSTALL_ID_VALUE, *stored));
    UpdateRequest r;
    r.url = server_->https("/echo");
    const auto body = run(r);
    ASSERT_TRUE(body);
    const std::string id = headers(*body).at("User-Union");
    ASSERT_EQ(id.size(), 32u);
    for (const char c : id) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')) << id;
    auto kept = reg::get_value(tlib::update::INSTALL_ID_KEY, tlib::update::INSTALL_ID_VALUE);
    ASSERT_TRUE(kept && *kept && (*kept)->as_string());
    EXPECT_EQ(*(*kept)->as_string(), id);
  }
}

}  // namespace
