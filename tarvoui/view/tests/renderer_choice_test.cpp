// The renderer choice: probe record, two-day software rule, the crash-restart variable and the
// durable record a crash during the probe leaves behind.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "device/registry_renderer_store.hpp"
#include "device/renderer_choice.hpp"
#include "platform/registry.hpp"
#include "qv/test_support.hpp"

namespace {

using tui::RendererChoice;
using tui::RendererValue;

// Checks when a run may try the GPU and what it records for the next run. The table and the state
// tests use in-memory fakes, so each starts from exact values and can read back what the choice
// wrote. The calls follow the life of a device: read_environment, probe_begin, hardware_result,
// probe_end, device_released. The last test uses the real store and a forked child, since only a
// process that really ends can show that the record is durable. NOW is a fixed time, which keeps
// the age checks independent of the clock.
constexpr std::uint64_t NOW = 133000000000000000ull;
// Half the hold time, so a choice one day old is still in force and one three days old has
// expired.
constexpr std::uint64_t DAY = tui::SOFTWARE_HOLD_100NS / 2;

struct FakeStore : tui::RendererStore {
  std::map<RendererValue, std::uint64_t> values;
  bool writable = true;
  int stray_clears = 0;
  void clear_stray_values() override { ++stray_clears; }
  std::optional<std::uint64_t> get(RendererValue v) override {
    const auto it = values.find(v);
    return it == values.end() ? std::nullopt : std::optional<std::uint64_t>(it->second);
  }
  bool set(RendererValue v, std::uint64_t d) override {
    // A refused write leaves the map as it was, which is how the table plays a store that can't
    // keep a record.
    if (!writable) return false;
    values[v] = d;
    return true;
  }
  void erase(RendererValue v) override { values.erase(v); }
};

struct FakeEnvironment : tui::RendererEnvironment {
  std::map<std::string, std::string> vars;
  // A variable set to the empty string comes back as an empty value, not as nullopt, so the two
  // cases stay distinct.
  std::optional<std::string> get(const char* n) override {
    const auto it = vars.find(n);
    return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  void set(const char* n, const char* v) override { vars[n] = v; }
  void unset(const char* n) override { vars.erase(n); }
};

// Empty braces mean that a value is absent. A probe record found at the start counts as a crash:
// it is erased and software is recorded at NOW. A software choice within the hold keeps its old
// time, so the hold isn't extended by each run. A time in the future is treated like an expired
// one. If the probe record can't be written, hardware is refused, because a crash would leave no
// trace.
TEST(RendererChoice, ProbeBeginTable) {
  const struct {
    const char* what;
    std::optional<std::uint64_t> probe, software;
    std::optional<std::string> variable;
    bool writable;
    bool hardware;
    std::optional<std::uint64_t> probe_after, software_after;
  } cases[] = {
      {"clean start", {}, {}, {}, true, true, 1, {}},
      {"a crash during the last probe", 1, {}, {}, true, false, {}, NOW},
      {"software chosen a day ago", {}, NOW - DAY, {}, true, false, {}, NOW - DAY},
      {"software chosen three days ago", {}, NOW - 3 * DAY, {}, true, true, 1, {}},
      {"software chosen in the future", {}, NOW + DAY, {}, true, true, 1, {}},
      {"restarted after a GPU crash", 1, {}, std::string("1"), true, false, {}, NOW},
      {"an empty variable", {}, {}, std::string(""), true, true, 1, {}},
      {"no durable record", {}, {}, {}, false, false, {}, {}},
  };
  for (const auto& c : cases) {
    FakeStore store;
    FakeEnvironment env;
    if (c.probe) store.values[RendererValue::Probe] = *c.probe;
    if (c.software) store.values[RendererValue::Software] = *c.software;
    if (c.variable) env.vars[tui::SOFTWARE_VARIABLE] = *c.variable;
    store.writable = c.writable;
    RendererChoice choice(store, env);
    choice.read_environment();
    EXPECT_FALSE(env.vars.count(tui::SOFTWARE_VARIABLE)) << c.what;  // read once, then removed
    EXPECT_EQ(choice.probe_begin(NOW), c.hardware) << c.what;
    EXPECT_EQ(store.get(RendererValue::Probe), c.probe_after) << c.what;
    EXPECT_EQ(store.get(RendererValue::Software), c.software_after) << c.what;
    EXPECT_EQ(store.stray_clears, 1) << c.what;
    // In the clean start row the first call has stored a probe record, which a second evaluation
    // would take for a crash. The same answer shows that the decision is kept.
    EXPECT_EQ(choice.probe_begin(NOW), c.hardware) << c.what;  // decided once per run
    EXPECT_EQ(store.stray_clears, 1) << c.what;
  }
}

TEST(RendererChoice, RestartVariableFollowsTheDevice) {
  FakeStore store;
  FakeEnvironment env;
  RendererChoice choice(store, env);
  ASSERT_TRUE(choice.probe_begin(NOW));
  choice.hardware_result(true);
  EXPECT_EQ(env.vars[tui::RESTART_VARIABLE], "1");  // probing
  choice.probe_end();
  EXPECT_EQ(choice.probe_state(), RendererChoice::Probe::Decided);
  EXPECT_FALSE(store.get(RendererValue::Probe));
  EXPECT_EQ(env.vars[tui::RESTART_VARIABLE], "gpu");
  choice.device_released();
  // count is used because operator[] would insert an empty entry for an absent name.
  EXPECT_FALSE(env.vars.count(tui::RESTART_VARIABLE));
}

TEST(RendererChoice, AFailedHardwareDeviceEndsTheProbe) {
  FakeStore store;
  FakeEnvironment env;
  RendererChoice choice(store, env);
  ASSERT_TRUE(choice.probe_begin(NOW));
  // A failed device ends the probe without probe_end. If the record stayed, the next run would
  // read it as a crash and hold to software.
  choice.hardware_result(false);
  EXPECT_FALSE(store.get(RendererValue::Probe));
  EXPECT_FALSE(env.vars.count(tui::RESTART_VARIABLE));
  EXPECT_FALSE(choice.gpu_in_use());
}

// A process that dies while probing leaves the record on disk; the next run reads it.
TEST(RendererChoice, TheProbeRecordSurvivesACrash) {
  qv::test::TempDir dir;
  // Set before the fork, so that the child and the parent use the same registry directory.
  ASSERT_EQ(::setenv("QUORVANTIX_REGISTRY_DIR", dir.path().c_str(), 1), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    tui::RegistryRendererStore store;
    tui::ProcessEnvironment env;
    RendererChoice choice(store, env);
    const bool hardware = choice.probe_begin(tui::filetime_now());
    // _Exit runs no destructors, so the child can't delete the parent's temporary directory, and
    // whatever is on disk was written by probe_begin itself. Code 9 means that hardware was
    // granted; 1 would mean there was no probe to interrupt.
    std::_Exit(hardware ? 9 : 1);  // dies on the GPU before the probe ends
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 9);
  const std::string file = qv::test::read_text(dir / "registry.reg");
  EXPECT_NE(file.find("TarvoUI\\Renderer\\Probe"), std::string::npos) << file;
  tui::RegistryRendererStore store;
  tui::ProcessEnvironment env;
  // Built only after the child has ended, this plays the next run and must behave like the table's
  // crash row.
  RendererChoice next(store, env);
  EXPECT_FALSE(next.probe_begin(tui::filetime_now()));
  EXPECT_TRUE(store.get(RendererValue::Software).has_value());
  EXPECT_FALSE(store.get(RendererValue::Probe).has_value());
  ::unsetenv("QUORVANTIX_REGISTRY_DIR");
}

}  // namespace
