// Robustness of the style-sheet parser and the selector queries: a fixed-seed mutation run
// under the test build's sanitizers, and, where clang++ is installed, a bounded libFuzzer run
// of both entry points built outside the g++ tree.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "css_fuzz_targets.hpp"
#include "qv/test_support.hpp"

namespace tui {
namespace {

namespace fs = std::filesystem;

struct Rng {
  uint64_t s;
  uint32_t next() {
    s ^= s << 13, s ^= s >> 7, s ^= s << 17;
    return static_cast<uint32_t>(s >> 11);
  }
  // Zero is accepted and returns 0, which avoids a division by zero. The caller still has to make
  // sure that index 0 exists.
  size_t below(size_t n) { return n ? next() % n : 0; }
};

// The seeds are valid or nearly valid sheets covering different parts of the grammar, so that
// small edits reach deep into the parser and are not rejected at the first token.
const char* const kSheetSeeds[] = {
    USER_AGENT_CSS,
    "@media (max-width: 600px) and (hover) { a:hover > b ~ c + d { color: rgb(1 2 3 / 50%) } }",
    "@supports (display: grid) and (not (color: x)) { .x { grid-template-columns: repeat(auto-fill, "
    "minmax(10px, 1fr)); grid-area: 1 / 2 / 3 / 4 } }",
    "@keyframes k { from { transform: rotate(1turn) scale(2) } 50% { opacity: .5 } to { filter: blur(2px) "
    "drop-shadow(1px 2px red) } }",
    "@font-face { font-family: 'F'; src: url(\"f.ttf\") } p::before { content: '\\41 x' ; "
    "background: url(a.png) no-repeat center / cover, linear-gradient(to top right, red 10% 20%, blue) }",
    ":is(.a, #b):not(.c):has(> d, + e) [x|=\"en\" i]:nth-last-of-type(-2n+3) { margin: var(--m, 1px) "
    "!important; --m: calc((1px + 2%) * 3 - 1em / 2); transition: margin 1s steps(3, jump-both) }",
    "a{font:italic bold 12px/1.5 'Segoe UI',sans-serif;border:1px solid red;outline:2px dashed;"
    "flex:1 1 0px;box-shadow:inset 0 0 1px 2px #0008,1px 1px red;animation:spin 2s infinite linear}",
};

// These use tags, classes, ids and attributes that exist in the fixed query document, so many
// mutants still run the matcher and do not stop at parsing.
const char* const kSelectorSeeds[] = {
    "div > span.s:first-child", ".a.b ~ div:nth-child(2n+1) p", "#main :is(p, span):not(.x)",
    "body :has(> p) span:last-of-type", "[data-x|=en i], [data-x~=x], [data-x*=\"-\"]",
    ":root > body div:empty, div:only-child", "p + span ~ span:where(.s)", "*:nth-last-child(odd)",
};

// Applies one to eight random edits to a copy of the seed: overwrite a byte, insert one, erase a
// run, splice in a piece of another seed, or insert a run of opening brackets.
std::string mutate(Rng& rng, const std::string& seed, const std::vector<std::string>& pool) {
  std::string s = seed;
  const size_t edits = 1 + rng.below(8);
  // Mostly characters with a meaning in CSS, plus two bytes that are not valid UTF-8 on their own.
  // The literal's terminating zero is left out by the sizeof - 1 below.
  static const char kBytes[] = "{}()[];:,.#@!*/\\\"'<>+~|^$=%- \n\t0123456789aAzZnN\x80\xff";
  for (size_t e = 0; e < edits; ++e) {
    // The position may equal the length, which is valid for insert and appends; the erase case has
    // to exclude it.
    const size_t at = rng.below(s.size() + 1);
    switch (rng.below(5)) {
      // An earlier erase may have emptied the string, and below(0) would then point at a byte that
      // does not exist.
      case 0: if (!s.empty()) s[rng.below(s.size())] = kBytes[rng.below(sizeof kBytes - 1)]; break;
      case 1: s.insert(at, 1, kBytes[rng.below(sizeof kBytes - 1)]); break;
      case 2: if (at < s.size()) s.erase(at, 1 + rng.below(16)); break;
      case 3: {
        const std::string& other = pool[rng.below(pool.size())];
        const size_t from = rng.below(other.size());
        // substr stops at the end of the seed, so the requested length may run past it.
        s.insert(at, other.substr(from, 1 + rng.below(64)));
        break;
      }
      // Up to 40 equal opening brackets probe nesting. The round bracket appears twice in the
      // choice string and is therefore picked half of the time.
      default: s.insert(at, std::string(1 + rng.below(40), "({[("[rng.below(4)])); break;
    }
  }
  return s;
}

// Nothing is asserted about the results: the test fails only through a crash or a sanitizer
// report. The fixed seed makes such a failure repeatable.
TEST(CssFuzz, MutatedInputsParseAndMatchSafely) {
  Rng rng{0xC55F0221};
  std::vector<std::string> sheets(std::begin(kSheetSeeds), std::end(kSheetSeeds));
  std::vector<std::string> selectors(std::begin(kSelectorSeeds), std::end(kSelectorSeeds));
  for (int i = 0; i < 3000; ++i) {
    // Every round starts from an original seed, so edits do not pile up and the inputs stay close
    // to real CSS.
    const std::string s = mutate(rng, sheets[rng.below(sheets.size())], sheets);
    fuzz::style_sheet_input(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    const std::string q = mutate(rng, selectors[rng.below(selectors.size())], selectors);
    fuzz::query_input(reinterpret_cast<const uint8_t*>(q.data()), q.size());
  }
  // The remaining inputs are aimed at recursion. Unclosed brackets, 100000 chained "not" and
  // nested :has() would exhaust the stack of a parser that descends without a limit.
  const std::string deep(5000, '(');
  fuzz::style_sheet_input(reinterpret_cast<const uint8_t*>(deep.data()), deep.size());
  std::string nots;
  for (int i = 0; i < 100000; ++i) nots += "not ";
  const std::string deep_supports = "@supports " + nots + "(color: red) { a{color:red} }";
  fuzz::style_sheet_input(reinterpret_cast<const uint8_t*>(deep_supports.data()), deep_supports.size());
  const std::string has = ":has(" + std::string(200, ' ') + ":has(:has(:has(:has(:has(:has(:has(a))))))))";
  fuzz::query_input(reinterpret_cast<const uint8_t*>(has.data()), has.size());
}

// The harness compiled with clang; LLVMFuzzerTestOneInput picks the target from the
// first byte so one binary covers both entry points.
const char* const kHarness = R"CPP(
#include "css_fuzz_targets.hpp"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) tui::fuzz::query_input(data + 1, size - 1);
  else tui::fuzz::style_sheet_input(data + 1, size - 1);
  return 0;
}
)CPP";

TEST(CssFuzz, LibFuzzerBoundedRun) {
  if (!qv::test::have_tool("clang++")) GTEST_SKIP() << "clang++ not installed";
  const char* seconds_env = std::getenv("TUI_CSS_FUZZ_SECONDS");
  const std::string seconds = seconds_env ? seconds_env : "30";
  const fs::path root = fs::path(QV_SOURCE_DIR) / "tarvoui";
  qv::test::TempDir dir;
  qv::test::write_bytes(dir / "harness.cpp", std::string(kHarness));
  // fuzzer-no-link adds coverage instrumentation without linking libFuzzer's main, which only the
  // link step brings in. Turning off recovery makes undefined behaviour end the process, so it
  // counts as a failed run and not just as a printed message.
  const std::vector<std::string> flags = {"-std=c++2b", "-g", "-O1", "-fsanitize=fuzzer-no-link,address,undefined",
                                          "-fno-sanitize-recover=undefined"};
  std::vector<fs::path> sources;
  for (const auto& e : fs::recursive_directory_iterator(root / "src"))
    if (e.path().extension() == ".cpp") sources.push_back(e.path());
  sources.push_back(dir / "harness.cpp");
  // Both vectors get their full size up front, and each worker writes only the slots it has
  // claimed, so they need no lock.
  std::vector<std::string> objects(sources.size()), errors(sources.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  // hardware_concurrency may return 0 when the number is unknown, so at least two workers are
  // started.
  for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency()); ++t)
    pool.emplace_back([&] {
      // The atomic increment gives each index to exactly one worker.
      for (size_t i; (i = next++) < sources.size();) {
        // Objects are named by index because sources in different directories may share a file
        // name.
        objects[i] = (dir / ("o" + std::to_string(i) + ".o")).string();
        std::vector<std::string> argv = {"clang++"};
        argv.insert(argv.end(), flags.begin(), flags.end());
        argv.insert(argv.end(), {"-I" + (root / "include").string(), "-I" + (root / "src").string(),
                                 "-I" + (root / "tests").string(), "-c", sources[i].string(), "-o", objects[i]});
        const auto r = qv::test::run(argv);
        // Failures are recorded here and asserted after the join, since a fatal assertion inside
        // the lambda would end just that worker.
        if (!r.ok()) errors[i] = sources[i].string() + ": " + r.err.substr(0, 2000);
      }
    });
  for (auto& t : pool) t.join();
  for (const std::string& e : errors) ASSERT_TRUE(e.empty()) << e;
  std::vector<std::string> link = {"clang++", "-fsanitize=fuzzer,address,undefined", "-o", (dir / "fuzz").string()};
  link.insert(link.end(), objects.begin(), objects.end());
  const auto linked = qv::test::run(link);
  ASSERT_TRUE(linked.ok()) << linked.err.substr(0, 4000);
  fs::create_directories(dir / "corpus");
  int n = 0;
  // The first byte is the harness's selector: 0 is even and goes to the style-sheet parser, 1 in
  // the next loop goes to the queries. It is built from a count and a character because a literal
  // "\0" would convert to an empty string.
  for (const char* s : kSheetSeeds) qv::test::write_bytes(dir / "corpus" / ("s" + std::to_string(n++)), std::string(1, '\0') + s);
  for (const char* s : kSelectorSeeds) qv::test::write_bytes(dir / "corpus" / ("q" + std::to_string(n++)), std::string(1, '\1') + s);
  // The run is bounded in total time, and an input counts as a failure if it takes over 10 seconds
  // or drives memory past 2048 MB. Joining the directory with an empty name leaves a trailing
  // separator, which makes the artifact prefix a directory and not the start of a file name.
  const auto r = qv::test::run({(dir / "fuzz").string(), "-max_total_time=" + seconds, "-timeout=10",
                                "-rss_limit_mb=2048", "-max_len=8192", "-artifact_prefix=" + (dir / "").string(),
                                (dir / "corpus").string()});
  // Only the last 6000 characters are shown, as the report of a crash comes after the progress
  // output.
  EXPECT_TRUE(r.ok()) << r.err.substr(r.err.size() > 6000 ? r.err.size() - 6000 : 0);
}

}  // namespace
}  // namespace tui
