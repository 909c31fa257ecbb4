// One tray per user: a second start ends at once, and with "/open" it first asks the running
// main program to come to the front.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "platform/instance/instance.hpp"
#include "platform/instance/instance_server.hpp"
#include "platform/registry.hpp"
#include "service/autostart.hpp"
#include "support/program_dir.hpp"
#include "support/qt_test_app.hpp"

namespace {

namespace inst = platform::instance;
using service_test::ProgramDir;

QCoreApplication& app() { return service_test::test_app<QCoreApplication>(); }

class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    // The first instance runs the tray mode (the autostart switch on) and stays.
    ASSERT_TRUE(platform::registry::set_value(service::PROGRAM_KEY, service::AUTOSTART_VALUE,
                                              platform::registry::Value::dword(1)));
    // The switch is written first and lands in the private registry folder, since program_ has
    // already set the environment. Waiting for the socket then makes sure that a second start
    // finds the first one listening.
    first_ = program_.start({"/start"});
    ASSERT_TRUE(program_.wait_for_socket(first_));
  }
  ProgramDir program_;
  pid_t first_ = -1;
};

TEST_F(SingleInstance, SecondStartExitsAtOnce) {
  QElapsedTimer t;
  t.start();
  const auto r = program_.run({});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_LT(t.elapsed(), 5000);
  EXPECT_TRUE(program_.main_starts().empty());
  // With WNOHANG, waitpid returns 0 only while the child has not ended.
  EXPECT_EQ(waitpid(first_, nullptr, WNOHANG), 0) << "the first instance still runs";
}

TEST_F(SingleInstance, SecondStartWithOpenActivatesTheRunningMainProgram) {
  std::vector<std::string> got;
  inst::InstanceServer main_socket([&](const std::string& m) { got.push_back(m); });
  // The test itself plays the running main program by listening in its role.
  ASSERT_TRUE(main_socket.listen(inst::ROLE_MAIN));
  const auto r = program_.run({"/OPEN"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The test handles no events while the second start runs; the message is taken in once they are
  // processed here.
  service_test::spin_until([&] { return !got.empty(); });
  EXPECT_EQ(got, std::vector<std::string>{std::string(inst::MSG_ACTIVATE)});
  EXPECT_TRUE(program_.main_starts().empty()) << "a running main program is not started again";
}

TEST_F(SingleInstance, SecondStartWithOpenStartsTheMainProgramWhenNoneRuns) {
  const auto r = program_.run({"/open"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The main program may write its log after the second start has ended, so about 5 s (250 times
  // 20 ms) are allowed.
  for (int i = 0; i < 250 && program_.main_starts().empty(); ++i) usleep(20000);
  // One start without arguments leaves one empty line.
  EXPECT_EQ(program_.main_starts(), std::vector<std::string>{""});
}

}  // namespace
