// The hive's text form: random hives survive a round trip; damaged text never crashes and,
// when it is accepted, reads back the same after being written again.
#include <gtest/gtest.h>

#include <random>

#include "platform/registry.hpp"

namespace {

namespace reg = platform::registry;

// Stricter than the store's own lookup: order counts, and names must match in case too. The sizes
// are compared before the loops, so indexing b with a's positions stays in range.
bool same(const reg::Hive& a, const reg::Hive& b) {
  if (a.keys().size() != b.keys().size()) return false;
  for (std::size_t i = 0; i < a.keys().size(); ++i) {
    const auto &x = a.keys()[i], &y = b.keys()[i];
    if (x.path != y.path || x.values.size() != y.values.size()) return false;
    for (std::size_t k = 0; k < x.values.size(); ++k)
      if (x.values[k].name != y.values[k].name || !(x.values[k].value == y.values[k].value)) return false;
  }
  return true;
}

// Gives 0 to max_len bytes of any value, valid UTF-8 or not. Without controls, bytes below 0x20
// and 0x7F become 'a', which suits names; the unsigned cast keeps bytes from 0x80 up from counting
// as negative and being replaced too.
std::string random_text(std::mt19937& rng, std::size_t max_len, bool controls) {
  std::string s(rng() % (max_len + 1), ' ');
  for (char& c : s) {
    c = static_cast<char>(rng() % 256);
    if (!controls && (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)) c = 'a';
  }
  return s;
}

TEST(RegistryStoreText, RandomHivesRoundTrip) {
  // A fixed seed yields the same hives on each run, so a failure can be repeated.
  std::mt19937 rng(42);
  for (int round = 0; round < 300; ++round) {
    reg::Hive hive;
    const int keys = 1 + static_cast<int>(rng() % 5);
    for (int k = 0; k < keys; ++k) {
      std::string path = "Software\\" + random_text(rng, 12, false);
      // Random bytes may include backslashes, which add levels or leave a path that is not valid;
      // such a key is skipped.
      if (!reg::Hive::valid_key_path(path)) continue;
      for (int v = 0, n = static_cast<int>(rng() % 5); v < n; ++v) {
        // About one value in six is deliberately given the empty name, so default values are
        // covered as well.
        const std::string name = (rng() % 6 == 0) ? std::string() : random_text(rng, 10, false);
        switch (rng() % 3) {
          case 0: hive.set(path, name, reg::Value::string(random_text(rng, 40, true))); break;
          case 1: hive.set(path, name, reg::Value::dword(static_cast<std::uint32_t>(rng()))); break;
          default: hive.set(path, name, reg::Value::qword((std::uint64_t{rng()} << 32) | rng()));
        }
      }
    }
    const std::string text = reg::format_hive(hive);
    const auto back = reg::parse_hive(text);
    ASSERT_TRUE(back.has_value()) << back.error() << "\n" << text;
    EXPECT_TRUE(same(hive, *back)) << text;
  }
}

TEST(RegistryStoreText, DamagedTextIsRefusedOrStable) {
  reg::Hive hive;
  // The quote, backslash and newline put escapes into the seed text, so that damage can hit those
  // too.
  hive.set("Software\\Tarvonet", "TUID", reg::Value::string("A\"B\\C\nD"));
  hive.set("Software\\Tarvonet\\Quorvantix", "Autostart", reg::Value::dword(1));
  hive.set("Software\\TarvoUI\\Renderer", "", reg::Value::qword(77));
  const std::string seed = reg::format_hive(hive);
  std::mt19937 rng(7);
  for (int round = 0; round < 20000; ++round) {
    std::string s = seed;
    for (int i = 0, n = 1 + static_cast<int>(rng() % 3); i < n; ++i) {
      // At most three bytes are removed per round and the seed is much longer, so the size is
      // never zero here.
      const std::size_t pos = rng() % s.size();
      if (rng() % 2) {
        // One of 14 characters, mostly ones the format gives a meaning, which reaches more parser
        // branches than random bytes would.
        s[pos] = "[]\"\\=@:,\n\rx0fH"[rng() % 14];
      } else {
        s.erase(pos, 1);
      }
    }
    const auto parsed = reg::parse_hive(s);
    // A refusal is a fine outcome. Accepted text need not equal the seed, but writing and reading
    // it once more must change nothing.
    if (!parsed) continue;
    const auto again = reg::parse_hive(reg::format_hive(*parsed));
    ASSERT_TRUE(again.has_value()) << s;
    EXPECT_TRUE(same(*parsed, *again)) << s;
  }
}

}  // namespace
