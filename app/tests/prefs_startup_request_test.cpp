// The start-up request against loopback servers: what is retried, what is shown and in which
// order, the "hold" follow-up, and the closing message. Waits are shortened, never slept out.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "app/startup_notice.hpp"
#include "loopback_server.hpp"
#include "qv/test_support.hpp"
#include "tlib/http.hpp"
#include "tlib/update_notice_texts.hpp"

namespace app_test {
namespace {

using namespace std::chrono_literals;
namespace update = tlib::update;

// What the request did, in order: "check", "check hold", "ask", "open <url>", "bar <url>".
struct Recorder {
  // add() takes this lock for steps alone; question is written without it.
  std::mutex mutex;
  std::vector<std::string> steps;
  tlib::dialog::MessageBoxRequest question;
  void add(std::string s) {
    std::lock_guard lock(mutex);
    steps.push_back(std::move(s));
  }
};

class StartupRequest : public tlib::test::LoopbackSuite {
 protected:
  // The client is given the suite's own certificate authority so that the loopback https server is
  // accepted. Registry and configuration point into the temporary folder, which keeps a run away
  // from the user's real settings.
  void SetUp() override {
    tlib::http::http_configure({.ca_file = ca_->ca_pem()});
    setenv("QUORVANTIX_REGISTRY_DIR", (dir_ / "reg").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
  }
  static update::UpdateQuery query(const std::string& url) {
    auto q = app::init_query(url, "pt_PT");
    // The wait between attempts shrinks to a millisecond, so a test that goes through all the
    // retries still ends at once.
    q.retry_wait = 1ms;
    q.connect_timeout = 2s;
    q.transfer_timeout = 5s;
    return q;
  }
  // Puts the text into the folder the loopback server serves and returns its https address. A
  // second call with the same name would replace the first answer.
  static std::string answer(const std::string& name, const std::string& json) {
    qv::test::write_bytes(files_->path() / name, json);
    return server_->https("/file/" + name);
  }
  // The real check against the server, with every step recorded; the question answered as
  // told, the browser and the bar only recorded.
  app::InitRequestHooks hooks(bool yes, bool tick) {
    app::InitRequestHooks h;
    // The first check comes without a command and the follow-up carries one, so the steps read
    // "check" and then "check hold". The step is recorded before the real call, so an attempt that
    // fails is counted too.
    h.check = [this](const update::UpdateQuery& q, std::optional<std::string_view> command) {
      rec_.add(command ? "check " + std::string(*command) : "check");
      return update::check_update(q, command);
    };
    h.ask = [this, yes, tick](const tlib::dialog::MessageBoxRequest& r) {
      rec_.add("ask");
      rec_.question = r;
      return std::expected<tlib::dialog::MessageBoxResult, tlib::KindError>(tlib::dialog::MessageBoxResult{yes, tick});
    };
    // Reports success as a browser would, without starting one.
    h.open_url = [this](std::string_view url) {
      rec_.add("open " + std::string(url));
      return true;
    };
    h.open_bar = [this](const QPointer<QWidget>&, std::string_view label, std::string_view url) {
      rec_.add("bar " + std::string(url));
      // The label is kept apart because the recorded step holds only the address.
      bar_label_ = label;
      return std::expected<void, tlib::KindError>();
    };
    return h;
  }
  // Runs the whole request on the calling thread and returns what the closing message said. The
  // result is empty when no closing message came, so comparing it with true or false also proves
  // that there was one.
  std::optional<bool> run(const update::UpdateQuery& q, bool yes = false, bool tick = false) {
    std::optional<bool> closed;
    app::InitRequestArgs args;
    args.language = "pt_PT";
    args.title = "Quorvantix";
    args.notify = [&](bool accepted) {
      // Notify may be called once only; a second call finds the value already set and fails the
      // test.
      EXPECT_FALSE(closed.has_value()) << "one closing message";
      closed = accepted;
    };
    const app::StopSignal stop;
    const bool accepted = app::run_init_request(q, args, hooks(yes, tick), stop);
    // The return value and the closing message must agree. A message that never came fails here as
    // well, because an empty optional equals neither true nor false.
    EXPECT_EQ(closed, accepted);
    return closed;
  }

  qv::test::TempDir dir_;
  Recorder rec_;
  std::string bar_label_;
};

TEST_F(StartupRequest, SixAttemptsOnANetworkErrorThenTheClosingMessage) {
  // The port refuses connections, so each attempt fails before there is any answer. Only this kind
  // of failure is retried: one first attempt and five more give the six steps.
  const auto q = query("https://127.0.0.1:" + std::to_string(tlib::test::refused_port()) + "/init/quorvantix");
  EXPECT_EQ(run(q), false);
  EXPECT_EQ(rec_.steps, std::vector<std::string>(6, "check"));
}

TEST_F(StartupRequest, FailedAnswersAreNotRetriedAndShowNothing) {
  // Both cases reach the server, one with an error status and one with text that is not JSON. An
  // answer that came is final, hence the single "check".
  for (const std::string& url : {server_->https("/status/500"), answer("broken.json", "{not json")}) {
    rec_.steps.clear();
    EXPECT_EQ(run(query(url)), false) << url;
    EXPECT_EQ(rec_.steps, std::vector<std::string>{"check"}) << url;
  }
}

TEST_F(StartupRequest, TheQuestionComesBeforeTheBarAndYesOpensTheUpdate) {
  const auto url = answer("both.json",
                          R"j({"update": "https://example.com/get", "notify": "https://example.com/news"})j");
  EXPECT_EQ(run(query(url), true), true);
  EXPECT_EQ(rec_.steps, (std::vector<std::string>{"check", "ask", "open https://example.com/get",
                                                  "bar https://example.com/news"}));
  // The answer has no "info" object, so the question gets no tick box, but it still offers a
  // choice rather than just OK.
  EXPECT_EQ(rec_.question.icon, tlib::dialog::ICON_WARNING);
  EXPECT_FALSE(rec_.question.check_label.has_value());
  EXPECT_FALSE(rec_.question.ok_only);
  // pt_PT picks the European Portuguese texts.
  EXPECT_EQ(bar_label_, tlib::lang::update_notice_texts("pt-PT").bar_label);
}

TEST_F(StartupRequest, NoClosesWithZeroAndOpensNothing) {
  const auto url = answer("update.json", R"j({"update": "https://example.com/get"})j");
  EXPECT_EQ(run(query(url), false), false);
  EXPECT_EQ(rec_.steps, (std::vector<std::string>{"check", "ask"}));
}

TEST_F(StartupRequest, HoldTickedSendsASecondRequestWithTheHoldCommand) {
  const auto url = answer("hold.json",
                          R"j({"update": "https://example.com/get", "info": {"style": "hold", "text": "Later"}})j");
  // The follow-up depends on the tick and not on the answer, so both answers are tried. Declining
  // gives "check", "ask", "check hold", which is the minimum of three steps.
  for (const bool yes : {false, true}) {
    rec_.steps.clear();
    run(query(url), yes, true);
    // Stops the test before back() could be called on an empty list.
    ASSERT_GE(rec_.steps.size(), 3u);
    EXPECT_EQ(rec_.steps.back(), "check hold") << yes;
    EXPECT_EQ(rec_.question.check_label, std::optional<std::string>("Later"));
  }
}

TEST_F(StartupRequest, OnlyWebAddressesFromTheServerAreOpenedAndNullIsAbsent) {
  // The file address is dropped and the null "notify" counts as missing, so there is nothing left
  // to ask. The result is false although the hook would have said yes.
  const auto url = answer("hostile.json", R"j({"update": "file:///etc/passwd", "notify": null,
      "info": {"style": "note", "text": "Read", "url": "javascript:alert(1)"}})j");
  EXPECT_EQ(run(query(url), true), false);
  EXPECT_EQ(rec_.steps, std::vector<std::string>{"check"});
  // Here the update address is plain http and is accepted, so the question appears. The note's
  // file address is still dropped, and the question then carries no link text at all.
  const auto note = answer("note.json", R"j({"update": "http://example.com/get",
      "info": {"style": "note", "text": "Read", "url": "file:///etc/passwd"}})j");
  rec_.steps.clear();
  run(query(note), false);
  EXPECT_EQ(rec_.steps, (std::vector<std::string>{"check", "ask"}));
  EXPECT_FALSE(rec_.question.link_text.has_value());
}

TEST_F(StartupRequest, StopEndsTheRetryWaitAndTheThreadIsJoined) {
  auto q = query("https://127.0.0.1:" + std::to_string(tlib::test::refused_port()) + "/init/quorvantix");
  // With an hour between attempts, only the stop signal can end the wait within the 30 seconds
  // allowed below.
  q.retry_wait = 1h;
  std::atomic<int> closes{0};
  const auto started = std::chrono::steady_clock::now();
  {
    app::StartupTasks tasks;
    app::InitRequestArgs args;
    args.notify = [&](bool) { ++closes; };
    tasks.start_init_request(q, args, hooks(false, false));
    std::atomic<bool> refreshed{false};
    tasks.start_extension_refresh([&] { refreshed = true; });
    while (rec_.steps.empty()) std::this_thread::sleep_for(1ms);
    // Called once the first check is recorded, so the request has begun. finish() has to cut the
    // wait short and join the work, which is why refreshed can be tested right after it.
    tasks.finish();
    EXPECT_TRUE(refreshed);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
  // A stopped request still sends its closing message, and sends it once. The single recorded step
  // shows that the stop did not set off another attempt.
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(rec_.steps.size(), 1u);
}

TEST(StartupEndpoint, TheHostComesFromTheSettingsAndNoHostMeansNoRequest) {
  qv::test::TempDir dir;
  // The folder is still empty, so no host is configured and there is no address to ask.
  setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  EXPECT_EQ(app::configured_init_url(), std::nullopt);
  std::filesystem::create_directories(dir / "Quorvantix");
  qv::test::write_bytes(dir / "Quorvantix" / "Quorvantix.toml", std::string("update_host = \"init.example.com:8443\"\n"));
  EXPECT_EQ(app::configured_init_url(), std::optional<std::string>("https://init.example.com:8443/init/quorvantix"));
}

}  // namespace
}  // namespace app_test
