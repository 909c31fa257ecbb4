/*
 * Tests a registry kept in one text file, through the calls that set, get and delete values and
 * through the parsed hive. The fixture directs the store to a folder inside a TempDir by an
 * environment variable, so each test starts without a registry file. Some tests write the file by
 * hand to see how foreign or damaged text is read. The final test leaves the fixture aside and
 * checks how the folder follows from XDG_CONFIG_HOME and HOME.
 */
#include "platform/registry.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "qv/test_support.hpp"

namespace {

namespace reg = platform::registry;
using reg::Value;

class RegistryStore : public ::testing::Test {
 protected:
  // The "reg" folder is not created here, so the first write has to make it, and a test can check
  // that a read or a refused write leaves no file.
  void SetUp() override { setenv("QUORVANTIX_REGISTRY_DIR", (dir_ / "reg").c_str(), 1); }
  void TearDown() override { unsetenv("QUORVANTIX_REGISTRY_DIR"); }
  qv::test::TempDir dir_;
};

TEST_F(RegistryStore, ValuesOfEachTypeRoundTripThroughTheFile) {
  // "Tricky" passes its length of 37 because the text holds a zero byte; without it the string
  // would stop after 29 characters. The empty name stands for a key's default value.
  const std::vector<std::pair<std::string, Value>> cases = {
      {"TUID", Value::string("0A1B2C3D2612300BEEF1230455AABBCCDD")},
      {"Empty", Value::string("")},
      {"Tricky", Value::string(std::string("quote\" back\\slash\nline\ttab\r\x01\x7F\0end \xED\x95\x9C", 37))},
      {"Autostart", Value::dword(1)},
      {"DwordMax", Value::dword(0xFFFFFFFFu)},
      {"Qword", Value::qword(0x0123456789ABCDEFull)},
      {"QwordSmall", Value::qword(1)},  // same number as a DWORD, still a QWORD
      {"", Value::string("default value")},
  };
  for (const auto& [name, value] : cases) ASSERT_TRUE(reg::set_value("Software\\Tarvonet", name, value).has_value());
  // Reads start only after all writes are done, so a value damaged by a later write to the same
  // file would be caught.
  for (const auto& [name, value] : cases) {
    const auto got = reg::get_value("Software\\Tarvonet", name);
    // The result has two layers: the outer one tells an error from a completed read, the inner one
    // whether the value exists. Hence the double dereference below.
    ASSERT_TRUE(got.has_value()) << got.error().message;
    ASSERT_TRUE(got->has_value()) << name;
    EXPECT_EQ(**got, value) << name;
    EXPECT_EQ((*got)->type(), value.type()) << name;
  }
  EXPECT_EQ(reg::hive_file(), dir_ / "reg" / "registry.reg");
  const std::string text = qv::test::read_text(reg::hive_file());
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Tarvonet]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Autostart\"=dword:00000001\n"), std::string::npos) << text;
  // The eight bytes are written lowest first, so 1 becomes 01 followed by seven 00. The hex(b)
  // prefix keeps it apart from a DWORD with the same number.
  EXPECT_NE(text.find("\"QwordSmall\"=hex(b):01,00,00,00,00,00,00,00\n"), std::string::npos) << text;
  EXPECT_NE(text.find("@=\"default value\"\n"), std::string::npos) << text;
  struct stat st {};
  ASSERT_EQ(stat(reg::hive_file().c_str(), &st), 0);
  // Only the owner may read or write the file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RegistryStore, ChangingTheTypeReplacesTheValue) {
  ASSERT_TRUE(reg::set_value("Software\\Tarvonet", "TUID", Value::dword(7)));
  ASSERT_TRUE(reg::set_value("Software\\Tarvonet", "TUID", Value::string("7")));
  EXPECT_EQ(reg::get_value("Software\\Tarvonet", "TUID").value(), Value::string("7"));
}

TEST_F(RegistryStore, NamesMatchIgnoringCaseAndKeepTheirFirstSpelling) {
  ASSERT_TRUE(reg::set_value("Software\\Tarvonet\\Quorvantix", "Autostart", Value::dword(1)));
  // Other case, a doubled backslash and a trailing one still name the same key, so this changes
  // the first value and adds no second.
  ASSERT_TRUE(reg::set_value("SOFTWARE\\tarvonet\\\\QUORVANTIX\\", "AUTOSTART", Value::dword(0)));
  const auto hive = reg::read_hive().value();
  ASSERT_EQ(hive.values("software\\tarvonet\\quorvantix").size(), 1u);
  EXPECT_EQ(hive.values("Software\\Tarvonet\\Quorvantix")[0].name, "Autostart");
  EXPECT_EQ(*hive.find("Software\\Tarvonet\\Quorvantix", "autostart"), Value::dword(0));
  // Parents exist as keys of their own.
  EXPECT_TRUE(hive.has_key("Software"));
  EXPECT_EQ(hive.subkeys("Software\\Tarvonet"), std::vector<std::string>{"Quorvantix"});
}

TEST_F(RegistryStore, MissingFileReadsAsEmptyAndDeletesReportWhetherSomethingWent) {
  // A missing value is a successful read holding nullopt, and the next line shows that reading
  // does not create the file.
  EXPECT_EQ(reg::get_value("Software\\Tarvonet", "TUID").value(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(reg::hive_file()));
  // value() would throw on an error, so this false means the call worked but found nothing to
  // delete.
  EXPECT_FALSE(reg::delete_value("Software\\Tarvonet", "TUID").value());
  ASSERT_TRUE(reg::set_value("Software\\Classes\\CLSID\\{E5B8580E}\\InprocServer32", "", Value::string("x.so")));
  ASSERT_TRUE(reg::set_value("Software\\Classes\\CLSIDX", "Keep", Value::dword(3)));
  // Removes the named key itself along with all below it, as the checks on both paths show.
  EXPECT_TRUE(reg::delete_key_tree("Software\\Classes\\CLSID").value());
  const auto hive = reg::read_hive().value();
  EXPECT_FALSE(hive.has_key("Software\\Classes\\CLSID\\{E5B8580E}"));
  EXPECT_FALSE(hive.has_key("Software\\Classes\\CLSID"));
  EXPECT_TRUE(hive.has_key("Software\\Classes\\CLSIDX"));  // a sibling with a longer name stays
  EXPECT_FALSE(reg::delete_key_tree("Software\\Classes\\CLSID").value());
}

TEST_F(RegistryStore, InvalidNamesAreRefused) {
  EXPECT_FALSE(reg::set_value("", "x", Value::dword(1)).has_value());
  // Separators alone leave no key name, so this path counts as empty, like the one above.
  EXPECT_FALSE(reg::set_value("\\\\", "x", Value::dword(1)).has_value());
  // The file is read line by line, so a newline in a key or value name would break its form.
  EXPECT_FALSE(reg::set_value("Software\nX", "x", Value::dword(1)).has_value());
  EXPECT_FALSE(reg::set_value("Software", "a\nb", Value::dword(1)).has_value());
  EXPECT_FALSE(std::filesystem::exists(reg::hive_file()));
}

TEST_F(RegistryStore, DamagedFileIsReportedAndNeverOverwritten) {
  // Each text breaks one rule: a value before any key, a foreign root, a DWORD with one digit
  // instead of eight, a QWORD with two bytes instead of eight, a missing closing quote, an unknown
  // escape, text after the value, and a key line without its bracket.
  struct Case {
    std::string_view text;
  } cases[] = {
      {"TARVONET REGISTRY 1\n\"orphan\"=dword:00000001\n"},
      {"[HKEY_LOCAL_MACHINE\\Software]\n"},
      {"[HKEY_CURRENT_USER\\Software]\n\"a\"=dword:1\n"},
      {"[HKEY_CURRENT_USER\\Software]\n\"a\"=hex(b):01,02\n"},
      {"[HKEY_CURRENT_USER\\Software]\n\"a\"=\"unterminated\n"},
      {"[HKEY_CURRENT_USER\\Software]\n\"a\"=\"bad \\q escape\"\n"},
      {"[HKEY_CURRENT_USER\\Software]\n\"a\"=\"x\" trailing\n"},
      {"[HKEY_CURRENT_USER\\Software\n"},
  };
  for (const auto& c : cases) {
    std::filesystem::create_directories(reg::registry_dir());
    qv::test::write_bytes(reg::hive_file(), c.text);
    EXPECT_FALSE(reg::get_value("Software", "a").has_value()) << c.text;
    // A write has to read the file first to keep the other values, so it meets the same damage. It
    // must fail and name the line rather than start afresh and lose what the user had.
    const auto w = reg::set_value("Software", "b", Value::dword(2));
    ASSERT_FALSE(w.has_value()) << c.text;
    EXPECT_NE(w.error().message.find("line "), std::string::npos) << w.error().message;
    EXPECT_EQ(qv::test::read_text(reg::hive_file()), c.text);
  }
}

TEST_F(RegistryStore, AcceptsCrLfLinesAndComments) {
  // No write has gone through the store yet, so the folder must be made by hand.
  std::filesystem::create_directories(reg::registry_dir());
  qv::test::write_bytes(reg::hive_file(), std::string("TARVONET REGISTRY 1\r\n; written by hand\r\n"
                                                      "[HKEY_CURRENT_USER\\Software\\Tarvonet]\r\n"
                                                      "\"TUID\"=\"abc\"\r\n"));
  EXPECT_EQ(reg::get_value("Software\\Tarvonet", "TUID").value(), Value::string("abc"));
}

TEST_F(RegistryStore, UnwritableFolderGivesAnError) {
  // A regular file where the folder should be: fails even for root.
  qv::test::write_bytes(dir_ / "file", std::string("x"));
  setenv("QUORVANTIX_REGISTRY_DIR", (dir_ / "file" / "reg").c_str(), 1);
  const auto r = reg::set_value("Software", "a", Value::dword(1));
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().code);
  // Reading fails as well: a path that runs through a regular file is an error, unlike a missing
  // file, which reads as empty.
  EXPECT_FALSE(reg::get_value("Software", "a").has_value());
}

TEST(RegistryStoreDir, FollowsXdgConfigHome) {
  // Copied into a string because the later setenv calls may invalidate the pointer from getenv.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  // Cleared so that the XDG and HOME variables decide the path.
  unsetenv("QUORVANTIX_REGISTRY_DIR");
  setenv("XDG_CONFIG_HOME", "/tmp/xdg-test-config", 1);
  EXPECT_EQ(reg::hive_file(), std::filesystem::path("/tmp/xdg-test-config/Tarvonet/registry.reg"));
  // The XDG rules tell programs to ignore relative paths, so the folder falls back to .config
  // below HOME.
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(reg::registry_dir(), std::filesystem::path("/home/someone/.config/Tarvonet"));
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
