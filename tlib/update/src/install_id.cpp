/*
 * Makes the 32-character installation identifier and keeps it in the registry. Loading does its
 * whole read-or-create step inside one modify_hive callback: a usable stored text is taken as it
 * is, otherwise three random words and the current time are formatted and set. The callback
 * reports through captured locals, which are examined once modify_hive has returned.
 */
#include <sys/random.h>

#include <array>
#include <cerrno>

#include "platform/registry.hpp"
#include "platform/utf8.hpp"
#include "tlib/text.hpp"
#include "tlib/update.hpp"

namespace tlib::update {
namespace {

namespace reg = platform::registry;

void append_hex(std::string& out, std::uint32_t v, int digits) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  // Highest digit first, leading zeros kept: 0xABCD with 8 digits gives "0000ABCD".
  for (int i = digits - 1; i >= 0; --i) out.push_back(HEX[(v >> (4 * i)) & 0xF]);
}

void append_two(std::string& out, unsigned v) {
  out.push_back(static_cast<char>('0' + v / 10 % 10));
  out.push_back(static_cast<char>('0' + v % 10));
}

std::optional<std::array<std::uint32_t, 3>> random_words() {
  std::array<std::uint32_t, 3> w{};
  auto* p = reinterpret_cast<unsigned char*>(w.data());
  std::size_t got = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
  // carries on from got until all 12 bytes are filled.
  while (got < sizeof w) {
    const ssize_t n = getrandom(p + got, sizeof w - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    got += static_cast<std::size_t>(n);
  }
  return w;
}

// The stored text as the original read it: NULs at its end dropped, invalid bytes replaced.
std::optional<std::string> usable_text(const reg::Value* v) {
  // A value of another type, such as a dword, counts as missing and will be replaced.
  if (!v || !v->as_string()) return std::nullopt;
  std::string_view s = *v->as_string();
  while (!s.empty() && s.back() == '\0') s.remove_suffix(1);
  if (is_blank(s)) return std::nullopt;
  return platform::utf8_lossy(s);
}

}  // namespace

std::string format_install_id(std::uint32_t r1, std::uint32_t r2, std::uint32_t r3,
                              std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  auto secs = floor<seconds>(now);
  if (secs.time_since_epoch().count() < 0) secs = sys_seconds{};  // before 1970 counts as 1970
  const auto day = floor<days>(secs);
  const year_month_day date{day};
  const hh_mm_ss time{secs - day};
  std::string id;
  id.reserve(32);
  append_hex(id, r1, 8);
  // 2026 gives "26"; the century is lost.
  append_two(id, static_cast<unsigned>(static_cast<int>(date.year()) % 100));
  append_two(id, static_cast<unsigned>(date.month()));
  append_two(id, static_cast<unsigned>(date.day()));
  append_hex(id, r2 & 0xFFFF, 4);
  append_two(id, static_cast<unsigned>(time.hours().count()));
  append_two(id, static_cast<unsigned>(time.minutes().count()));
  append_two(id, static_cast<unsigned>(time.seconds().count()));
  append_hex(id, r3, 8);
  return id;
}

std::expected<std::string, KindError> load_install_id() {
  std::string id;
  bool storing = false;
  std::string random_failure;
  // Read and create under the one registry lock, so that programs starting together end with
  // a single identifier.
  auto r = reg::modify_hive([&](reg::Hive& h) {
    if (auto found = usable_text(h.find(INSTALL_ID_KEY, INSTALL_ID_VALUE))) {
      id = std::move(*found);
      return false;
    }
    const auto words = random_words();
    if (!words) {
      random_failure = "getrandom failed";
      return false;
    }
    id = format_install_id((*words)[0], (*words)[1], (*words)[2], std::chrono::system_clock::now());
    // Set before the hive is written, so a failure after this point is reported as a failure to
    // store and an earlier one as a failure to open.
    storing = true;
    h.set(INSTALL_ID_KEY, INSTALL_ID_VALUE, reg::Value::string(id));
    return true;
  });
  // Tested before r: the callback returns the same false here as for an identifier it found, so
  // without this an empty id could be returned as a success.
  if (!random_failure.empty()) return std::unexpected(kind_error_new("registry", "TUID 를 저장하지 못했습니다: " + random_failure));
  if (!r) {
    return std::unexpected(kind_error_new(
        "registry", std::string(storing ? "TUID 를 저장하지 못했습니다: " : "레지스트리 키를 열지 못했습니다: ") +
                        r.error().message));
  }
  return id;
}

}  // namespace tlib::update
