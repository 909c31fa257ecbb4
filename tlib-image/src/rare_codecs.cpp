/*
 * Finds, loads and caches codec modules by name. One mutex guards both the cache and the test
 * folder, and it stays held while a module loads, so concurrent first requests load it once.
 * Failures are cached as well, and the same reason is reported on later requests.
 */
#include "rare_codecs.hpp"

#include <dlfcn.h>

#include <map>
#include <mutex>

#include "platform/fs_exe.hpp"

namespace tlib::image {

namespace {

struct Loaded {
  const RareCodecTable* table = nullptr;
  std::string failure;
};

std::mutex g_lock;
std::map<std::string, Loaded, std::less<>> g_loaded;
std::filesystem::path g_test_dir;

std::vector<std::filesystem::path> module_dirs() {
  // A test folder replaces the usual places entirely; an empty path brings them back.
  if (!g_test_dir.empty()) return {g_test_dir};
  std::vector<std::filesystem::path> dirs;
  if (auto exe = platform::executable_dir()) dirs.push_back(*exe / "codecs");
  dirs.emplace_back(QV_CODEC_BUILD_DIR);
  return dirs;
}

Loaded load(const std::string& module) {
  const std::string file = "libqv_codec_" + module + ".so";
  std::string reasons;
  for (const auto& dir : module_dirs()) {
    const std::filesystem::path path = dir / file;
    std::error_code ec;
    // Only an absent file moves the search on; a module that is found but refused ends it.
    if (!std::filesystem::exists(path, ec)) continue;
    // RTLD_NOW makes unresolved symbols fail here, where the reason can be reported, and not in
    // the middle of a decode.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* e = dlerror();
      return {nullptr, e ? e : "cannot load " + path.string()};
    }
    auto entry = reinterpret_cast<const RareCodecTable* (*)()>(dlsym(handle, "qv_rare_codec_table"));
    const RareCodecTable* table = entry ? entry() : nullptr;
    if (!table || table->abi != RARE_CODEC_ABI) return {nullptr, path.string() + " is not a codec module of this build"};
    return {table, {}};  // stays loaded for the life of the process
  }
  return {nullptr, file + " not found"};
}

}  // namespace

ImageResult<const RareCodecTable*> rare_codec(const char* module, const char* what) {
  std::lock_guard lock(g_lock);
  auto it = g_loaded.find(module);
  if (it == g_loaded.end()) it = g_loaded.emplace(module, load(module)).first;
  if (!it->second.table)
    return std::unexpected(ImageError::unsupported(std::string(what) + " decoder not available: " + it->second.failure));
  return it->second.table;
}

void set_rare_codec_dir_for_tests(std::filesystem::path dir) {
  std::lock_guard lock(g_lock);
  g_test_dir = std::move(dir);
  // Cached results came from the previous folder and would otherwise hide the new one.
  g_loaded.clear();
}

}  // namespace tlib::image
