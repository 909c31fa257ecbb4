// The crash handler's own list of loaded modules, kept in memory that the crash path can read
// without waiting or allocating, and the trace of modules that were unloaded.
//
// Linux tells nobody when a library is loaded, so the table follows the process through
// refreshes: install() takes the first snapshot (dl_iterate_phdr), the report sender refreshes
// it every second (cheap: the loader's add/remove counters show when nothing changed), and the
// application may refresh after work that loads libraries. Modules that vanish between two
// snapshots go into the unload trace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tlib::except {

inline constexpr std::size_t MODULE_NAME_BYTES = 48;     // NUL-terminated, at most 47 bytes
inline constexpr std::size_t UNLOADED_NAME_BYTES = 32;   // NUL-terminated, at most 31 bytes
inline constexpr std::uint32_t UNLOAD_TRACE_ENTRIES = 64;

struct ModuleEntry {
  char name[MODULE_NAME_BYTES];  // base name, e.g. "libc.so.6"
  std::uint64_t base;            // lowest mapped address
  std::uint64_t size;            // bytes from base to the end of the last segment
  std::uint64_t bias;            // load bias: addresses minus this are what addr2line takes
  std::uint32_t checksum;        // first four bytes of the GNU build id, 0 when none
};

struct ModuleTotals {
  bool truncated = false;
  std::uint64_t total = 0;
};

struct UnloadedEntry {
  enum class Status { found, not_found, unavailable } status = Status::unavailable;
  char name[UNLOADED_NAME_BYTES] = {};
  std::uint64_t base = 0;  // the address that was looked up
  std::uint64_t module_base = 0;
  std::uint32_t sequence = 0;
  std::uint32_t time_stamp = 0;  // when the unload was seen (seconds since 1970, low 32 bits)
  std::uint32_t checksum = 0;
  std::uint32_t entry_count = 0;
  bool trace_full = false;
};

// One trace record as the report lists it.
struct UnloadTraceRecord {
  char name[UNLOADED_NAME_BYTES];
  std::uint64_t base;
  std::uint64_t size;
  std::uint32_t sequence;
  std::uint32_t time_stamp;
  std::uint32_t checksum;
};

// Takes a fresh snapshot of the loaded modules. Any thread; not from a signal handler.
void refresh_module_table();

// The entry whose range holds `address`. Async-signal-safe, never waits.
bool find_module(std::uint64_t address, ModuleEntry& out);
std::optional<ModuleEntry> find_module(std::uint64_t address);

// Truncation flag and total of the active buffer (false, 0 when unreadable).
ModuleTotals module_table_totals();
std::uint64_t module_table_missed_updates();

// Visits the active buffer's entries in table order; false when the table cannot be read.
using ModuleVisitor = void (*)(void* context, const ModuleEntry& entry);
bool read_module_table(ModuleVisitor visit, void* context);
std::vector<ModuleEntry> module_table_entries();

// Searches the unload trace; the most recent unload wins. Async-signal-safe.
UnloadedEntry find_unloaded(std::uint64_t address);
// Visits the usable trace records in trace order; returns their number.
using UnloadVisitor = void (*)(void* context, const UnloadTraceRecord& record);
std::size_t read_unload_trace(UnloadVisitor visit, void* context);

namespace detail {
// Publishes `modules` as the new table, recording modules of the old table that are gone.
// refresh_module_table() feeds it from dl_iterate_phdr; tests feed it directly.
void apply_module_snapshot(std::span<const ModuleEntry> modules);
// Fills a ModuleEntry name from a path (its base name, cut to 47 bytes).
void set_module_name(ModuleEntry& entry, const char* path);
// Empties the table and the trace (tests only).
void reset_module_table_for_tests();
}  // namespace detail

}  // namespace tlib::except
