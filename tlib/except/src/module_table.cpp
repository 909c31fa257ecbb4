#include "tlib/except/module_table.hpp"

#include <immintrin.h>
#include <time.h>

#include <atomic>
#include <new>

namespace tlib::except {

namespace {

constexpr std::size_t kInitialCapacity = 256;
constexpr int kSpinTries = 1'000'000;

struct Buffer {
  ModuleEntry* entries;
  std::uint64_t capacity;
  std::uint64_t count;
  std::uint64_t overflow;
};

ModuleEntry g_initial_storage[2][kInitialCapacity];

struct ModuleTable {
  Buffer buffers[2] = {{g_initial_storage[0], kInitialCapacity, 0, 0},
                       {g_initial_storage[1], kInitialCapacity, 0, 0}};
  std::atomic<std::uint64_t> active{0};
  std::atomic<std::uint64_t> readers[2] = {0, 0};
  std::atomic<std::uint8_t> writer_lock{0};
  std::atomic<std::uint64_t> generation{0};
  std::atomic<std::uint64_t> missed_updates{0};
};

ModuleTable g_table;

struct TraceSlot {
  std::atomic<std::uint32_t> version{0};  // odd while being written
  UnloadTraceRecord record{};
};

struct UnloadTrace {
  TraceSlot slots[UNLOAD_TRACE_ENTRIES];
  std::uint32_t next_sequence = 0;  // written under the writer lock only
};

UnloadTrace g_trace;

bool take_writer_lock() {
  for (int i = 0; i < kSpinTries; ++i) {
    std::uint8_t expected = 0;
    if (g_table.writer_lock.compare_exchange_weak(expected, 1, std::memory_order_acquire)) return true;
    _mm_pause();
  }
  return false;
}

void release_writer_lock() { g_table.writer_lock.store(0, std::memory_order_release); }

bool wait_for_readers(std::uint64_t index) {
  for (int i = 0; i < kSpinTries; ++i) {
    if (g_table.readers[index].load() == 0) return true;
    _mm_pause();
  }
  return false;
}

// Enters the active buffer as a reader; returns its index or -1.
int enter_reader() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::uint64_t index = g_table.active.load();
    if (index > 1) return -1;
    g_table.readers[index].fetch_add(1);
    if (g_table.active.load() == index) return static_cast<int>(index);
    g_table.readers[index].fetch_sub(1);
  }
  return -1;
}

void leave_reader(int index) { g_table.readers[index].fetch_sub(1, std::memory_order_release); }

bool same_module(const ModuleEntry& a, const ModuleEntry& b) {
  if (a.base != b.base || a.size != b.size) return false;
  for (std::size_t i = 0; i < MODULE_NAME_BYTES; ++i) {
    if (a.name[i] != b.name[i]) return false;
    if (a.name[i] == '\0') return true;
  }
  return true;
}

void record_unload(const ModuleEntry& gone) {
  const std::uint32_t sequence = g_trace.next_sequence++;
  TraceSlot& slot = g_trace.slots[sequence % UNLOAD_TRACE_ENTRIES];
  slot.version.fetch_add(1, std::memory_order_acq_rel);
  UnloadTraceRecord& r = slot.record;
  std::size_t i = 0;
  for (; i + 1 < UNLOADED_NAME_BYTES && gone.name[i] != '\0'; ++i) r.name[i] = gone.name[i];
  for (; i < UNLOADED_NAME_BYTES; ++i) r.name[i] = '\0';
  r.base = gone.base;
  r.size = gone.size;
  r.sequence = sequence;
  r.time_stamp = static_cast<std::uint32_t>(time(nullptr));
  r.checksum = gone.checksum;
  slot.version.fetch_add(1, std::memory_order_release);
}

// Copies the slot when it is stable and usable.
bool read_trace_slot(const TraceSlot& slot, UnloadTraceRecord& out) {
  const std::uint32_t before = slot.version.load(std::memory_order_acquire);
  if (before == 0 || (before & 1) != 0) return false;
  out = slot.record;
  std::atomic_thread_fence(std::memory_order_acquire);
  if (slot.version.load(std::memory_order_relaxed) != before) return false;
  return out.base != 0 && out.size != 0;
}

}  // namespace

namespace detail {

void set_module_name(ModuleEntry& entry, const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '/') base = p + 1;
  }
  std::size_t i = 0;
  for (; i + 1 < MODULE_NAME_BYTES && base[i] != '\0'; ++i) entry.name[i] = base[i];
  for (; i < MODULE_NAME_BYTES; ++i) entry.name[i] = '\0';
}

void apply_module_snapshot(std::span<const ModuleEntry> modules) {
  if (!take_writer_lock()) {
    g_table.missed_updates.fetch_add(1);
    return;
  }
  const std::uint64_t active = g_table.active.load();
  const std::uint64_t target = active > 1 ? 0 : 1 - active;
  if (!wait_for_readers(target)) {
    g_table.missed_updates.fetch_add(1);
    release_writer_lock();
    return;
  }
  if (active <= 1) {
    const Buffer& old = g_table.buffers[active];
    for (std::uint64_t i = 0; i < old.count; ++i) {
      bool still_loaded = false;
      for (const ModuleEntry& m : modules) {
        if (same_module(m, old.entries[i])) {
          still_loaded = true;
          break;
        }
      }
      if (!still_loaded) record_unload(old.entries[i]);
    }
  }
  Buffer& buffer = g_table.buffers[target];
  if (modules.size() > buffer.capacity) {
    // Nobody reads the inactive buffer now, so its storage may be replaced.
    const std::size_t capacity = modules.size() * 2;
    auto* grown = new (std::nothrow) ModuleEntry[capacity];
    if (grown) {
      if (buffer.entries != g_initial_storage[0] && buffer.entries != g_initial_storage[1]) {
        delete[] buffer.entries;
      }
      buffer.entries = grown;
      buffer.capacity = capacity;
    }
  }
  std::uint64_t count = 0;
  for (const ModuleEntry& m : modules) {
    if (count == buffer.capacity) break;
    bool duplicate = false;
    for (std::uint64_t i = 0; i < count; ++i) {
      if (buffer.entries[i].base == m.base) duplicate = true;
    }
    if (!duplicate) buffer.entries[count++] = m;
  }
  buffer.count = count;
  buffer.overflow = modules.size() > buffer.capacity ? modules.size() - buffer.capacity : 0;
  g_table.active.exchange(target);
  g_table.generation.fetch_add(1);
  release_writer_lock();
}

void reset_module_table_for_tests() {
  if (!take_writer_lock()) return;
  for (Buffer& b : g_table.buffers) {
    b.count = 0;
    b.overflow = 0;
  }
  g_table.active.store(0);
  g_table.missed_updates.store(0);
  for (TraceSlot& slot : g_trace.slots) {
    slot.version.store(0);
    slot.record = {};
  }
  g_trace.next_sequence = 0;
  release_writer_lock();
}

}  // namespace detail

bool find_module(std::uint64_t address, ModuleEntry& out) {
  const int index = enter_reader();
  if (index < 0) return false;
  const Buffer& b = g_table.buffers[index];
  bool found = false;
  for (std::uint64_t i = 0; i < b.count; ++i) {
    const ModuleEntry& e = b.entries[i];
    if (e.base <= address && address - e.base < e.size) {
      out = e;
      found = true;
      break;
    }
  }
  leave_reader(index);
  return found;
}

std::optional<ModuleEntry> find_module(std::uint64_t address) {
  ModuleEntry e;
  if (!find_module(address, e)) return std::nullopt;
  return e;
}

ModuleTotals module_table_totals() {
  const int index = enter_reader();
  if (index < 0) return {};
  const Buffer& b = g_table.buffers[index];
  ModuleTotals t{b.overflow != 0, b.count + b.overflow};
  leave_reader(index);
  return t;
}

std::uint64_t module_table_missed_updates() { return g_table.missed_updates.load(); }

bool read_module_table(ModuleVisitor visit, void* context) {
  const int index = enter_reader();
  if (index < 0) return false;
  const Buffer& b = g_table.buffers[index];
  for (std::uint64_t i = 0; i < b.count; ++i) visit(context, b.entries[i]);
  leave_reader(index);
  return true;
}

std::vector<ModuleEntry> module_table_entries() {
  std::vector<ModuleEntry> out;
  read_module_table([](void* ctx, const ModuleEntry& e) { static_cast<std::vector<ModuleEntry>*>(ctx)->push_back(e); },
                    &out);
  return out;
}

UnloadedEntry find_unloaded(std::uint64_t address) {
  UnloadedEntry result;
  result.status = UnloadedEntry::Status::not_found;
  result.base = address;
  result.entry_count = UNLOAD_TRACE_ENTRIES;
  bool any = false, matched = false;
  std::uint32_t highest = 0;
  for (const TraceSlot& slot : g_trace.slots) {
    UnloadTraceRecord r;
    if (!read_trace_slot(slot, r)) continue;
    if (!any || r.sequence > highest) highest = r.sequence;
    any = true;
    if (r.base <= address && address - r.base < r.size && (!matched || r.sequence > result.sequence)) {
      matched = true;
      result.status = UnloadedEntry::Status::found;
      for (std::size_t i = 0; i < UNLOADED_NAME_BYTES; ++i) result.name[i] = r.name[i];
      result.module_base = r.base;
      result.sequence = r.sequence;
      result.time_stamp = r.time_stamp;
      result.checksum = r.checksum;
    }
  }
  result.trace_full = any && highest >= UNLOAD_TRACE_ENTRIES;
  return result;
}

std::size_t read_unload_trace(UnloadVisitor visit, void* context) {
  std::size_t n = 0;
  for (const TraceSlot& slot : g_trace.slots) {
    UnloadTraceRecord r;
    if (!read_trace_slot(slot, r)) continue;
    ++n;
    if (visit) visit(context, r);
  }
  return n;
}

}  // namespace tlib::except
