// What the main window knows besides its document: the conversion list, the selection and the
// run's flags. Kept apart from Qt so the rules can be tested on their own.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "app/headless.hpp"
#include "app/worker_channel.hpp"
#include "core/input_list.hpp"

namespace app {

struct Selection {
  std::set<std::size_t> rows;
  std::optional<std::size_t> anchor;
};

// Mouse buttons and modifier bits as the document's events give them.
inline constexpr std::int32_t BUTTON_PRIMARY = 0;
inline constexpr std::int32_t BUTTON_SECONDARY = 2;
inline constexpr std::int32_t MOD_SHIFT = 1;
inline constexpr std::int32_t MOD_CTRL = 2;

// A press on row `row` (none: the list's background) changes the selection.
void apply_list_press(Selection& selection, std::optional<std::size_t> row, std::int32_t button,
                      std::int32_t modifiers);

// "data-i" values: unsigned decimal with an optional "+"; anything else is no row.
std::optional<std::size_t> parse_row_index(std::string_view text);

// "width:25.00%" for 1 of 4; 0 when total is 0.
std::string progress_style(std::uint64_t done, std::uint64_t total);

// The state byte's source text (translated by the caller): "준비", "변환", "성공", "실패".
std::string_view state_source_text(std::uint8_t state);

// The size field: 1..30000 as typed, else 540 in height mode and 640 otherwise.
std::int32_t read_size_text(std::string_view text, std::int32_t mode);
std::string digits_only(std::string_view text);

struct MainState {
  core::InputList list;
  Selection selection;
  std::map<std::size_t, std::string> reasons;  // failure reason per entry of the last run
  std::optional<WorkerReceiver> receiver;
  std::uint64_t total = 0;
  bool converting = false;
  bool close_requested = false;
  bool auto_mode = false;
  bool auto_done = false;
  bool remove_after_run = false;
  std::string format = "JPG";  // the current output format
  std::string run_format;      // the format of the last run
  std::string save_folder;
  std::string theme = "system";  // the theme setting, normalised
};

// The convert button's text in the current state (translated).
std::string convert_caption(const MainState& state);

// Applies one worker message to the list; true when it was the end of the run.
bool apply_worker_message(MainState& state, const WorkerMsg& msg);

// After the end message: with "after_remove", the succeeded entries leave the list; true when
// the list changed.
bool remove_succeeded(MainState& state);

}  // namespace app
