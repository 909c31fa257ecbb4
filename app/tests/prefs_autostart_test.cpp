// The autostart check box: the registry value the tray program reads and the XDG autostart
// entry that starts it, both written and taken back.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/autostart_switch.hpp"
#include "platform/registry.hpp"
#include "qv/test_support.hpp"
#include "tlib/except/log_ring.hpp"

namespace app_test {
namespace {

namespace fs = std::filesystem;
namespace reg = platform::registry;

constexpr std::string_view KEY = "Software\\Tarvonet\\Quorvantix";

class Autostart : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QUORVANTIX_REGISTRY_DIR", (dir_ / "reg").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    fs::create_directories(service_.parent_path());
    qv::test::write_bytes(service_, std::string("#!/bin/sh\n"));
    fs::permissions(service_, fs::perms::owner_all);
  }
  std::optional<reg::Value> stored() const {
    auto v = reg::get_value(KEY, "Autostart");
    return v && *v ? std::optional(**v) : std::nullopt;
  }
  fs::path entry() const { return dir_ / "config" / "autostart" / "quorvantix-service.desktop"; }

  qv::test::TempDir dir_;
  // A folder with a space: the Exec line must quote it.
  fs::path service_ = dir_ / "bin with space" / "QuorvantixService";
};

TEST_F(Autostart, TickingWritesTheValueAndAValidEntryUntickingTakesBothBack) {
  ASSERT_TRUE(app::set_autostart(true, service_).has_value());
  EXPECT_EQ(stored(), reg::Value::dword(1));
  EXPECT_TRUE(app::read_autostart());
  ASSERT_TRUE(fs::exists(entry()));
  const std::string text = qv::test::read_text(entry());
  EXPECT_NE(text.find("Exec=\"" + service_.string() + "\" /start\n"), std::string::npos) << text;
  const auto r = qv::test::run({"desktop-file-validate", entry().string()});
  EXPECT_TRUE(r.ok()) << r.out << r.err;

  ASSERT_TRUE(app::set_autostart(false, service_).has_value());
  EXPECT_EQ(stored(), reg::Value::dword(0));  // the tray program's own removal deletes the value
  EXPECT_FALSE(app::read_autostart());
  EXPECT_FALSE(fs::exists(entry()));
}

TEST_F(Autostart, OnlyANonzeroDwordReadsAsOn) {
  EXPECT_FALSE(app::read_autostart());  // no key yet
  ASSERT_TRUE(reg::set_value(KEY, "Autostart", reg::Value::string("1")).has_value());
  EXPECT_FALSE(app::read_autostart());
  ASSERT_TRUE(reg::set_value(KEY, "Autostart", reg::Value::qword(1)).has_value());
  EXPECT_FALSE(app::read_autostart());
  ASSERT_TRUE(reg::set_value(KEY, "Autostart", reg::Value::dword(2)).has_value());
  EXPECT_TRUE(app::read_autostart());
}

TEST_F(Autostart, WithoutTheTrayProgramOnlyTheValueIsWritten) {
  ASSERT_TRUE(app::set_autostart(true, std::nullopt).has_value());
  EXPECT_TRUE(app::read_autostart());
  EXPECT_FALSE(fs::exists(entry()));
}

TEST_F(Autostart, ARefusedWriteRevertsTheBoxAndLogsOneLine) {
  // A file where the registry folder should be: every write fails, also as root.
  qv::test::write_bytes(dir_ / "blocked", std::string("x"));
  setenv("QUORVANTIX_REGISTRY_DIR", (dir_ / "blocked").c_str(), 1);
  EXPECT_FALSE(app::apply_autostart_change(true, service_));
  const auto lines = tlib::except::log_ring_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().starts_with("autostart Autostart ")) << lines.back();
  EXPECT_FALSE(fs::exists(entry()));
  setenv("QUORVANTIX_REGISTRY_DIR", (dir_ / "reg").c_str(), 1);
  EXPECT_TRUE(app::apply_autostart_change(true, service_));
  EXPECT_FALSE(app::apply_autostart_change(false, service_));
}

}  // namespace
}  // namespace app_test
