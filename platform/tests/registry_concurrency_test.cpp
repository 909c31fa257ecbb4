// Several processes writing the one registry file at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "platform/registry.hpp"
#include "qv/test_support.hpp"

namespace {

namespace reg = platform::registry;
using reg::Value;

// Six writers with 40 rounds each make 240 values, and the shared counter must end at 240.
constexpr int PROCESSES = 6;
constexpr int WRITES_EACH = 40;

// Runs `body(index)` in child processes that all start together; true when every child
// exited with 0.
template <class F>
bool in_processes(int count, F body) {
  // The pipe is a starting gate: nothing is ever written, and the children wait in read for end of
  // file.
  int go[2];
  if (pipe(go) != 0) return false;
  std::vector<pid_t> pids;
  for (int i = 0; i < count; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      // End of file comes only when every copy of the write end is closed. A child that kept its
      // own would block itself and the others for good.
      close(go[1]);
      char c;
      (void)!read(go[0], &c, 1);  // released when the parent closes its end
      // Leaves without running the destructors or exit handlers copied from the parent, so a child
      // does not clean up the shared folder or go on with the tests.
      _exit(body(i) ? 0 : 1);
    }
    pids.push_back(pid);
  }
  close(go[0]);
  close(go[1]);
  bool ok = true;
  for (const pid_t pid : pids) {
    int status = 0;
    // Comes before the result is combined, so all children are reaped even after one has failed.
    waitpid(pid, &status, 0);
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return ok;
}

class RegistryStoreConcurrency : public ::testing::Test {
 protected:
  // Set before any fork, so the children inherit it and all work on the same file.
  void SetUp() override { setenv("QUORVANTIX_REGISTRY_DIR", dir_.path().c_str(), 1); }
  qv::test::TempDir dir_;
};

TEST_F(RegistryStoreConcurrency, WritersInSeveralProcessesLoseNoValue) {
  ASSERT_TRUE(reg::set_value("Software\\Tarvonet", "Before", Value::string("kept")));
  ASSERT_TRUE(in_processes(PROCESSES, [](int p) {
    for (int i = 0; i < WRITES_EACH; ++i) {
      const std::string name = "p" + std::to_string(p) + "-" + std::to_string(i);
      // The type cycles with i: for p = 2, i = 3 is a string, i = 4 the DWORD 2004 and i = 5 the
      // QWORD 2^40 + 2005, which would not fit a DWORD.
      const Value v = (i % 3 == 0)   ? Value::string(name)
                      : (i % 3 == 1) ? Value::dword(static_cast<std::uint32_t>(p * 1000 + i))
                                     : Value::qword((std::uint64_t{1} << 40) + p * 1000 + i);
      if (!reg::set_value("Software\\Tarvonet\\Load", name, v)) return false;
      // A shared counter shows that each read-modify-write saw the one before it.
      auto r = reg::modify_hive([](reg::Hive& h) {
        // The first caller finds no counter and stores 1. Reading and writing inside one
        // modify_hive call is what keeps increments from being lost; a separate get and set would
        // let two processes store the same number.
        const Value* c = h.find("Software\\Tarvonet", "Counter");
        h.set("Software\\Tarvonet", "Counter", Value::dword(c ? *c->as_dword() + 1 : 1));
        return true;
      });
      if (!r) return false;
    }
    return true;
  }));
  const auto hive = reg::read_hive();
  ASSERT_TRUE(hive.has_value()) << hive.error().message;
  EXPECT_EQ(hive->values("Software\\Tarvonet\\Load").size(), std::size_t{PROCESSES * WRITES_EACH});
  for (int p = 0; p < PROCESSES; ++p)
    for (int i = 0; i < WRITES_EACH; ++i) {
      // The names are rebuilt from p and i, so a missing value is noticed by name and not just by
      // the total.
      const Value* v = hive->find("Software\\Tarvonet\\Load", "p" + std::to_string(p) + "-" + std::to_string(i));
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(static_cast<int>(v->type()), static_cast<int>(i % 3 == 0   ? reg::ValueType::String
                                                              : i % 3 == 1 ? reg::ValueType::Dword
                                                                           : reg::ValueType::Qword));
    }
  EXPECT_EQ(*hive->find("Software\\Tarvonet", "Counter"), Value::dword(PROCESSES * WRITES_EACH));
  EXPECT_EQ(*hive->find("Software\\Tarvonet", "Before"), Value::string("kept"));
  // No temporary file is left behind.
  for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
    EXPECT_TRUE(e.path().filename() == "registry.reg" || e.path().filename() == "registry.reg.lock") << e.path();
}

TEST_F(RegistryStoreConcurrency, ValueCreatedUnderTheLockIsCreatedOnce) {
  qv::test::TempDir out;
  ASSERT_TRUE(in_processes(PROCESSES, [&](int p) {
    std::string seen;
    // Lookup and creation share one modify_hive call, so the first process in makes the value and
    // the later ones take the one they find. Each callback leaves in "seen" the text its process
    // believes to be stored.
    auto r = reg::modify_hive([&](reg::Hive& h) {
      if (const Value* v = h.find("Software\\Tarvonet", "TUID"); v && v->as_string()) {
        seen = *v->as_string();
        return false;
      }
      seen = "made-by-" + std::to_string(p);
      h.set("Software\\Tarvonet", "TUID", Value::string(seen));
      return true;
    });
    // The child's memory is its own after fork, so it reports through a file named after its
    // index.
    qv::test::write_bytes(out / std::to_string(p), seen);
    return r.has_value();
  }));
  // A set drops duplicates: six equal reports leave one entry, and a second entry would mean that
  // two processes had each created the value.
  std::set<std::string> ids;
  for (int p = 0; p < PROCESSES; ++p) ids.insert(qv::test::read_text(out / std::to_string(p)));
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(reg::get_value("Software\\Tarvonet", "TUID").value(), Value::string(*ids.begin()));
}

}  // namespace
