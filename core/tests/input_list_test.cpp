/*
 * Checks how input files are recognised from their first bytes and extension, and how they are
 * then listed. The first tests pass headers built in memory to the sniffer and expect a format
 * name or nothing. The fixture's tests write real files, add them singly or by folder, and look at
 * the entries of the list. Each of those tests starts with an empty list and its own temporary
 * directory, so exact entry counts can be checked.
 */
#include "core/input_list.hpp"

#include <gtest/gtest.h>

#include "qv/test_support.hpp"

namespace fs = std::filesystem;
using qv::test::write_bytes;

namespace {

// Copies by length, so zero bytes inside a signature survive.
std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// An ISO media header: a "ftyp" box of `box_size` with the major brand and compatible brands.
std::vector<std::uint8_t> ftyp(std::uint32_t box_size, std::string_view major, std::vector<std::string> brands) {
  // The size is written big-endian and is not compared with the data that follows, so a test can
  // declare a box shorter or longer than its contents. Size, type, major brand and minor version
  // take 16 bytes and each compatible brand 4 more: 24 covers two brands, 16 covers none.
  std::vector<std::uint8_t> b = {static_cast<std::uint8_t>(box_size >> 24), static_cast<std::uint8_t>(box_size >> 16),
                                 static_cast<std::uint8_t>(box_size >> 8), static_cast<std::uint8_t>(box_size)};
  for (char c : std::string_view("ftyp")) b.push_back(static_cast<std::uint8_t>(c));
  for (char c : major) b.push_back(static_cast<std::uint8_t>(c));
  for (int i = 0; i < 4; ++i) b.push_back(0);  // minor version
  for (const auto& brand : brands)
    for (char c : brand) b.push_back(static_cast<std::uint8_t>(c));
  return b;
}

std::optional<std::string> sniff(const std::vector<std::uint8_t>& head, std::string_view ext) {
  return core::sniff_format(head, ext);
}

TEST(Sniff, SignatureTables) {
  using namespace std::string_literals;
  // A known signature beats the extension, so JPEG bytes named PNG give JPG. Without one, a known
  // extension decides, even for a single byte. "%PDF" in an AI file gives nothing at all. The
  // heads use the `s` suffix because a plain literal would be cut at its first zero byte.
  struct Case {
    std::string head;
    const char* ext;
    std::optional<std::string> format;
  } cases[] = {
      {"\xFF\xD8\xFF\xE0"s, "PNG", "JPG"},
      {"\x89PNG\r\n\x1A\n...."s, "JPG", "PNG"},
      {"MM\x00\x2A\x00\x00\x00\x08"s, "NEF", "TIFF"},
      {"II*\x00"s, "CR2", "TIFF"},
      {"8BPS\x00\x02"s, "PSD", "PSB"},
      {"8BPS\x00\x01"s, "PSD", "PSD"},
      {"RIFF\x10\x00\x00\x00WEBPVP8 "s, "", "WEBP"},
      {"%PDF-1.7"s, "PDF", "PDF"},
      {"%PDF-1.7"s, "AI", std::nullopt},
      {"\x00\x00\x02\x00\x00\x00"s, "TGA", "CUR"},
      {"\x00\x00\x01\x00\x01\x00"s, "ICO", "ICO"},
      {"qoif\x00\x00"s, "", "QOI"},
      {"\xFF\x0A"s, "", "JXL"},
      {"\x0A\x05\x01\x08"s, "", "PCX"},
      {"\x0A\x01\x01\x08"s, "PNG", "PNG"},  // version 1 is not PCX: falls to the extension
      {"\xAB\x01"s, "", "VIFF"},
      {"P5\n"s, "", "PNM"},
      {"P5"s, "", std::nullopt},
      {"P8\n"s, "", std::nullopt},
      {"x"s, "PNG", "PNG"},
      {"x"s, "TXT", std::nullopt},
      {"plain text"s, "jpeg", std::nullopt},  // extensions arrive upper-cased
      {"plain text"s, "JPEG", "JPEG"},
  };
  for (const auto& c : cases) EXPECT_EQ(sniff(bytes(c.head), c.ext), c.format) << c.head << " ." << c.ext;
}

TEST(Sniff, PictAt522) {
  // 526 bytes are just enough for the four signature bytes at 522 to 525. The filler 0x20 keeps
  // the start from matching another signature.
  std::vector<std::uint8_t> head(526, 0x20);
  head[522] = 0x00;
  head[523] = 0x11;
  head[524] = 0x02;
  head[525] = 0xFF;
  EXPECT_EQ(sniff(head, ""), "PICT");
  // One byte less cuts the signature short, and with no extension to fall back on there is no
  // match.
  head.pop_back();
  EXPECT_EQ(sniff(head, ""), std::nullopt);
}

TEST(Sniff, IsoMediaBrands) {
  // The major brand "mif1" does not tell HEIC from AVIF, so the compatible brands decide.
  EXPECT_EQ(sniff(ftyp(24, "mif1", {"heic", "mif1"}), "BIN"), "HEIC");
  EXPECT_EQ(sniff(ftyp(20, "avif", {}), "BIN"), "AVIF");
  // 16 + 3 x 4 = 28, so all three brands lie in the box, and the second one decides.
  EXPECT_EQ(sniff(ftyp(28, "mif1", {"miaf", "avis", "xxxx"}), "BIN"), "AVIF");
  EXPECT_EQ(sniff(ftyp(24, "heix", {}), ""), "HEIC");
  EXPECT_EQ(sniff(ftyp(24, "hevc", {}), ""), "HEIC");
  // An MP4 is not listed even though "\0\0\0\x0C" … would match nothing else anyway; with the
  // JPEG 2000-like start of table 2 and an MP4 name, the brand test still decides.
  EXPECT_EQ(sniff(ftyp(24, "isom", {"iso2", "mp41"}), "MP4"), std::nullopt);
  EXPECT_EQ(sniff(ftyp(16, "isom", {"xxxx", "heic"}), "MP4"), std::nullopt);  // brands past the box are not read
  EXPECT_EQ(sniff(ftyp(24, "isom", {"mp41"}), "HEIC"), "HEIC");       // nothing meant: extension test
  auto pcx_like = ftyp(24, "isom", {});
  // Unlike HEIC above, an ICO extension alone is not enough to list a file.
  EXPECT_EQ(sniff(pcx_like, "ICO"), std::nullopt);
}

class InputListFiles : public ::testing::Test {
 protected:
  qv::test::TempDir dir;
  core::InputList list;
  // Expects the full command line with the program name first. A failed assertion ends only this
  // helper.
  void convert(std::vector<std::string> args) {
    auto r = qv::test::run(args);
    ASSERT_TRUE(r.ok()) << r.err;
  }
  // Compares paths exactly, so the list has to keep them as they were given. The marker text lets
  // one comparison cover both a wrong format and a missing entry.
  std::string format_of(const fs::path& p) {
    for (const auto& e : list.entries)
      if (e.path == p) return e.format;
    return "(not listed)";
  }
};

TEST_F(InputListFiles, RenamedFixtures) {
  if (!qv::test::have_tool("convert")) GTEST_SKIP() << "ImageMagick missing";
  // The `png:` prefix fixes the real format whatever the file is called, which is how content and
  // extension are made to disagree.
  convert({"convert", "-size", "8x8", "xc:red", "png:" + (dir / "png_named.jpg").string()});
  convert({"convert", "-size", "8x8", "xc:red", "tiff:" + (dir / "camera.nef").string()});
  convert({"convert", "-size", "8x8", "xc:red", "tga:" + (dir / "picture.tga").string()});
  // ImageMagick's policy forbids writing PDF here; the sniffer reads only the header anyway.
  write_bytes(dir / "drawing.ai", std::string("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n%%EOF\n"));
  convert({"convert", "-size", "8x8", "xc:red", "pgm:" + (dir / "grey.pgm").string()});
  write_bytes(dir / "x.png", std::string("x"));
  // An empty file is not listed in spite of its extension, while the single byte in x.png is
  // enough for the extension to count.
  write_bytes(dir / "empty.png", std::string());
  write_bytes(dir / "clip.mp4", ftyp(24, "isom", {"iso2", "mp41"}));
  write_bytes(dir / "photo.heic", ftyp(24, "mif1", {"heic", "mif1"}));
  for (const auto& name : {"png_named.jpg", "camera.nef", "picture.tga", "drawing.ai", "grey.pgm", "x.png",
                           "empty.png", "clip.mp4", "photo.heic", "missing.png"})
    core::add_input_file(list, dir / name);
  EXPECT_EQ(format_of(dir / "png_named.jpg"), "PNG");
  EXPECT_EQ(format_of(dir / "camera.nef"), "TIFF");
  EXPECT_EQ(format_of(dir / "grey.pgm"), "PNM");
  EXPECT_EQ(format_of(dir / "x.png"), "PNG");
  EXPECT_EQ(format_of(dir / "photo.heic"), "HEIC");
  EXPECT_EQ(format_of(dir / "drawing.ai"), "(not listed)");
  EXPECT_EQ(format_of(dir / "empty.png"), "(not listed)");
  EXPECT_EQ(format_of(dir / "clip.mp4"), "(not listed)");
  EXPECT_EQ(format_of(dir / "missing.png"), "(not listed)");
  // ImageMagick writes an uncompressed true-colour TGA, whose header begins 00 00 02 00.
  EXPECT_EQ(format_of(dir / "picture.tga"), "CUR");
  // Ten names go in. The four without an entry are drawing.ai, empty.png, clip.mp4 and
  // missing.png, which leaves six, in the order they were added.
  EXPECT_EQ(list.entries.size(), 6u);
  EXPECT_EQ(list.entries[0].name, "png_named.jpg");
  EXPECT_EQ(list.entries[0].state, 0);
}

TEST_F(InputListFiles, DuplicatesAndCase) {
  write_bytes(dir / "a.png", std::string("\x89PNG\r\n\x1A\n"));
  write_bytes(dir / "A.png", std::string("\x89PNG\r\n\x1A\n"));
  core::add_input_path(list, dir / "a.png", false);
  core::add_input_path(list, dir / "a.png", false);
  // Names that differ only in case are separate files here, so this one is added while the
  // repeated a.png is not.
  core::add_input_path(list, dir / "A.png", false);
  EXPECT_EQ(list.entries.size(), 2u);
}

TEST_F(InputListFiles, FolderWalkSkipsLinkedFolders) {
  fs::create_directories(dir / "drop" / "sub");
  fs::create_directories(dir / "elsewhere");
  write_bytes(dir / "drop" / "one.jpg", std::string("\xFF\xD8\xFF"));
  write_bytes(dir / "drop" / "sub" / "two.gif", std::string("GIF89a"));
  write_bytes(dir / "drop" / "notes.txt", std::string("hello"));
  write_bytes(dir / "elsewhere" / "three.png", std::string("\x89PNG\r\n\x1A\n"));
  // The walk must not enter this linked folder, so three.png is not found through it. The link to
  // a single file on the next line is accepted.
  fs::create_directory_symlink(dir / "elsewhere", dir / "drop" / "linked");
  fs::create_symlink(dir / "elsewhere" / "three.png", dir / "drop" / "file_link.png");
  core::add_input_path(list, dir / "drop", false);
  std::vector<std::string> names;
  for (const auto& e : list.entries) names.push_back(e.name);
  // Directory order is unspecified, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"file_link.png", "one.jpg", "two.gif"}));
  // A linked folder named by the user is followed.
  core::add_input_path(list, dir / "drop" / "linked", false);
  // The new entry is three.png, seen through the linked folder. file_link.png leads to the same
  // file but counts separately, as its path differs.
  EXPECT_EQ(list.entries.size(), 4u);
}

TEST_F(InputListFiles, RemoveEntries) {
  for (int i = 0; i < 5; ++i) {
    write_bytes(dir / (std::to_string(i) + ".gif"), std::string("GIF89a"));
    core::add_input_file(list, dir / (std::to_string(i) + ".gif"));
  }
  // The indexes refer to the list before anything is removed: 0 and 2 take out 0.gif and 2.gif,
  // where removing one after the other without adjustment would hit 3.gif. Index 99 is out of
  // range and ignored.
  const std::size_t drop[] = {0, 2, 99};
  core::remove_list_entries(list, drop);
  ASSERT_EQ(list.entries.size(), 3u);
  EXPECT_EQ(list.entries[0].name, "1.gif");
  EXPECT_EQ(list.entries[1].name, "3.gif");
  EXPECT_EQ(list.entries[2].name, "4.gif");
  // 1.gif is still listed, so adding it again changes nothing, even though its position has moved.
  core::add_input_file(list, dir / "1.gif");
  EXPECT_EQ(list.entries.size(), 3u);
  // Removal must also forget the path for the duplicate check, or these two files could not be
  // added again.
  core::add_input_file(list, dir / "0.gif");
  core::add_input_file(list, dir / "2.gif");
  EXPECT_EQ(list.entries.size(), 5u);
}

}  // namespace
