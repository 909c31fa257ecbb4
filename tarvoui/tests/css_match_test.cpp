/*
 * Builds small node trees by hand under html_ and checks which elements each selector finds. Most
 * tests pass selector text to all() and compare whole vectors, so order and number of matches
 * count as well as membership. Where a query cannot reach the case, as with generated nodes, the
 * selector is parsed into a StyleSheet and handed to a match function directly; that sheet is
 * initialised with the document's atoms first and freed last. Tests that point doc_ at a focused
 * node or a sheet set the pointer back to null.
 */
#include <string>

#include "css_tree.hpp"

namespace tui::test {
namespace {

using CssMatch = CssTree;

TEST_F(CssMatch, NthChildPositions) {
  Node* ul = element(html_, "ul");
  std::vector<Node*> li;
  for (int i = 0; i < 6; ++i) {
    li.push_back(element(ul, "li"));
    text(ul, " ");  // text between elements does not count
  }
  // Positions count from 1, so 2n+1 with n = 0, 1, 2 gives 1, 3, 5, which are li[0], li[2] and
  // li[4].
  EXPECT_EQ(all("li:nth-child(2n+1)"), (std::vector<Node*>{li[0], li[2], li[4]}));
  // n = 0, 1, 2 gives 3, 2, 1 and larger n falls below 1; the result is still in document order.
  EXPECT_EQ(all("li:nth-child(-n+3)"), (std::vector<Node*>{li[0], li[1], li[2]}));
  EXPECT_EQ(all("li:nth-child(2)"), (std::vector<Node*>{li[1]}));
  EXPECT_EQ(all("li:nth-last-child(1)"), (std::vector<Node*>{li[5]}));
  EXPECT_EQ(all("li:first-child, li:last-child"), (std::vector<Node*>{li[0], li[5]}));
  EXPECT_TRUE(all("li:only-child").empty());
}

TEST_F(CssMatch, OfTypeAndStructure) {
  Node* div = element(html_, "div");
  Node* p1 = element(div, "p");
  Node* s = element(div, "span");
  Node* p2 = element(div, "p");
  EXPECT_EQ(all("p:first-of-type"), (std::vector<Node*>{p1}));
  EXPECT_EQ(all("p:last-of-type"), (std::vector<Node*>{p2}));
  // The leading "div " demands a div ancestor, which keeps out the div itself although it has no
  // sibling div here.
  EXPECT_EQ(all("div :only-of-type"), (std::vector<Node*>{s}));
  EXPECT_EQ(all("p:nth-of-type(2)"), (std::vector<Node*>{p2}));
  // Counting runs backwards over p elements only: p2 is 1, the span is skipped, p1 is 2.
  EXPECT_EQ(all("p:nth-last-of-type(2)"), (std::vector<Node*>{p1}));
  EXPECT_EQ(all("p + span"), (std::vector<Node*>{s}));
  EXPECT_EQ(all("p ~ p"), (std::vector<Node*>{p2}));
  EXPECT_EQ(all("html > div > p"), (std::vector<Node*>{p1, p2}));
  EXPECT_EQ(all(":root"), (std::vector<Node*>{html_}));
  EXPECT_EQ(all("html p"), (std::vector<Node*>{p1, p2}));
}

TEST_F(CssMatch, EmptyEnabledAndStates) {
  Node* a = element(html_, "div");
  Node* b = element(html_, "div");
  text(b, " ");
  Node* input = element(html_, "input", {{"disabled", ""}});
  EXPECT_EQ(all("div:empty"), (std::vector<Node*>{a}));  // a white-space text node counts
  // :enabled takes plain divs too, not just form controls.
  EXPECT_EQ(all("div:enabled"), (std::vector<Node*>{a, b}));
  EXPECT_EQ(all(":disabled"), (std::vector<Node*>{input}));
  a->state |= STATE_HOVER | STATE_ACTIVE;
  EXPECT_EQ(all(":hover:active"), (std::vector<Node*>{a}));
  EXPECT_TRUE(all(":hover:focus").empty());
  b->state |= STATE_CHECKED;
  EXPECT_EQ(all(":checked"), (std::vector<Node*>{b}));
  Node* inner = element(b, "span");
  // :focus-within holds for the focused node and its ancestors, so the sibling a stays out.
  doc_->focused = inner;
  EXPECT_EQ(all(":focus-within"), (std::vector<Node*>{html_, b, inner}));
  doc_->focused = nullptr;
}

TEST_F(CssMatch, AttributeOperators) {
  // An empty operand matches nothing with ~=, ^= and *=, but [t=""] does match an empty value. |=
  // needs the whole value or the operand followed by "-", so "en-US" passes and "english" fails.
  struct Case {
    const char* value;
    const char* selector;
    bool matches;
  } cases[] = {
      {"en", "[lang|=en]", true},        {"en-US", "[lang|=en]", true},   {"english", "[lang|=en]", false},
      {"X A", "[t~=a i]", true},         {"X A", "[t~=a]", false},        {"a b", "[t~=\"\"]", false},
      {"abc", "[t^=ab]", true},          {"abc", "[t^=\"\"]", false},     {"abc", "[t$=bc]", true},
      {"abc", "[t*=b]", true},           {"abc", "[t*=\"\"]", false},     {"abc", "[t=abc]", true},
      {"abc", "[t=ABC]", false},         {"abc", "[t=ABC i]", true},      {"", "[t]", true},
      {"", "[t=\"\"]", true},            {"a\tb", "[t~=b]", true},        {"ab", "[T=ab]", true},
  };
  for (const Case& c : cases) {
    Node* e = element(html_, "div");
    // An 'l' right after the bracket means the selector tests lang; the rest test t. The [T=ab]
    // case also sets a lower-case t, so it shows that attribute names ignore case.
    const char* name = std::strchr(c.selector, 'l') == c.selector + 1 ? "lang" : "t";
    ASSERT_EQ(set_attribute_internal(e, name, std::strlen(name), c.value, std::strlen(c.value)), 0);
    const auto got = all(c.selector);
    EXPECT_EQ(!got.empty(), c.matches) << c.value << " " << c.selector;
    // all() searches the whole tree, so a leftover lang="en" element would make the later
    // "english" case match.
    remove_node(e);
  }
}

TEST_F(CssMatch, PseudoElementsAndGeneratedNodes) {
  Node* p = element(html_, "p");
  Node* before = element(p, "span");
  before->generated_kind = PE_BEFORE;
  EXPECT_TRUE(all("p::before").empty());  // queries never visit generated nodes
  EXPECT_TRUE(all("span").empty());
  StyleSheet sheet;
  style_sheet_init(sheet, &doc_->atoms);
  uint16_t n = 0;
  const ComplexSelector* pb = parse_selector_list(sheet, "p::before", 9, n);
  const ComplexSelector* pa = parse_selector_list(sheet, "p::after", 8, n);
  const ComplexSelector* plain = parse_selector_list(sheet, "p", 1, n);
  ASSERT_TRUE(pb && pa && plain);
  EXPECT_TRUE(match_complex(*pb, before));
  EXPECT_FALSE(match_complex(*pa, before));
  EXPECT_FALSE(match_complex(*pb, p));  // ::before never matches an ordinary element
  EXPECT_TRUE(match_complex(*plain, p));
  style_sheet_free(sheet);
}

TEST_F(CssMatch, NotIsWhereHas) {
  Node* a = element(html_, "div", {{"class", "x"}});
  Node* a_child = element(a, "span", {{"class", "y"}});
  Node* b = element(html_, "div", {{"class", "z"}});
  Node* c = element(html_, "section");
  EXPECT_EQ(all("div:not(.x)"), (std::vector<Node*>{b}));
  EXPECT_EQ(all(":is(.x, section)"), (std::vector<Node*>{a, c}));
  EXPECT_EQ(all(":where(.z)"), (std::vector<Node*>{b}));
  EXPECT_EQ(all("div:has(.y)"), (std::vector<Node*>{a}));
  EXPECT_EQ(all("div:has(> span)"), (std::vector<Node*>{a}));
  // b directly follows a, while b itself is followed by the section, so only a qualifies.
  EXPECT_EQ(all("div:has(+ div)"), (std::vector<Node*>{a}));
  EXPECT_EQ(all("div:has(~ section)"), (std::vector<Node*>{a, b}));
  EXPECT_EQ(all(":has(.y)"), (std::vector<Node*>{html_, a}));
  EXPECT_EQ(all(":not(a .b)"), all(":not(a.b)"));  // the dialect reads them alike
  // Read as a real descendant selector, "div .y" would fit this span and exclude it. Read as div.y
  // it does not fit, because the span is no div.
  EXPECT_EQ(all("span:not(div .y)"), (std::vector<Node*>{a_child}));
  // The invalidation walk ignores :not() and :has().
  StyleSheet sheet;
  style_sheet_init(sheet, &doc_->atoms);
  uint16_t n = 0;
  const ComplexSelector* s = parse_selector_list(sheet, "div:not(.x):has(i)", 18, n);
  ASSERT_TRUE(s);
  // The element fails both parts, having class x and no i below it; with those parts ignored, only
  // "div" is left to match.
  EXPECT_FALSE(match_compound(s->compounds[0], a));
  EXPECT_TRUE(match_compound_without_not_has(s->compounds[0], a));
  style_sheet_free(sheet);
}

TEST_F(CssMatch, AuthorHasHookIgnoresNotAndHas) {
  Node* card = element(html_, "div", {{"class", "card"}});
  Node* other = element(html_, "div", {{"class", "other"}});
  StyleSheet* sheet = style_sheet_create(&doc_->atoms);
  ASSERT_TRUE(sheet);
  const char* css_text = ".card:has(img):not(.x) { color: red } .other { color: blue }";
  ASSERT_EQ(css(*sheet, css_text, std::strlen(css_text)), CSS_OK);
  ASSERT_EQ(sheet->has_count, 1);
  doc_->author_sheet = sheet;
  // The card has no img yet: the hook still says it may be affected by one.
  EXPECT_TRUE(author_has_compound_matches(doc_, card));
  // This element matches a rule as well, but that rule has no :has().
  EXPECT_FALSE(author_has_compound_matches(doc_, other));
  // Detach the sheet before it is destroyed, or doc_ would keep a dangling pointer.
  doc_->author_sheet = nullptr;
  EXPECT_FALSE(author_has_compound_matches(doc_, card));
  style_sheet_destroy(sheet);
}

TEST_F(CssMatch, QueriesAndErrors) {
  Node* d1 = element(html_, "div", {{"id", "One"}, {"class", "k k2"}});
  Node* d2 = element(d1, "div", {{"class", "k"}});
  EXPECT_EQ(all("div, .k"), (std::vector<Node*>{d1, d2}));  // each element once
  EXPECT_EQ(query_selector_all(doc_, ".k", 2, nullptr, 0), 2u);
  Node* one = nullptr;
  // The return value is the total number of matches, not the number stored: 2 here with room for
  // one. A null buffer with capacity 0 just counts.
  EXPECT_EQ(query_selector_all(doc_, ".k", 2, &one, 1), 2u);
  EXPECT_EQ(one, d1);
  EXPECT_EQ(query_selector(doc_, ".k", 2), d1);
  EXPECT_EQ(query_selector(doc_, "#One", 4), d1);
  EXPECT_EQ(query_selector(doc_, "#one", 4), nullptr);  // ids keep their case
  EXPECT_EQ(query_selector(doc_, ".K", 2), nullptr);
  EXPECT_EQ(query_selector(doc_, "DIV.k2", 6), d1);     // tags do not
  EXPECT_EQ(query_selector(doc_, "p", 1), nullptr);

  EXPECT_EQ(query_selector(nullptr, "a", 1), nullptr);
  EXPECT_STREQ(last_error(), "query_selector: bad argument");
  EXPECT_EQ(query_selector(doc_, "a", 0), nullptr);
  EXPECT_STREQ(last_error(), "query_selector: bad argument");
  EXPECT_EQ(query_selector_all(doc_, "a", 1, nullptr, 3), 0u);
  EXPECT_STREQ(last_error(), "query_selector_all: bad argument");
  // Zero is also what a query without matches gives, so the message is checked too. It carries the
  // query_selector prefix even when the call was query_selector_all.
  EXPECT_EQ(query_selector_all(doc_, "a[", 2, nullptr, 0), 0u);
  EXPECT_STREQ(last_error(), "query_selector: invalid selector 'a['");
  EXPECT_EQ(query_selector(doc_, "::x", 3), nullptr);
  EXPECT_STREQ(last_error(), "query_selector: invalid selector '::x'");
}

TEST_F(CssMatch, DeepDescendantChainsStayFast) {
  Node* n = html_;
  for (int i = 0; i < 2000; ++i) n = element(n, "div");
  std::string sel;
  for (int i = 0; i < 15; ++i) sel += "div ";
  sel += "p";
  EXPECT_TRUE(all(sel.c_str()).empty());
  std::string sel2;
  // No p exists, so the first selector's last compound fits nothing. Here it fits all 2000 divs,
  // and the refusal has to come from the missing span ancestors.
  for (int i = 0; i < 15; ++i) sel2 += "span ";
  sel2 += "div";
  EXPECT_TRUE(all(sel2.c_str()).empty());
  n = element(n, "i");
  EXPECT_EQ(all("html:has(i)"), (std::vector<Node*>{html_}));  // :has() walks a deep subtree
}

}  // namespace
}  // namespace tui::test
