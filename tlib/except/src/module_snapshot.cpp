// Snapshots of the loaded modules through dl_iterate_phdr.
#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

#include "tlib/except/module_table.hpp"

namespace tlib::except {

namespace {

struct SnapshotState {
  std::vector<ModuleEntry> modules;
  unsigned long long adds = 0;
  unsigned long long subs = 0;
  bool first = true;
};

const char* executable_path() {
  static char path[PATH_MAX];
  static std::once_flag once;
  std::call_once(once, [] {
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    path[n > 0 ? n : 0] = '\0';
  });
  return path;
}

std::uint32_t build_id_prefix(const dl_phdr_info* info) {
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_NOTE) continue;
    const auto* p = reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr);
    std::size_t left = ph.p_memsz;
    while (left >= sizeof(ElfW(Nhdr))) {
      ElfW(Nhdr) nh;
      std::memcpy(&nh, p, sizeof nh);
      const std::size_t name_size = (nh.n_namesz + 3u) & ~3u;
      const std::size_t desc_size = (nh.n_descsz + 3u) & ~3u;
      const std::size_t total = sizeof nh + name_size + desc_size;
      if (total > left) break;
      if (nh.n_type == NT_GNU_BUILD_ID && nh.n_namesz == 4 && std::memcmp(p + sizeof nh, "GNU", 4) == 0 &&
          nh.n_descsz >= 4) {
        const unsigned char* d = p + sizeof nh + name_size;
        return (std::uint32_t{d[0]} << 24) | (std::uint32_t{d[1]} << 16) | (std::uint32_t{d[2]} << 8) | d[3];
      }
      p += total;
      left -= total;
    }
  }
  return 0;
}

int collect(dl_phdr_info* info, std::size_t, void* data) {
  auto& state = *static_cast<SnapshotState*>(data);
  const bool main_program = state.first;
  state.first = false;
  state.adds = info->dlpi_adds;
  state.subs = info->dlpi_subs;
  std::uint64_t lo = UINT64_MAX, hi = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    lo = std::min<std::uint64_t>(lo, ph.p_vaddr);
    hi = std::max<std::uint64_t>(hi, ph.p_vaddr + ph.p_memsz);
  }
  if (hi <= lo) return 0;
  ModuleEntry e{};
  const char* name = info->dlpi_name;
  if ((!name || !*name) && main_program) name = executable_path();
  detail::set_module_name(e, name ? name : "");
  e.bias = info->dlpi_addr;
  e.base = info->dlpi_addr + (lo & ~std::uint64_t{0xFFF});
  e.size = info->dlpi_addr + hi - e.base;
  e.checksum = build_id_prefix(info);
  state.modules.push_back(e);
  return 0;
}

std::atomic<bool> g_refreshing{false};
unsigned long long g_last_adds = 0, g_last_subs = 0;  // guarded by g_refreshing
bool g_have_snapshot = false;

}  // namespace

void refresh_module_table() {
  if (g_refreshing.exchange(true)) return;
  SnapshotState state;
  state.modules.reserve(128);
  dl_iterate_phdr(collect, &state);
  // The loader's add/remove counters only move when the module list changes.
  if (!g_have_snapshot || state.adds != g_last_adds || state.subs != g_last_subs) {
    detail::apply_module_snapshot(state.modules);
    g_last_adds = state.adds;
    g_last_subs = state.subs;
    g_have_snapshot = true;
  }
  g_refreshing.store(false);
}

}  // namespace tlib::except
