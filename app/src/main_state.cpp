#include "app/main_state.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "core/translate.hpp"

namespace app {

void apply_list_press(Selection& selection, std::optional<std::size_t> row, std::int32_t button,
                      std::int32_t modifiers) {
  const bool shift = (modifiers & MOD_SHIFT) != 0;
  const bool ctrl = (modifiers & MOD_CTRL) != 0;
  if (!row) {
    if (button == BUTTON_PRIMARY && !shift && !ctrl) selection.rows.clear();
    return;
  }
  const std::size_t i = *row;
  if (button == BUTTON_SECONDARY) {
    // A right click on the selection keeps it, so the list menu acts on all of it.
    if (selection.rows.contains(i)) return;
    selection.rows = {i};
    selection.anchor = i;
  } else if (shift) {
    const std::size_t from = selection.anchor.value_or(i);
    if (!ctrl) selection.rows.clear();
    for (std::size_t k = std::min(from, i); k <= std::max(from, i); ++k) selection.rows.insert(k);
  } else if (ctrl) {
    if (!selection.rows.erase(i)) selection.rows.insert(i);
    selection.anchor = i;
  } else {
    selection.rows = {i};
    selection.anchor = i;
  }
}

std::optional<std::size_t> parse_row_index(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::size_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string progress_style(std::uint64_t done, std::uint64_t total) {
  const float percent = total == 0 ? 0.0f : static_cast<float>(done) * 100.0f / static_cast<float>(total);
  char text[48];
  std::snprintf(text, sizeof text, "width:%.2f%%", static_cast<double>(percent));
  return text;
}

std::string_view state_source_text(std::uint8_t state) {
  switch (state) {
    case 1: return "변환";
    case 2: return "성공";
    case 3: return "실패";
    default: return "준비";
  }
}

std::int32_t read_size_text(std::string_view text, std::int32_t mode) {
  const std::int32_t fallback = mode == 2 ? DEFAULT_RESIZE_HEIGHT : DEFAULT_RESIZE_WIDTH;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.starts_with('+')) text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return fallback;
  return value >= 1 && value <= MAX_RESIZE_SIDE ? value : fallback;
}

std::string digits_only(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

std::string convert_caption(const MainState& state) {
  if (state.converting) return "\u2026";
  if (state.auto_mode && state.auto_done) return core::tr_format("%s 로 변환완료", {state.run_format});
  return core::tr_format("%s 로 변환하기", {state.format});
}

bool apply_worker_message(MainState& state, const WorkerMsg& msg) {
  if (msg.kind == WorkerMsg::Kind::Finished) return true;
  if (msg.index < state.list.entries.size()) {
    state.list.entries[msg.index].state = static_cast<std::uint8_t>(msg.state);
    if (msg.state == RowState::Failed && !msg.reason.empty())
      state.reasons[msg.index] = msg.reason;
    else
      state.reasons.erase(msg.index);
  }
  return false;
}

bool remove_succeeded(MainState& state) {
  if (!state.remove_after_run) return false;
  std::vector<std::size_t> gone;
  for (std::size_t i = 0; i < state.list.entries.size(); ++i)
    if (state.list.entries[i].state == static_cast<std::uint8_t>(RowState::Succeeded)) gone.push_back(i);
  if (gone.empty()) return false;
  core::remove_list_entries(state.list, gone);
  // Failed entries stay, each moved up past the succeeded ones before it.
  std::map<std::size_t, std::string> kept;
  for (auto& [index, reason] : state.reasons) {
    const auto before = static_cast<std::size_t>(std::lower_bound(gone.begin(), gone.end(), index) - gone.begin());
    kept.emplace(index - before, std::move(reason));
  }
  state.reasons = std::move(kept);
  return true;
}

}  // namespace app
