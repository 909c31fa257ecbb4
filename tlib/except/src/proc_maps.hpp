// Looking up one address in /proc/self/maps with plain system calls, for the signal handler.
#pragma once

#include <cstdint>

namespace tlib::except::detail {

struct Mapping {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool read = false, write = false, execute = false, shared = false;
  bool file_backed = false;  // a path that is not a [pseudo] name
  bool pseudo = false;       // [heap], [stack], [vdso]...
};

// False when no mapping holds the address or the file cannot be read.
bool find_mapping(std::uint64_t address, Mapping& out);

}  // namespace tlib::except::detail
