// Computed values of generated dialect documents against headless Chromium's getComputedStyle.
// The documents sit in a display:none wrapper so that Chromium reports computed values, not
// used ones; style_corpus.hpp lists what the corpus leaves out and why.
#include <unistd.h>

#include <cmath>
#include <iostream>
#include <set>
#include <nlohmann/json.hpp>

#include "chromium_oracle.hpp"
#include "qv/test_support.hpp"
#include "style_corpus.hpp"
#include "style_fixture.hpp"

using namespace tui;
using namespace tui_test;

namespace {

// The corpus starts from this constant and nothing else here varies it, so the document index in a
// failure message can be looked up again on a later run. Changing the seed or the generator gives
// the indexes other documents.
constexpr std::uint64_t SEED = 0x5717E5EED;
constexpr int DOCUMENTS = 120;

// The handler waits for the load event of the outer page, which fires only after the iframes have
// loaded, so each contentDocument is complete when it is read. Results are pushed in iframe order,
// and that order is the only link back to the generated documents. The selector takes elements
// whose id begins with "e", so the wrapper with id "wrap" is left out.
const char* const HARNESS_SCRIPT = R"JS(
const props = JSON.parse(document.getElementById("props").textContent);
window.onload = () => {
  const out = [];
  for (const frame of document.querySelectorAll("iframe")) {
    const doc = frame.contentDocument;
    const result = {};
    for (const el of doc.querySelectorAll("[id^=e]")) {
      const cs = frame.contentWindow.getComputedStyle(el);
      const values = {};
      for (const p of props) values[p] = cs.getPropertyValue(p);
      result[el.id] = values;
    }
    out.push(result);
  }
  document.getElementById("out").textContent = "RESULT" + JSON.stringify(out) + "END";
};
)JS";

// Makes a whole document fit into a double-quoted srcdoc attribute. Each input character is looked
// at once, so the ampersand of an entity just written is not escaped again: a"<b becomes
// a&quot;&lt;b. Single quotes pass through, so the result does not suit a single-quoted attribute.
std::string html_escape(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == '&') o += "&amp;";
    else if (c == '"') o += "&quot;";
    else if (c == '<') o += "&lt;";
    else o += c;
  }
  return o;
}

// The wrapper must stay the same as the one the test hands to page(), or the two engines would
// compute from different ancestors. The doctype keeps Chromium out of quirks mode.
std::string full_document(const CorpusDocument& d) {
  return "<!DOCTYPE html><html><head><style>" + d.css + "</style></head><body><div id=\"wrap\" style=\"display:none\">" +
         d.body + "</div></body></html>";
}

// "12.5px" -> 12.5; numbers in a serialized value in order, with their units.
struct Term {
  // Carries its sign already, including one that came from a calc() minus.
  double number;
  // Letters or a percent sign directly after the number; empty for a bare number such as a colour
  // channel.
  std::string unit;
};
// Collects the numbers and skips all other characters. "calc(50% - 3px)" gives 50 with "%" and -3
// with "px"; "rgba(1, 2, 3, 0.5)" gives four terms without a unit; a plain keyword gives none, so
// callers must deal with keywords first.
std::vector<Term> terms_of(const std::string& s) {
  std::vector<Term> out;
  for (std::size_t i = 0; i < s.size();) {
    // A minus belongs to the number only when a digit or a point follows directly. The spaced
    // minus inside calc() fails this test and is picked up from behind by the next number.
    const bool sign = (s[i] == '-' && i + 1 < s.size() && (std::isdigit(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '.'));
    if (std::isdigit(static_cast<unsigned char>(s[i])) || sign || (s[i] == '.' && i + 1 < s.size())) {
      std::size_t used = 0;
      double v = std::stod(s.substr(i), &used);
      // "calc(50% - 3px)": the operator before a term is its sign.
      std::size_t k = i;
      while (k > 0 && s[k - 1] == ' ') --k;
      // k now stands just behind the last character that is not a space. The blank required before
      // the minus tells a calc() operator from a hyphen inside a word.
      if (k > 0 && s[k - 1] == '-' && k >= 2 && s[k - 2] == ' ') v = -v;
      i += used;
      std::string unit;
      while (i < s.size() && (std::isalpha(static_cast<unsigned char>(s[i])) || s[i] == '%')) unit += s[i++];
      out.push_back({v, unit});
    } else {
      ++i;
    }
  }
  return out;
}

// Unpacks 0xAARRGGBB for failure messages. Alpha is printed as 0 to 255, not as the 0 to 1 of CSS:
// 0x80FF0000 reads rgba(255, 0, 0, 128).
std::string color_text(std::uint32_t c) {
  const unsigned a = c >> 24, r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
  return "rgba(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " + std::to_string(a) + ")";
}

bool same_color(std::uint32_t ours, const std::string& theirs) {
  std::vector<Term> t = terms_of(theirs);
  if (t.size() < 3) return false;
  // Chromium leaves alpha out for opaque colours, so three terms mean 255.
  const double alpha = t.size() > 3 ? t[3].number * 255 : 255;
  const double want[4] = {t[0].number, t[1].number, t[2].number, alpha};
  const double got[4] = {double((ours >> 16) & 255), double((ours >> 8) & 255), double(ours & 255), double(ours >> 24)};
  if (alpha == 0 && got[3] == 0) return true;  // transparent, whatever the channels
  for (int k = 0; k < 4; ++k) {
    // One step of rounding per channel is allowed: an alpha of 0.5 becomes 127.5, which both 127
    // and 128 match.
    if (std::fabs(got[k] - want[k]) > 1.01) return false;
  }
  return true;
}

// The tolerance has a fixed part and a part that grows with the expected value b: 0.02 near zero,
// 0.05 at 300.
bool near(double a, double b) { return std::fabs(a - b) <= 0.02 + 1e-4 * std::fabs(b); }

// Keywords are settled before numbers, because a keyword has no terms and would otherwise read as
// zero pixels. zero_keyword names the keyword that stands for our stored zero, as "auto" does for
// min-width and "normal" for letter-spacing.
bool same_length(CssLength l, const std::string& theirs, const char* zero_keyword = nullptr) {
  // The upper 16 bits can hold the percentage of a mixed length, so they are masked off before
  // units are compared.
  const std::uint32_t u = l.unit & 0xFFFF;
  if (theirs == "auto") return u == UNIT_AUTO || (zero_keyword && std::string(zero_keyword) == "auto" && u == UNIT_PX && l.value == 0);
  if (theirs == "none") return u == UNIT_NONE;
  if (theirs == "normal") return zero_keyword && std::string(zero_keyword) == "normal" && l.value == 0;
  const std::vector<Term> t = terms_of(theirs);
  double px = 0, pct = 0;
  for (const Term& x : t) {
    // Terms of one kind are summed. A term with another unit, or with none, makes the whole text
    // disagree.
    if (x.unit == "px") px += x.number;
    else if (x.unit == "%") pct += x.number;
    else return false;
  }
  switch (u) {
    case UNIT_PX: return pct == 0 && near(l.value, px);
    case UNIT_PERCENT: return px == 0 && near(l.value, pct);
    case UNIT_PX_PERCENT: return near(l.value, px) && near(px_percent_percent(l), pct);
    default: return false;
  }
}

// The table is indexed by the DISPLAY_ value, so a change in the order of those constants must be
// repeated here.
const char* display_text(const ComputedStyle& s) {
  static const char* const names[] = {"none", "block", "flex", "grid", "inline", "inline-block", "inline-flex",
                                      "inline-grid", "table", "inline-table", "table-row-group", "table-row",
                                      "table-cell", "table-caption", "table-column"};
  // flow-root is stored as a block with a flag, so it has to be recognized before the table
  // lookup.
  if (s.layout.display == DISPLAY_BLOCK && s.layout.flow_root) return "flow-root";
  return s.layout.display < 15 ? names[s.layout.display] : "?";
}

std::string number_text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Whether our value of a property agrees with Chromium's text; ours receives a readable form.
bool agrees(const Document* doc, const ComputedStyle& s, const std::string& p, const std::string& theirs,
            std::string& ours) {
  const StyleLayout& l = s.layout;
  const StylePaint& q = s.paint;
  // These helpers write ours before they compare, so a mismatch always has a text to print.
  auto keyword = [&](std::uint8_t k) {
    ours = keyword_name(k);
    return ours == theirs;
  };
  auto length = [&](CssLength v, const char* zero_keyword = nullptr) {
    ours = std::to_string(v.value) + " unit " + std::to_string(v.unit & 0xFFFF);
    return same_length(v, theirs, zero_keyword);
  };
  // Only the first number of the text counts, and a text without one never agrees.
  auto number = [&](double v) {
    ours = number_text(v);
    return !terms_of(theirs).empty() && near(v, terms_of(theirs)[0].number);
  };
  auto px = [&](float v) {
    ours = number_text(v) + "px";
    return same_length(CssLength{v, UNIT_PX}, theirs);
  };
  if (p == "display") {
    ours = display_text(s);
    return ours == theirs;
  }
  if (p == "position") return keyword(l.position);
  if (p == "float") return keyword(l.float_);
  if (p == "clear") return keyword(l.clear);
  if (p == "visibility") return keyword(q.visibility);
  if (p == "white-space") return keyword(l.white_space);
  if (p == "text-align") return keyword(l.text_align);
  if (p == "flex-direction") return keyword(l.flex_direction);
  if (p == "justify-content") return keyword(l.justify_content);
  if (p == "font-style") return keyword(l.font_style);
  if (p == "text-transform") return keyword(l.text_transform);
  if (p == "direction") return keyword(l.direction);
  if (p == "box-sizing") return keyword(l.box_sizing);
  if (p == "overflow") return keyword(l.overflow);
  if (p == "word-break") return keyword(l.word_break);
  // The comma operator fills ours first and then returns the result of the comparison.
  if (p == "color") return ours = color_text(q.color), same_color(q.color, theirs);
  if (p == "background-color") return ours = color_text(q.background_color), same_color(q.background_color, theirs);
  if (p == "border-top-color") return ours = color_text(q.border_color[0]), same_color(q.border_color[0], theirs);
  if (p == "width") return length(l.width);
  if (p == "height") return length(l.height);
  if (p == "min-width") return length(l.min_width, "auto");
  if (p == "max-height") return length(l.max_height);
  // Side arrays run top, right, bottom, left, so index 3 is the left side.
  if (p == "margin-top") return length(l.margin[0]);
  if (p == "margin-left") return length(l.margin[3]);
  if (p == "margin-right") return length(l.margin[1]);
  if (p == "padding-top") return length(l.padding[0]);
  if (p == "padding-right") return length(l.padding[1]);
  if (p == "top") return length(l.inset[0]);
  if (p == "left") return length(l.inset[3]);
  if (p == "font-size") return px(l.font_size);
  if (p == "font-weight") return number(l.font_weight);
  if (p == "line-height") {
    // UNIT_NONE marks a multiple of the font size: 1.5 at 20px is compared as 30px.
    if (l.line_height.unit == UNIT_NONE) {
      // CSS reports a multiple as its pixel value.
      ours = number_text(l.line_height.value) + " x " + number_text(l.font_size);
      // The keyword is stored as exactly this float, so no tolerance is needed.
      if (theirs == "normal") return l.line_height.value == 1.2f;
      return same_length(CssLength{l.line_height.value * l.font_size, UNIT_PX}, theirs);
    }
    return length(l.line_height);
  }
  if (p == "opacity") return number(q.opacity);
  if (p == "flex-grow") return number(l.flex_grow);
  if (p == "flex-shrink") return number(l.flex_shrink);
  if (p == "order") return number(l.order);
  if (p == "border-top-width") return px(l.border_width[0]);
  if (p == "border-left-width") return px(l.border_width[3]);
  if (p == "border-top-left-radius") return length(q.radius[0]);
  if (p == "letter-spacing") return length(CssLength{l.letter_spacing, UNIT_PX}, "normal");
  // Bit 1 is underline and bit 2 is line-through. With both set, underline must come first, since
  // the texts are compared whole.
  if (p == "text-decoration-line") {
    const int bits = q.text_decoration;
    ours = bits == 0 ? "none" : bits == 1 ? "underline" : bits == 2 ? "line-through" : "underline line-through";
    return ours == theirs;
  }
  if (p == "font-family") {
    ours = atom_text(&doc->atoms, l.font_family);
    std::string t = theirs;
    // Chromium puts quotes around some family names; the stored atom is compared without them.
    std::erase(t, '"');
    return ours == t;
  }
  // A property without a branch above always fails, so an addition to CORPUS_PROPERTIES needs a
  // branch here as well.
  ours = "?";
  return false;
}

class StyleChromiumOracle : public StyleFixture {};

// Loads all documents in one Chromium run, one iframe each, then styles each of them again with
// our engine and compares element by element and property by property.
TEST_F(StyleChromiumOracle, ComputedValuesAgreeWithChromium) {
  const std::string chromium = tui_oracle::chromium_binary();
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed";
  CorpusRng rng{SEED};
  std::vector<CorpusDocument> docs;
  for (int i = 0; i < DOCUMENTS; ++i) docs.push_back(corpus_document(rng));

  nlohmann::json props = nlohmann::json::array();
  for (const char* p : CORPUS_PROPERTIES) props.push_back(p);
  std::string harness = "<!DOCTYPE html><html><body><script type=\"application/json\" id=\"props\">" + props.dump() +
                     "</script><pre id=\"out\"></pre>";
  for (const CorpusDocument& d : docs) harness += "<iframe srcdoc=\"" + html_escape(full_document(d)) + "\"></iframe>";
  harness += "<script>" + std::string(HARNESS_SCRIPT) + "</script></body></html>";

  const auto answer = tui_oracle::run_chromium_page(chromium, harness, {"--virtual-time-budget=20000"});
  ASSERT_TRUE(answer.result) << answer.err.substr(0, 2000);
  const nlohmann::json& oracle = *answer.result;
  // Index i below addresses both lists, so their lengths must match before the loop starts.
  ASSERT_EQ(oracle.size(), docs.size());

  int compared = 0, mismatches = 0;
  // Documents whose source has been printed, so that several mismatches in one document print it
  // once.
  std::set<std::size_t> shown;
  for (std::size_t i = 0; i < docs.size(); ++i) {
    // Gives each document a fresh fixture state. The pair stays balanced with the SetUp and
    // TearDown that the test framework runs around the whole test.
    TearDown();
    SetUp();
    page(docs[i].css, "<div id=\"wrap\" style=\"display:none\">" + docs[i].body + "</div>");
    for (int e = 0; e < docs[i].elements; ++e) {
      const std::string id = "e" + std::to_string(e);
      tui_node* n = by_id(id);
      ASSERT_NE(n, nullptr) << id;
      ASSERT_TRUE(oracle[i].contains(id)) << "document " << i << " " << id;
      const ComputedStyle& s = *n->computed_style;
      const ComputedStyle* parent = n->parent->computed_style;
      for (const char* p : CORPUS_PROPERTIES) {
        const std::string prop = p;
        // CSS blockifies flex and grid items; the dialect does not.
        if (prop == "display" && parent && (parent->layout.display == DISPLAY_FLEX || parent->layout.display == DISPLAY_GRID)) {
          continue;
        }
        const std::string theirs = oracle[i][id][prop].get<std::string>();
        std::string ours;
        ++compared;
        if (!agrees(doc, s, prop, theirs, ours)) {
          ++mismatches;
          ADD_FAILURE() << "document " << i << " " << id << " " << prop << ": ours " << ours << ", Chromium "
                        << theirs;
          if (!shown.count(i)) std::cout << "document " << i << " css: " << docs[i].css << "\nbody: " << docs[i].body << "\n";
          shown.insert(i);
          // Ends the test at the 21st mismatch, so that one broken property does not flood the
          // log.
          if (mismatches > 20) return;
        }
      }
    }
  }
  std::cout << compared << " computed values compared\n";
}

}  // namespace
