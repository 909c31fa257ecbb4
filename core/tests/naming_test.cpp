/*
 * Checks how an output path is put together: the stem and extension read from the source, the
 * folder picked from the options, and the base name made by the rename rule. Tests that depend on
 * what is already on disk plant the clashing entries in a temporary folder first; the rest pass
 * made-up paths. In the sequence tests the calls share one counter, so their order decides the
 * expected numbers.
 */
#include "core/naming.hpp"

#include <gtest/gtest.h>

#include <set>

#include "qv/test_support.hpp"

namespace fs = std::filesystem;

namespace {

void touch(const fs::path& p) { qv::test::write_bytes(p, std::string("x")); }

core::ConvOptions options(std::string format, core::RenameOptions rename = core::KeepName{}) {
  core::ConvOptions o;
  o.format = std::move(format);
  o.rename = std::move(rename);
  return o;
}

TEST(Naming, StemsAndExtensions) {
  EXPECT_EQ(core::file_stem_text("/d/a.b.c.png"), "a.b.c");
  // The cut is at the last dot even when it comes first, whereas std::filesystem's own stem()
  // would give ".png" here.
  EXPECT_EQ(core::file_stem_text("/d/.png"), "");
  EXPECT_EQ(core::file_stem_text("/d/noext"), "noext");
  // A lone FF byte is not valid UTF-8 and comes back as U+FFFD, encoded as EF BF BD.
  EXPECT_EQ(core::file_stem_text("/d/bad\xFFname.jpg"), "bad\xEF\xBF\xBDname");
  EXPECT_EQ(core::upper_extension("/d/x.Nef"), "NEF");
  EXPECT_EQ(core::upper_extension("/d.x/noext"), "");
}

TEST(Naming, FolderChoice) {
  core::ConvOptions o = options("PNG");
  EXPECT_EQ(core::output_folder_for("/a/b/c.jpg", o), "/a/b");
  o.subfolder = "Converted";
  EXPECT_EQ(core::output_folder_for("/a/b/c.jpg", o), "/a/b/Converted");
  // The subfolder is still set here, so this also shows that a chosen output folder wins over it.
  o.out_folder = "/out";
  EXPECT_EQ(core::output_folder_for("/a/b/c.jpg", o), "/out");
}

TEST(Naming, EnsureFolderCreatesOnlySubfolder) {
  qv::test::TempDir dir;
  core::ConvOptions o = options("PNG");
  o.subfolder = "Converted";
  o.out_folder = dir / "chosen";
  EXPECT_TRUE(core::ensure_output_folder(dir / "a.jpg", o));
  EXPECT_FALSE(fs::exists(dir / "Converted"));
  EXPECT_FALSE(fs::exists(dir / "chosen"));
  o.out_folder.clear();
  EXPECT_TRUE(core::ensure_output_folder(dir / "a.jpg", o));
  EXPECT_TRUE(fs::is_directory(dir / "Converted"));
  // A regular file stands where the parent folder should be, so the subfolder cannot be made and
  // the call must report failure.
  touch(dir / "file");
  EXPECT_FALSE(core::ensure_output_folder(dir / "file" / "a.jpg", o));
}

TEST(Naming, UniquePathSkipsTakenNames) {
  qv::test::TempDir dir;
  touch(dir / "photo.jpg");
  touch(dir / "photo (1).jpg");
  EXPECT_EQ(core::unique_output_path(dir.path(), "photo", "JPG"), dir / "photo (2).jpg");
  EXPECT_EQ(core::unique_output_path(dir.path(), "other", "Webp"), dir / "other.webp");
  fs::create_symlink(dir / "nowhere", dir / "dangling.png");  // a dangling link is taken too
  EXPECT_EQ(core::unique_output_path(dir.path(), "dangling", "png"), dir / "dangling (1).png");
}

TEST(Naming, AffixAndKeep) {
  EXPECT_EQ(core::build_output_path("/d/photo.png", options("jpg", core::Affix{false, "_s"})), "/d/photo_s.jpg");
  EXPECT_EQ(core::build_output_path("/d/photo.png", options("jpg", core::Affix{true, "x-"})), "/d/x-photo.jpg");
  EXPECT_EQ(core::build_output_path("/d/photo.png", options("PNG")), "/d/photo.png");
}

TEST(Naming, SequenceSkipsExistingAndContinues) {
  qv::test::TempDir dir;
  touch(dir / "IMG_0001.jpg");
  touch(dir / "IMG_0002.jpg");
  core::Sequence seq{4, "IMG_", core::new_sequence_counter()};
  // The options hold a copy of seq, but both point to the same counter, which is why seq.counter
  // shows 5 after 3 and 4 were handed out.
  const auto o = options("JPG", seq);
  EXPECT_EQ(core::output_base_name(dir / "a.png", o, dir.path(), ""), "IMG_0003");
  EXPECT_EQ(core::output_base_name(dir / "b.png", o, dir.path(), ""), "IMG_0004");
  EXPECT_EQ(seq.counter->load(), 5u);
  // The suffix takes part in the test: "IMG_0005-001.jpg" is taken, so 6 comes next.
  touch(dir / "IMG_0005-001.jpg");
  EXPECT_EQ(core::output_base_name(dir / "c.pdf", o, dir.path(), "-001"), "IMG_0006");
}

TEST(Naming, SequenceKeepsWideNumbersAndSaturates) {
  core::Sequence seq{3, "", core::new_sequence_counter()};
  seq.counter->store(1234);
  EXPECT_EQ(core::output_base_name("/nonexistent/a.png", options("PNG", seq), "/nonexistent", ""), "1234");
  // At the largest 32-bit value the counter stays put instead of wrapping to 0.
  seq.counter->store(4294967295u);
  EXPECT_EQ(core::output_base_name("/nonexistent/a.png", options("PNG", seq), "/nonexistent", ""), "4294967295");
  EXPECT_EQ(seq.counter->load(), 4294967295u);
}

TEST(Naming, RandomNames) {
  // With no class bits set, the name still has to come from lower-case letters and digits.
  const std::string lower_digits = "abcdefghijklmnopqrstuvwxyz0123456789";
  const std::string name = core::random_name(8, 0);
  ASSERT_EQ(name.size(), 8u);
  for (char c : name) EXPECT_NE(lower_digits.find(c), std::string::npos) << name;
  const std::string symbols = core::random_name(64, 8);
  for (char c : symbols) EXPECT_NE(std::string("!#$&()+-=@^_~").find(c), std::string::npos);
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) seen.insert(core::random_name(12, 7));
  EXPECT_EQ(seen.size(), 50u);
}

TEST(Naming, RandomRuleAvoidsTakenNames) {
  qv::test::TempDir dir;
  const auto o = options("PNG", core::Random{4, 4});  // 10,000 digit names
  for (int i = 0; i < 20; ++i) {
    const fs::path p = core::build_output_path(dir / "x.jpg", o);
    EXPECT_FALSE(fs::exists(p));
    EXPECT_EQ(p.filename().string().size(), 8u);
    // Taking each name makes it a clash for later rounds. The length 8 above is four digits plus
    // ".png".
    touch(p);
  }
}

}  // namespace
