// The registration exports into temporary XDG and registry folders: the registry keys, the
// four file-manager faces, a refresh that touches nothing, the user's own entries surviving,
// and each face's command line delivering the exact argument vector.
#include <sys/stat.h>

#include <map>

#include "platform/registry.hpp"
#include "shellext_host.hpp"

namespace qx::test {
namespace {

namespace reg = platform::registry;

// The keys are spelled out again because those in registration.cpp are local to that file. A
// changed key there therefore fails these tests.
constexpr const char* CLASS_KEY = "Software\\Classes\\CLSID\\{E5B8580E-B036-467F-A089-C3305EABD547}";
constexpr const char* HANDLER_KEY = "Software\\Classes\\*\\ShellEx\\ContextMenuHandlers\\Quorvantix";
constexpr const char* SHELL_EXT_KEY = "Software\\Tarvonet\\Quorvantix\\ShellExt";

// A Thunar file as Thunar writes it (declaration attributes in its own order) with one action
// of the user's.
constexpr const char* USER_UCA =
    "<?xml encoding=\"UTF-8\" version=\"1.0\"?>\n<actions>\n<action>\n\t<icon>utilities-terminal</icon>\n"
    "\t<name>Open Terminal Here</name>\n\t<unique-id>1671863021510925-2</unique-id>\n"
    "\t<command>exo-open --working-directory %f --launch TerminalEmulator</command>\n"
    "\t<description>Example for a custom action</description>\n\t<patterns>*</patterns>\n"
    "\t<startup-notify/>\n\t<directories/>\n</action>\n</actions>\n";

// Gives the tests the paths an install writes to, all below the temporary folder, and the means to
// read an entry back and start it as a file manager would.
class RegistrationTest : public ShellHost {
 protected:
  // A folder name with a space, quotes, a dollar and a backslash. (GLib looks for the program of
  // an Exec line before it undoes "%%", so a '%' is tried on the shell-run faces only.)
  std::string install_name() const override { return "in st'all \"q\" $HOME \\x"; }

  fs::path data() const { return tmp_ / "data"; }
  fs::path config() const { return tmp_ / "config"; }
  fs::path dolphin() const { return data() / "kio/servicemenus/quorvantix-convert.desktop"; }
  // Tests pick from this list by index: 0 is WebP, 1 PNG, 2 JPG and 3 PDF, the order of the digits
  // in the file names.
  std::vector<fs::path> nemo() const {
    return {data() / "nemo/actions/quorvantix-convert-0-webp.nemo_action",
            data() / "nemo/actions/quorvantix-convert-1-png.nemo_action",
            data() / "nemo/actions/quorvantix-convert-2-jpg.nemo_action",
            data() / "nemo/actions/quorvantix-convert-3-pdf.nemo_action"};
  }
  fs::path thunar() const { return config() / "Thunar/uca.xml"; }
  // The folder is the submenu and the file name is the item, so both depend on the language in use
  // at install time.
  fs::path nautilus(const std::string& title, const std::string& item) const {
    return data() / "nautilus/scripts" / title / item;
  }
  // The Nautilus names are the English ones, so the list fits only an install made under a locale
  // that gets English texts.
  std::vector<fs::path> all_files() const {
    std::vector<fs::path> files{dolphin(), thunar(), tmp_ / "registry/registry.reg"};
    for (const auto& n : nemo()) files.push_back(n);
    for (const char* item : {"Convert to WebP", "Convert to PNG", "Convert to JPG", "Convert to PDF"})
      files.push_back(nautilus("Quorvantix", item));
    return files;
  }

  // The second argument has no effect: QxShellSync leaves it unused, and one test passes 0.
  HRESULT install() { return sync(program_.c_str(), 1); }

  std::string file(const std::string& name) {
    const fs::path p = tmp_ / "pictures" / name;
    fs::create_directories(p.parent_path());
    qv::test::write_bytes(p, std::string("x"));
    return p.string();
  }

  // The raw value of "Exec=" in a group of a key file.
  static std::string exec_line(const std::string& text, const std::string& group) {
    // Looking from the group's header on finds that group's own line, as a menu file has one Exec
    // line for each target. The line break in the pattern keeps a key such as TryExec from
    // matching, and 6 is the length of "\nExec=".
    const std::size_t g = text.find("[" + group + "]");
    EXPECT_NE(g, std::string::npos) << group;
    const std::size_t e = text.find("\nExec=", g);
    const std::size_t end = text.find('\n', e + 1);
    return text.substr(e + 6, end - e - 6);
  }

  // Starts an Exec line the way the Desktop Entry rules say, through gio.
  std::vector<std::string> gio_launch(const std::string& exec, const std::vector<std::string>& files) {
    // The value goes into a fresh entry just as it was read, with its escapes in place, so GLib
    // undoes the quoting and not the test.
    const fs::path entry = tmp_ / "launch.desktop";
    qv::test::write_bytes(entry, "[Desktop Entry]\nType=Application\nName=launch\nExec=" + exec + "\n");
    std::vector<std::string> argv{"gio", "launch", entry.string()};
    argv.insert(argv.end(), files.begin(), files.end());
    const auto r = qv::test::run(argv);
    EXPECT_TRUE(r.ok()) << r.err;
    return wait_for_launch();
  }

  // The argument vector each face must produce: the program, "/auto", the target and then the
  // files in the order selected.
  std::vector<std::string> expected(const std::string& target, const std::vector<std::string>& files) const {
    std::vector<std::string> args{program_.string(), "/auto", target};
    args.insert(args.end(), files.begin(), files.end());
    return args;
  }
};

// Nanoseconds, because two installs in a row can fall within one second and a rewrite would go
// unnoticed. Gives -1 when the file cannot be examined.
std::int64_t mtime_ns(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  // The mask drops the file type and keeps the permission bits: 0100755 becomes 0755.
  return st.st_mode & 07777;
}

// Empty in three cases: the hive could not be read, the value is absent, or it is not a string. A
// comparison with the expected text fails for each of them.
std::optional<std::string> reg_text(const char* key, const char* name) {
  auto v = reg::get_value(key, name);
  if (!v || !*v || !(*v)->as_string()) return std::nullopt;
  return *(*v)->as_string();
}

TEST_F(RegistrationTest, InstallWritesTheRegistryKeysAndTheFourFaces) {
  ASSERT_EQ(install(), S_OK) << last_error();
  // The exports clear the text at the start of a call, so an empty text means that this install
  // reported nothing.
  EXPECT_STREQ(last_error(), "");
  EXPECT_EQ(reg_text(SHELL_EXT_KEY, "ExePath"), program_.string());
  EXPECT_EQ(reg_text(CLASS_KEY, ""), "Quorvantix Shell Menu");
  EXPECT_EQ(reg_text((std::string(CLASS_KEY) + "\\InprocServer32").c_str(), ""), library_.string());
  EXPECT_EQ(reg_text((std::string(CLASS_KEY) + "\\InprocServer32").c_str(), "ThreadingModel"), "Apartment");
  EXPECT_EQ(reg_text(HANDLER_KEY, ""), "{E5B8580E-B036-467F-A089-C3305EABD547}");

  EXPECT_EQ(mode_of(dolphin()), 0755u) << "KIO shows a user's service menu only when it is executable";
  const std::string menu = qv::test::read_text(dolphin());
  EXPECT_NE(menu.find("X-KDE-Submenu[ko]=이미지 변환\n"), std::string::npos);
  EXPECT_NE(menu.find("Name[zh_TW]=轉換為 PDF\n"), std::string::npos);
  EXPECT_NE(menu.find("MimeType=image/jpeg;"), std::string::npos);
  for (const auto& n : nemo()) EXPECT_TRUE(fs::exists(n)) << n;
  const std::string action = qv::test::read_text(nemo()[2]);
  EXPECT_NE(action.find("Name[pt_BR]=Converter para JPG\n"), std::string::npos);
  EXPECT_NE(action.find("Extensions=.jpg;.jpeg;"), std::string::npos) << "Nemo matches plain suffixes";
  // xmllint only checks that the file is well-formed. The install folder has quotes and the
  // translated names are not ASCII, so an escape left out would show here.
  const auto lint = qv::test::run({"xmllint", "--noout", thunar().string()});
  EXPECT_TRUE(lint.ok()) << lint.err;
  EXPECT_NE(qv::test::read_text(thunar()).find("<name xml:lang=\"ja\">WebP に変換</name>"),
            std::string::npos);
  // Nautilus lists a script only when it may be executed.
  for (const char* item : {"Convert to WebP", "Convert to PNG", "Convert to JPG", "Convert to PDF"})
    EXPECT_EQ(mode_of(nautilus("Quorvantix", item)), 0755u) << item;
}

// The registry is written only when a value differs or is missing, and the faces must behave
// likewise. Comparing times rather than contents also catches a rewrite with the same bytes.
TEST_F(RegistrationTest, ASecondInstallChangesNoFile) {
  ASSERT_EQ(install(), S_OK) << last_error();
  std::map<fs::path, std::int64_t> before;
  for (const auto& f : all_files()) before[f] = mtime_ns(f);
  ASSERT_EQ(install(), S_OK) << last_error();
  for (const auto& f : all_files()) EXPECT_EQ(mtime_ns(f), before[f]) << f;
}

// Takes the reasons for a rewrite one after another, with a good install between them: another
// program path, a handler key that names another class, and a library file that is gone.
TEST_F(RegistrationTest, AStaleRegistrationIsWrittenAgain) {
  const fs::path hive = tmp_ / "registry/registry.reg";
  ASSERT_EQ(install(), S_OK) << last_error();
  // Another program path: "ExePath" and every face follow it.
  const fs::path moved = tmp_ / "moved" / "Quorvantix";
  fs::create_directories(moved.parent_path());
  // Only the program is copied. The library path is worked out from the program's folder and
  // written without asking whether a library is there, so the call still succeeds.
  fs::copy_file(program_, moved);
  ASSERT_EQ(sync(moved.c_str(), 0), S_OK) << last_error();
  EXPECT_EQ(reg_text(SHELL_EXT_KEY, "ExePath"), moved.string());
  EXPECT_NE(qv::test::read_text(dolphin()).find(moved.string()), std::string::npos);
  // A handler key another program changed counts as absent.
  ASSERT_EQ(install(), S_OK) << last_error();
  // The handler's value is compared with the class id, ignoring case. Any other id makes the whole
  // registration count as absent, and all five values are written again.
  ASSERT_TRUE(reg::set_value(HANDLER_KEY, "", reg::Value::string("{00000000-0000-0000-0000-000000000000}")));
  ASSERT_EQ(install(), S_OK) << last_error();
  EXPECT_EQ(reg_text(HANDLER_KEY, ""), "{E5B8580E-B036-467F-A089-C3305EABD547}");
  // A library path that names no file any more counts as absent too.
  ASSERT_TRUE(reg::set_value((std::string(CLASS_KEY) + "\\InprocServer32").c_str(), "",
                             reg::Value::string((tmp_ / "gone.so").string())));
  // Taken after the value was spoiled, so a later time can come only from the install that
  // follows.
  const auto before = mtime_ns(hive);
  ASSERT_EQ(install(), S_OK) << last_error();
  EXPECT_EQ(reg_text((std::string(CLASS_KEY) + "\\InprocServer32").c_str(), ""), library_.string());
  EXPECT_NE(mtime_ns(hive), before);
}

// The Thunar file belongs to the user and is shared, so an install adds to it and an uninstall
// takes out its own actions alone. The ids tell them apart.
TEST_F(RegistrationTest, TheUsersThunarActionSurvivesInstallAndUninstall) {
  fs::create_directories(thunar().parent_path());
  qv::test::write_bytes(thunar(), std::string(USER_UCA));
  ASSERT_EQ(install(), S_OK) << last_error();
  const std::string merged = qv::test::read_text(thunar());
  EXPECT_NE(merged.find("<unique-id>1671863021510925-2</unique-id>"), std::string::npos);
  EXPECT_NE(merged.find("<unique-id>quorvantix-convert-pdf</unique-id>"), std::string::npos);
  ASSERT_EQ(uninstall(), S_OK) << last_error();
  const std::string left = qv::test::read_text(thunar());
  EXPECT_EQ(left.find("quorvantix"), std::string::npos);
  EXPECT_NE(left.find("<command>exo-open --working-directory %f --launch TerminalEmulator</command>"),
            std::string::npos);
  // An empty element must come through both rewrites too, not just the texts.
  EXPECT_NE(left.find("<startup-notify/>"), std::string::npos);
  EXPECT_TRUE(qv::test::run({"xmllint", "--noout", thunar().string()}).ok());
}

// People keep such files elsewhere and link to them. Renaming a new file over the link would
// replace it and leave the real file as it was, so the contents are read from the target and the
// link is checked separately.
TEST_F(RegistrationTest, ALinkedThunarFileStaysALink) {
  const fs::path kept = tmp_ / "dotfiles" / "uca.xml";
  fs::create_directories(kept.parent_path());
  qv::test::write_bytes(kept, std::string(USER_UCA));
  fs::create_directories(thunar().parent_path());
  fs::create_symlink(kept, thunar());
  ASSERT_EQ(install(), S_OK) << last_error();
  EXPECT_TRUE(fs::is_symlink(thunar()));
  EXPECT_NE(qv::test::read_text(kept).find("quorvantix-convert-jpg"), std::string::npos);
  ASSERT_EQ(uninstall(), S_OK) << last_error();
  EXPECT_TRUE(fs::is_symlink(thunar()));
  EXPECT_EQ(qv::test::read_text(kept).find("quorvantix"), std::string::npos);
}

// Thunar reads the system's list only while the user has none. The install creates a user's file,
// which would hide the system's actions unless they are copied into it.
TEST_F(RegistrationTest, WithoutAUserFileThunarKeepsTheSystemActions) {
  fs::create_directories(tmp_ / "etc-xdg/Thunar");
  qv::test::write_bytes(tmp_ / "etc-xdg/Thunar/uca.xml", std::string(USER_UCA));
  ASSERT_EQ(install(), S_OK) << last_error();
  EXPECT_NE(qv::test::read_text(thunar()).find("Open Terminal Here"), std::string::npos);
}

// A file that cannot be parsed may still matter to its user, so it stays byte for byte. The call
// ends in E_FAIL, but one face's error stops neither the registry half nor the other faces.
TEST_F(RegistrationTest, AThunarFileThatIsNoActionListIsLeftAlone) {
  fs::create_directories(thunar().parent_path());
  const std::string broken = "<actions><action>half";
  qv::test::write_bytes(thunar(), broken);
  EXPECT_EQ(install(), E_FAIL);
  EXPECT_NE(std::string(last_error()).find("thunar: " + thunar().string()), std::string::npos)
      << last_error();
  EXPECT_EQ(qv::test::read_text(thunar()), broken);
  EXPECT_TRUE(fs::exists(dolphin())) << "the other faces are still written";
}

TEST_F(RegistrationTest, UninstallRemovesOurEntriesAndNothingElse) {
  // Lies one key above ShellExt. The uninstall erases that subtree and must not reach the
  // program's other settings.
  ASSERT_TRUE(reg::set_value("Software\\Tarvonet\\Quorvantix", "Autostart", reg::Value::dword(1)));
  const fs::path own_script = data() / "nautilus/scripts/mine.sh";
  fs::create_directories(own_script.parent_path());
  qv::test::write_bytes(own_script, std::string("#!/bin/sh\n"));
  ASSERT_EQ(install(), S_OK) << last_error();
  ASSERT_EQ(uninstall(), S_OK) << last_error();
  for (const auto& f : all_files()) {
    // These two are shared with the user or with the rest of the program, so they may remain.
    // Their contents are checked instead, the hive below and the Thunar file in a test of its own.
    if (f == thunar() || f.filename() == "registry.reg") continue;
    EXPECT_FALSE(fs::exists(f)) << f;
  }
  // The submenu's folder has to go as well, or Nautilus would keep an empty entry. Its parent
  // stays, since the user's script is in it.
  EXPECT_FALSE(fs::exists(data() / "nautilus/scripts/Quorvantix"));
  EXPECT_TRUE(fs::exists(own_script));
  const auto hive = reg::read_hive();
  ASSERT_TRUE(hive);
  EXPECT_FALSE(hive->has_key(CLASS_KEY));
  EXPECT_FALSE(hive->has_key(HANDLER_KEY));
  EXPECT_FALSE(hive->has_key(SHELL_EXT_KEY));
  EXPECT_NE(hive->find("Software\\Tarvonet\\Quorvantix", "Autostart"), nullptr);
  // With neither the class key nor the handler key in the hive, the registry half writes nothing,
  // and a face that is already gone is no error.
  ASSERT_EQ(uninstall(), S_OK) << "nothing left to remove";
}

// A script's file name is the text shown, so there is one language at a time, unlike the Dolphin
// and Nemo files, which carry their translations inside. The old folder must go, or both submenus
// would appear.
TEST_F(RegistrationTest, ALanguageChangeReplacesTheNautilusScripts) {
  setenv("LC_ALL", "ko_KR.UTF-8", 1);
  ASSERT_EQ(install(), S_OK) << last_error();
  EXPECT_TRUE(fs::exists(nautilus("이미지 변환", "JPG 로 변환하기")));
  setenv("LC_ALL", "C", 1);
  ASSERT_EQ(install(), S_OK) << last_error();
  EXPECT_FALSE(fs::exists(data() / "nautilus/scripts/이미지 변환"));
  EXPECT_TRUE(fs::exists(nautilus("Quorvantix", "Convert to JPG")));
}

TEST_F(RegistrationTest, BadProgramPathsSetTheirOwnError) {
  EXPECT_EQ(sync("", 1), E_INVALIDARG);
  // Copied at once: last_error gives a pointer into a text that the next call clears and may move.
  const std::string empty = last_error();
  EXPECT_FALSE(empty.empty());
  EXPECT_EQ(sync(nullptr, 1), E_INVALIDARG);
  EXPECT_EQ(sync("Quorvantix", 1), E_INVALIDARG);
  // The message quotes the path it refuses. Checking this last also shows that the text belongs to
  // the latest call.
  EXPECT_NE(std::string(last_error()).find("Quorvantix"), std::string::npos);
  // A bad path is refused before the worker thread starts, so no face is written.
  EXPECT_FALSE(fs::exists(dolphin()));
}

TEST_F(RegistrationTest, AFailedPerUserWriteFailsTheCall) {
  // The registry folder lies under a plain file, so no write can succeed.
  qv::test::write_bytes(tmp_ / "plain", std::string("x"));
  // A folder cannot be created below a plain file, not even by root, for whom permission bits
  // would be no obstacle. The faces lie elsewhere and succeed, so the text is this one message
  // with no "; " in it.
  setenv("QUORVANTIX_REGISTRY_DIR", (tmp_ / "plain/registry").c_str(), 1);
  EXPECT_EQ(install(), E_FAIL);
  EXPECT_EQ(std::string(last_error()), "classic: registry write failed");
}

TEST_F(RegistrationTest, DolphinAndNemoExecLinesDeliverTheExactArguments) {
  ASSERT_EQ(install(), S_OK) << last_error();
  // The second name gathers the characters that Exec quoting or a shell would treat specially. It
  // has to arrive as one argument, unchanged.
  const std::vector<std::string> files = {file("a.jpg"), file("it's a \"b\" $HOME `x` \\ 100%.png")};
  const std::string menu = qv::test::read_text(dolphin());
  EXPECT_EQ(gio_launch(exec_line(menu, "Desktop Action quorvantixConvertJpg"), files),
            expected("JPG", files));
  EXPECT_EQ(gio_launch(exec_line(menu, "Desktop Action quorvantixConvertWebp"), files),
            expected("WEBP", files));
  // Nemo has a file for each target, so one group name serves them all, while Dolphin's single
  // file has a group for each.
  const std::string action = qv::test::read_text(nemo()[3]);
  EXPECT_EQ(gio_launch(exec_line(action, "Nemo Action"), files), expected("PDF", files));
}

// Adds "%F" to the folder's name. In a command line that is the code for the selected files, so
// the program's own path comes out right only if its '%' was doubled.
class ShellFaceTest : public RegistrationTest {
 protected:
  std::string install_name() const override { return "in st'all \"q\" $HOME \\x 100%F"; }
};

TEST_F(ShellFaceTest, TheThunarCommandDeliversTheExactArgumentsThroughTheShell) {
  ASSERT_EQ(install(), S_OK) << last_error();
  const std::vector<std::string> files = {file("a b.tif"), file("c'd \"e\" $f.png")};
  const std::string uca = qv::test::read_text(thunar());
  // The id picks the action, and the first command after it is taken as that action's. The 9 is
  // the length of "<command>".
  const std::size_t at = uca.find("<unique-id>quorvantix-convert-png</unique-id>");
  ASSERT_NE(at, std::string::npos);
  const std::size_t open = uca.find("<command>", at) + 9;
  const auto command_xml = uca.substr(open, uca.find("</command>", open) - open);
  // Undo the XML escapes, then do what Thunar does: quote the paths for the shell, put them
  // in for %F, turn %% into %, and run the line with sh -c.
  std::string command;
  // One pass from left to right, and what was replaced is not looked at again: "&amp;lt;" becomes
  // "&lt;" and not "<". After a match, i rests on the entity's last character and the loop steps
  // past it.
  for (std::size_t i = 0; i < command_xml.size(); ++i) {
    static const std::pair<const char*, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    bool replaced = false;
    for (const auto& [entity, c] : entities) {
      if (command_xml.compare(i, std::strlen(entity), entity) == 0) {
        command += c;
        i += std::strlen(entity) - 1;
        replaced = true;
        break;
      }
    }
    if (!replaced) command += command_xml[i];
  }
  std::string line;
  // "%F" becomes the quoted paths, and for any other pair the second character stays. The folder's
  // "100%%F" therefore turns into "100%F": both signs are used up together, and the F after them
  // is plain text.
  for (std::size_t i = 0; i < command.size(); ++i) {
    if (command[i] == '%' && i + 1 < command.size()) {
      if (command[i + 1] == 'F') {
        for (std::size_t f = 0; f < files.size(); ++f) {
          if (f) line += ' ';
          line += '\'';
          // A single quote cannot stand inside single quotes, so it closes them, adds an escaped
          // quote and opens them again: c'd becomes 'c'\''d'.
          for (const char c : files[f]) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
          line += '\'';
        }
      } else {
        line += command[i + 1];
      }
      ++i;
      continue;
    }
    line += command[i];
  }
  ASSERT_TRUE(qv::test::run({"sh", "-c", line}).ok());
  EXPECT_EQ(wait_for_launch(), expected("PNG", files));
}

TEST_F(ShellFaceTest, NautilusScriptsApplyTheSelectionRule) {
  ASSERT_EQ(install(), S_OK) << last_error();
  const fs::path script = nautilus("Quorvantix", "Convert to WebP");
  const std::string a = file("x.JPEG"), b = file("y \"z\" $w.Pdf");
  // A folder with an image's name, which only a test of the file type can refuse.
  fs::create_directories(tmp_ / "pictures/folder.png");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> launched;
  };
  // The names are given bare, as from the folder on show, yet the program must receive full paths.
  // One entry that does not fit stops the whole launch, and so does an empty selection.
  const Case cases[] = {
      {{"x.JPEG", "y \"z\" $w.Pdf"}, expected("WEBP", {a, b})},  // relative to the folder shown
      {{a}, expected("WEBP", {a})},
      {{"x.JPEG", "folder.png"}, {}},
      {{"x.JPEG", "notes.txt"}, {}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    // env -C runs the script with the pictures folder as its working directory, against which the
    // bare names are resolved.
    std::vector<std::string> argv{"env", "-C", (tmp_ / "pictures").string(), script.string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto r = qv::test::run(argv);
    // Expected in every case: a refused selection ends the script quietly with success, and only
    // the missing launch shows it.
    EXPECT_TRUE(r.ok()) << r.err;
    EXPECT_EQ(wait_for_launch(), c.launched) << (c.args.empty() ? "(none)" : c.args.back());
  }
}

}  // namespace
}  // namespace qx::test
