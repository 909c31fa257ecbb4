// What each control of the preferences page stores: the value rules (numbers, bounds,
// defaults) and the settings writes behind the listeners. Every write loads the settings file,
// sets one key and writes the file back at once, so a "/conv" run sees it straight away.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app::prefs {

inline constexpr std::int32_t QUALITY_MIN = 40;
inline constexpr std::int32_t QUALITY_MAX = 100;
inline constexpr std::int32_t QUALITY_DEFAULT = 75;
inline constexpr std::int32_t RENAME_LEN_MIN = 4;
inline constexpr std::int32_t RENAME_LEN_MAX = 64;
inline constexpr std::int32_t RENAME_LEN_DEFAULT = 8;
inline constexpr std::int32_t RENAME_CHARS_DEFAULT = 7;
inline constexpr std::int32_t RENAME_CHARS_ALL = 1 | 2 | 4 | 8;
inline constexpr std::int32_t DRAG_HOLD_DEFAULT = 0;
inline constexpr std::int32_t DRAG_TAP_DEFAULT = 3;
inline constexpr std::string_view DEFAULT_SUBFOLDER = "Converted";
inline constexpr std::int32_t SAVE_CHOSEN_FOLDER = 2;
// Folders shorter than this are shown whole in the save select.
inline constexpr std::size_t SAVE_DISPLAY_SHORTEN_FROM = 21;

// A signed 32-bit decimal with an optional leading "+" or "-", nothing else; none for an empty
// text, a lone sign, any other character or a value outside the range.
std::optional<std::int32_t> parse_number(std::string_view text);
std::string_view trim_space(std::string_view text);

// The quality field: trimmed, 75 when not a number, clamped to 40..100.
std::int32_t quality_from_text(std::string_view text);
// The random-name length: trimmed, 8 when not a number, clamped to 4..64.
std::int32_t rename_len_from_text(std::string_view text);
// The character classes after one box changed; none when no class would be left.
std::optional<std::int32_t> rename_chars_after(std::int32_t stored, std::int32_t bit, bool checked);
// The sub-folder name: trimmed, not empty, not "." or "..", and a valid folder name.
bool is_valid_save_sub(std::string_view text);
// The save folder as the select shows it: trailing slashes removed; from 21 characters and
// three parts on, the first part, "/…/" and the last part ("/…/Converted").
std::string save_folder_display(std::string_view folder);
// The save option shown for the stored "save" value: "2", "3", else "1".
std::string_view save_option_for(std::int32_t save);
// A stored drag key outside 0..3 shows its default.
std::int32_t drag_key_shown(std::int32_t stored, std::int32_t fallback);
// The language option shown for the stored "language" text: its code, or "system".
std::string language_option_for(std::string_view stored);

// The listeners' writes. Each returns what was stored, or none when nothing was.
std::int32_t store_quality(std::string_view format, std::string_view text);
std::int32_t store_rename_len(std::string_view text);
std::optional<std::int32_t> store_rename_chars(std::int32_t bit, bool checked);
std::int32_t store_rename_mode(std::string_view text);
// "rename_digits" and "rename_front": only a number is stored.
std::optional<std::int32_t> store_rename_field(std::string_view key, std::string_view text);
// "rename_text" and "rename_affix": only a valid name part is stored.
bool store_name_part(std::string_view key, std::string_view text);
std::int32_t store_flag(std::string_view key, bool on);
// "save": the option's value, 1 when not a number. "pick" is the caller's business.
std::int32_t store_save_mode(std::string_view text);
bool store_save_sub(std::string_view text);
std::optional<std::int32_t> store_drag_key(std::string_view key, std::string_view text);
void store_text(std::string_view key, std::string_view text);
// A folder chosen with the picker: "savepath" is that folder and "save" the chosen-folder choice.
void store_save_folder(std::string_view folder);

}  // namespace app::prefs
