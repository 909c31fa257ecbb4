/*
 * Turns stored settings into the values a conversion uses. Settings may have been edited by hand
 * or be absent, so each reader has a default, and numbers are clamped or texts checked where a bad
 * one would do harm. The name check is shared by the rename texts and the subfolder, because both
 * end up in paths.
 */
#include "core/options_from_settings.hpp"

#include <algorithm>

#include "utf8_text.hpp"

namespace core {

std::string quality_key(std::string_view format) { return "quality_" + utf8::ascii_lower(format); }

std::int32_t read_quality(const Settings& settings, std::string_view format) {
  // The format's own quality wins over the general one, which wins over 75. The clamp comes last
  // and so covers all three: a stored 10 becomes 40.
  const std::int32_t fallback = setting_int(settings, "quality", 75);
  return std::clamp(setting_int(settings, quality_key(format), fallback), 40, 100);
}

RenameOptions read_rename_options(const Settings& settings) {
  switch (setting_int(settings, "rename", 0)) {
    case 3:
      // 7 stands for upper case, lower case and digits in random_name.
      return Random{static_cast<std::uint32_t>(setting_int(settings, "rename_chars", 7)),
                    static_cast<std::uint64_t>(std::clamp(setting_int(settings, "rename_len", 8), 4, 64))};
    case 2: {
      std::string text = setting_str(settings, "rename_affix", "");
      // A text that cannot be part of a file name turns renaming off instead of being repaired. An
      // empty text passes.
      if (!is_valid_folder_name(text)) return KeepName{};
      return Affix{setting_int(settings, "rename_front", 0) != 0, std::move(text)};
    }
    case 1: {
      std::string text = setting_str(settings, "rename_text", "");
      if (!is_valid_folder_name(text)) return KeepName{};
      // The counter stays null here. Unless one is attached for the run, sequence_name starts from
      // 1 for each file.
      return Sequence{static_cast<std::uint64_t>(std::clamp(setting_int(settings, "rename_digits", 3), 1, 6)),
                      std::move(text), nullptr};
    }
    default:
      return KeepName{};
  }
}

// Empty means no subfolder, which holds for every save mode but 3.
std::string read_save_subfolder(const Settings& settings) {
  static constexpr std::string_view DEFAULT_SUBFOLDER = "Converted";
  if (setting_int(settings, "save", -1) != 3) return {};
  const std::string raw = setting_str(settings, "save_sub", DEFAULT_SUBFOLDER);
  const std::string_view s = utf8::trim_space(raw);
  // "." and ".." pass the name check's character tests but would lead to the source's folder or
  // its parent, so they are tested by hand.
  if (s.empty() || s == "." || s == ".." || !is_valid_folder_name(s)) return std::string(DEFAULT_SUBFOLDER);
  return std::string(s);
}

// An empty text is valid here; a caller that needs a name must test for that itself. The slashes
// keep a text from adding path levels, and the other signs are those Windows forbids, as are a dot
// or a space at the end.
bool is_valid_folder_name(std::string_view text) {
  if (text.empty()) return true;
  for (char c : text) {
    // Without the cast, the bytes of UTF-8 letters would be negative where char is signed, and
    // every name with an accent would be refused.
    if (static_cast<unsigned char>(c) < 0x20) return false;
    if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) return false;
  }
  return text.back() != '.' && text.back() != ' ';
}

void save_setting_str(std::string key, std::string value) {
  Settings s = load_settings();
  set_setting(s, std::move(key), std::move(value));
}

void save_setting_int(std::string key, std::int32_t value) {
  Settings s = load_settings();
  set_setting(s, std::move(key), static_cast<std::int64_t>(value));
}

unsigned read_thread_cap(const Settings& settings) {
  constexpr std::int64_t MAX_THREADS = 1024;
  const std::int64_t n = setting_int(settings, "threads", 0);
  // Anything below 1 gives 0. The upper bound is applied in 64 bits, before the value is narrowed.
  return n < 1 ? 0u : static_cast<unsigned>(std::min(n, MAX_THREADS));
}

}  // namespace core
