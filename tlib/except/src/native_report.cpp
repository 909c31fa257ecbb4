// The native crash report: written inside the signal handler (or the terminate handler) into
// static storage, with no allocation and no lock, then handed to the sender thread.
#define UNW_LOCAL_ONLY
#include <fcntl.h>
#include <libunwind.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "crash_state.hpp"
#include "proc_maps.hpp"
#include "safe_text.hpp"
#include "signal_names.hpp"
#include "tlib/except/log_ring.hpp"
#include "tlib/except/module_table.hpp"
#include "tlib/except/report_text.hpp"
#include "tlib/except/system_info.hpp"

namespace tlib::except::detail {

// Seconds east of UTC, saved outside the handler: localtime_r may lock and read files.
std::atomic<long> g_utc_offset_seconds{0};

namespace {

// The cap also ends a walk over a damaged stack whose frames lead back to each other.
constexpr int kMaxFrames = 48;
constexpr std::uint64_t kStackBytesShown = 4096;

// native_slot.text points straight into this array, so the sender may still be reading it after
// run_native_report has stopped waiting; it must stay static.
char g_report_storage[REPORT_MAX_BYTES];
SafeText g_report(g_report_storage, sizeof g_report_storage);
ucontext_t g_walk_context;  // copy for the execute-fault fallback

// The bound by max covers a name that fills its array and so has no terminating zero.
void append_name(SafeText& t, const char* name, std::size_t max) {
  for (std::size_t i = 0; i < max && name[i] != '\0'; ++i) t.append(name[i]);
}

// Prints the offset from the module's load bias, not from its base, so the figure matches the
// addresses inside the module file. With bias 0x7f1200000000, address 0x7f1200001234 gives offset
// 0x1234.
void append_module_text(SafeText& t, std::uint64_t address) {
  ModuleEntry m;
  if (find_module(address, m)) {
    append_name(t, m.name, MODULE_NAME_BYTES);
    t.append(" + ");
    t.append_hex(address - m.bias, 8);
  } else {
    t.append("(unknown module)");
  }
}

// Shared by the call stack and the stack dump. An address outside the module table gets eight
// question marks, which keep the offset column as wide as for a known one.
void append_address_line(SafeText& t, std::uint64_t address) {
  t.append_hex(address, 16);
  ModuleEntry m;
  if (find_module(address, m)) {
    t.append(" +");
    t.append_hex(address - m.bias, 8);
    t.append(' ');
    append_name(t, m.name, MODULE_NAME_BYTES);
  } else {
    t.append(" +???????? (unknown module)");
  }
  t.append("\r\n");
}

// Each byte of 128 or above becomes its own '?', so a three-byte UTF-8 character prints as three
// marks and the field stays ASCII even if the stored name was cut inside a character.
void append_unloaded(SafeText& t, const UnloadedEntry& u, std::uint64_t address) {
  for (std::size_t i = 0; i < UNLOADED_NAME_BYTES && u.name[i] != '\0'; ++i) {
    t.append(static_cast<unsigned char>(u.name[i]) >= 128 ? '?' : u.name[i]);
  }
  t.append(" +");
  t.append_hex(address - u.module_base, 8);
  t.append(" ts=");
  t.append_hex(u.time_stamp, 8);
  t.append(" sum=");
  t.append_hex(u.checksum, 8);
}

// Works out the calendar date by arithmetic alone, because the C library's time zone functions
// cannot be used in the handler. The offset is whatever was last stored in g_utc_offset_seconds,
// zero if nothing was.
void append_local_time(SafeText& t) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::int64_t s = now.tv_sec + g_utc_offset_seconds.load();
  std::int64_t days = s / 86400, rem = s % 86400;
  // Division truncates toward zero, so times before 1970 need a borrow: s = -3600 gives days 0 and
  // rem -3600, corrected to day -1 and 82800, which is 23:00.
  if (rem < 0) rem += 86400, --days;
  // Civil date from days since 1970 (Howard Hinnant's algorithm).
  days += 719468;
  // Years here start on 1 March, which puts the leap day last. For day 0 the shifted count 719468
  // gives era 4, doe 135080, yoe 369, doy 306 and mp 10, hence day 1, month 1 and year 1969, which
  // the January and February step below raises to 1970.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t y = yoe + era * 400;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  t.append_dec(static_cast<std::uint64_t>(y));
  t.append('-');
  t.append_dec(static_cast<std::uint64_t>(m), 2);
  t.append('-');
  t.append_dec(static_cast<std::uint64_t>(d), 2);
  t.append(' ');
  t.append_dec(static_cast<std::uint64_t>(rem / 3600), 2);
  t.append(':');
  t.append_dec(static_cast<std::uint64_t>(rem / 60 % 60), 2);
  t.append(':');
  t.append_dec(static_cast<std::uint64_t>(rem % 60), 2);
}

// Upper bounds in bytes for the sections that follow the stack dump, worked out before the dump so
// that it cannot use up their room.
struct Estimates {
  std::uint64_t unloaded = 0, modules = 0, notes = 0;
};

// Stack memory holds the sanitizer's red zones; the report reads it as plain words.
__attribute__((no_sanitize_address, noinline)) std::uint64_t read_word(std::uint64_t address) {
  // A bad address would fault again inside the handler, so callers first check alignment and that
  // the mapping is readable. The volatile access makes the compiler perform the load as written.
  return *reinterpret_cast<const volatile std::uint64_t*>(address);
}

bool printable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

}  // namespace

// Tells whether a stack word is probably part of a string; write_report then prints "(text)" in
// place of its value. Five printable bytes of eight are enough. Otherwise the word may be
// little-endian UTF-16: bytes 41 00 42 00 43 00 00 00 have only three printable bytes, but all odd
// bytes are zero and three even ones are printable, so it counts as text.
bool looks_like_text(std::uint64_t v) {
  unsigned char b[8];
  std::memcpy(b, &v, 8);
  int count = 0;
  for (unsigned char c : b) count += printable(c);
  if (count >= 5) return true;
  if (b[1] == 0 && b[3] == 0 && b[5] == 0 && b[7] == 0) {
    return printable(b[0]) + printable(b[2]) + printable(b[4]) + printable(b[6]) >= 3;
  }
  return false;
}

namespace {

// Collects what went wrong while earlier sections were written, since the notes section comes
// after them. heading_written is shared by the log lines and the report's own notes, so the
// heading appears once, and not at all when there is nothing to say.
struct Notes {
  bool frame = false, stack_skipped = false, stack_dropped = false, trace_full = false;
  std::uint32_t trace_entries = 0;
  bool heading_written = false;
};

void notes_heading(SafeText& t, Notes& n) {
  if (!n.heading_written) t.append("\r\nnotes:\r\n");
  n.heading_written = true;
}

struct LogContext {
  SafeText* text;
  Notes* notes;
};

// The unloaded list, most recent first: repeatedly the highest sequence below the last one.
void append_unloaded_list(SafeText& t) {
  bool first = true;
  // Selecting the next highest sequence on every pass needs no memory for sorting, at the cost of
  // rereading the whole trace per line. Sequences 7, 9, 8 come out as 9, 8, 7, and the pass with
  // below = 7 finds nothing and ends the loop.
  std::uint64_t below = UINT64_MAX;
  while (true) {
    struct Best {
      bool found = false;
      UnloadTraceRecord r{};
      std::uint64_t below;
    } best;
    best.below = below;
    read_unload_trace(
        [](void* ctx, const UnloadTraceRecord& r) {
          auto& b = *static_cast<Best*>(ctx);
          if (r.sequence < b.below && (!b.found || r.sequence > b.r.sequence)) {
            b.r = r;
            b.found = true;
          }
        },
        &best);
    if (!best.found) break;
    if (first) t.append("\r\nunloaded:\r\n");
    first = false;
    t.append_hex(best.r.base, 16);
    t.append("  ");
    t.append_hex(best.r.size, 8);
    t.append("  #");
    t.append_dec(best.r.sequence);
    t.append("  ts=");
    t.append_hex(best.r.time_stamp, 8);
    t.append(" sum=");
    t.append_hex(best.r.checksum, 8);
    t.append("  ");
    for (std::size_t i = 0; i < UNLOADED_NAME_BYTES && best.r.name[i] != '\0'; ++i) {
      t.append(static_cast<unsigned char>(best.r.name[i]) >= 128 ? '?' : best.r.name[i]);
    }
    t.append("\r\n");
    below = best.r.sequence;
  }
}

// Describes the mapping around the address: none is "free", one without any permission is
// "reserved", a file mapping is "image" only if the module table also knows the address, and the
// rest is "mapped" or "private".
void append_region_kind(SafeText& t, std::uint64_t address, Notes& notes) {
  t.append("fault region      : ");
  Mapping m;
  if (!find_mapping(address, m)) {
    t.append("free");
  } else if (!m.read && !m.write && !m.execute) {
    t.append("reserved ");
    t.append_hex(m.start, 16);
  } else {
    ModuleEntry mod;
    const bool image = m.file_backed && find_module(address, mod);
    t.append(image ? "image " : m.file_backed ? "mapped " : "private ");
    t.append_hex(m.start, 16);
    t.append(' ');
    if (m.read) t.append('r');
    if (m.write) t.append('w');
    if (m.execute) t.append('x');
  }
  // Asked whatever the mapping is, because the range of an unloaded module may be free or already
  // reused.
  const UnloadedEntry u = find_unloaded(address);
  if (u.status == UnloadedEntry::Status::found) {
    t.append(" (unloaded ");
    append_unloaded(t, u, address);
    t.append(')');
  } else if (u.status == UnloadedEntry::Status::not_found && u.trace_full) {
    // With a full trace, a miss proves nothing: the matching entry may have been discarded. The
    // note tells the reader so.
    notes.trace_full = true;
    notes.trace_entries = u.entry_count;
  }
  t.append("\r\n");
}

// The call stack through libunwind, at most kMaxFrames lines.
void append_call_stack(SafeText& t, const NativeFault& f, Notes& notes) {
  if (!f.context) {
    append_address_line(t, f.fault_address);
    return;
  }
  unw_cursor_t cursor;
  // The fallback below rewrites RIP and RSP, so the walk runs on a copy and the fault's own
  // context keeps its values.
  std::memcpy(&g_walk_context, f.context, sizeof g_walk_context);
  // In a signal context the instruction pointer is the faulting instruction itself, not a return
  // address. The flag tells libunwind not to look up the first frame as if it followed a call.
  const int flags = f.signal != 0 ? UNW_INIT_SIGNAL_FRAME : 0;
  if (unw_init_local2(&cursor, reinterpret_cast<unw_context_t*>(&g_walk_context), flags) != 0) {
    append_address_line(t, f.fault_address);
    return;
  }
  for (int line = 0; line < kMaxFrames; ++line) {
    unw_word_t ip = 0;
    unw_get_reg(&cursor, UNW_REG_IP, &ip);
    // A zero address is printed on the first line, where it means a call through a null pointer;
    // later it marks the end of the stack.
    if (ip == 0 && line != 0) break;
    append_address_line(t, ip);
    ModuleEntry m;
    const bool execute_fault = line == 0 && f.access == 8 && ip == f.fault_address;
    if (execute_fault && !find_module(ip, m)) {
      // A jump into nothing has no unwind data: take [rsp] as the return address.
      const auto rsp = static_cast<std::uint64_t>(f.context->uc_mcontext.gregs[REG_RSP]);
      Mapping stack;
      if (rsp % 8 == 0 && find_mapping(rsp, stack) && stack.read && rsp + 8 <= stack.end) {
        const std::uint64_t ret = read_word(rsp);
        if (find_module(ret, m)) {
          g_walk_context.uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(ret);
          g_walk_context.uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(rsp + 8);
          notes.frame = true;
          if (unw_init_local2(&cursor, reinterpret_cast<unw_context_t*>(&g_walk_context), 0) == 0) continue;
        }
      }
      break;
    }
    // Zero means the outermost frame and a negative value an error; either way the lines already
    // written stay.
    if (unw_step(&cursor) <= 0) break;
  }
}

// Writes the report from top to bottom in one pass. The head and system texts come ready made from
// system_info(), which must not be null. Room for the last sections is held back first and
// released step by step, so the stack dump is the part that gives way when space runs out.
void write_report(const NativeFault& f) {
  const SystemInfo& info = *system_info();
  SafeText& t = g_report;
  t.clear();
  Notes notes;

  t.append(info.head_text);
  t.append(exception_name(f));
  t.append(" in ");
  append_module_text(t, f.fault_address);
  // The access kind is left out when it is unknown (negative) and for a stack overflow.
  if (f.signal == SIGSEGV && f.access >= 0 && !is_stack_overflow(f)) {
    t.append(f.access == 1 ? " (write)" : f.access == 8 ? " (execute)" : " (read)");
  }
  t.append(info.system_text);
  t.append("date/time         : ");
  append_local_time(t);
  t.append("\r\nup time           : ");
  const std::uint64_t now = tick_ms();
  // A clock reading at or before the start tick gives 0 instead of wrapping to a huge unsigned
  // number. An up time of 3,725,000 ms splits into 1 hour, 2 minutes and 5 seconds.
  const std::uint64_t up = now > info.start_tick ? now - info.start_tick : 0;
  t.append_dec(up / 3'600'000, 2);
  t.append(':');
  t.append_dec(up / 60'000 % 60, 2);
  t.append(':');
  t.append_dec(up / 1000 % 60, 2);
  const std::uint32_t tid = current_thread_id();
  t.append("\r\nthread id         : ");
  t.append_dec(tid);
  t.append("\r\nexception type    : native\r\nexception code    : ");
  if (f.signal == 0) {
    t.append("std::terminate");
  } else {
    t.append(signal_name(f.signal));
    t.append(" (");
    t.append_dec(static_cast<std::uint64_t>(f.signal));
    t.append(") ");
    t.append(code_name(f.signal, f.code));
    t.append(" (");
    if (f.code < 0) t.append('-');
    // Widened before negating, since the lowest int has no positive counterpart. SI_TKILL, which
    // is -6, prints as a minus sign and 6.
    t.append_dec(static_cast<std::uint64_t>(f.code < 0 ? -static_cast<std::int64_t>(f.code) : f.code));
    t.append(')');
  }
  t.append("\r\nfault address     : ");
  t.append_hex(f.fault_address, 16);
  t.append("\r\nfault module      : ");
  append_module_text(t, f.fault_address);
  t.append("\r\n");
  ModuleEntry m;
  if (!find_module(f.fault_address, m)) {
    const UnloadedEntry u = find_unloaded(f.fault_address);
    if (u.status == UnloadedEntry::Status::found) {
      t.append("fault unloaded    : ");
      append_unloaded(t, u, f.fault_address);
      t.append("\r\n");
    }
  }
  const bool memory_fault = f.signal == SIGSEGV || f.signal == SIGBUS;
  // For SIGSEGV and SIGBUS the region of interest is the one around the accessed address; for
  // other faults it is that of the code address.
  append_region_kind(t, memory_fault ? f.operand : f.fault_address, notes);
  if (memory_fault) {
    t.append("fault operand     : ");
    t.append_hex(f.operand, 16);
    t.append("\r\n");
  }

  std::uint64_t rsp = 0, stack_end = 0;
  bool stack_readable = false;
  if (f.context) {
    const greg_t* g = f.context->uc_mcontext.gregs;
    auto reg = [&](const char* label, int index) {
      t.append(label);
      t.append_hex(static_cast<std::uint64_t>(g[index]), 16);
    };
    reg("registers         : rip=", REG_RIP);
    reg(" rsp=", REG_RSP);
    reg(" rbp=", REG_RBP);
    reg("\r\n                    rax=", REG_RAX);
    reg(" rcx=", REG_RCX);
    reg(" rdx=", REG_RDX);
    reg("\r\n                    rbx=", REG_RBX);
    reg(" rsi=", REG_RSI);
    reg(" rdi=", REG_RDI);
    t.append("\r\n");
    rsp = static_cast<std::uint64_t>(g[REG_RSP]);
    Mapping stack;
    // After a crash rsp can hold anything, so it is used only if it is aligned and lies in a
    // readable mapping. Otherwise the dump is skipped and a note says so.
    if (rsp % 8 == 0 && find_mapping(rsp, stack) && stack.read) {
      stack_readable = true;
      stack_end = stack.end;
    }
  }
  std::uint64_t stack_bytes = 0;
  if (stack_readable) {
    // Bounded by the end of the mapping so that the dump never reads past it: with 1024 bytes left
    // above rsp it covers 128 words, with more than 4096 left it covers 512.
    stack_bytes = stack_end - rsp < kStackBytesShown ? stack_end - rsp : kStackBytesShown;
    stack_bytes &= ~std::uint64_t{7};
    t.append("stack start       : ");
    t.append_hex(rsp, 16);
    t.append("\r\nstack read        : ");
    t.append_dec(stack_bytes);
    t.append("\r\n");
  } else {
    notes.stack_skipped = true;
  }

  t.append(info.callstack_text);
  t.append(tid == info.main_thread_id ? "main thread ($" : "thread ($");
  t.append_hex(tid, 4, true);
  t.append("):\r\n");
  append_call_stack(t, f, notes);

  Estimates est;
  // Called without a callback, just for the number of records.
  const std::size_t usable = read_unload_trace(nullptr, nullptr);
  // The 13 is the length of the "unloaded:" heading with its line breaks, and the 12 below that of
  // "modules:". A module line takes its name plus 20: 16 hex digits, two spaces and a line break.
  est.unloaded = usable ? 165 * usable + 13 : 0;
  est.modules = 12;
  read_module_table([](void* ctx, const ModuleEntry& e) { *static_cast<std::uint64_t*>(ctx) += safe_strlen(e.name) + 20; },
                    &est.modules);
  est.notes = 522;
  read_log_ring([](void* ctx, const char*, std::size_t n) { *static_cast<std::uint64_t*>(ctx) += n + 2; }, &est.notes);

  if (stack_readable) {
    t.set_reserve(est.unloaded + est.modules + est.notes);
    const std::size_t before = t.length();
    t.append("\r\nstack:\r\n");
    for (std::uint64_t i = 0; i < stack_bytes / 8; ++i) {
      const std::uint64_t value = read_word(rsp + i * 8);
      // Words that point into a module are likely return addresses and are listed at any depth.
      // Others appear only among the first eight, so a plain number at rsp+0x48 is left out.
      if (find_module(value, m)) {
        t.append("rsp+");
        t.append_hex(i * 8, 4);
        t.append("  ");
        append_address_line(t, value);
      } else if (i < 8) {
        t.append("rsp+");
        t.append_hex(i * 8, 4);
        t.append("  ");
        if (looks_like_text(value)) {
          t.append("(text)\r\n");
        } else {
          t.append_hex(value, 16);
          t.append("\r\n");
        }
      }
    }
    // A dump that hit the limit is removed whole, back to the length before its heading, rather
    // than left cut off.
    if (t.at_limit()) {
      t.set_length(before);
      notes.stack_dropped = true;
    }
  }

  // The notes may now use their own share, while the two lists after them stay covered; each later
  // set_reserve call frees one section more.
  t.set_reserve(est.unloaded + est.modules);
  LogContext lc{&t, &notes};
  read_log_ring(
      [](void* ctx, const char* text, std::size_t n) {
        auto& c = *static_cast<LogContext*>(ctx);
        // Leaving before the heading call keeps a ring of empty entries from producing a bare
        // heading.
        if (n == 0) return;
        notes_heading(*c.text, *c.notes);
        c.text->append(text, n);
        c.text->append("\r\n");
      },
      &lc);
  const ModuleTotals totals = module_table_totals();
  const std::uint64_t missed = module_table_missed_updates();
  if (f.extra_note || notes.frame || notes.stack_skipped || notes.stack_dropped || notes.trace_full ||
      totals.truncated || missed != 0) {
    notes_heading(t, notes);
    if (f.extra_note) {
      t.append(f.extra_note);
      t.append("\r\n");
    }
    if (notes.frame) t.append("tlib: frame 2+ assumes [rsp] is the return address (execute fault, no unwind info)\r\n");
    if (notes.stack_skipped) t.append("tlib: stack section skipped (rsp outside thread stack)\r\n");
    if (notes.stack_dropped) t.append("tlib: stack section dropped (report size limit)\r\n");
    if (notes.trace_full) {
      t.append("tlib: unload trace full (");
      t.append_dec(notes.trace_entries);
      t.append(" entries, oldest discarded)\r\n");
    }
    if (totals.truncated) {
      t.append("tlib: module table full (");
      t.append_dec(totals.total);
      t.append(" loaded, list truncated)\r\n");
    }
    if (missed != 0) {
      t.append("tlib: module table update missed (");
      t.append_dec(missed);
      t.append(")\r\n");
    }
  }

  t.set_reserve(est.unloaded);
  struct ModCtx {
    SafeText* t;
    bool first;
  } mc{&t, true};
  read_module_table(
      [](void* ctx, const ModuleEntry& e) {
        auto& c = *static_cast<ModCtx*>(ctx);
        if (c.first) c.t->append("\r\nmodules:\r\n");
        c.first = false;
        c.t->append_hex(e.base, 16);
        c.t->append("  ");
        append_name(*c.t, e.name, MODULE_NAME_BYTES);
        c.t->append("\r\n");
      },
      &mc);
  t.set_reserve(0);
  append_unloaded_list(t);
}

// Keeps a copy beside the crash box's argument vector, for the box to show.
void write_report_file() {
  const char* path = crash_box_report_path();
  if (!path) return;
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::size_t done = 0;
  // write may accept only part of the data, so the loop goes on from done and retries after a
  // signal. Any other failure leaves a shortened file.
  while (done < g_report.length()) {
    const ssize_t n = write(fd, g_report.data() + done, g_report.length() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

void sleep_ms(long ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1'000'000};
  // nanosleep stores the unslept time back into ts, so an interruption does not lengthen the total
  // wait.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

}  // namespace

// Hands out the static buffer itself, not a copy; the next write_report overwrites it.
const char* native_report_text(std::uint64_t& length) {
  length = g_report.length();
  return g_report.data();
}

// Runs the whole sequence after a native fault: write the report, pass it to the sender, wait a
// bounded time, then restart or show the box. Returns true as soon as restart_after_crash does. A
// fault in a GPU driver tries the restart first, before any report is written, and does not try
// again later.
bool run_native_report(const NativeFault& f) {
  const SystemInfo& info = *system_info();
  bool driver_fault = false;
  ModuleEntry m;
  if (find_module(f.fault_address, m) && is_gpu_driver_module(m.name)) {
    driver_fault = true;
    if (restart_after_crash(true)) return true;
  }
  write_report(f);

  CrashState& s = crash_state();
  const int handle = s.sender_handle.load();
  if (g_report.length() != 0 && handle >= 0) {
    // pending must be set last: the sender reads text and length once it has seen pending. done is
    // cleared before that, or a 1 left from earlier would end the wait at once.
    s.native_slot.text.exchange(g_report.data());
    s.native_slot.length.exchange(g_report.length());
    s.native_slot.done.exchange(0);
    s.native_slot.pending.exchange(1);
    wake_sender();
    const std::uint64_t start = tick_ms();
    // The configured wait is counted in nanoseconds and converted to milliseconds for tick_ms.
    // When it runs out, the crash path goes on without the sender.
    const auto wait_ms = static_cast<std::uint64_t>(info.config.native_send_wait.count() / 1'000'000);
    while (s.native_slot.done.load(std::memory_order_acquire) == 0 && tick_ms() - start < wait_ms) sleep_ms(5);
  }
  if (!driver_fault && restart_after_crash(false)) return true;
  if (info.config.crash_message_box && crash_box_report_path()) {
    // The file has to exist before the box starts, because the box reads it.
    write_report_file();
    show_crash_box_signal_safe();
  }
  return false;
}

}  // namespace tlib::except::detail
