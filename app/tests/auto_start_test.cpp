// The "/auto" command line: the format and the files in reverse order, and the forms that open
// an ordinary window instead.
#include <gtest/gtest.h>

#include <fstream>

#include "app/auto_start.hpp"
#include "app/command_line.hpp"
#include "qv/test_support.hpp"

namespace {

struct AutoStartTest : ::testing::Test {
  qv::test::TempDir dir;
  std::string file(const std::string& name) {
    const auto path = dir.path() / name;
    // A PNG signature is enough to be listed.
    std::ofstream(path, std::ios::binary) << "\x89PNG\r\n\x1a\n";
    return path.string();
  }
  std::vector<std::string> names(const core::InputList& list) {
    std::vector<std::string> out;
    for (const auto& e : list.entries) out.push_back(e.name);
    return out;
  }
};

TEST_F(AutoStartTest, ListsTheFilesLastFirstWithTheFormat) {
  const std::string a = file("a.jpg"), b = file("b.jpg");
  core::InputList list;
  const auto start = app::take_auto_form({"Quorvantix", "/auto", "PNG", a, b}, list);
  ASSERT_TRUE(start.has_value());
  EXPECT_EQ(start->format, "PNG");
  EXPECT_EQ(names(list), (std::vector<std::string>{"b.jpg", "a.jpg"}));
}

TEST_F(AutoStartTest, FoldersBringTheirContents) {
  std::filesystem::create_directory(dir.path() / "sub");
  file("sub/c.png");
  const std::string a = file("a.png");
  core::InputList list;
  ASSERT_TRUE(app::take_auto_form({"Quorvantix", "/auto", "JPG", (dir.path() / "sub").string(), a}, list));
  EXPECT_EQ(names(list), (std::vector<std::string>{"a.png", "c.png"}));
}

TEST_F(AutoStartTest, OtherFormsOpenAnOrdinaryWindow) {
  const std::string a = file("a.jpg");
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"Quorvantix", "/auto", "PNG"},          // no file
           {"Quorvantix", "/AUTO", "PNG", a},       // the switch is case-sensitive
           {"Quorvantix", a, "/auto", "PNG", a},  // only as the second argument
           {"Quorvantix"}}) {
    core::InputList list;
    EXPECT_FALSE(app::take_auto_form(args, list).has_value()) << args.size();
    EXPECT_TRUE(list.entries.empty());
    EXPECT_EQ(app::choose_road(args), app::Road::Window);
  }
}

TEST_F(AutoStartTest, ALaterLangIsAFileName) {
  // Only the first "--lang" pair is taken out; a second one is left as an ordinary argument.
  const std::string a = file("a.jpg");
  const auto line = app::take_language_option({"Quorvantix", "--lang", "de", "/auto", "PNG", a, "--lang", "fr"});
  EXPECT_EQ(line.language_option, "de");
  core::InputList list;
  const auto start = app::take_auto_form(line.args, list);
  ASSERT_TRUE(start.has_value());
  // "fr" and "--lang" are no files here, so only a.jpg is listed.
  EXPECT_EQ(names(list), (std::vector<std::string>{"a.jpg"}));
}

}  // namespace
