/*
 * Manages private work folders and moves finished results to their final place without replacing
 * existing files. A work folder carries a mark naming the process that owns it, which a later
 * sweep uses to tell abandoned folders from those in use. A result is first copied under a
 * temporary name beside its destination and then renamed, with numbered names tried when the
 * wanted one is taken. Temporary copies left behind are recognised by name and age and removed
 * separately.
 */
#include "core/work_dir.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/fs_commit.hpp"
#include "platform/fs_temp.hpp"
#include "platform/guid.hpp"
#include "platform/utf8.hpp"
#include "utf8_text.hpp"

namespace core {

namespace fs = std::filesystem;

namespace {

constexpr int COMMIT_ATTEMPTS = 3;
// Names tried when other runs keep taking the one we chose.
constexpr int NAME_TAKEN_ATTEMPTS = 1000;
constexpr std::time_t STALE_AFTER_SECONDS = 86400;

// Field 22 of /proc/<pid>/stat: the start time that tells a reused process id apart.
constexpr int START_TIME_FIELD = 22;

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "{8-4-4-4-12 hex digits}".
bool is_guid_text(std::string_view guid) {
  if (guid.size() != 38 || guid.front() != '{' || guid.back() != '}') return false;
  const std::string_view inner = guid.substr(1, 36);
  for (std::size_t i = 0; i < inner.size(); ++i) {
    const bool dash_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash_place ? inner[i] != '-' : !is_hex(inner[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> process_mark(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!in || !std::getline(in, stat)) return std::nullopt;
  // The command name may hold spaces and parentheses: fields count from the last ")".
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  // What follows the parenthesis starts at field 3, hence the loop's first index.
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int i = 3; i <= START_TIME_FIELD && fields >> field; ++i) {
    if (i == START_TIME_FIELD) return std::to_string(pid) + " " + field;
  }
  return std::nullopt;
}

std::optional<fs::path> make_work_dir() {
  auto dir = platform::make_private_temp_dir();
  if (!dir) return std::nullopt;
  // A folder without a mark is still usable; the sweep then judges it by age.
  if (const auto mark = process_mark(getpid())) {
    std::ofstream out(*dir / WORK_DIR_OWNER_FILE, std::ios::trunc);
    out << *mark << "\n";
  }
  return *dir;
}

void sweep_stale_work_dirs() {
  const auto root = platform::user_temp_root();
  if (!root) return;
  std::error_code ec;
  fs::directory_iterator it(*root, ec);
  if (ec) return;
  const auto day_ago = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().native();
    // The temp root may hold other things, so only real directories with a GUID name are
    // considered, never links to directories.
    if (!is_guid_text(name) || !it->is_directory(ec) || it->is_symlink(ec)) continue;
    std::ifstream in(it->path() / WORK_DIR_OWNER_FILE);
    std::string mark;
    bool stale = false;
    if (in && std::getline(in, mark)) {
      long pid = 0;
      const auto [end, perr] = std::from_chars(mark.data(), mark.data() + mark.size(), pid);
      // The mark differs both when the process is gone, as process_mark then gives nothing, and
      // when its id now belongs to a process with another start time. A mark that does not begin
      // with a positive number leaves the folder in place.
      stale = perr == std::errc() && pid > 0 && process_mark(pid) != mark;
    } else {
      // No mark may mean that another run has created the folder but not yet written into it, so
      // only a day-old one is removed.
      const auto written = fs::last_write_time(it->path(), ec);
      stale = !ec && written < day_ago;
    }
    if (stale) remove_work_dir(it->path());
  }
}

void remove_work_dir(const fs::path& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
}

std::optional<std::string> guid_string() { return platform::new_guid_text(); }

// "photo.png" gives "photo (1).png", and "photo (3).png" gives "photo (4).png". Only the name is
// worked out; whether it is free is for the caller to find out.
fs::path next_numbered_name(const fs::path& taken) {
  const std::string stem = taken.stem().native();
  std::string base = stem;
  std::uint64_t n = 1;
  // "name (k)": the series goes on from k.
  if (stem.size() > 4 && stem.back() == ')') {
    const std::size_t open = stem.rfind(" (");
    if (open != std::string::npos && open + 2 < stem.size() - 1) {
      const std::string_view digits(stem.data() + open + 2, stem.size() - 1 - (open + 2));
      std::uint64_t k = 0;
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
      // A number with a leading zero is not part of a series: "photo (03)" becomes "photo (03)
      // (1)". The upper limit keeps k + 1 from wrapping to 0.
      if (ec == std::errc() && end == digits.data() + digits.size() && digits.front() != '0' && k < UINT64_MAX) {
        base = stem.substr(0, open);
        n = k + 1;
      }
    }
  }
  return taken.parent_path() / (base + " (" + std::to_string(n) + ")" + taken.extension().native());
}

ConvResult<> commit_output(const fs::path& finished, const fs::path& final_path) {
  const fs::path folder = final_path.parent_path();
  fs::path temp;
  for (int attempt = 0; attempt < COMMIT_ATTEMPTS && temp.empty(); ++attempt) {
    const auto guid = guid_string();
    if (!guid) return conv_failure("no random source for a temporary name");
    // The copy goes into the destination folder because a rename cannot cross file systems. It
    // also means the final name never shows a half-written file.
    fs::path candidate = folder / (std::string(TEMP_COPY_PREFIX) + *guid + std::string(TEMP_COPY_SUFFIX));
    auto copied = platform::copy_file_exclusive(finished, candidate);
    // Only a name collision is worth another GUID; other errors end the commit at once.
    if (copied) temp = std::move(candidate);
    else if (copied.error().code != std::errc::file_exists) return conv_failure(copied.error());
  }
  if (temp.empty()) return conv_failure(folder.string() + ": no free temporary name");
  fs::path target = final_path;
  for (int taken = 0; taken < NAME_TAKEN_ATTEMPTS; ++taken) {
    // The rename itself detects a taken name, so a file that appears after any earlier check is
    // not overwritten.
    auto renamed = platform::rename_no_replace(temp, target);
    if (renamed) return {};
    if (renamed.error().code != std::errc::file_exists) {
      std::error_code ec;
      fs::remove(temp, ec);
      return conv_failure(renamed.error());
    }
    // Another run committed under this name after ours was chosen.
    std::error_code ec;
    // Names that are visibly taken are skipped without trying a rename, and they count towards the
    // same limit. symlink_status does not follow links, so a dangling link also counts as taken.
    do target = next_numbered_name(target);
    while (fs::symlink_status(target, ec).type() != fs::file_type::not_found && ++taken < NAME_TAKEN_ATTEMPTS);
  }
  std::error_code ec;
  fs::remove(temp, ec);
  return conv_failure(final_path.string() + ": every nearby name is taken");
}

bool is_temp_copy_name(std::string_view name) {
  constexpr std::size_t GUID_LEN = 38;
  if (name.size() != TEMP_COPY_PREFIX.size() + GUID_LEN + TEMP_COPY_SUFFIX.size()) return false;
  if (!utf8::iequals_ascii(name.substr(0, TEMP_COPY_PREFIX.size()), TEMP_COPY_PREFIX)) return false;
  if (!utf8::iequals_ascii(name.substr(name.size() - TEMP_COPY_SUFFIX.size()), TEMP_COPY_SUFFIX)) return false;
  return is_guid_text(name.substr(TEMP_COPY_PREFIX.size(), GUID_LEN));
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
    // lstat judges a link by its own age and type, not by those of its target.
    if (lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    if (!is_temp_copy_name(platform::utf8_lossy(p.filename().native()))) continue;
    // Younger copies may belong to a run that is still committing, so they are left alone.
    if (st.st_mtime < cutoff) {
      std::error_code rm;
      fs::remove(p, rm);
    }
  }
}

}  // namespace core
