// Turning settings entries into the values of ConvOptions, clamped to their ranges.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/conv_options.hpp"
#include "core/settings.hpp"

namespace core {

std::string quality_key(std::string_view format);
std::int32_t read_quality(const Settings& settings, std::string_view format);
// A Sequence comes back without a counter: the run attaches its own.
RenameOptions read_rename_options(const Settings& settings);
std::string read_save_subfolder(const Settings& settings);
bool is_valid_folder_name(std::string_view text);
// "threads": how many threads one conversion may use; 0 (the default) means one per processor.
// Callers that start several headless runs at once set it lower.
unsigned read_thread_cap(const Settings& settings);

// Load the settings file, change one key (rewriting the file), release.
void save_setting_str(std::string key, std::string value);
void save_setting_int(std::string key, std::int32_t value);

}  // namespace core
