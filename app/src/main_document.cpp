#include "app/main_document.hpp"

#include <string>

#include "core/translate.hpp"

namespace app {

std::optional<ui::Element> element_child(const ui::Element& parent, std::size_t k) {
  for (tui_node* n = tui_first_child(parent.node()); n; n = tui_next_sibling(n)) {
    if (tui_is_text(n)) continue;
    if (k-- == 0) return ui::Element(parent.document(), n);
  }
  return std::nullopt;
}

namespace {

void fill_state_cell(const ui::Element& row, const MainState& state, std::size_t index) {
  auto status = element_child(row, 2);
  if (!status) return;
  (void)status->set_text_content(core::tr(state_source_text(state.list.entries[index].state)));
  // The reason goes under the file name, where there is room for a sentence.
  auto name = element_child(row, 0);
  if (!name) return;
  const auto reason = state.reasons.find(index);
  auto shown = element_child(*name, 0);
  if (reason == state.reasons.end()) {
    if (shown) tui_remove(shown->node());
    return;
  }
  if (!shown) {
    auto div = row.document().create_element("div");
    if (!div || !div->class_add("reason") || !name->append_child(*div)) return;
    shown = *div;
  }
  (void)shown->set_text_content(reason->second);
}

}  // namespace

void build_file_rows(ui::Document& document, const MainState& state) {
  auto rows = document.element_by_id("rows");
  if (!rows) return;
  while (tui_node* child = tui_first_child(rows->node())) tui_remove(child);
  for (std::size_t i = 0; i < state.list.entries.size(); ++i) {
    const auto& entry = state.list.entries[i];
    auto row = document.create_element("tr");
    if (!row) continue;
    (void)row->set_attribute("data-i", std::to_string(i));
    if (state.selection.rows.contains(i)) (void)row->class_add("sel");
    auto name = document.create_element("td");
    auto kind = document.create_element("td");
    auto status = document.create_element("td");
    if (!name || !kind || !status) continue;
    (void)name->set_attribute("dir", "auto");
    (void)kind->set_attribute("dir", "ltr");
    (void)name->set_text_content(entry.name);
    (void)kind->set_text_content(entry.format);
    if (!row->append_child(*name) || !row->append_child(*kind) || !row->append_child(*status)) continue;
    if (!rows->append_child(*row)) continue;
    fill_state_cell(*row, state, i);
  }
}

void update_row_state(ui::Document& document, const MainState& state, std::size_t index) {
  auto rows = document.element_by_id("rows");
  if (!rows || index >= state.list.entries.size()) return;
  if (auto row = element_child(*rows, index)) fill_state_cell(*row, state, index);
}

void apply_selection_classes(ui::Document& document, const Selection& selection) {
  auto rows = document.element_by_id("rows");
  if (!rows) return;
  std::size_t k = 0;
  for (tui_node* n = tui_first_child(rows->node()); n; n = tui_next_sibling(n)) {
    if (tui_is_text(n)) continue;
    const ui::Element row(document, n);
    if (selection.rows.contains(k++))
      (void)row.class_add("sel");
    else
      (void)row.class_remove("sel");
  }
}

void set_progress(ui::Document& document, std::uint64_t done, std::uint64_t total) {
  if (auto bar = document.element_by_id("bar")) (void)bar->set_attribute("style", progress_style(done, total));
}

void set_convert_caption(ui::Document& document, const MainState& state) {
  document.set_text_by_id("start", convert_caption(state));
}

void apply_main_texts(ui::Document& document, const MainState& state, bool right_to_left) {
  for (const auto& element : document.query_selector_all("[data-t]")) {
    if (auto key = element.attribute("data-t")) (void)element.set_text_content(core::tr(*key));
  }
  (void)document.root().set_attribute("dir", right_to_left ? "rtl" : "ltr");
  set_convert_caption(document, state);
}

void show_converting(ui::Document& document, const MainState& state) {
  document.set_disabled_by_id("start", state.converting);
  document.set_hidden_by_id("progress", state.converting);
  set_progress(document, 0, 1);
  set_convert_caption(document, state);
}

std::optional<std::size_t> row_of(const ui::Element& target) {
  for (tui_node* n = target.node(); n; n = tui_parent(n)) {
    if (tui_is_text(n)) continue;
    const ui::Element element(target.document(), n);
    if (auto index = element.attribute("data-i")) return parse_row_index(*index);
    if (element.attribute("id") == std::optional<std::string>("list")) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace app
