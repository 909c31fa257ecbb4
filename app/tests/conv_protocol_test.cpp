// The "/conv" pipe protocol as the tray program meets it: lines in, progress lines out, exit codes.
#include <gtest/gtest.h>
#include <spawn.h>

#include "child_program.hpp"
#include "fixtures.hpp"

namespace app_test {
namespace {

using Lines = std::vector<std::string>;

// GoogleTest builds a new fixture object for each test, so every test starts with its own sandbox
// and no output or setting passes from one to the next.
class ConvProtocol : public ::testing::Test {
 protected:
  ConvSandbox box;
  fs::path src() const { return box.src_dir(); }
};

// The carriage return must not become part of the path, and a line holding nothing else must count
// as the empty line that ends the list.
TEST_F(ConvProtocol, CrLfLinesThenEmptyLineConvertBoth) {
  const auto a = make_photo(src() / "a.jpg");
  const auto b = make_photo(src() / "b.png");
  const auto r = run_conv({"/conv", "PNG"}, a.string() + "\r\n" + b.string() + "\r\n\r\n", box.options());
  EXPECT_EQ(r.lines, (Lines{"TOTAL 2", "OK 0", "OK 1", "DONE 2 0 0"})) << r.err;
  EXPECT_EQ(r.exit.exit_code, 0);
  const auto made = new_files(src(), {a, b});
  // b.png already has the target's extension, so its result needs a name of its own; had it
  // replaced the source, only a.png would be new.
  ASSERT_EQ(made.size(), 2u);
  for (const auto& f : made) EXPECT_EQ(identify(f).format, "PNG") << f;
  EXPECT_TRUE(fs::exists(src() / "a.png"));
  EXPECT_TRUE(box.leftovers().empty());
}

// The end of input stands for an empty line only in part: both paths are still counted in TOTAL,
// but the run is cancelled, which shows as 1 in the last field of DONE and as exit code 1.
TEST_F(ConvProtocol, ListClosedWithoutEmptyLineIsCancelled) {
  const auto a = make_photo(src() / "a.jpg");
  const auto b = make_photo(src() / "b.jpg");
  ChildProgram child({"/conv", "PNG"}, box.options());
  child.write_input(a.string() + "\n" + b.string() + "\n");
  child.close_stdin();
  child.read_until_done();
  const auto exit = child.wait();
  const Lines& lines = child.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), "TOTAL 2");
  EXPECT_TRUE(lines.back().starts_with("DONE ") && lines.back().ends_with(" 1")) << lines.back();
  EXPECT_LE(lines.size(), 4u);  // at most the file that had already started
  EXPECT_EQ(exit.exit_code, 1);
  EXPECT_TRUE(box.leftovers().empty());
}

// The path has no line end when the input closes. It still becomes an entry, hence TOTAL 1, while
// the missing empty line cancels the run and gives exit code 1.
TEST_F(ConvProtocol, LastLineWithoutLineEndStillCounts) {
  const auto a = make_photo(src() / "a.jpg");
  ChildProgram child({"/conv", "PNG"}, box.options());
  child.write_input(a.string());
  child.close_stdin();
  child.read_until_done();
  EXPECT_EQ(child.wait().exit_code, 1);
  ASSERT_FALSE(child.lines().empty());
  EXPECT_EQ(child.lines().front(), "TOTAL 1");
}

// An empty list is a success: TOTAL is still written and the exit code is 0, unlike a run without
// a format.
TEST_F(ConvProtocol, EmptyFirstLineIsAnEmptyRun) {
  const auto r = run_conv({"/conv", "PNG"}, "\n", box.options());
  EXPECT_EQ(r.lines, (Lines{"TOTAL 0", "DONE 0 0 0"}));
  EXPECT_EQ(r.exit.exit_code, 0);
}

// With no format the list is not even counted: there is no TOTAL and no FAIL for the path given,
// only DONE and exit code 1.
TEST_F(ConvProtocol, MissingOrEmptyFormatWritesOnlyDone) {
  for (const Lines& args : {Lines{"/conv"}, Lines{"/conv", ""}}) {
    const auto r = run_conv(args, "/nowhere/a.jpg\n\n", box.options());
    EXPECT_EQ(r.lines, (Lines{"DONE 0 0 0"}));
    EXPECT_EQ(r.exit.exit_code, 1);
  }
}

// An index belongs to a line of the list, not to a file. The folder is entry 0 although it yields
// two pictures, one from a nested folder, and notes.txt neither counts nor fails it. The same file
// listed twice makes entries 1 and 2.
TEST_F(ConvProtocol, FolderExpandsAndIndicesCountEntries) {
  fs::create_directories(src() / "set" / "inner");
  make_photo(src() / "set" / "one.png");
  make_photo(src() / "set" / "inner" / "two.gif");
  qv::test::write_bytes(src() / "set" / "notes.txt", std::string("not a picture"));
  const auto last = make_photo(src() / "last.bmp");
  const std::string input = (src() / "set").string() + "\n" + last.string() + "\n" + last.string() + "\n\n";
  const auto r = run_conv({"/conv", "JPG"}, input, box.options());
  EXPECT_EQ(r.lines, (Lines{"TOTAL 3", "OK 0", "OK 1", "OK 2", "DONE 3 0 0"})) << r.err;
  EXPECT_EQ(r.exit.exit_code, 0);
  EXPECT_EQ(identify(src() / "set" / "inner" / "two.jpg").format, "JPEG");
  EXPECT_EQ(identify(src() / "last.jpg").format, "JPEG");
}

TEST_F(ConvProtocol, FailedFileGetsFailAndTheRunGoesOn) {
  const auto good = make_photo(src() / "good.png");
  const auto fake = src() / "fake.jpg";  // listed by its extension, not a picture
  qv::test::write_bytes(fake, std::string("plain text, no picture here\n"));
  const auto r = run_conv({"/conv", "JPG"}, fake.string() + "\n" + good.string() + "\n\n", box.options());
  // The fields of DONE are files that succeeded, files that failed, and whether the run was
  // cancelled.
  EXPECT_EQ(r.lines, (Lines{"TOTAL 2", "FAIL 0", "OK 1", "DONE 1 1 0"}));
  EXPECT_EQ(r.exit.exit_code, 1);
  // Only the good picture may leave a new file; a failed one must not leave a partial output
  // behind.
  EXPECT_EQ(new_files(src(), {good, fake}).size(), 1u);
}

// Standard output keeps its protocol; each failed file gets one line on standard error naming
// the file and saying why.
TEST_F(ConvProtocol, FailedFilesTellWhyOnStandardError) {
  const auto good = make_photo(src() / "good.png");
  const auto fake = src() / "fake.jpg";
  qv::test::write_bytes(fake, std::string("plain text, no picture here\n"));
  const auto whole = make_photo(src() / "whole.png", "200x150");
  auto bytes = qv::test::read_bytes(whole);
  // Half the file keeps the signature and header, so it is still recognised as a PNG and fails
  // later, in its picture data.
  bytes.resize(bytes.size() / 2);
  const auto cut = src() / "cut\rshort.png";  // a control character in the name must not break the line
  qv::test::write_bytes(cut, bytes);
  fs::remove(whole);
  const auto r = run_conv({"/conv", "WEBP"}, path_lines({fake, good}) + "\n", box.options());
  EXPECT_EQ(r.lines, (Lines{"TOTAL 2", "FAIL 0", "OK 1", "DONE 1 1 0"}));
  std::vector<std::string> err_lines;
  // Collects only text that ends in a line feed, so a message without its line end would be
  // missing from the count below.
  for (std::size_t at = 0, lf; (lf = r.err.find('\n', at)) != std::string::npos; at = lf + 1)
    err_lines.push_back(r.err.substr(at, lf - at));
  ASSERT_EQ(err_lines.size(), 1u) << r.err;
  EXPECT_TRUE(err_lines[0].starts_with(fake.string() + ": ")) << err_lines[0];
  // The colon and space take two characters, so this asks for a reason of at least three.
  EXPECT_GT(err_lines[0].size(), fake.string().size() + 4) << err_lines[0];

  ChildProgram child({"/conv", "PNG"}, box.options());
  // The carriage return sits inside the line, not at its end, so it has to stay part of the path
  // or the file would not be found.
  child.write_input(cut.string() + "\n\n");
  EXPECT_EQ(child.read_until_done(), (Lines{"TOTAL 1", "FAIL 0", "DONE 0 1 0"}));
  child.wait();
  const std::string err = child.stderr_text();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  // The message shows the carriage return as a space, while the rest of the path is unchanged.
  EXPECT_TRUE(err.starts_with(src().string() + "/cut short.png: ")) << err;
  EXPECT_NE(err.find("damaged"), std::string::npos) << err;
}

// A format with separators, dots or spaces is refused per file, so TOTAL and a FAIL line still
// appear, in contrast to an empty format. The folder named "deep" gives the source folder a
// subfolder during the runs.
TEST_F(ConvProtocol, FormatThatIsNoPlainNameFailsEveryFile) {
  const auto a = make_photo(src() / "a.png");
  fs::create_directories(src() / "deep");
  for (const std::string format : {"png/../../x", "../PNG", "PN G", "PNG\\x"}) {
    const auto r = run_conv({"/conv", format}, a.string() + "\n\n", box.options());
    EXPECT_EQ(r.lines, (Lines{"TOTAL 1", "FAIL 0", "DONE 0 1 0"})) << format;
    EXPECT_EQ(r.exit.exit_code, 1);
  }
  // Both the source folder and the one above it are searched, because a format such as "../PNG"
  // used as part of a path could put a file outside the source folder.
  EXPECT_EQ(new_files(src(), {a}).size(), 0u);
  EXPECT_EQ(new_files(box.root(), {}).size(), 0u);
}

// The bytes FF and FE never occur in UTF-8. Such a line ends the list as an empty line would:
// a.png is converted, b.png never becomes an entry, and the exit code is 0.
TEST_F(ConvProtocol, LineThatIsNotUtf8EndsTheList) {
  const auto a = make_photo(src() / "a.png");
  const auto b = make_photo(src() / "b.png");
  const auto r = run_conv({"/conv", "JPG"}, a.string() + "\n\xff\xfe\n" + b.string() + "\n\n", box.options());
  EXPECT_EQ(r.lines, (Lines{"TOTAL 1", "OK 0", "DONE 1 0 0"}));
  EXPECT_EQ(r.exit.exit_code, 0);
}

TEST_F(ConvProtocol, InputAfterTheListIsDroppedUnlessItIsNotUtf8) {
  std::vector<fs::path> inputs;
  // Large pictures keep the run busy long enough for the later input to arrive while it is still
  // going.
  for (int i = 0; i < 3; ++i) inputs.push_back(make_photo(src() / ("p" + std::to_string(i) + ".png"), "1500x1000"));
  {
    // A long line after the list is read and thrown away; the run goes on.
    ChildProgram child({"/conv", "JPG"}, box.options());
    child.write_input(path_lines(inputs) + "\n");
    // Waiting for TOTAL makes sure the list has been taken before anything more is sent.
    ASSERT_EQ(child.read_line(), "TOTAL 3");
    // 3 << 20 is 3,145,728 bytes, far more than a pipe holds by default, so the program has to go
    // on reading its input while it converts.
    child.write_input(std::string(3 << 20, 'x') + "\nmore\n");
    child.read_until_done();
    EXPECT_EQ(child.lines().back(), "DONE 3 0 0");
    EXPECT_EQ(child.wait().exit_code, 0);
  }
  {
    ChildProgram child({"/conv", "GIF"}, box.options());
    // The invalid byte comes after the empty line here. Within the list it would merely end it; at
    // this point it cancels the run, so DONE ends in 1.
    child.write_input(path_lines(inputs) + "\n\xff\n");
    child.read_until_done();
    EXPECT_TRUE(child.lines().back().ends_with(" 1")) << child.lines().back();
    EXPECT_EQ(child.wait().exit_code, 1);
  }
}

// Every entry gets its own OK, yet the three pictures become three pages of a single file named
// after the first one. The format is given in lower case, which has to work as well.
TEST_F(ConvProtocol, PdfTargetAssemblesOneDocument) {
  if (!have_pdfium()) GTEST_SKIP() << "vendor/libpdfium.so is not beside the program";
  const auto a = make_photo(src() / "a.jpg");
  const auto b = make_photo(src() / "b.png", "40x30");
  const auto c = make_photo(src() / "c.gif");
  const auto r =
      run_conv({"/conv", "pdf"}, a.string() + "\n" + b.string() + "\n" + c.string() + "\n\n", box.options());
  EXPECT_EQ(r.lines, (Lines{"TOTAL 3", "OK 0", "OK 1", "OK 2", "DONE 3 0 0"})) << r.err;
  EXPECT_EQ(r.exit.exit_code, 0);
  EXPECT_EQ(pdf_pages(src() / "a.pdf"), 3);
  EXPECT_EQ(new_files(src(), {a, b, c}).size(), 1u);
  EXPECT_TRUE(box.leftovers().empty());
}

TEST_F(ConvProtocol, PdfInputGivesOnePicturePerPage) {
  if (!have_pdfium()) GTEST_SKIP() << "vendor/libpdfium.so is not beside the program";
  const auto a = make_photo(src() / "doc.png");
  const auto b = make_photo(src() / "two.png");
  // The program makes its own input for the second run: a document of two pages, one for each
  // picture.
  ASSERT_EQ(run_conv({"/conv", "PDF"}, a.string() + "\n" + b.string() + "\n\n", box.options()).exit.exit_code, 0);
  const fs::path doc = src() / "doc.pdf";
  ASSERT_EQ(pdf_pages(doc), 2);
  const auto r = run_conv({"/conv", "PNG"}, doc.string() + "\n\n", box.options());
  EXPECT_EQ(r.lines, (Lines{"TOTAL 1", "OK 0", "DONE 1 0 0"})) << r.err;
  // The document is listed with the sources so that only the pages count as new. One entry with
  // one OK line therefore stands for two files.
  const auto pages = new_files(src(), {a, b, doc});
  ASSERT_EQ(pages.size(), 2u);
  for (const auto& p : pages) EXPECT_EQ(identify(p).format, "PNG") << p;
}

// Runs the program without root's right to write anywhere, into a folder it may not write.
TEST_F(ConvProtocol, PdfThatCannotBeCommittedFailsEveryEntry) {
  if (!have_pdfium()) GTEST_SKIP() << "vendor/libpdfium.so is not beside the program";
  const auto a = make_photo(src() / "a.jpg");
  const auto b = make_photo(src() / "b.jpg");
  const auto c = make_photo(src() / "c.jpg");
  if (!nobody_can_run_program()) GTEST_SKIP() << "the build folder is closed to unprivileged users";
  auto options = box.options();
  options.as_nobody = true;
  // These folders are opened to everyone so that the unprivileged child can use them. That leaves
  // the source folder as the one place where writing fails.
  for (const auto& d : {box.root(), box.config_dir(), box.tmp_dir()})
    fs::permissions(d, fs::perms::all, fs::perm_options::replace);
  fs::permissions(src(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::replace);
  // Without root the child runs as the folder's owner, who could still write under the mode set
  // above, so the owner's write bit has to go too.
  if (geteuid() != 0) fs::permissions(src(), fs::perms::owner_write, fs::perm_options::remove);
  const auto r = run_conv({"/conv", "PDF"}, a.string() + "\n" + b.string() + "\n" + c.string() + "\n\n", options);
  // The pictures themselves are readable, but they share one document: when it cannot be put in
  // place, each entry counts as failed.
  EXPECT_EQ(r.lines, (Lines{"TOTAL 3", "FAIL 0", "FAIL 1", "FAIL 2", "DONE 0 3 0"})) << r.err;
  EXPECT_EQ(r.exit.exit_code, 1);
  EXPECT_TRUE(new_files(src(), {a, b, c}).empty());
  // Gives the owner the write bit back; without it the files in this folder could not be deleted
  // afterwards.
  fs::permissions(src(), fs::perms::owner_all, fs::perm_options::add);
  fs::permissions(box.root(), fs::perms::owner_all, fs::perm_options::replace);
}

TEST_F(ConvProtocol, ClosedStandardOutputLosesLinesButNotTheRun) {
  std::vector<fs::path> inputs;
  for (int i = 0; i < 3; ++i) inputs.push_back(make_photo(src() / ("p" + std::to_string(i) + ".png")));
  ChildProgram child({"/conv", "JPG"}, box.options());
  // Closed before the list is sent, so even the first progress line finds no reader.
  child.close_stdout();
  child.write_input(path_lines(inputs) + "\n");
  // The input stays open while the run goes on: closing it would cancel the run.
  const auto exit = child.wait(false);
  // Writing to a pipe without a reader raises SIGPIPE, which kills a process by default; signal 0
  // shows the program survived it.
  EXPECT_EQ(exit.signal, 0);
  EXPECT_EQ(exit.exit_code, 0);
  // No line can be read any more, so the files on disk are the evidence that the run was
  // completed.
  EXPECT_EQ(new_files(src(), inputs).size(), 3u);
}

// A leftover is removed only if its name and its age both fit. One file fits in both, one has the
// right name but is new, and one is old but has no identifier in braces; the last two must stay.
TEST_F(ConvProtocol, StaleTemporaryCopiesInOutputFoldersAreRemoved) {
  fs::create_directories(src() / "Out");
  // Makes Out the output folder of this run, which is why the copies are placed there and not
  // beside the source.
  box.write_settings("save = 3\nsave_sub = \"Out\"\n");
  const auto a = make_photo(src() / "a.png");
  const fs::path stale = src() / "Out" / "~Quorvantix-{0A1B2C3D-0000-4000-8000-00000000AB12}.tmp";
  const fs::path fresh = src() / "Out" / "~Quorvantix-{0A1B2C3D-0000-4000-8000-00000000AB13}.tmp";
  const fs::path other = src() / "Out" / "~Quorvantix-notes.tmp";
  for (const auto& p : {stale, fresh, other}) qv::test::write_bytes(p, std::string("x"));
  const auto two_days_ago = fs::file_time_type::clock::now() - std::chrono::hours(48);
  // Set after the files are written, since writing would bring the time up to date again. The
  // fresh file keeps its current time.
  fs::last_write_time(stale, two_days_ago);
  fs::last_write_time(other, two_days_ago);
  const auto r = run_conv({"/conv", "JPG"}, a.string() + "\n\n", box.options());
  EXPECT_EQ(r.exit.exit_code, 0) << r.err;
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists(src() / "Out" / "a.jpg"));
}

TEST(AppRoads, WindowRoadsWithoutADisplaySaySoAndExitZero) {
  ConvSandbox box;
  auto options = box.options();
  // Empties all three variables so that a display on the machine running the tests cannot reach
  // the child.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) options.env[name] = "";
  const std::vector<Lines> cases = {{}, {"/auto", "PNG", "a.jpg"}, {"--lang", "de"}};
  for (const auto& args : cases) {
    const auto r = run_conv(args, "", options);
    EXPECT_EQ(r.exit.exit_code, 0) << testing::PrintToString(args);
    EXPECT_TRUE(r.lines.empty());
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    // Exactly one line is allowed, so no further message may follow the notice about the display.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// The language pair may stand before the command or after its arguments, and both the option and
// "/conv" are accepted in either case. An empty list keeps the run short: its two lines show that
// the command was reached with the pair gone.
TEST(AppRoads, LanguagePairIsRemovedBeforeTheDispatch) {
  ConvSandbox box;
  for (const Lines& args : {Lines{"--LANG", "de", "/conv", "PNG"}, Lines{"/CONV", "PNG", "--lang", "ko"}}) {
    const auto r = run_conv(args, "\n", box.options());
    EXPECT_EQ(r.lines, (Lines{"TOTAL 0", "DONE 0 0 0"})) << testing::PrintToString(args) << r.err;
    EXPECT_EQ(r.exit.exit_code, 0);
  }
}

TEST(AppStartup, RestartWaitWaitsForThePredecessorOnly) {
  ConvSandbox box;
  // Times a whole empty run with the given value, so anything beyond the program's start and end
  // is time spent waiting.
  const auto timed = [&](const std::string& value) {
    auto options = box.options();
    options.env["TLIB_RESTART_WAIT"] = value;
    const auto start = std::chrono::steady_clock::now();
    const auto r = run_conv({"/conv", "PNG"}, "\n", options);
    EXPECT_EQ(r.lines, (Lines{"TOTAL 0", "DONE 0 0 0"})) << value;
    return std::chrono::steady_clock::now() - start;
  };
  // The value is not a number, so it names no process and must not cause a wait.
  EXPECT_LT(timed("12a4"), std::chrono::milliseconds(3000));
  pid_t sleeper = 0;
  char arg0[] = "sleep", arg1[] = "4";
  char* argv[] = {arg0, arg1, nullptr};
  ASSERT_EQ(posix_spawnp(&sleeper, "sleep", nullptr, nullptr, argv, environ), 0);
  // The sleeper lives for 4 seconds and the limit is 3, which leaves a second for the gap between
  // its start and the start of the clock.
  EXPECT_GE(timed(std::to_string(sleeper)), std::chrono::milliseconds(3000));
  // The sleeper is reaped only after the timed run, so its process id stays taken even once it has
  // exited.
  waitpid(sleeper, nullptr, 0);
}

}  // namespace
}  // namespace app_test
