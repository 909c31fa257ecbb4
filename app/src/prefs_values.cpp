#include "app/prefs_values.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

#include "core/options_from_settings.hpp"
#include "core/settings.hpp"
#include "core/translate.hpp"

namespace app::prefs {

namespace {

constexpr std::string_view SPACE = " \t\r\n\f\v";
constexpr std::string_view ELLIPSIS = "\u2026";

std::size_t code_points(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::int32_t stored_int(std::string_view key, std::int32_t fallback) {
  return core::setting_int(core::load_settings(), key, fallback);
}

}  // namespace

std::optional<std::int32_t> parse_number(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  }
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string_view trim_space(std::string_view text) {
  const auto first = text.find_first_not_of(SPACE);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(SPACE) - first + 1);
}

std::int32_t quality_from_text(std::string_view text) {
  return std::clamp(parse_number(trim_space(text)).value_or(QUALITY_DEFAULT), QUALITY_MIN, QUALITY_MAX);
}

std::int32_t rename_len_from_text(std::string_view text) {
  return std::clamp(parse_number(trim_space(text)).value_or(RENAME_LEN_DEFAULT), RENAME_LEN_MIN, RENAME_LEN_MAX);
}

std::optional<std::int32_t> rename_chars_after(std::int32_t stored, std::int32_t bit, bool checked) {
  const std::int32_t c = checked ? (stored | bit) : (stored & ~bit);
  if ((c & RENAME_CHARS_ALL) == 0) return std::nullopt;
  return c;
}

bool is_valid_save_sub(std::string_view text) {
  const std::string_view v = trim_space(text);
  return !v.empty() && v != "." && v != ".." && core::is_valid_folder_name(v);
}

std::string save_folder_display(std::string_view folder) {
  std::string_view p = folder;
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t slash = p.find('/', start);
    parts.push_back(p.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (code_points(p) < SAVE_DISPLAY_SHORTEN_FROM || parts.size() < 3) return std::string(p);
  return std::string(parts.front()) + "/" + std::string(ELLIPSIS) + "/" + std::string(parts.back());
}

std::string_view save_option_for(std::int32_t save) {
  if (save == 2) return "2";
  if (save == 3) return "3";
  return "1";
}

std::int32_t drag_key_shown(std::int32_t stored, std::int32_t fallback) {
  return stored >= 0 && stored <= 3 ? stored : fallback;
}

std::string language_option_for(std::string_view stored) {
  const auto code = core::lang_from_system(stored);
  return code ? std::string(*code) : std::string("system");
}

std::int32_t store_quality(std::string_view format, std::string_view text) {
  const std::int32_t q = quality_from_text(text);
  core::save_setting_int(core::quality_key(format), q);
  return q;
}

std::int32_t store_rename_len(std::string_view text) {
  const std::int32_t n = rename_len_from_text(text);
  core::save_setting_int("rename_len", n);
  return n;
}

std::optional<std::int32_t> store_rename_chars(std::int32_t bit, bool checked) {
  const auto c = rename_chars_after(stored_int("rename_chars", RENAME_CHARS_DEFAULT), bit, checked);
  if (c) core::save_setting_int("rename_chars", *c);
  return c;
}

std::int32_t store_rename_mode(std::string_view text) {
  const std::int32_t n = parse_number(text).value_or(0);
  core::save_setting_int("rename", n);
  return n;
}

std::optional<std::int32_t> store_rename_field(std::string_view key, std::string_view text) {
  const auto n = parse_number(text);
  if (n) core::save_setting_int(std::string(key), *n);
  return n;
}

bool store_name_part(std::string_view key, std::string_view text) {
  if (!core::is_valid_folder_name(text)) return false;
  core::save_setting_str(std::string(key), std::string(text));
  return true;
}

std::int32_t store_flag(std::string_view key, bool on) {
  core::save_setting_int(std::string(key), on ? 1 : 0);
  return on ? 1 : 0;
}

std::int32_t store_save_mode(std::string_view text) {
  const std::int32_t n = parse_number(text).value_or(1);
  core::save_setting_int("save", n);
  return n;
}

bool store_save_sub(std::string_view text) {
  if (!is_valid_save_sub(text)) return false;
  core::save_setting_str("save_sub", std::string(trim_space(text)));
  return true;
}

std::optional<std::int32_t> store_drag_key(std::string_view key, std::string_view text) {
  return store_rename_field(key, text);
}

void store_text(std::string_view key, std::string_view text) { core::save_setting_str(std::string(key), std::string(text)); }

void store_save_folder(std::string_view folder) {
  store_text("savepath", folder);
  core::save_setting_int("save", SAVE_CHOSEN_FOLDER);
}

}  // namespace app::prefs
