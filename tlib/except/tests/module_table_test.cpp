/*
 * Feeds the module table made-up snapshots and real refreshes, then looks addresses up in it. Each
 * snapshot replaces the whole table, and a module that was in the last one but not in the new one
 * goes into the unload trace with a running number. Table and trace are shared by the process, so
 * tests that expect exact numbers or counts need a trace that starts empty. The last test reads
 * the table from several threads while it is being replaced.
 */
#include "tlib/except/module_table.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <gnu/libc-version.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

using namespace tlib::except;

namespace {

// The checksum is derived from the base, so that a mixed-up entry can be noticed: base 0x40000
// gives 0xABCD0040.
ModuleEntry module(const char* name, std::uint64_t base, std::uint64_t size) {
  ModuleEntry e{};
  detail::set_module_name(e, name);
  e.base = base;
  e.bias = base;
  e.size = size;
  e.checksum = 0xABCD0000u + static_cast<std::uint32_t>(base >> 12);
  return e;
}

}  // namespace

TEST(ExceptModuleTable, RangeIncludesBaseExcludesEnd) {
  // liba covers 0x10000 to 0x10FFF and libb 0x20000 to 0x21FFF. The lookups take the first byte,
  // the last byte and the first byte past each end.
  std::vector<ModuleEntry> mods{module("liba.so", 0x10000, 0x1000), module("libb.so", 0x20000, 0x2000)};
  detail::apply_module_snapshot(mods);
  ModuleEntry e;
  ASSERT_TRUE(find_module(0x10000, e));
  EXPECT_STREQ(e.name, "liba.so");
  ASSERT_TRUE(find_module(0x21FFF, e));
  EXPECT_STREQ(e.name, "libb.so");
  EXPECT_FALSE(find_module(0x11000, e));
  EXPECT_FALSE(find_module(0x22000, e));
}

TEST(ExceptModuleTable, LongNamesKeepTheirFirst47Bytes) {
  ModuleEntry e{};
  // The folder is removed before the cut, so it uses up none of the 47 bytes.
  detail::set_module_name(e, ("/usr/lib/" + std::string(60, 'n')).c_str());
  EXPECT_EQ(std::string(e.name), std::string(47, 'n'));
}

TEST(ExceptModuleTable, GrowsBeyondItsInitialSize) {
  std::vector<ModuleEntry> mods;
  for (std::uint64_t i = 0; i < 700; ++i) mods.push_back(module(("lib" + std::to_string(i) + ".so").c_str(), 0x100000 + i * 0x1000, 0x1000));
  detail::apply_module_snapshot(mods);
  const ModuleTotals t = module_table_totals();
  EXPECT_FALSE(t.truncated);
  EXPECT_EQ(t.total, 700u);
  ModuleEntry e;
  // Module 699 starts at 0x100000 + 0x2BB000 = 0x3BB000; the 5 puts the address inside it. Finding
  // the last one shows that the lookup covers the grown part as well.
  ASSERT_TRUE(find_module(0x100000 + 699 * 0x1000 + 5, e));
  EXPECT_STREQ(e.name, "lib699.so");
  // And again, so that both buffers have grown.
  detail::apply_module_snapshot(mods);
  EXPECT_EQ(module_table_entries().size(), 700u);
}

TEST(ExceptModuleTable, DuplicateBaseIsListedOnce) {
  std::vector<ModuleEntry> mods{module("a.so", 0x10000, 0x1000), module("a.so", 0x10000, 0x1000)};
  detail::apply_module_snapshot(mods);
  EXPECT_EQ(module_table_entries().size(), 1u);
}

TEST(ExceptModuleTable, VanishedModulesEnterTheUnloadTrace) {
  const ModuleEntry a = module("libplugin.so", 0x40000, 0x3000);
  const ModuleEntry b = module("libkeep.so", 0x50000, 0x1000);
  std::vector<ModuleEntry> both{a, b}, keep{b};
  detail::apply_module_snapshot(both);
  detail::apply_module_snapshot(keep);  // libplugin unloaded: sequence 0
  detail::apply_module_snapshot(both);
  detail::apply_module_snapshot(keep);  // and again: sequence 1
  // 0x41234 lies inside 0x40000 to 0x42FFF, the range of both unloads of the plugin, so the trace
  // has two matches to choose from. libkeep was in every snapshot and must not turn up as
  // unloaded.
  UnloadedEntry u = find_unloaded(0x41234);
  ASSERT_EQ(u.status, UnloadedEntry::Status::found);
  EXPECT_STREQ(u.name, "libplugin.so");
  EXPECT_EQ(u.sequence, 1u);  // the most recent unload wins
  EXPECT_EQ(u.checksum, a.checksum);
  EXPECT_FALSE(u.trace_full);
  EXPECT_EQ(find_unloaded(0x50000).status, UnloadedEntry::Status::not_found);
  EXPECT_EQ(read_unload_trace(nullptr, nullptr), 2u);
}

TEST(ExceptModuleTable, TraceIsFullOnceItWraps) {
  const ModuleEntry a = module("libx.so", 0x40000, 0x1000);
  std::vector<ModuleEntry> with{a}, without{};
  // 70 unloads get the numbers 0 to 69, but the trace keeps 64, so the first 6 are overwritten.
  // The numbers keep counting and do not wrap with the trace.
  for (int i = 0; i < 70; ++i) {
    detail::apply_module_snapshot(with);
    detail::apply_module_snapshot(without);
  }
  const UnloadedEntry u = find_unloaded(0x40000);
  EXPECT_EQ(u.sequence, 69u);
  EXPECT_TRUE(u.trace_full);
  EXPECT_EQ(u.entry_count, UNLOAD_TRACE_ENTRIES);
  EXPECT_EQ(read_unload_trace(nullptr, nullptr), 64u);
}

TEST(ExceptModuleTable, RefreshFindsTheProgramAndLibc) {
  refresh_module_table();
  // The two lookups use functions with a known home: find_unloaded is linked into this program,
  // gnu_get_libc_version belongs to libc.
  auto self = find_module(reinterpret_cast<std::uint64_t>(&find_unloaded));
  ASSERT_TRUE(self.has_value());
  EXPECT_STREQ(self->name, "tlib_except_module_table_test");
  EXPECT_NE(self->checksum, 0u);  // the toolchain writes a build id
  auto libc = find_module(reinterpret_cast<std::uint64_t>(&gnu_get_libc_version));
  ASSERT_TRUE(libc.has_value());
  EXPECT_EQ(std::string(libc->name).rfind("libc.so", 0), 0u);
}

TEST(ExceptModuleTable, RefreshSeesLoadAndUnload) {
  // This refresh sets the state without zlib; the later ones are compared with it.
  refresh_module_table();
  void* h = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr);
  // Fetched while the library is loaded. After dlclose() the pointer serves as a number to look up
  // and is not followed.
  void* sym = dlsym(h, "zlibVersion");
  refresh_module_table();
  auto z = find_module(reinterpret_cast<std::uint64_t>(sym));
  ASSERT_TRUE(z.has_value());
  EXPECT_STREQ(z->name, "libz.so.1");
  // Only unloaded when nothing else holds it; the test program does not link zlib.
  dlclose(h);
  refresh_module_table();
  // If the library is still in the table, something else holds it and there is no unload to check.
  if (!find_module(reinterpret_cast<std::uint64_t>(sym))) {
    const UnloadedEntry u = find_unloaded(reinterpret_cast<std::uint64_t>(sym));
    ASSERT_EQ(u.status, UnloadedEntry::Status::found);
    EXPECT_STREQ(u.name, "libz.so.1");
  }
}

TEST(ExceptModuleTable, ReadersNeverSeeAHalfWrittenTable) {
  // Each snapshot names every module after its own base; a reader that found a module whose
  // name does not match its base would have read a buffer that was being written.
  auto snapshot = [](std::size_t n, std::uint64_t salt) {
    std::vector<ModuleEntry> mods;
    for (std::uint64_t i = 0; i < n; ++i) {
      const std::uint64_t base = 0x1000000 + (i + salt) * 0x1000;
      mods.push_back(module(std::to_string(base).c_str(), base, 0x1000));
    }
    return mods;
  };
  // The salt shifts the large snapshot by 7 modules, so the same index holds a different base in
  // each. A reader that mixed the two could then see a name that does not fit its base.
  const auto small = snapshot(100, 0), large = snapshot(900, 7);
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&, r] {
      std::uint64_t i = static_cast<std::uint64_t>(r);
      while (!stop.load()) {
        // The readers walk 1000 addresses, more than either snapshot covers, so misses are normal
        // and are not counted as bad. The 8 puts the address inside a module instead of on its
        // base.
        const std::uint64_t address = 0x1000000 + (i++ % 1000) * 0x1000 + 8;
        ModuleEntry e;
        if (find_module(address, e) && std::to_string(e.base) != e.name) ++bad;
      }
    });
  }
  for (int round = 0; round < 300; ++round) detail::apply_module_snapshot(round % 2 ? large : small);
  // The readers loop until this is set, so it must come before the joins; bad is read once they
  // have all ended.
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(bad.load(), 0);
}
