#include "core/work_dir.hpp"

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <system_error>

#include "platform/fs_commit.hpp"
#include "platform/fs_temp.hpp"
#include "platform/guid.hpp"
#include "utf8_text.hpp"

namespace core {

namespace fs = std::filesystem;

namespace {

constexpr int COMMIT_ATTEMPTS = 3;
constexpr std::time_t STALE_AFTER_SECONDS = 86400;

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::optional<fs::path> make_work_dir() {
  auto dir = platform::make_private_temp_dir();
  if (!dir) return std::nullopt;
  return *dir;
}

void remove_work_dir(const fs::path& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
}

std::optional<std::string> guid_string() { return platform::new_guid_text(); }

bool commit_output(const fs::path& finished, const fs::path& final_path) {
  const fs::path folder = final_path.parent_path();
  for (int attempt = 0; attempt < COMMIT_ATTEMPTS; ++attempt) {
    const auto guid = guid_string();
    if (!guid) return false;
    const fs::path temp = folder / (std::string(TEMP_COPY_PREFIX) + *guid + std::string(TEMP_COPY_SUFFIX));
    if (platform::copy_file_exclusive(finished, temp)) continue;
    if (!platform::rename_no_replace(temp, final_path)) return true;
    std::error_code ec;
    fs::remove(temp, ec);
    return false;
  }
  return false;
}

bool is_temp_copy_name(std::string_view name) {
  constexpr std::size_t GUID_LEN = 38;
  if (name.size() != TEMP_COPY_PREFIX.size() + GUID_LEN + TEMP_COPY_SUFFIX.size()) return false;
  if (!utf8::iequals_ascii(name.substr(0, TEMP_COPY_PREFIX.size()), TEMP_COPY_PREFIX)) return false;
  if (!utf8::iequals_ascii(name.substr(name.size() - TEMP_COPY_SUFFIX.size()), TEMP_COPY_SUFFIX)) return false;
  const std::string_view guid = name.substr(TEMP_COPY_PREFIX.size(), GUID_LEN);
  if (guid.front() != '{' || guid.back() != '}') return false;
  const std::string_view inner = guid.substr(1, 36);
  for (std::size_t i = 0; i < inner.size(); ++i) {
    const bool dash_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash_place ? inner[i] != '-' : !is_hex(inner[i])) return false;
  }
  return true;
}

void cleanup_stale_temp(const fs::path& folder) {
  if (folder.empty()) return;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  const std::time_t cutoff = std::time(nullptr) - STALE_AFTER_SECONDS;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path& p = it->path();
    struct stat st {};
    if (lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    if (!is_temp_copy_name(utf8::lossy(p.filename().native()))) continue;
    if (st.st_mtime < cutoff) {
      std::error_code rm;
      fs::remove(p, rm);
    }
  }
}

}  // namespace core
