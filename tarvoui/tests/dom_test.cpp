// Document and node tree through the C interface: messages, attributes, classes, text, values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dom/dom.hpp"
#include "tui_fixture.hpp"

using namespace tui_test;

using DomTest = HostFixture;

// Drives documents through the C interface and checks the results both through it and in the
// engine's own structures, such as dirty flags, control state, the live node count and the
// document's node pointers. The fixture supplies a host, its document and short helpers for
// lookup, creation and reading text. Calls that can fail return 0 on success, 1 for a refused
// argument and 5 when a limit is hit, and some failures also set a message that stays until
// another replaces it. Several tests reset state by hand between load and the call, so that only
// the effect of that call is seen.
TEST_F(DomTest, StatusCodesAndMessages) {
  tui_node* a = el("div");
  tui_node* b = el("span");
  tui_node* t = nullptr;
  ASSERT_EQ(load("<p id=x>hi</p>"), 0);
  t = tui_first_child(by_id("x"));
  ASSERT_TRUE(tui_is_text(t));
  tui_host* other = tui_host_create();
  // This node belongs to the second host's document, so that host has to live until the checks are
  // done.
  tui_node* foreign = tui_create_element(tui_host_document(other), "div", 3);

  // message null: a silent failure; the text from the row before must still be there.
  auto check = [&](const char* what, int got, int status, const char* message) {
    EXPECT_EQ(got, status) << what;
    if (message) {
      EXPECT_EQ(last_error(), message) << what;
    }
  };
  // The order of the rows matters: some expect the message of an earlier call, and the tree links
  // made between them set up later rows.
  check("insert null parent", tui_insert(nullptr, a, nullptr), 1, "insert: bad argument");
  check("insert null child", tui_insert(a, nullptr, nullptr), 1, "insert: bad argument");
  check("insert across documents", tui_insert(a, foreign, nullptr), 1, "insert: bad argument");
  check("insert self", tui_insert(a, a, nullptr), 1, "insert: would create a cycle or child of text");
  check("insert under text", tui_insert(t, a, nullptr), 1, "insert: would create a cycle or child of text");
  // With b under a, inserting a under b would close a loop.
  ASSERT_EQ(tui_append_child(a, b), 0);
  check("insert ancestor under descendant", tui_insert(b, a, nullptr), 1,
        "insert: would create a cycle or child of text");
  tui_node* c = el("i");
  // The reference a is the parent of b, not its child, so there is no place to insert before.
  check("reference not a child", tui_insert(b, c, a), 1, "insert: reference node is not a child");
  check("set_attribute non-element", tui_set_attribute(t, "x", 1, "v", 1), 1, "set_attribute: bad argument");
  check("set_attribute empty name", tui_set_attribute(a, "", 0, "v", 1), 1, "set_attribute: bad argument");
  // Null is refused here because the length is 2; null with length 0 counts as an empty value, as
  // the checked attribute shows further down.
  check("set_attribute null value", tui_set_attribute(a, "x", 1, nullptr, 2), 1, "set_attribute: bad argument");
  check("set_text_content null", tui_set_text_content(nullptr, "x", 1), 1, "set_text_content: bad argument");
  check("set_text_content root", tui_set_text_content(doc->root, "x", 1), 1, "set_text_content: bad argument");
  check("set_text_content null text", tui_set_text_content(a, nullptr, 3), 1, "set_text_content: bad argument");
  // Creation returns a pointer, so the comparison with null turns a failure into the 1 that check
  // expects.
  check("create_element null doc", tui_create_element(nullptr, "div", 3) == nullptr, 1,
        "create_element: bad argument");
  check("create_element empty", tui_create_element(doc, "div", 0) == nullptr, 1, "create_element: bad argument");
  // Silent failures leave the last message alone.
  tui_set_attribute(t, "x", 1, "v", 1);
  check("remove_attribute non-element", tui_remove_attribute(t, "x", 1), 1, "set_attribute: bad argument");
  // Removing something that is not there counts as success, for attributes and for classes alike.
  check("remove_attribute absent", tui_remove_attribute(a, "nothing", 7), 0, nullptr);
  check("class_add empty", tui_class_add(a, "", 0), 1, "set_attribute: bad argument");
  check("class_add text node", tui_class_add(t, "x", 1), 1, "set_attribute: bad argument");
  check("class_remove absent", tui_class_remove(a, "nope", 4), 0, nullptr);
  check("class_remove null", tui_class_remove(a, nullptr, 0), 1, nullptr);
  check("set_value text node", tui_set_value(t, "x", 1), 1, nullptr);
  check("set_value null value", tui_set_value(a, nullptr, 1), 1, nullptr);
  // A successful call does not clear the message, so a caller must look at the status first.
  check("success keeps message", tui_append_child(a, c), 0, "set_attribute: bad argument");
  tui_host_destroy(other);
}

TEST_F(DomTest, QueriesOnNullAndNonElements) {
  // Starts at a value no result would give, so the 0 below proves that the length is written on
  // failure too.
  size_t len = 99;
  EXPECT_EQ(tui_get_attribute(nullptr, "x", 1, &len), nullptr);
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(tui_get_text_content(nullptr, &len), nullptr);
  EXPECT_EQ(tui_get_value(nullptr, &len), nullptr);
  EXPECT_EQ(tui_has_attribute(nullptr, "x", 1), 0);
  EXPECT_EQ(tui_class_contains(nullptr, "x", 1), 0);
  EXPECT_EQ(tui_first_child(nullptr), nullptr);
  EXPECT_EQ(tui_last_child(nullptr), nullptr);
  EXPECT_EQ(tui_next_sibling(nullptr), nullptr);
  EXPECT_EQ(tui_parent(nullptr), nullptr);
  EXPECT_EQ(tui_is_text(nullptr), 0);
  EXPECT_EQ(tui_document_root(nullptr), nullptr);
  EXPECT_EQ(tui_get_element_by_id(nullptr, "x", 1), nullptr);
  // These calls return nothing; the point is that both come back and the document's root stays in
  // place.
  tui_remove(nullptr);
  tui_remove(doc->root);  // ignored
  tui_rect r = tui_element_rect(nullptr);
  EXPECT_EQ(r.x + r.y + r.width + r.height, 0.0f);
}

TEST_F(DomTest, TreeLinksAndParentOfHtml) {
  ASSERT_EQ(load("<div id=a><i></i><b></b></div>"), 0);
  tui_node* html = tui_document_root(doc);
  ASSERT_NE(html, nullptr);
  // The document's root node sits above html in the tree, but the interface does not show it: html
  // reports no parent.
  EXPECT_EQ(tui_parent(html), nullptr);
  tui_node* a = by_id("a");
  tui_node* i = tui_first_child(a);
  tui_node* b = tui_last_child(a);
  EXPECT_EQ(attr_tag(i), "i");
  EXPECT_EQ(attr_tag(b), "b");
  EXPECT_EQ(tui_next_sibling(i), b);
  EXPECT_EQ(tui_parent(i), a);
  // insert before a reference, and moving within the same parent.
  tui_node* u = el("u");
  // Gives the order i, u, b. The next insert moves b to the front without a removal first, giving
  // b, i, u.
  ASSERT_EQ(tui_insert(a, u, b), 0);
  EXPECT_EQ(tui_next_sibling(i), u);
  EXPECT_EQ(tui_next_sibling(u), b);
  ASSERT_EQ(tui_insert(a, b, i), 0);
  EXPECT_EQ(tui_first_child(a), b);
  ASSERT_EQ(tui_insert(a, b, b), 0);  // before itself: stays
  EXPECT_EQ(tui_first_child(a), b);
  EXPECT_EQ(tui_next_sibling(b), i);
  // A failed insert leaves the child where it was.
  tui_node* loose = el("em");
  EXPECT_EQ(tui_insert(i, u, loose), 1);
  EXPECT_EQ(tui_parent(u), a);
}

TEST_F(DomTest, GeneratedNodesAreSkipped) {
  ASSERT_EQ(load("<div id=a>real</div>"), 0);
  tui_node* a = by_id("a");
  tui_node* before = el("span");
  // Only the span is marked as generated, not the text inside it, so reading the text of #a has to
  // skip the whole subtree. Non-zero kinds 1 and 2 are both hidden from child and sibling queries.
  before->generated_kind = 1;
  tui_node* inner = tui::create_text_node(doc, "gen", 3);
  ASSERT_EQ(tui_append_child(before, inner), 0);
  ASSERT_EQ(tui_insert(a, before, tui_first_child(a)), 0);
  tui_node* after = el("span");
  after->generated_kind = 2;
  ASSERT_EQ(tui_append_child(a, after), 0);
  EXPECT_EQ(text_of(a), "real");
  EXPECT_TRUE(tui_is_text(tui_first_child(a)));
  EXPECT_EQ(tui_first_child(a), tui_last_child(a));
  EXPECT_EQ(tui_next_sibling(tui_first_child(a)), nullptr);
}

TEST_F(DomTest, IdLookupIsCaseSensitiveOnValueNotName) {
  ASSERT_EQ(load(""), 0);
  tui_node* b = body();
  tui_node* d = el("div");
  ASSERT_EQ(tui_append_child(b, d), 0);
  // Attribute names are folded to lower case, so ID, id and Id are one attribute, while its value
  // is matched exactly. Removing the attribute must also end the lookup by id.
  ASSERT_EQ(tui_set_attribute(d, "ID", 2, "MixedCase", 9), 0);
  EXPECT_EQ(by_id("MixedCase"), d);
  EXPECT_EQ(by_id("mixedcase"), nullptr);
  EXPECT_EQ(attr(d, "id"), "MixedCase");
  ASSERT_EQ(tui_remove_attribute(d, "Id", 2), 0);
  EXPECT_EQ(by_id("MixedCase"), nullptr);
  EXPECT_EQ(by_id("never-interned"), nullptr);
}

TEST_F(DomTest, AttributesReplaceAndSideEffects) {
  tui_node* in = el("INPUT");
  // An input without a type is a text control. The tag name given in capitals is stored in lower
  // case.
  EXPECT_EQ(in->control_kind, tui::CONTROL_TEXT);
  EXPECT_EQ(attr_tag(in), "input");
  struct Case { const char* type; int kind; };
  // Type values match in any letter case, and submit, reset and button share one control kind.
  for (Case c : {Case{"checkbox", 2}, {"RADIO", 3}, {"Submit", 5}, {"reset", 5}, {"button", 5}, {"text", 1}}) {
    tui_set_attribute(in, "type", 4, c.type, strlen(c.type));
    EXPECT_EQ(in->control_kind, c.kind) << c.type;
  }
  tui_remove_attribute(in, "type", 4);
  EXPECT_EQ(in->control_kind, tui::CONTROL_TEXT);
  // Null with length 0 stores an empty value. It is the presence of the attribute that sets the
  // state bit, and its removal clears it.
  tui_set_attribute(in, "checked", 7, nullptr, 0);
  EXPECT_TRUE(in->state & tui::STATE_CHECKED);
  EXPECT_EQ(attr(in, "checked"), "");
  tui_remove_attribute(in, "CHECKED", 7);
  EXPECT_FALSE(in->state & tui::STATE_CHECKED);
  // The attribute and the state bit have to move together in both directions.
  tui_set_disabled(in, 1);
  EXPECT_TRUE(tui_has_attribute(in, "disabled", 8));
  EXPECT_TRUE(in->state & tui::STATE_DISABLED);
  tui_set_disabled(in, 0);
  EXPECT_FALSE(tui_has_attribute(in, "disabled", 8));
  EXPECT_FALSE(in->state & tui::STATE_DISABLED);
  // Replacing a value, also with its own bytes and with a longer one.
  tui_set_attribute(in, "data-x", 6, "one", 3);
  tui_set_attribute(in, "DATA-X", 6, "two-longer", 10);
  EXPECT_EQ(attr(in, "data-x"), "two-longer");
  size_t len = 0;
  const char* own = tui_get_attribute(in, "data-x", 6, &len);
  // The new value points into the attribute's own storage: "two-longer" from byte 4 on is
  // "longer", 6 bytes. The setter must not release or overwrite the old bytes before it has taken
  // the new ones.
  tui_set_attribute(in, "data-x", 6, own + 4, len - 4);
  EXPECT_EQ(attr(in, "data-x"), "longer");
  int records = 0;
  for (tui::Attribute* a = in->attributes; a; a = a->next) ++records;
  EXPECT_EQ(records, 1);  // only data-x is left; removed records went back to the free list
}

TEST_F(DomTest, Classes) {
  tui_node* d = el("div");
  ASSERT_EQ(tui_class_add(d, "b", 1), 0);
  ASSERT_EQ(tui_class_add(d, "A", 1), 0);
  ASSERT_EQ(tui_class_add(d, "c", 1), 0);
  EXPECT_EQ(attr(d, "class"), "b A c");
  const char* before = tui_get_attribute(d, "class", 5, nullptr);
  ASSERT_EQ(tui_class_add(d, "A", 1), 0);  // already present: attribute untouched
  // Compares addresses, not text: adding a class that is present must not write the attribute
  // again.
  EXPECT_EQ(tui_get_attribute(d, "class", 5, nullptr), before);
  EXPECT_EQ(attr(d, "class"), "b A c");
  EXPECT_TRUE(tui_class_contains(d, "A", 1));
  EXPECT_FALSE(tui_class_contains(d, "a", 1));
  ASSERT_EQ(tui_class_remove(d, "b", 1), 0);
  EXPECT_EQ(attr(d, "class"), "A c");
  // Setting the attribute splits on HTML white space and drops repeats.
  tui_set_attribute(d, "class", 5, "\tx  y\nx\fz\r", 10);
  // The tokens x, y, x and z leave three classes.
  EXPECT_EQ(d->class_count, 3);
  EXPECT_TRUE(tui_class_contains(d, "z", 1));
  tui_remove_attribute(d, "class", 5);
  EXPECT_EQ(d->class_count, 0);
  EXPECT_FALSE(tui_class_contains(d, "x", 1));
}

TEST_F(DomTest, ClassCountIsBoundedNotWrapped) {
  tui_node* d = el("div");
  std::string many;
  // Five distinct tokens more than the limit, so dropping repeats cannot bring the count back
  // within it.
  for (int i = 0; i < tui::MAX_CLASSES_PER_NODE + 5; ++i) many += "c" + std::to_string(i) + " ";
  tui_set_attribute(d, "class", 5, "keep", 4);
  EXPECT_EQ(tui_set_attribute(d, "class", 5, many.data(), many.size()), 5);
  EXPECT_EQ(attr(d, "class"), "keep");  // the failed update left the earlier value
  EXPECT_EQ(d->class_count, 1);
  std::string exact;
  for (int i = 0; i < tui::MAX_CLASSES_PER_NODE; ++i) exact += "c" + std::to_string(i) + " ";
  // The limit itself is allowed; one class more is refused with 5.
  ASSERT_EQ(tui_set_attribute(d, "class", 5, exact.data(), exact.size()), 0);
  EXPECT_EQ(d->class_count, tui::MAX_CLASSES_PER_NODE);
  EXPECT_EQ(tui_class_add(d, "one-more", 8), 5);
  // Expects a class numbered 32767, so the limit must be at least 32768, one more than a signed
  // 16-bit count can hold.
  EXPECT_TRUE(tui_class_contains(d, "c32767", 6));
}

TEST_F(DomTest, TextContent) {
  ASSERT_EQ(load("<div id=a>x<b>y<i>z</i></b>w</div><div id=e>old</div>"), 0);
  tui_node* a = by_id("a");
  EXPECT_EQ(text_of(a), "xyzw");
  tui_node* e = by_id("e");
  tui_node* only = tui_first_child(e);
  ASSERT_EQ(tui_set_text_content(e, "new", 3), 0);
  EXPECT_EQ(tui_first_child(e), only);  // the single text child is reused
  EXPECT_EQ(text_of(e), "new");
  // Empty text leaves the element without children instead of with an empty text node.
  ASSERT_EQ(tui_set_text_content(e, "", 0), 0);
  EXPECT_EQ(tui_first_child(e), nullptr);
  ASSERT_EQ(tui_set_text_content(e, nullptr, 0), 0);
  // Mixed content, nested elements included, is replaced by a single text node.
  ASSERT_EQ(tui_set_text_content(a, "flat", 4), 0);
  EXPECT_EQ(text_of(a), "flat");
  ASSERT_TRUE(tui_is_text(tui_first_child(a)));
  EXPECT_EQ(tui_first_child(a), tui_last_child(a));
  // A text node accepts the call as well and changes its own text.
  ASSERT_EQ(tui_set_text_content(tui_first_child(a), "direct", 6), 0);
  EXPECT_EQ(text_of(tui_first_child(a)), "direct");
  EXPECT_EQ(text_of(el("div")), "");
}

TEST_F(DomTest, Values) {
  ASSERT_EQ(load("<textarea id=t>a&amp;b</textarea><input id=i value=attr>"
                 "<select id=s><option>One</option><option value=2 selected>Two</option></select>"
                 "<select id=empty></select>"),
            0);
  size_t len = 0;
  tui_node* t = by_id("t");
  EXPECT_EQ(value_of(t), "a&b");
  // CR LF and a lone CR both become LF, so the 9 bytes given read back as 8.
  ASSERT_EQ(tui_set_value(t, "l1\r\nl2\rl3", 9), 0);
  EXPECT_EQ(value_of(t), "l1\nl2\nl3");
  tui_node* i = by_id("i");
  EXPECT_EQ(value_of(i), "attr");
  // Until a value is set, the control reports its value attribute. Setting one leaves the
  // attribute as it was, so the two can differ from then on.
  ASSERT_EQ(tui_set_value(i, "typed", 5), 0);
  EXPECT_EQ(value_of(i), "typed");
  EXPECT_EQ(attr(i, "value"), "attr");
  tui_node* s = by_id("s");
  // An option is known by its value attribute, or by its text if it has none: "2" for the second
  // and "One" for the first.
  EXPECT_EQ(value_of(s), "2");
  // A value that matches no option fails and keeps the current selection.
  EXPECT_EQ(tui_set_value(s, "nothing", 7), 1);
  EXPECT_EQ(value_of(s), "2");
  ASSERT_EQ(tui_set_value(s, "One", 3), 0);
  EXPECT_EQ(value_of(s), "One");
  EXPECT_EQ(value_of(by_id("empty")), "");
  // A text node has no value and gives null, while an element that is not a control gives an empty
  // string.
  EXPECT_EQ(tui_get_value(tui_first_child(t), &len), nullptr);
  EXPECT_EQ(value_of(el("div")), "");
}

TEST_F(DomTest, DirAutoIsRestyledOnTextChange) {
  ASSERT_EQ(load("<div id=a dir=AUTO><span id=s>x</span></div><div id=b dir=rtl><i id=i>y</i></div>"), 0);
  tui::Node* a = by_id("a");
  tui::Node* b = by_id("b");
  // Load may leave nodes marked, so the flags are cleared to show only what the text change does.
  // With dir=auto the direction depends on the text below, so #a needs a new style; the fixed rtl
  // on #b does not.
  a->dirty = 0;
  b->dirty = 0;
  ASSERT_EQ(tui_set_text_content(by_id("s"), "changed", 7), 0);
  EXPECT_TRUE(a->dirty & tui::DIRTY_STYLE);
  ASSERT_EQ(tui_set_text_content(by_id("i"), "changed", 7), 0);
  EXPECT_FALSE(b->dirty & tui::DIRTY_STYLE);
}

TEST_F(DomTest, InvalidationMarksAncestorsAndRequestsRepaint) {
  ASSERT_EQ(load("<div id=a><p id=p>x</p></div>"), 0);
  // Clears the whole chain from #p to the root, as a mark left over from load would make the
  // expectations below pass by themselves.
  for (tui::Node* n = by_id("p"); n; n = n->parent) n->dirty = 0;
  host->dirty = 0;
  doc->needs_restyle_or_relayout = 0;
  tui_set_attribute(by_id("p"), "title", 5, "t", 1);
  EXPECT_TRUE(by_id("p")->dirty & tui::DIRTY_STYLE);
  EXPECT_TRUE(by_id("a")->dirty & tui::DIRTY_DESCENDANT);
  EXPECT_TRUE(doc->root->dirty & tui::DIRTY_DESCENDANT);
  EXPECT_TRUE(doc->needs_restyle_or_relayout);
  EXPECT_TRUE(host->dirty);
}

TEST_F(DomTest, WindowActivityTogglesClassAndFiresEvents) {
  ASSERT_EQ(load("<p>x</p>"), 0);
  // The callback is a lambda without captures, so it can reach the list only because that is
  // static. Clearing it first keeps entries of a repeated run out.
  static std::vector<std::string> seen;
  seen.clear();
  auto record = [](tui_event* e, void*) { seen.push_back(e->type == 18 ? "activate" : "deactivate"); };
  tui_node* html = tui_document_root(doc);
  ASSERT_EQ(tui_on(html, "activate", 8, record, nullptr), 0);
  ASSERT_EQ(tui_on(html, "deactivate", 10, record, nullptr), 0);
  tui_set_window_active(doc, 1);  // unchanged: nothing
  tui_set_window_active(doc, 0);
  EXPECT_TRUE(tui_class_contains(html, "ui-window-inactive", 18));
  ASSERT_EQ(load("<p>reloaded</p>"), 0);  // the parser reapplies the class
  html = tui_document_root(doc);
  EXPECT_TRUE(tui_class_contains(html, "ui-window-inactive", 18));
  // Load has built a new html element, so the handler has to be registered again on that one.
  ASSERT_EQ(tui_on(html, "activate", 8, record, nullptr), 0);
  tui_set_window_active(doc, 1);
  EXPECT_FALSE(tui_class_contains(html, "ui-window-inactive", 18));
  EXPECT_EQ(seen, (std::vector<std::string>{"deactivate", "activate"}));
}

TEST_F(DomTest, MediaPreferencesRestyleOnlyOnChange) {
  ASSERT_EQ(load(""), 0);
  tui::Node* html = tui_document_root(doc);
  html->dirty = 0;
  tui_set_media_preferences(doc, 0, 0);
  // The document starts with both preferences at 0, so setting them again must mark nothing.
  EXPECT_EQ(html->dirty, 0);
  tui_set_media_preferences(doc, 1, 0);
  EXPECT_TRUE(html->dirty & tui::DIRTY_STYLE);
  EXPECT_EQ(doc->prefers_dark, 1);
}

TEST_F(DomTest, HundredThousandDeepChainsAreWalkedWithoutRecursion) {
  // One stack frame per level could exhaust the stack at this depth, so lookup, text, cycle check
  // and freeing are all put to the test here.
  constexpr int DEPTH = 100000;
  ASSERT_EQ(load(""), 0);
  // Taken after an empty load, so it counts the nodes that stay when the test content is gone.
  const int live_before = doc->live_nodes;
  // Built top-down inside the live tree.
  tui_node* top = el("div");
  ASSERT_EQ(tui_append_child(body(), top), 0);
  tui_node* deepest = top;
  for (int i = 1; i < DEPTH; ++i) {
    tui_node* n = el("div");
    ASSERT_EQ(tui_append_child(deepest, n), 0);
    deepest = n;
  }
  ASSERT_EQ(tui_set_attribute(deepest, "id", 2, "deep", 4), 0);
  ASSERT_EQ(tui_set_text_content(deepest, "leaf", 4), 0);
  EXPECT_EQ(by_id("deep"), deepest);
  EXPECT_EQ(text_of(top), "leaf");
  EXPECT_EQ(tui_insert(deepest, top, nullptr), 1);  // cycle found through the whole chain
  tui_remove(top);
  // Back to the baseline only if every level and the leaf's text node were freed.
  EXPECT_EQ(doc->live_nodes, live_before);

  // Built bottom-up as a detached tree, then left for the document teardown to free.
  tui_node* chain = el("p");
  // Each new div becomes the parent of the chain so far, so in the end chain is the top and the p
  // lies at the bottom.
  for (int i = 1; i < DEPTH; ++i) {
    tui_node* n = el("div");
    ASSERT_EQ(tui_append_child(n, chain), 0);
    chain = n;
  }
  ASSERT_EQ(tui_append_child(body(), chain), 0);
  ASSERT_EQ(load("<p>replaced</p>"), 0);  // the old content is freed by the parser's clear
  // The two extra nodes are the new p and its text.
  EXPECT_EQ(doc->live_nodes, live_before + 2);
}

TEST_F(DomTest, FreedElementsLeaveNoDocumentReferences) {
  ASSERT_EQ(load("<div id=a><input id=i></div>"), 0);
  // The pointers are set by hand to #a and to the input inside it. Removing #a must clear those to
  // its descendants too, or the document would be left pointing at freed nodes.
  doc->focused = by_id("i");
  doc->hovered = by_id("a");
  doc->selection_anchor = by_id("i");
  doc->selecting = 1;
  doc->context_menu = tui::ContextMenuRequest{1, by_id("a"), 1, 2};
  tui_remove(by_id("a"));
  EXPECT_EQ(doc->focused, nullptr);
  EXPECT_EQ(doc->hovered, nullptr);
  EXPECT_EQ(doc->selection_anchor, nullptr);
  EXPECT_EQ(doc->selecting, 0);
  EXPECT_EQ(doc->context_menu.kind, 0);
  // Removing the body or the html element itself clears the document's pointers to them.
  tui_remove(body());
  EXPECT_EQ(doc->body, nullptr);
  tui_remove(tui_document_root(doc));
  EXPECT_EQ(tui_document_root(doc), nullptr);
  EXPECT_EQ(text_of(doc->root), "");
  ASSERT_EQ(load("<p>back</p>"), 0);
  EXPECT_EQ(text_of(tui_document_root(doc)), "back");
}
