// Random mutations and restyles, allocation failures during full restyles: no stale styles.
#include <random>

#include "memory/memory.hpp"
#include "style/animations.hpp"
#include "style_fixture.hpp"

using namespace tui;
using namespace tui_test;

namespace {

// Distance from the start of an ArenaBlock to its payload, as in_arena() reckons it. It has to
// agree with the arena's real layout, or the upper bound there shifts.
constexpr std::uint64_t BLOCK_HEADER = 32;

bool in_arena(const Arena& a, const void* p) {
  const auto* q = static_cast<const unsigned char*>(p);
  for (const ArenaBlock* b = a.first; b; b = b->next) {
    const auto* start = reinterpret_cast<const unsigned char*>(b);
    // The whole ComputedStyle must lie below the used mark, not merely within the block's memory.
    // With used at 1000 its end may reach start + 1032, so a pointer left over from before a reset
    // is caught even if its block is still allocated.
    if (q >= start && q + sizeof(ComputedStyle) <= start + BLOCK_HEADER + b->used) return true;
  }
  return false;
}

// Preorder walk without recursion. The links of n are read after fn(n), so fn must not free or
// detach it. The climb stops at top, which keeps the siblings of a subtree's top out of the walk.
template <class Fn>
void each_node(tui_node* top, Fn fn) {
  for (tui_node* n = top; n;) {
    fn(n);
    if (n->first_child) {
      n = n->first_child;
      continue;
    }
    while (n != top && !n->next_sibling) n = n->parent;
    n = n == top ? nullptr : n->next_sibling;
  }
}

// The tests change the document at random and then call these two checks. The first looks at where
// the style pointers lead, the second at whether the values are right.
class StyleRobustness : public StyleFixture {
 protected:
  // Every styled node points into the live arena; unstyled ones only when allowed.
  void check_styles(bool all_styled) {
    each_node(doc->root, [&](tui_node* n) {
      if (n == doc->root) return;
      if (!n->computed_style) {
        if (all_styled) ADD_FAILURE() << "unstyled node";
        return;
      }
      if (!in_arena(doc->style_arena, n->computed_style)) ADD_FAILURE() << "style outside the current arena";
    });
  }
  // An incremental result equals a computation from scratch (for the fields compared).
  void check_against_fresh() {
    each_node(doc->root, [&](tui_node* n) {
      // A running animation can hold values between two styles, which a plain computation would
      // not reproduce.
      if (n->kind != NODE_ELEMENT || n->generated_kind || !n->computed_style || n->animation) return;
      // The topmost element has the document node as parent and is therefore computed without a
      // parent style.
      const ComputedStyle* parent = n->parent && n->parent->kind == NODE_ELEMENT ? n->parent->computed_style : nullptr;
      ArenaMark mark;
      // The fresh style is taken from the document's own arena; rewinding afterwards keeps
      // repeated checks from growing it. Nothing may read fresh once the arena is rewound.
      arena_mark(&mark, &doc->style_arena);
      const ComputedStyle* fresh = compute_style(doc, n, parent);
      ASSERT_NE(fresh, nullptr);
      const ComputedStyle& s = *n->computed_style;
      EXPECT_EQ(s.layout.display, fresh->layout.display);
      EXPECT_EQ(s.layout.width.value, fresh->layout.width.value);
      EXPECT_EQ(s.layout.font_size, fresh->layout.font_size);
      EXPECT_EQ(s.layout.direction, fresh->layout.direction);
      EXPECT_EQ(std::memcmp(s.layout.margin, fresh->layout.margin, sizeof s.layout.margin), 0);
      EXPECT_EQ(s.paint.color, fresh->paint.color);
      EXPECT_EQ(s.paint.background_color, fresh->paint.background_color);
      arena_rewind(&doc->style_arena, &mark);
    });
  }
};

// Rules chosen to depend on one another: a node with both a and b gets font-size 20px from .a.b,
// which turns the 1em margin of .b into 20px. The media rule and :first-child make styles depend
// on the viewport and on siblings too.
const char* const SHEET =
    ":root{--c: rgb(9, 9, 9)} .a{color:red; width:10px} .b{color:var(--c); margin:1em 2px} .a.b{font-size:20px}"
    " div > .a{background-color:blue} .c::before{content:'*'} .d::after{content:attr}"
    " li{list-style-type:decimal} .e{display:none} [data-x]{width:3px} .f{--c: blue}"
    " @media (min-width: 600px){.a{width:20px}} .g{float:left} p:first-child{padding:2px}";
// Without positional selectors, so that styles of twin siblings and cousins are predicted.
const char* const BLIND_SHEET =
    ":root{--c: rgb(9, 9, 9)} .a{color:red; width:10px} .b{color:var(--c); margin:1em 2px} .a.b{font-size:20px}"
    " div > .a{background-color:blue} .c::before{content:'*'} li{list-style-type:lower-roman}"
    " .e{display:none} [data-x]{width:3px} .f{--c: blue} ul .g{float:left} li.a span{padding:3px}"
    " li{transition: margin-top 1ms}";
// Here .c ends after 3 x 500 = 1500ms and holds its last frame, while .d never finishes by itself,
// so both ended and endless animations occur in a run.
const char* const ANIMATED_SHEET =
    ".a{color:red; width:10px; transition: all 300ms linear} .b{opacity:0.5; transition: opacity 1s steps(3)}"
    " .c{animation: k 500ms 3 alternate forwards} .d{animation: k 200ms infinite} .e{display:none}"
    " @keyframes k{from{width:0px} 50%{background-color:red} to{width:40px; transform:rotate(30deg)}}";

// Applies one random change, or none when the draw is 8, and then rebuilds the node list. It does
// not restyle; that is left to the caller.
void mutate(StyleFixture& f, std::mt19937& rng, std::vector<tui_node*>& nodes) {
  static const char* const classes[] = {"a", "b", "c", "d", "e", "f", "g"};
  static const char* const tags[] = {"div", "p", "span", "li", "ul", "ol"};
  tui_document* doc = f.doc;
  auto pick = [&]() -> tui_node* { return nodes.empty() ? nullptr : nodes[rng() % nodes.size()]; };
  tui_node* n = pick();
  switch (rng() % 9) {
    case 0:
    case 1: {
      const char* c = classes[rng() % 7];
      if (n) (rng() % 2) ? tui_class_add(n, c, 1) : tui_class_remove(n, c, 1);
      break;
    }
    case 2: {
      const char* t = tags[rng() % 6];
      tui_node* e = tui_create_element(doc, t, std::strlen(t));
      tui_node* parent = pick();
      if (e && parent) tui_append_child(parent, e);
      break;
    }
    case 3:
      // Keeps body and stops removing at four elements, so the tree cannot wither away. The count
      // is taken beforehand: removing a node with a large subtree can still leave fewer than four.
      if (n && nodes.size() > 4 && n != f.body()) tui_remove(n);
      break;
    case 4: {
      static const char* const styles[] = {"width:calc(50% - 3px)", "color:currentcolor; border-style:solid",
                                           "--c: green; color: var(--c)", "margin: var(--nope, 2px)", ""};
      const char* s = styles[rng() % 5];
      if (n) tui_set_attribute(n, "style", 5, s, std::strlen(s));
      break;
    }
    case 5:
      if (n) {
        // Half of the draws set data-x, a quarter dir=auto and a quarter dir=rtl. The value of
        // data-x does not matter, as [data-x] matches on presence.
        const bool dir = rng() % 2;
        const bool automatic = dir && rng() % 2;
        tui_set_attribute(n, dir ? "dir" : "data-x", dir ? 3 : 6, automatic ? "auto" : "rtl", automatic ? 4 : 3);
      }
      break;
    case 6:
      // Widths run from 400 to 799, on both sides of the 600px media query in SHEET, so .a moves
      // between 10px and 20px.
      tui_host_set_viewport(f.host, static_cast<float>(400 + rng() % 400), 500);
      break;
    case 7:
      if (n && n != f.body()) tui_set_text_content(n, "txt", 3);
      break;
    default:
      break;
  }
  // A removal or a text replacement can take a whole subtree along, so pointers collected earlier
  // must not be picked again.
  nodes.clear();
  each_node(f.body(), [&](tui_node* m) {
    if (m->kind == NODE_ELEMENT && !m->generated_kind) nodes.push_back(m);
  });
}

class StyleRobustnessBySheet : public StyleRobustness, public ::testing::WithParamInterface<const char*> {};

TEST_P(StyleRobustnessBySheet, ThousandRandomMutationRounds) {
  // The seed is fixed and draws are reduced with % instead of a library distribution, so a failing
  // round comes back on every run.
  std::mt19937 rng(12345);
  const char* const sheet = GetParam();
  page(sheet, "<div id=r><ul><li>1</li><li>2</li><li>3</li></ul><p class=a>x</p><div class=b><span>y</span></div>"
              "<ul><li class=a><span>s</span></li><li class=a><span>t</span></li></ul></div>");
  std::vector<tui_node*> nodes;
  each_node(body(), [&](tui_node* n) {
    if (n->kind == NODE_ELEMENT) nodes.push_back(n);
  });
  for (int round = 0; round < 1000; ++round) {
    // Three changes per restyle let their invalidations overlap on the same nodes.
    for (int k = 0; k < 3; ++k) mutate(*this, rng, nodes);
    // Loads the same sheet again in rounds 0, 97, 194 and so on, mixing full restyles with
    // incremental ones.
    if (round % 97 == 0) {
      ASSERT_EQ(tui_load_css(host, sheet, std::strlen(sheet)), TUI_OK);
    }
    restyle();
    check_styles(true);
    if (round % 20 == 0) check_against_fresh();
    // An ASSERT inside a helper or lambda leaves only that function, so the loop has to look for
    // failures itself to stop at the first bad round.
    if (::testing::Test::HasFailure()) FAIL() << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Sheets, StyleRobustnessBySheet, ::testing::Values(SHEET, BLIND_SHEET));

// No restyle() call here: animations_tick() alone has to style what mutate() changed, including
// elements just created.
TEST_F(StyleRobustness, RandomRoundsWithAnimationsRunning) {
  std::mt19937 rng(777);
  page(ANIMATED_SHEET, "<div id=r><p class=a>x</p><p class=c>y</p><p class=d>z</p></div>");
  std::vector<tui_node*> nodes;
  each_node(body(), [&](tui_node* n) {
    if (n->kind == NODE_ELEMENT) nodes.push_back(n);
  });
  double now = 0;
  for (int round = 0; round < 1000; ++round) {
    mutate(*this, rng, nodes);
    // Steps of 0 to 119ms: time may stand still but does not run backwards.
    now += static_cast<double>(rng() % 120);
    animations_tick(doc, now);
    check_styles(true);
    // A node whose animation ended or was dropped must have left this list as well.
    for (std::uint32_t i = 0; i < doc->animated_count; ++i) {
      ASSERT_NE(doc->animated[i]->animation, nullptr);
    }
    if (::testing::Test::HasFailure()) FAIL() << "round " << round;
  }
}

TEST_F(StyleRobustness, FailedFullRestyleLeavesNoStaleStyle) {
  std::string html = "<div>";
  for (int i = 0; i < 400; ++i) html += "<p class=a style='margin:" + std::to_string(i) + "px'>x<span>y</span></p>";
  html += "</div>";
  page(SHEET, html);
  check_styles(true);
  tui_node* div = body()->first_child;
  // Budget 0 has to leave some node unstyled; with the larger ones the restyle gets further, and
  // only the pointer check applies.
  for (long budget : {0L, 1L, 3L, 10L}) {
    SCOPED_TRACE(budget);
    // New distinct styles make the emptied arena grow during the full restyle.
    for (int i = 0; i < 300; ++i) {
      tui_node* p = tui_create_element(doc, "p", 1);
      // The factor 1000 keeps the paddings of the passes apart: 0 to 299, 1000 to 1299, 3000 to
      // 3299 and 10000 to 10299.
      const std::string style = "padding-left:" + std::to_string(budget * 1000 + i) + "px";
      tui_set_attribute(p, "style", 5, style.data(), style.size());
      tui_append_child(div, p);
    }
    // The sheet is loaded before failures are switched on, so only the restyle meets them.
    ASSERT_EQ(tui_load_css(host, SHEET, std::strlen(SHEET)), TUI_OK);
    set_allocation_failure(budget, true);
    restyle();
    set_allocation_failure(-1);
    check_styles(false);  // some nodes may be unstyled, none point into a reset arena
    int unstyled = 0;
    each_node(body(), [&](tui_node* n) { unstyled += n->computed_style == nullptr; });
    if (budget == 0) {
      EXPECT_GT(unstyled, 0);
    }
    // Nothing is changed in between, so the failed pass itself must have left its unstyled nodes
    // marked as pending.
    restyle();
    check_styles(true);  // and they are retried
  }
}

}  // namespace
