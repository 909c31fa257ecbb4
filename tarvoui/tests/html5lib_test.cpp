// The HTML parser against the html5lib tree-construction tests. Every case in
// html5lib_dialect.txt fits the fragment parser's dialect and must pass; the rest are reported
// with the reason they fall outside it. Set TARVOUI_HTML5LIB_WRITE_LIST to a path to write the
// ids of all passing cases there, or TARVOUI_HTML5LIB_SHOW to a reason to see those cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "html5lib_tree.hpp"
#include "qv/test_support.hpp"
#include "tarvoui/tarvoui.h"

namespace fs = std::filesystem;

namespace {

// Holds the .dat files that all_cases() reads. The path is built from the test data directory, so
// it does not depend on where the binary runs.
fs::path tree_dir() { return qv::test::testdata_dir() / "html5lib-tree" / "tree-construction"; }

std::vector<html5lib::Case> all_cases() {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(tree_dir())) {
    if (e.path().extension() == ".dat") files.push_back(e.path());
  }
  // A directory iterator gives no particular order, so sorting by path keeps the report and the
  // written list in the same order from run to run.
  std::sort(files.begin(), files.end());
  std::vector<html5lib::Case> cases;
  for (const auto& f : files) {
    auto more = html5lib::read_cases(f);
    cases.insert(cases.end(), more.begin(), more.end());
  }
  return cases;
}

// Both trees are kept as joined text next to the verdict, so a caller can print a mismatch after
// the host is gone.
struct Outcome {
  bool pass;
  std::string want, got;
};

// Loads the input into a host of its own, so no state carries over between cases. Expected and
// actual trees go through the same normalise() and join(), so a plain string comparison decides.
Outcome run_case(const html5lib::Case& c) {
  tui_host* host = tui_host_create();
  // EXPECT rather than ASSERT, because the function returns a value and must still reach
  // tui_host_destroy() after a failed load.
  EXPECT_EQ(tui_load_html(host, c.data.data(), c.data.size()), 0) << c.id();
  Outcome o;
  o.want = html5lib::join(html5lib::normalise(html5lib::parse_tree(c.document)));
  // serialise() copies names and text into strings, so the result outlives the document, which has
  // to stay alive until this line is done.
  o.got = html5lib::join(html5lib::normalise(html5lib::serialise(tui_host_document(host))));
  o.pass = o.want == o.got;
  tui_host_destroy(host);
  return o;
}

std::string lower(std::string s) {
  // std::tolower is undefined for negative values, and char may be signed, so bytes of UTF-8 text
  // go through unsigned char first.
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// Finds start tags only, in either case: "</b>" does not contain "<b". The next byte must not be a
// letter or digit, so "<b>" and "<b " match tag "b" while "<body>" does not. A name cut off by the
// end of the input counts as a match.
bool has_tag(const std::string& data, const char* tag) {
  const std::string d = lower(data);
  const std::string open = std::string("<") + tag;
  for (std::size_t at = d.find(open); at != std::string::npos; at = d.find(open, at + 1)) {
    const std::size_t after = at + open.size();
    if (after >= d.size() || !std::isalnum(static_cast<unsigned char>(d[after]))) return true;
  }
  return false;
}

// Numeric references html5lib repairs and the dialect leaves as text: no ';', the C1 range
// (remapped to Windows-1252), surrogates and values past U+10FFFF.
bool has_repaired_numeric_reference(const std::string& data) {
  for (std::size_t at = data.find("&#"); at != std::string::npos; at = data.find("&#", at + 1)) {
    std::size_t i = at + 2;
    const bool hex = i < data.size() && (data[i] == 'x' || data[i] == 'X');
    if (hex) ++i;
    const std::size_t start = i;
    unsigned long long value = 0;
    while (i < data.size() && (hex ? std::isxdigit(static_cast<unsigned char>(data[i]))
                                   : std::isdigit(static_cast<unsigned char>(data[i])))) {
      // The value stops growing once it reaches 0x110000, so a long run of digits cannot overflow
      // and still tests as too large. Base 16 reads one decimal or hex digit alike; the multiplier
      // applies the real base. "&#x80;" gives 8, then 128, which falls in the C1 range.
      if (value < 0x110000) value = value * (hex ? 16 : 10) + std::stoul(std::string(1, data[i]), nullptr, 16);
      ++i;
    }
    // Without digits, as in "&#;" or "&#x", there is no reference to repair.
    if (i == start) continue;
    if (i >= data.size() || data[i] != ';') return true;
    if ((value >= 0x80 && value <= 0x9F) || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return true;
  }
  return false;
}

// True for a named reference other than the six known ones. The ';' is part of each known name, so
// "&amp" without it counts as other, and so does "&AMP;", since the lookup is case-sensitive.
bool has_other_reference(const std::string& data) {
  static const std::set<std::string> known = {"amp;", "apos;", "gt;", "lt;", "nbsp;", "quot;"};
  for (std::size_t at = data.find('&'); at != std::string::npos; at = data.find('&', at + 1)) {
    std::size_t end = at + 1;
    while (end < data.size() && std::isalnum(static_cast<unsigned char>(data[end]))) ++end;
    // A bare '&' has no name, and numeric references belong to has_repaired_numeric_reference().
    if (end == at + 1 || data[at + 1] == '#') continue;
    std::string name = data.substr(at + 1, end - at - 1);
    if (end < data.size() && data[end] == ';') name += ';';
    if (!known.count(name)) return true;
  }
  return false;
}

// Comments that html5lib ends elsewhere than at the next "-->", bogus comments and doctypes with
// brackets or quotes.
bool has_odd_markup_declaration(const std::string& data) {
  for (const char* form : {"--!>", "<!-->", "<!--->", "<?", "</>"}) {
    if (data.find(form) != std::string::npos) return true;
  }
  const std::string d = lower(data);
  // The search resumes just after "<!", not after the end of the declaration, so a "<!" inside a
  // comment is judged on its own: "<!-- <!x> -->" returns true.
  for (std::size_t at = d.find("<!"); at != std::string::npos; at = d.find("<!", at + 2)) {
    if (d.compare(at, 4, "<!--") == 0) {
      if (d.find("-->", at + 4) == std::string::npos) return true;
      continue;
    }
    if (d.compare(at, 9, "<!doctype") != 0) return true;
    const std::size_t end = d.find('>', at);
    // The text up to but excluding '>'. "<!DOCTYPE html>" has no bracket or quote and is accepted;
    // one with a quoted public identifier is not.
    const std::string decl = d.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (end == std::string::npos || decl.find_first_of("[\"'") != std::string::npos) return true;
  }
  return false;
}

// Why a case lies outside the dialect: the first construct it uses that the dialect leaves out.
std::string reason_outside(const html5lib::Case& c) {
  if (c.fragment) return "fragment parsing in a context element";
  if (c.script_on) return "parsing with scripting enabled";
  // Looks in the expected tree, where a foreign element is written with its namespace, as in "<svg
  // path>". An HTML element line has no space after the name, because attributes get lines of
  // their own.
  if (c.document.find("<svg ") != std::string::npos || c.document.find("<math ") != std::string::npos) {
    return "foreign content (SVG, MathML)";
  }
  if (c.document.find("content\n") != std::string::npos || has_tag(c.data, "template")) return "template contents";
  for (const char* t : {"table", "tr", "td", "th", "tbody", "thead", "tfoot", "caption", "col", "colgroup"}) {
    if (has_tag(c.data, t)) return "table fixing";
  }
  for (const char* t : {"frameset", "frame"}) {
    if (has_tag(c.data, t)) return "framesets";
  }
  for (const char* t : {"plaintext", "xmp", "iframe", "noembed", "noframes", "noscript", "select", "option",
                        "optgroup", "listing", "pre", "form", "isindex", "image", "menuitem"}) {
    if (has_tag(c.data, t)) return "elements with special parsing rules";
  }
  if (has_other_reference(c.data)) return "named character references beyond the six, or without ';'";
  if (has_repaired_numeric_reference(c.data)) return "numeric references that html5lib repairs";
  if (c.data.find('\0') != std::string::npos) return "NUL replacement of the input stream";
  if (has_odd_markup_declaration(c.data)) {
    return "comment and doctype forms the dialect ends differently ('--!>', '<!-->', bogus comments)";
  }
  for (const char* t : {"a", "b", "i", "em", "strong", "font", "nobr", "u", "s", "big", "small", "tt", "code"}) {
    if (has_tag(c.data, t)) return "formatting element reconstruction (adoption agency)";
  }
  // The fallback when no check matched; nothing here confirms that the case uses these constructs.
  return "implied end tags, other void elements, script-data states and other tree repair";
}

// Ids have the form of Case::id(), such as "tests1.dat:0". The set drops repeated lines, which the
// count in DialectCasesAllPass relies on. A file that cannot be opened gives an empty set.
std::set<std::string> dialect_list() {
  std::ifstream in(qv::test::source_dir() / "tarvoui" / "tests" / "html5lib_dialect.txt");
  std::set<std::string> ids;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') ids.insert(line);
  }
  return ids;
}

}  // namespace

TEST(Html5lib, DialectCasesAllPass) {
  const std::set<std::string> listed = dialect_list();
  // With an empty list the loop would check nothing and the final count would match at 0 == 0.
  ASSERT_FALSE(listed.empty());
  std::size_t found = 0;
  for (const auto& c : all_cases()) {
    if (!listed.count(c.id())) continue;
    ++found;
    const Outcome o = run_case(c);
    EXPECT_TRUE(o.pass) << c.id() << "\ninput:\n" << c.data << "\nwant:\n" << o.want << "got:\n" << o.got;
  }
  EXPECT_EQ(found, listed.size()) << "a listed case is missing from the test data";
}

// A report more than a check: an unlisted case that fails is only counted and written out with its
// reason. A listed case that fails lowers the pass count but gets no reason here, since
// DialectCasesAllPass fails on it.
TEST(Html5lib, ReportWholeDocumentCases) {
  const std::set<std::string> listed = dialect_list();
  std::map<std::string, int> outside;
  // Every case outside the dialect, with its reason, beside the test binary.
  std::ofstream outside_list("html5lib_outside_dialect.txt");
  int total = 0;
  int passed = 0;
  int passed_unlisted = 0;
  std::vector<std::string> passing;
  const char* show = std::getenv("TARVOUI_HTML5LIB_SHOW");  // a reason text: print those cases
  for (const auto& c : all_cases()) {
    // Fragment cases need a context element, so they are not run and stay out of the total.
    if (c.fragment) {
      ++outside[reason_outside(c)];
      outside_list << c.id() << "\t" << reason_outside(c) << "\n";
      continue;
    }
    ++total;
    const Outcome o = run_case(c);
    if (o.pass) {
      ++passed;
      passing.push_back(c.id());
      if (!listed.count(c.id())) ++passed_unlisted;
    } else if (!listed.count(c.id())) {
      const std::string reason = reason_outside(c);
      ++outside[reason];
      outside_list << c.id() << "\t" << reason << "\n";
      // The variable must equal the whole reason text, not a part of it.
      if (show && reason == show) {
        std::cout << "== " << c.id() << "\n" << c.data << "\n-- want\n" << o.want << "-- got\n" << o.got;
      }
    }
  }
  std::cout << "html5lib whole-document cases: " << passed << " of " << total << " pass (" << listed.size()
            << " listed as in the dialect, " << passed_unlisted << " more pass unlisted)\n";
  for (const auto& [reason, count] : outside) std::cout << "  outside the dialect: " << count << " " << reason << "\n";
  std::cout << "  each case outside the dialect: " << fs::absolute("html5lib_outside_dialect.txt").string() << "\n";
  RecordProperty("passed", passed);
  RecordProperty("total", total);
  // Writes every passing whole-document case, listed or not, and replaces the file at that path.
  // The '#' header is skipped when dialect_list() reads it back.
  if (const char* out = std::getenv("TARVOUI_HTML5LIB_WRITE_LIST")) {
    std::ofstream list(out);
    list << "# html5lib cases (file:index) inside the fragment parser's dialect; all must pass.\n";
    for (const auto& id : passing) list << id << "\n";
  }
  EXPECT_GT(passed, 0);
}
