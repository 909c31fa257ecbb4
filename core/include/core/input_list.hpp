// The conversion list: files added by path or found in folders, each named by its format.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace core {

struct InputEntry {
  std::filesystem::path path;
  std::string name;    // file name for display (non-UTF-8 replaced)
  std::string format;  // "JPG", "PNG", … or the upper-cased extension
  std::uint8_t state = 0;
};

struct InputList {
  std::vector<InputEntry> entries;
  std::unordered_set<std::string> paths;  // exact path bytes
};

// At most this many leading bytes are read to name a file's format.
inline constexpr std::size_t SNIFF_BYTES = 526;

// Format name from the leading bytes, else from the upper-cased extension; none: not listed.
std::optional<std::string> sniff_format(std::span<const std::uint8_t> head, std::string_view upper_ext);

// `skip_links`: symbolic links are ignored (the folder walk); paths the user gave are followed.
void add_input_path(InputList& list, const std::filesystem::path& path, bool skip_links);
void add_input_file(InputList& list, const std::filesystem::path& path);
void remove_list_entries(InputList& list, std::span<const std::size_t> indices);

}  // namespace core
