#include "tlib/except/log_ring.hpp"

#include <atomic>
#include <cstring>

#include "platform/utf8.hpp"

namespace tlib::except {

namespace {

struct LogSlot {
  char text[LOG_LINE_MAX_BYTES];
  std::uint64_t length;
  std::uint64_t sequence;  // line number + 1; 0 for a slot never written
  std::atomic<std::uint8_t> busy;
};

struct LogRing {
  std::atomic<std::uint64_t> counter{0};
  LogSlot slots[LOG_RING_SLOTS];
};

constinit LogRing g_ring{};

bool claim(LogSlot& slot) {
  std::uint8_t expected = 0;
  return slot.busy.compare_exchange_strong(expected, 1, std::memory_order_acquire);
}

}  // namespace

void log_line(const char* text, std::size_t length) {
  const std::uint64_t n = g_ring.counter.fetch_add(1);
  LogSlot& slot = g_ring.slots[n & (LOG_RING_SLOTS - 1)];
  if (!claim(slot)) return;
  std::size_t k = length < LOG_LINE_MAX_BYTES ? length : LOG_LINE_MAX_BYTES;
  if (k < length) {
    // Never split a UTF-8 character at the cut.
    while (k > 0 && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80) --k;
  }
  for (std::size_t i = 0; i < k; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    slot.text[i] = c < 33 ? ' ' : static_cast<char>(c);
  }
  slot.length = k;
  slot.sequence = n + 1;
  slot.busy.store(0, std::memory_order_release);
}

void read_log_ring(LogLineVisitor visit, void* context) {
  const std::uint64_t end = g_ring.counter.load();
  const std::uint64_t start = end >= LOG_RING_SLOTS ? end - LOG_RING_SLOTS : 0;
  for (std::uint64_t i = start; i < end; ++i) {
    LogSlot& slot = g_ring.slots[i & (LOG_RING_SLOTS - 1)];
    if (!claim(slot)) continue;
    char copy[LOG_LINE_MAX_BYTES];
    std::size_t length = 0;
    const bool current = slot.sequence == i + 1;
    if (current) {
      length = slot.length < LOG_LINE_MAX_BYTES ? slot.length : LOG_LINE_MAX_BYTES;
      for (std::size_t j = 0; j < length; ++j) copy[j] = slot.text[j];
    }
    slot.busy.store(0, std::memory_order_release);
    if (current) visit(context, copy, length);
  }
}

std::vector<std::string> log_ring_lines() {
  std::vector<std::string> lines;
  lines.reserve(LOG_RING_SLOTS);
  read_log_ring(
      [](void* ctx, const char* text, std::size_t length) {
        static_cast<std::vector<std::string>*>(ctx)->push_back(platform::utf8_lossy({text, length}));
      },
      &lines);
  return lines;
}

}  // namespace tlib::except
