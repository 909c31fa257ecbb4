// Unicode's own conformance data for the bidirectional algorithm (package unicode-data):
// every line without explicit embeddings or overrides, levels and visual order alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bidi/bidi.hpp"

namespace {

constexpr std::uint8_t REMOVED = 255;  // "x": a level the algorithm leaves out

// A name's index here is handed to the library as its class value, so the order must match the
// BIDI_ constants.
const char* const CLASS_NAMES[] = {"L",  "R",  "AL", "EN", "ES", "ET",  "AN",  "CS",  "NSM",
                                   "BN", "B",  "S",  "WS", "ON", "LRI", "RLI", "FSI", "PDI"};

// Empty fields in the middle are kept, but a separator at the very end adds no empty field.
std::vector<std::string> split(const std::string& s, char by) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(s);
  while (std::getline(in, item, by)) out.push_back(item);
  return out;
}

// Runs of white space count as one separator, so padding around a field gives no empty words.
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::vector<std::uint8_t> parse_levels(const std::string& s) {
  std::vector<std::uint8_t> out;
  for (const auto& w : words(s)) out.push_back(w == "x" ? REMOVED : static_cast<std::uint8_t>(std::stoi(w)));
  return out;
}

// The base is 16 for code points and 10 for positions: "05D0" in base 16 gives 1488.
std::vector<std::uint32_t> parse_numbers(const std::string& s, int base) {
  std::vector<std::uint32_t> out;
  for (const auto& w : words(s)) out.push_back(static_cast<std::uint32_t>(std::stoul(w, nullptr, base)));
  return out;
}

// Resolves, applies L1 and L2; returns "" when levels and order match, else what differed.
std::string check(const std::vector<std::uint8_t>& classes, const std::vector<std::uint32_t>* cps, int mode,
                  int want_para, const std::vector<std::uint8_t>& want_levels,
                  const std::vector<std::uint32_t>& want_order) {
  const std::size_t n = classes.size();
  std::vector<std::uint8_t> levels(n);
  // Code points are optional: the class-sequence data has none and passes null.
  const int para = tui::bidi_resolve(classes.data(), cps ? cps->data() : nullptr, n, mode, levels.data());
  if (para < 0) return "out of memory";
  // A negative want_para means that the data states no paragraph level, so it is not compared.
  if (want_para >= 0 && para != want_para) return "paragraph level " + std::to_string(para);
  tui::bidi_l1(classes.data(), levels.data(), n, para);
  std::string got;
  // A wrong number of expected levels clears this before the loop, which keeps want_levels from
  // being read out of range below.
  bool same = want_levels.size() == n;
  for (std::size_t i = 0; i < n; ++i) {
    const bool removed = classes[i] == tui::BIDI_BN;
    got += removed ? "x " : std::to_string(levels[i]) + " ";
    // A BN position must be marked "x" in the data; every other position must carry exactly the
    // computed level.
    if (same && !(removed ? want_levels[i] == REMOVED : want_levels[i] == levels[i])) same = false;
  }
  if (!same) return "levels " + got;
  std::vector<std::uint32_t> order(n);
  tui::bidi_reorder(levels.data(), n, order.data());
  std::vector<std::uint32_t> visual;
  // The expected order leaves out removed positions, so they are dropped from the full order
  // first: order 2 1 0 with "x" at 1 becomes 2 0. The return above ensures that want_levels has n
  // entries here.
  for (const std::uint32_t i : order) {
    if (want_levels[i] != REMOVED) visual.push_back(i);
  }
  if (visual != want_order) {
    std::string o;
    for (const auto v : visual) o += std::to_string(v) + " ";
    return "order " + o;
  }
  return "";
}

std::ifstream open_data(const char* name) {
  std::ifstream in(std::string("/usr/share/unicode/") + name);
  EXPECT_TRUE(in) << name << " is missing (package unicode-data)";
  return in;
}

TEST(BidiConformance, BidiTestClassSequences) {
  std::ifstream in = open_data("BidiTest.txt");
  std::vector<std::uint8_t> want_levels;
  std::vector<std::uint32_t> want_order;
  std::size_t ran = 0;
  std::size_t cases = 0;
  std::size_t failed = 0;
  std::size_t skipped = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    // Levels and order apply to all data lines that follow, until the next line of the same kind
    // replaces them.
    if (line.rfind("@Levels:", 0) == 0) {
      want_levels = parse_levels(line.substr(8));
      continue;
    }
    if (line.rfind("@Reorder:", 0) == 0) {
      want_order = parse_numbers(line.substr(9), 10);
      continue;
    }
    if (line[0] == '@') continue;
    const auto fields = split(line, ';');
    ASSERT_EQ(fields.size(), 2u) << line;
    std::vector<std::uint8_t> classes;
    bool explicit_embedding = false;
    for (const auto& w : words(fields[0])) {
      std::size_t c = 0;
      while (c < std::size(CLASS_NAMES) && w != CLASS_NAMES[c]) ++c;
      // An index past the table means the name was not found. Only the five explicit formatting
      // classes are accepted then; the out-of-range value pushed below is never used, because the
      // line is skipped.
      if (c == std::size(CLASS_NAMES)) {
        ASSERT_TRUE(w == "LRE" || w == "RLE" || w == "LRO" || w == "RLO" || w == "PDF") << line;
        explicit_embedding = true;
      }
      classes.push_back(static_cast<std::uint8_t>(c));
    }
    if (explicit_embedding) {
      ++skipped;
      continue;
    }
    ++ran;
    // The second field is a hexadecimal bit set of paragraph modes: 7 runs the line three times, 3
    // only as first-strong and left-to-right.
    const int set = std::stoi(fields[1], nullptr, 16);
    static const int modes[3][2] = {{1, tui::BIDI_MODE_FIRST_STRONG}, {2, tui::BIDI_MODE_LTR}, {4, tui::BIDI_MODE_RTL}};
    for (const auto& [bit, mode] : modes) {
      if (!(set & bit)) continue;
      ++cases;
      const std::string why = check(classes, nullptr, mode, -1, want_levels, want_order);
      // Every failure is counted, but only the first 20 are printed in full. The counter moves
      // only when there is a difference, since && stops at an empty string.
      if (!why.empty() && ++failed <= 20) ADD_FAILURE() << line << " (mode " << mode << "): " << why;
    }
  }
  std::printf("BidiTest.txt: %zu lines ran (%zu paragraph cases), %zu failed; %zu lines with embeddings skipped\n",
              ran, cases, failed, skipped);
  EXPECT_EQ(failed, 0u);
  // Without this, a file that is missing or holds no usable line would pass with zero failures.
  EXPECT_GT(ran, 0u);
}

TEST(BidiConformance, BidiCharacterTestCodePoints) {
  std::ifstream in = open_data("BidiCharacterTest.txt");
  std::size_t ran = 0;
  std::size_t failed = 0;
  std::size_t skipped = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto fields = split(line, ';');
    // The fields are code points, requested direction, paragraph level, levels and visual order.
    ASSERT_EQ(fields.size(), 5u) << line;
    const auto cps = parse_numbers(fields[0], 16);
    bool explicit_embedding = false;
    std::vector<std::uint8_t> classes;
    for (const auto cp : cps) {
      // U+202A to U+202E are the explicit embeddings, overrides and their terminator. They are
      // recognised by code point because bidi_class reports them as boundary neutral.
      explicit_embedding |= cp >= 0x202A && cp <= 0x202E;
      classes.push_back(tui::bidi_class(cp));
    }
    if (explicit_embedding) {
      ++skipped;
      continue;
    }
    ++ran;
    const int direction = std::stoi(fields[1]);
    const int mode = direction == 0 ? tui::BIDI_MODE_LTR : direction == 1 ? tui::BIDI_MODE_RTL
                                                                          : tui::BIDI_MODE_FIRST_STRONG;
    // Unlike the class-sequence test, this one also has the resolved paragraph level checked.
    const std::string why = check(classes, &cps, mode, std::stoi(fields[2]), parse_levels(fields[3]),
                                  parse_numbers(fields[4], 10));
    if (!why.empty() && ++failed <= 20) ADD_FAILURE() << line << ": " << why;
  }
  std::printf("BidiCharacterTest.txt: %zu lines ran, %zu failed; %zu lines with embeddings skipped\n", ran, failed,
              skipped);
  EXPECT_EQ(failed, 0u);
  EXPECT_GT(ran, 0u);
}

}  // namespace
