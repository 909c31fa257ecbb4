// Watching a child's process group from /proc, for the tests that cancel child processes.
#pragma once

#include <dirent.h>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "qv/test_support.hpp"

namespace platform::test {

// Live (not zombie or dead) processes whose process group is `pgid`; -1 when /proc is unreadable.
inline int live_members(long pgid) {
  int count = 0;
  DIR* d = opendir("/proc");
  if (!d) return -1;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    const std::string stat = qv::test::read_text_if_there(std::filesystem::path("/proc") / e->d_name / "stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size()) continue;
    const char state = stat[close + 2];
    // Fields after the state: ppid, pgrp.
    std::size_t p = stat.find(' ', close + 4);
    if (p == std::string::npos) continue;
    long pgrp = 0;
    std::from_chars(stat.data() + p + 1, stat.data() + stat.size(), pgrp);
    if (pgrp == pgid && state != 'Z' && state != 'X') ++count;
  }
  closedir(d);
  return count;
}

// The decimal number a child wrote into a file (its process id, say); 0 when there is none.
inline long read_number(const std::filesystem::path& p) {
  const std::string t = qv::test::read_text(p);
  long v = 0;
  std::from_chars(t.data(), t.data() + t.size(), v);
  return v;
}

// Whether every process of the group is gone within `limit`, checked every 5 ms.
inline bool group_gone_within(long pgid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  do {
    if (live_members(pgid) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < end);
  return live_members(pgid) == 0;
}

}  // namespace platform::test
