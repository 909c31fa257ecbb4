// query_selector_all against an independent engine (headless Chromium's querySelectorAll)
// on generated documents and selectors. The generator keeps to the part of the dialect
// that means the same as CSS; the differences it avoids are listed at each choice.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

#include "css_tree.hpp"
#include "chromium_oracle.hpp"
#include "qv/test_support.hpp"

namespace tui::test {
namespace {

constexpr uint32_t kSeed = 20261230;
constexpr int kDocuments = 40;
constexpr int kSelectors = 150;

// Deterministic across standard libraries (no <random> distributions).
struct Rng {
  uint64_t s;
  uint32_t next() {
    s ^= s << 13, s ^= s >> 7, s ^= s << 17;
    return static_cast<uint32_t>(s >> 11);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
  template <class T, size_t N>
  const T& pick(const T (&a)[N]) { return a[below(static_cast<int>(N))]; }
};

// The oracle's trees are built through the DOM, so no parser rule moves elements around.
const char* const kTags[] = {"div", "span", "section", "em", "ul", "li", "b"};
// Lower-case names only: class and id case rules differ between quirks and standards mode.
const char* const kClasses[] = {"a", "b", "c", "d"};
const char* const kIds[] = {"i1", "i2", "i3"};
// data-* and title are compared case-sensitively by every engine (unlike lang or type).
const char* const kAttrNames[] = {"data-x", "title"};
const char* const kAttrValues[] = {"en", "en-us", "x y", "X Y", "pre-val", "val"};

struct GenNode {
  std::string tag;
  std::vector<std::pair<std::string, std::string>> attrs;
  std::vector<int> children;  // indices; -1 is a text child "t"
};

struct Generator {
  Rng rng;
  std::vector<GenNode> nodes;

  int make(int depth) {
    GenNode n;
    n.tag = rng.pick(kTags);
    if (rng.below(2)) {
      std::string cls = rng.pick(kClasses);
      if (rng.below(2)) cls += std::string(" ") + rng.pick(kClasses);
      n.attrs.push_back({"class", cls});
    }
    if (rng.below(5) == 0) n.attrs.push_back({"id", rng.pick(kIds)});
    if (rng.below(3) == 0) n.attrs.push_back({rng.pick(kAttrNames), rng.pick(kAttrValues)});
    const int idx = static_cast<int>(nodes.size());
    nodes.push_back(n);
    const int kids = depth >= 4 ? 0 : rng.below(5);
    for (int k = 0; k < kids; ++k) {
      // Non-blank text only: engines disagree on whether white space keeps :empty from matching.
      if (rng.below(6) == 0) {
        nodes[idx].children.push_back(-1);
        continue;
      }
      const int c = make(depth + 1);
      nodes[idx].children.push_back(c);
    }
    return idx;
  }

  std::string compound(bool allow_functional) {
    std::string s;
    const int form = rng.below(4);
    if (form == 0) s += rng.pick(kTags);
    else if (form == 1) s += "*";
    const int items = rng.below(3) + (form >= 2 ? 1 : 0);
    // The dialect allows one nth test, one :is()/:where() and one :has() per compound, and a
    // second id replaces the first (CSS would require both), so each comes at most once.
    bool had_id = false, had_nth = false, had_is = false, had_has = false;
    for (int i = 0; i < items; ++i) {
      int choice = rng.below(allow_functional ? 8 : 5);
      if ((choice == 1 && had_id) || (choice == 4 && had_nth) || (choice == 6 && had_is) ||
          (choice == 7 && had_has))
        choice = 0;
      had_id |= choice == 1;
      had_nth |= choice == 4;
      had_is |= choice == 6;
      had_has |= choice == 7;
      switch (choice) {
        case 0: s += std::string(".") + rng.pick(kClasses); break;
        case 1: s += std::string("#") + rng.pick(kIds); break;
        case 2: {
          static const char* const ops[] = {"", "=", "~=", "|=", "^=", "$=", "*="};
          const char* op = rng.pick(ops);
          s += std::string("[") + rng.pick(kAttrNames);
          if (*op) {
            static const char* const vals[] = {"en", "x", "y", "pre", "val", "X"};
            s += std::string(op) + "\"" + rng.pick(vals) + "\"";
            if (rng.below(4) == 0) s += " i";
          }
          s += "]";
          break;
        }
        case 3: {
          // Structural pseudo-classes; :empty only where blank text never occurs.
          static const char* const pcs[] = {":first-child", ":last-child", ":only-child", ":first-of-type",
                                            ":last-of-type", ":only-of-type", ":empty", ":root"};
          s += rng.pick(pcs);
          break;
        }
        case 4: {
          static const char* const kinds[] = {"nth-child", "nth-last-child", "nth-of-type", "nth-last-of-type"};
          static const char* const anb[] = {"2n+1", "odd", "even", "-n+2", "3", "n", "2n", "3n-1", "0n+1"};
          s += std::string(":") + rng.pick(kinds) + "(" + rng.pick(anb) + ")";
          break;
        }
        case 5: s += ":not(" + compound(false) + ")"; break;  // one compound, no white space inside
        case 6: {
          s += rng.below(2) ? ":is(" : ":where(";
          const int n = 1 + rng.below(2);
          for (int k = 0; k < n; ++k) s += (k ? ", " : "") + compound(false);
          s += ")";
          break;
        }
        default: {
          static const char* const rel[] = {"", "> ", "+ ", "~ "};
          s += std::string(":has(") + rng.pick(rel) + compound(false) + ")";
          break;
        }
      }
    }
    if (s.empty()) s = "*";
    return s;
  }

  std::string selector() {
    std::string s = compound(true);
    const int more = rng.below(3);
    for (int i = 0; i < more; ++i) {
      static const char* const combs[] = {" ", " > ", " + ", " ~ "};
      s += rng.pick(combs) + compound(true);
    }
    if (rng.below(6) == 0) s += ", " + compound(true);
    return s;
  }
};

// The tree as nested JSON arrays [tag, {attributes}, [children]]; "t" is a text child.
nlohmann::json tree_json(const Generator& g, int idx) {
  const GenNode& n = g.nodes[idx];
  nlohmann::json attrs = nlohmann::json::object();
  for (const auto& [name, value] : n.attrs) attrs[name] = value;
  nlohmann::json kids = nlohmann::json::array();
  for (int c : n.children) kids.push_back(c < 0 ? nlohmann::json("t") : tree_json(g, c));
  return nlohmann::json::array({n.tag, attrs, kids});
}

// Each document is built with the DOM (no HTML parser), queried with querySelectorAll,
// and the indices of the matches, in document order, are written into the page.
const char* const kPage = R"HTML(<!DOCTYPE html><html><body><pre id="out"></pre><script>
const data = JSON.parse(document.getElementById("data").textContent);
const result = [];
for (const tree of data.docs) {
  const doc = document.implementation.createHTMLDocument();
  const order = [doc.documentElement, doc.head, doc.body];
  const build = (parent, node) => {
    if (typeof node === "string") { parent.appendChild(doc.createTextNode(node)); return; }
    const e = doc.createElement(node[0]);
    for (const [k, v] of Object.entries(node[1])) e.setAttribute(k, v);
    parent.appendChild(e);
    order.push(e);
    for (const c of node[2]) build(e, c);
  };
  for (const c of tree) build(doc.body, c);
  const index = new Map(order.map((e, i) => [e, i]));
  result.push(data.selectors.map(sel => {
    try { return Array.from(doc.querySelectorAll(sel), e => index.get(e)); } catch (err) { return null; }
  }));
}
document.getElementById("out").textContent = "RESULT" + JSON.stringify(result) + "END";
</script></body></html>)HTML";

class CssSelectorOracle : public CssTree {
 protected:
  void build(const Generator& g, int idx, Node* parent, std::vector<Node*>& order) {
    const GenNode& n = g.nodes[idx];
    Node* e = element(parent, n.tag.c_str(), n.attrs);
    order.push_back(e);
    for (int c : n.children) {
      if (c < 0) text(e, "t");
      else build(g, c, e, order);
    }
  }
};

TEST_F(CssSelectorOracle, QuerySelectorAllAgreesWithChromium) {
  const std::string chromium = tui_oracle::chromium_binary();
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed";
  Generator gen{{kSeed}, {}};
  std::vector<std::string> selectors;
  for (int i = 0; i < kSelectors; ++i) selectors.push_back(gen.selector());
  std::vector<std::vector<int>> docs;
  nlohmann::json trees = nlohmann::json::array();
  for (int d = 0; d < kDocuments; ++d) {
    std::vector<int> top;
    nlohmann::json tree = nlohmann::json::array();
    const int kids = 1 + gen.rng.below(4);
    for (int k = 0; k < kids; ++k) {
      top.push_back(gen.make(1));
      tree.push_back(tree_json(gen, top.back()));
    }
    docs.push_back(top);
    trees.push_back(tree);
  }
  const nlohmann::json data = {{"docs", trees}, {"selectors", selectors}};
  std::string page = kPage;
  // JSON in a script element: "</" cannot occur in it, the generator writes no "<".
  page.insert(page.find("<script>"), "<script type=\"application/json\" id=\"data\">" + data.dump() + "</script>");
  const auto answer = tui_oracle::run_chromium_page(chromium, page);
  ASSERT_TRUE(answer.result) << answer.err;
  const nlohmann::json& oracle = *answer.result;
  ASSERT_EQ(oracle.size(), static_cast<size_t>(kDocuments));

  int mismatches = 0, cases = 0, nonempty = 0;
  for (int d = 0; d < kDocuments; ++d) {
    TearDown();
    SetUp();
    std::vector<Node*> order{html_, element(html_, "head"), element(html_, "body")};
    for (int top : docs[d]) build(gen, top, order[2], order);
    std::unordered_map<const Node*, int> index;
    for (size_t k = 0; k < order.size(); ++k) index[order[k]] = static_cast<int>(k);
    for (int s = 0; s < kSelectors; ++s) {
      ++cases;
      const nlohmann::json& want = oracle[d][s];
      ASSERT_TRUE(want.is_array()) << selectors[s] << ": the oracle rejected it";
      std::vector<int> got;
      for (Node* n : all(selectors[s].c_str())) got.push_back(index.at(n));
      const std::vector<int> expected = want.get<std::vector<int>>();
      nonempty += !expected.empty();
      if (got != expected) {
        ++mismatches;
        ADD_FAILURE() << "document " << d << " selector '" << selectors[s] << "'\n got " << nlohmann::json(got)
                      << "\n want " << want << "\n" << trees[d].dump();
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(nonempty, cases / 10);  // the corpus exercises matches, not only misses
  std::cout << cases << " cases, " << nonempty << " with matches\n";
}

}  // namespace
}  // namespace tui::test
