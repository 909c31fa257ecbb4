// The main window's document: its embedded page, and the writes the window makes into it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/main_state.hpp"
#include "bindings/tarvoui.hpp"

namespace app {

std::string_view main_document_html();
// The shared palette (light, and dark by the media condition or "data-theme"), then the rules.
std::string main_document_css();

// Rebuilds the table body from the list: one row per entry with name, kind and state text.
void build_file_rows(ui::Document& document, const MainState& state);
// The state cell (and failure reason) of one row; nothing for an index without a row.
void update_row_state(ui::Document& document, const MainState& state, std::size_t index);
// "sel" on exactly the selected rows.
void apply_selection_classes(ui::Document& document, const Selection& selection);
void set_progress(ui::Document& document, std::uint64_t done, std::uint64_t total);
void set_convert_caption(ui::Document& document, const MainState& state);
// Translations of every "data-t", the page direction, the convert caption.
void apply_main_texts(ui::Document& document, const MainState& state, bool right_to_left);
// Idle or converting: the convert button, the progress bar, the caption.
void show_converting(ui::Document& document, const MainState& state);

// The row index a press landed on: the nearest "data-i" ancestor below "list"; none outside.
std::optional<std::size_t> row_of(const ui::Element& target);

// The k-th element child, text nodes not counted.
std::optional<ui::Element> element_child(const ui::Element& parent, std::size_t k);

}  // namespace app
