// Scripted input with the n-th allocation failing, for every n the script reaches: no crash, no
// leak (the sanitizer build checks), and the document still answers afterwards.
#include "input_fixture.hpp"
#include "dom/dom.hpp"
#include "memory/memory.hpp"

namespace {

using namespace tui_input_test;

struct Robustness : InputFixture {
  void script() {
    click_on("i");
    type("ab cd");
    tui_input_composition_update(doc, "\xED\x95\x9C", 3, 3);
    tui_input_composition_commit(doc, "\xED\x95\x9C", 3);
    key(KEY_A, MOD_CTRL);
    key(KEY_C, MOD_CTRL);
    key(KEY_V, MOD_CTRL);
    key(KEY_Z, MOD_CTRL);
    key(KEY_TAB);
    click_on("s");
    key(KEY_DOWN);
    key(KEY_ENTER);
    const tui_rect p = rect("p");
    press(p.x + 1, p.y + 5);
    tui_input_pointer_move(doc, p.x + 30, p.y + 5, 0);
    release(p.x + 30, p.y + 5);
    tui_input_edit_command(doc, 3);
    tui_input_pointer_move(doc, p.x + 2, p.y + 5, 0);
    tui_tooltip_show(doc);
    click_on("p");
  }
};

TEST_F(Robustness, EveryAllocationFailureLeavesAWorkingDocument) {
  const char* html = R"(<input id="i"><select id="s"><option>a</option><option>b</option></select>)"
                     R"(<p id="p" title="tip">some text here</p>)";
  // Every count through the first few hundred allocations, then a sample of the rest.
  for (long n = 0; n < 4000; n += n < 400 ? 1 : 37) {
    load(html);
    headless_clipboard() = "pasted";
    tui::set_allocation_failure(n);
    script();
    tui::set_allocation_failure(-1);
    // A layout pass that ran out of memory is not repeated on its own (left to layout): ask
    // for one. The document then still takes input.
    node_invalidate(doc->root, DIRTY_STYLE | DIRTY_LAYOUT);
    click_on("i");
    type("z");
    EXPECT_NE(value("i").find('z'), std::string::npos) << n;
  }
}

}  // namespace
