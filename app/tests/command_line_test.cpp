// The argument list, the road it chooses, the headless options from the settings and the line
// reader of the pipe protocol.
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "app/command_line.hpp"
#include "app/headless.hpp"
#include "app/identity.hpp"
#include "app/std_streams.hpp"

namespace app_test {
namespace {

using Args = std::vector<std::string>;

// The option name matches in any letter case but only as a whole, so "--language" stays. A
// trailing "--lang" with no value is dropped and yields no language, while an empty value is
// reported as "", which callers can tell apart from none.
TEST(CommandLine, FirstLanguageOptionIsTakenOut) {
  struct Case {
    Args in;
    Args out;
    std::optional<std::string> language;
  };
  const std::vector<Case> cases = {
      {{"q", "--LANG", "de", "/conv", "PNG"}, {"q", "/conv", "PNG"}, "de"},
      {{"q", "/conv", "PNG", "--lang"}, {"q", "/conv", "PNG"}, std::nullopt},
      {{"q", "--lang", "fr", "/auto", "PNG", "--lang", "a.jpg"}, {"q", "/auto", "PNG", "--lang", "a.jpg"}, "fr"},
      {{"q", "--language", "de"}, {"q", "--language", "de"}, std::nullopt},
      {{"q", "--lang", ""}, {"q"}, ""},
  };
  for (const auto& c : cases) {
    const auto line = app::take_language_option(c.in);
    EXPECT_EQ(line.args, c.out) << testing::PrintToString(c.in);
    EXPECT_EQ(line.language_option, c.language) << testing::PrintToString(c.in);
  }
}

// The whole second argument has to match: "/inst", "/uninst" and "/conv" do so in any letter case,
// but "/convert" falls through to the window. "/auto" has no road of its own; it counts as Window
// here and is recognised separately by is_auto_form.
TEST(CommandLine, SecondArgumentChoosesTheRoad) {
  using app::Road;
  const std::vector<std::pair<Args, Road>> cases = {
      {{"q"}, Road::Window},
      {{"q", "/inst"}, Road::Install},
      {{"q", "/INST"}, Road::Install},
      {{"q", "/UnInst"}, Road::Uninstall},
      {{"q", "/conv"}, Road::Headless},
      {{"q", "/CONV", "PNG"}, Road::Headless},
      {{"q", "/convert", "PNG"}, Road::Window},
      {{"q", "/auto", "PNG", "a.jpg"}, Road::Window},
      {{"q", "/crashbox", "/tmp/r.txt"}, Road::CrashBox},
      {{"q", "a.jpg"}, Road::Window},
  };
  for (const auto& [args, road] : cases) EXPECT_EQ(app::choose_road(args), road) << testing::PrintToString(args);
}

TEST(CommandLine, AutoFormNeedsExactNameAndAFile) {
  EXPECT_TRUE(app::is_auto_form({"q", "/auto", "PNG", "a.jpg"}));
  EXPECT_FALSE(app::is_auto_form({"q", "/auto", "PNG"}));
  EXPECT_FALSE(app::is_auto_form({"q", "/AUTO", "PNG", "a.jpg"}));
  EXPECT_EQ(app::headless_format({"q", "/conv"}), std::nullopt);
  // The format comes back as typed, without being turned into upper case.
  EXPECT_EQ(app::headless_format({"q", "/conv", "webp"}), "webp");
}

TEST(Identity, UserAgentNamesThisPlatform) {
  const auto config = app::make_crash_config("de-DE", "/opt/q/Quorvantix");
  EXPECT_EQ(config.app_name, "Quorvantix");
  EXPECT_EQ(config.app_version, "2.2.0");
  EXPECT_EQ(config.app_language, "de-DE");
  EXPECT_TRUE(config.report_user_agent.starts_with("Mozilla/5.0 (X11; Linux ")) << config.report_user_agent;
  EXPECT_EQ(config.max_reports, 3u);
  EXPECT_EQ(config.max_log_reports, 10u);
  EXPECT_EQ(config.log_batch_interval, std::chrono::seconds(30));
  EXPECT_EQ(config.crash_box_program, "/opt/q/Quorvantix");
}

// Parses the text directly, so these tests need no settings file on disk.
core::Settings settings_of(std::string_view text) {
  core::Settings s;
  s.entries = core::parse_settings_text(text);
  return s;
}

// A size out of range is replaced by the default, not moved to the nearest limit: a width of 30001
// becomes 640, not 30000. Width and height have separate defaults, 640 and 540. An unknown mode
// such as 3 switches resizing off and gives size 0, even with a valid resize_w beside it.
TEST(HeadlessOptions, ResizeSizesOutsideTheirRangeTakeTheDefault) {
  struct Case {
    std::string text;
    std::uint32_t mode;
    std::int32_t size;
  };
  const std::vector<Case> cases = {
      {"", 0, 0},
      {"resize = 1\n", core::RESIZE_TO_WIDTH, 640},
      {"resize = 1\nresize_w = 30000\n", core::RESIZE_TO_WIDTH, 30000},
      {"resize = 1\nresize_w = 30001\n", core::RESIZE_TO_WIDTH, 640},
      {"resize = 1\nresize_w = 0\n", core::RESIZE_TO_WIDTH, 640},
      {"resize = 2\nresize_h = -5\n", core::RESIZE_TO_HEIGHT, 540},
      {"resize = 2\nresize_h = 1\n", core::RESIZE_TO_HEIGHT, 1},
      {"resize = 3\nresize_w = 100\n", 0, 0},
  };
  for (const auto& c : cases) {
    const auto o = app::headless_options(settings_of(c.text), "PNG");
    EXPECT_EQ(o.resize_mode, c.mode) << c.text;
    EXPECT_EQ(o.resize_size, c.size) << c.text;
  }
}

// The settings ask for save = 3 with a savepath, yet out_folder must stay empty while the
// subfolder name is still carried over. The rename counter has to exist and start at 0 before the
// first file.
TEST(HeadlessOptions, NeverAChosenFolderNorForcedImageMagick) {
  const auto o = app::headless_options(
      settings_of("save = 3\nsave_sub = \"Out\"\nsavepath = \"/elsewhere\"\nrename = 1\nrename_text = \"x\"\n"),
      "jpg");
  EXPECT_EQ(o.format, "jpg");
  EXPECT_TRUE(o.out_folder.empty());
  EXPECT_EQ(o.subfolder, "Out");
  EXPECT_FALSE(o.force_magick);
  const auto* sequence = std::get_if<core::Sequence>(&o.rename);
  ASSERT_NE(sequence, nullptr);
  ASSERT_NE(sequence->counter, nullptr);
  EXPECT_EQ(sequence->counter->load(), 0u);
}

// Letters and digits pass in either case. Separators, dots, colons, spaces, non-ASCII bytes and
// the empty name are refused, and so is the last plain one, which has 17 letters.
TEST(HeadlessOptions, PlainFormatNames) {
  for (const std::string ok : {"PNG", "jpg", "JP2", "webp", "TIFF64"}) EXPECT_TRUE(app::is_plain_format_name(ok)) << ok;
  for (const std::string bad : {"", "a/b", "..", "png.", "PNG:x", "P G", "ABCDEFGHIJKLMNOPQ", "caf\xc3\xa9"})
    EXPECT_FALSE(app::is_plain_format_name(bad)) << bad;
}

// Feeds `chunks` through a pipe, one write each, and collects what the reader makes of them.
std::vector<std::pair<app::LineReader::Status, std::string>> read_all(const std::vector<std::string>& chunks) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  // The writer needs its own thread: a chunk larger than the pipe's buffer blocks until the reader
  // takes some of it, which would hang a single thread.
  std::thread writer([&] {
    for (const auto& c : chunks) {
      app::write_unbuffered(fds[1], c);
      // The pause makes it likely that the reader meets each chunk in a separate read, so that
      // lines really are split across reads.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Without this close the reader would never see the end of input and would wait forever.
    close(fds[1]);
  });
  app::LineReader reader(fds[0]);
  std::vector<std::pair<app::LineReader::Status, std::string>> out;
  for (;;) {
    auto r = reader.next_line();
    out.emplace_back(r.status, r.text);
    // End and Error both stop the loop, so the last pair holds one of them and nothing after an
    // Error is asked for.
    if (r.status != app::LineReader::Status::Line) break;
  }
  // Join before closing the read end: after an Error the writer may still have chunks to send, and
  // writing to a pipe without a reader raises SIGPIPE.
  writer.join();
  close(fds[0]);
  return out;
}

TEST(LineReader, LineEndsAcrossWrites) {
  using S = app::LineReader::Status;
  using R = std::vector<std::pair<S, std::string>>;
  // "b.p" and "ng" join into one line, and both CRs before the LF are dropped. The lone LF gives
  // an empty line, and the final "c" counts as a line although no LF follows it.
  EXPECT_EQ(read_all({"a.jpg\r\nb.p", "ng\r\r\n", "\n", "c"}),
            (R{{S::Line, "a.jpg"}, {S::Line, "b.png"}, {S::Line, ""}, {S::Line, "c"}, {S::End, ""}}));
  // A CR inside a line is kept; only those right before the LF go.
  EXPECT_EQ(read_all({"x\ry\n"}), (R{{S::Line, "x\ry"}, {S::End, ""}}));
  EXPECT_EQ(read_all({}), (R{{S::End, ""}}));
  // A valid line before the broken one is still delivered; the Error itself carries no text.
  EXPECT_EQ(read_all({"caf\xc3\xa9\n", "\xc3\n"}), (R{{S::Line, "caf\xc3\xa9"}, {S::Error, ""}}));
}

TEST(LineReader, OverlongLineIsAnError) {
  using S = app::LineReader::Status;
  const std::string big(app::MAX_INPUT_LINE_BYTES + 10, 'a');
  const auto out = read_all({"short\n", big, "\nafter\n"});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], std::make_pair(S::Line, std::string("short")));
  EXPECT_EQ(out[1].first, S::Error);
}

// The validator remembers an unfinished character between calls, so a chunk ending in the middle
// of one is accepted for now. An LF where a continuation byte is due breaks it, and from then on
// even plain text is refused.
TEST(Utf8, ValidatorAcceptsCharactersSplitAcrossChunks) {
  app::Utf8Validator whole;
  EXPECT_TRUE(whole.feed("caf\xc3"));
  EXPECT_TRUE(whole.feed("\xa9 \xf0\x9f"));
  EXPECT_TRUE(whole.feed("\x98\x80\n"));
  app::Utf8Validator broken;
  EXPECT_TRUE(broken.feed("ok\xe2\x82"));
  EXPECT_FALSE(broken.feed("\n"));
  EXPECT_FALSE(broken.feed("fine again"));
  app::Utf8Validator surrogate;
  EXPECT_FALSE(surrogate.feed("\xed\xa0\x80"));
}

// Here the text must be complete, so the cut-off "\xe2\x82" is invalid, although feed accepts it
// as a beginning. Also refused are the overlong form of "/" (c0 af), a surrogate (ed a0 80) and
// U+110000, one past the last code point (f4 90 80 80).
TEST(Utf8, ValidityFollowsTheStandard) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},           {"plain", true},          {"\xc3\xa9", true},        {"\xe2\x82\xac", true},
      {"\xf0\x9f\x98\x80", true}, {"\xc0\xaf", false}, {"\xed\xa0\x80", false},  {"\xf4\x90\x80\x80", false},
      {"\xe2\x82", false},  {"\x80", false},          {"\xff", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(app::is_valid_utf8(text), valid) << testing::PrintToString(text);
}

}  // namespace
}  // namespace app_test
