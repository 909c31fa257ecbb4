// Hostile inputs of every built-in kind (truncated, bit-flipped, declaring a huge size) and a
// decompression bomb: each fails on its own line and the run goes on to the good file after them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "child_program.hpp"
#include "fixtures.hpp"

namespace app_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Overwrites four bytes in place, high byte first, and never grows the buffer: the caller must
// make sure that at + 4 lies within it. 20000 is 0x4E20 and is stored as 00 00 4E 20.
void put_be32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
// Low byte first: 60000 is 0xEA60 and is stored as 60 EA. Bits above the sixteenth are dropped.
void put_le16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put_be16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v >> 8);
  b[at + 1] = static_cast<std::uint8_t>(v);
}
void put_le32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// The top byte is widened before its shift, because a byte of 0x80 or more moved up by 24 would
// reach the sign bit of an int.
std::uint32_t le32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// Appends one whole chunk: length, type, data, checksum. The length counts the data alone, while
// the CRC covers type and data, hence the start at at + 4 and the size plus 4. The type must have
// four characters.
void png_chunk(Bytes& png, const char* type, const Bytes& data) {
  const std::size_t at = png.size();
  png.resize(at + 8);
  put_be32(png, at, static_cast<std::uint32_t>(data.size()));
  std::memcpy(png.data() + at + 4, type, 4);
  png.insert(png.end(), data.begin(), data.end());
  const uLong crc = crc32(0, png.data() + at + 4, static_cast<uInt>(data.size() + 4));
  png.resize(png.size() + 4);
  put_be32(png, png.size() - 4, static_cast<std::uint32_t>(crc));
}

// 20000 x 20000 grey pixels of zeros in about a hundred kilobytes.
Bytes decompression_bomb() {
  constexpr std::uint32_t side = 20000;
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The bytes left at zero also choose the standard compression and filter methods and no
  // interlacing.
  Bytes ihdr(13, 0);
  put_be32(ihdr, 0, side);
  put_be32(ihdr, 4, side);
  ihdr[8] = 8;  // bit depth; colour type 0
  png_chunk(png, "IHDR", ihdr);
  z_stream z{};
  deflateInit(&z, 9);
  // A PNG row is one filter byte followed by its pixels, here one byte each, so 20001 bytes. Over
  // 20000 rows that makes 400,020,000 bytes to unpack; feeding the same row again and again avoids
  // ever holding them in memory.
  const Bytes row(side + 1, 0);
  Bytes out(1 << 16);
  Bytes idat;
  for (std::uint32_t y = 0; y < side; ++y) {
    z.next_in = const_cast<Bytes::value_type*>(row.data());
    z.avail_in = static_cast<uInt>(row.size());
    // Z_FINISH may come only with the last row, as it ends the stream.
    const int flush = y + 1 == side ? Z_FINISH : Z_NO_FLUSH;
    // A completely filled output buffer means deflate may hold more, so the loop repeats until
    // some room is left over.
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      idat.insert(idat.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(out.size() - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  png_chunk(png, "IDAT", idat);
  png_chunk(png, "IEND", {});
  return png;
}

// The same picture declaring a size far beyond what the decoders accept.
Bytes oversized(Bytes b, const std::string& kind) {
  // Has to stay below 65536, because GIF, JPEG and the short TIFF fields keep sizes in 16 bits.
  constexpr std::uint32_t huge = 60000;
  if (kind == "png") {
    put_be32(b, 16, huge);
    put_be32(b, 20, huge);
    // Width and height sit inside the IHDR chunk, whose checksum covers the 17 bytes from its type
    // onwards. Without a new one, a decoder could refuse the file for its CRC and the size limit
    // would not be tested.
    put_be32(b, 29, static_cast<std::uint32_t>(crc32(0, b.data() + 12, 17)));
  } else if (kind == "gif") {
    put_le16(b, 6, huge);
    put_le16(b, 8, huge);
    // The flag in the top bit says a global colour table follows the 13 header bytes, with 3 *
    // 2^(n+1) bytes for the low three bits n. For n = 7 that is 768, so the search starts at 781
    // and cannot mistake a colour for the 0x2C of an image descriptor.
    const std::size_t table = (b[10] & 0x80) ? 3u << ((b[10] & 7) + 1) : 0;
    for (std::size_t i = 13 + table; i + 9 < b.size(); ++i)
      if (b[i] == 0x2C) {
        put_le16(b, i + 5, huge);
        put_le16(b, i + 7, huge);
        break;
      }
  } else if (kind == "bmp") {
    put_le32(b, 18, huge);
    put_le32(b, 22, huge);
  } else if (kind == "jpg") {
    // Looks for the first baseline (C0) or progressive (C2) frame header. After the marker come
    // two length bytes and one for precision, which puts height at i + 5 and width at i + 7.
    for (std::size_t i = 2; i + 9 < b.size(); ++i)
      if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {
        put_be16(b, i + 5, huge);
        put_be16(b, i + 7, huge);
        break;
      }
  } else if (kind == "tiff") {
    // Bytes 4 to 7 hold the offset of the first directory, read here as little-endian. The
    // directory is a 16-bit count followed by entries of 12 bytes.
    const std::uint32_t ifd = le32(b, 4);
    const std::uint32_t count = b[ifd] | (b[ifd + 1] << 8);
    for (std::uint32_t e = 0; e < count; ++e) {
      const std::size_t at = ifd + 2 + 12 * e;
      const std::uint32_t tag = b[at] | (b[at + 1] << 8), type = b[at + 2] | (b[at + 3] << 8);
      // Tags 256 and 257 are the picture's width and height. Their value lies 8 bytes into the
      // entry, and its type decides how many bytes to replace: 3 is a 16-bit value, 4 a 32-bit
      // one.
      if (tag != 256 && tag != 257) continue;
      if (type == 3) put_le16(b, at + 8, huge);
      if (type == 4) put_le32(b, at + 8, huge);
    }
  } else if (kind == "webp") {
    // A VP8X header in front, declaring a 60000 x 60000 canvas.
    Bytes vp8x = {'V', 'P', '8', 'X', 10, 0, 0, 0, 0, 0, 0, 0};
    // The canvas is stored as size minus one in 24 bits, low byte first: 59999 is 0xEA5F and gives
    // 5F EA 00, once for width and once for height. With the four flag bytes this fills the
    // declared length of 10.
    for (int i = 0; i < 2; ++i) {
      vp8x.push_back(static_cast<std::uint8_t>((huge - 1) & 0xFF));
      vp8x.push_back(static_cast<std::uint8_t>(((huge - 1) >> 8) & 0xFF));
      vp8x.push_back(static_cast<std::uint8_t>((huge - 1) >> 16));
    }
    b.insert(b.begin() + 12, vp8x.begin(), vp8x.end());
    // The RIFF size leaves out the first 8 bytes of the file, and it has to be set after the
    // insert so that it counts the 18 new bytes.
    put_le32(b, 4, static_cast<std::uint32_t>(b.size() - 8));
  }
  return b;
}

// The same seed damages the same bits on each run, so a failure can be repeated. One flip goes to
// every 64 bytes, at least 4 in all: 6400 bytes get 100 flips. The input must be longer than 8
// bytes.
Bytes bit_flipped(Bytes b, unsigned seed) {
  std::mt19937 rng(seed);
  const std::size_t flips = std::max<std::size_t>(4, b.size() / 64);
  for (std::size_t i = 0; i < flips; ++i) {
    const std::size_t at = 8 + rng() % (b.size() - 8);  // the signature stays, so the kind does
    b[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
  }
  return b;
}

TEST(ConvHostile, EachBadInputFailsAndTheRunGoesOn) {
  ConvSandbox box;
  const fs::path dir = box.src_dir();
  std::vector<fs::path> bad;
  std::vector<fs::path> flipped;
  for (const std::string kind : {"jpg", "png", "gif", "bmp", "tiff", "webp"}) {
    const fs::path good = make_photo(box.root() / ("good." + kind), "96x64");
    const Bytes bytes = qv::test::read_bytes(good);
    // The order of these calls decides the indices the program reports, since each list is later
    // passed on in the order it was filled.
    const auto add = [&](const std::string& name, const Bytes& b, std::vector<fs::path>& into) {
      const fs::path p = dir / (name + "." + kind);
      qv::test::write_bytes(p, b);
      into.push_back(p);
    };
    add("head_" + kind, Bytes(bytes.begin(), bytes.begin() + 24), bad);
    add("huge_" + kind, oversized(bytes, kind), bad);
    // Flipped and halved files go in the second list because a decoder may still make a picture of
    // them; those in the first list have to fail.
    for (unsigned seed = 1; seed <= 3; ++seed) add("flip" + std::to_string(seed) + "_" + kind, bit_flipped(bytes, seed), flipped);
    add("half_" + kind, Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2)), flipped);
  }
  const fs::path bomb = dir / "bomb.png";
  qv::test::write_bytes(bomb, decompression_bomb());
  bad.push_back(bomb);
  const fs::path last = make_photo(dir / "last.png");

  // The order fixes what each index means. Six kinds with two files each plus the bomb give bad
  // entries 0 to 12, six kinds with four files each give 13 to 36, and the good picture is 37.
  std::vector<fs::path> all = bad;
  all.insert(all.end(), flipped.begin(), flipped.end());
  all.push_back(last);
  const auto r = run_conv({"/conv", "PNG"}, path_lines(all) + "\n", box.options());
  // A crash in a decoder would end the child with a signal, so this comes before any look at the
  // lines.
  ASSERT_EQ(r.exit.signal, 0);
  // One line per entry plus TOTAL and DONE: 38 entries make 40 lines.
  ASSERT_EQ(r.lines.size(), all.size() + 2) << r.err;
  EXPECT_EQ(r.lines.front(), "TOTAL " + std::to_string(all.size()));
  for (std::size_t i = 0; i < bad.size(); ++i) EXPECT_EQ(r.lines[1 + i], "FAIL " + std::to_string(i)) << bad[i];
  // Damage past the header may still leave a readable picture; failing or not, it is one line.
  for (std::size_t i = bad.size(); i + 1 < all.size(); ++i) {
    const std::string n = std::to_string(i);
    EXPECT_TRUE(r.lines[1 + i] == "OK " + n || r.lines[1 + i] == "FAIL " + n) << r.lines[1 + i];
  }
  // The good picture comes after all the damaged ones, so its OK shows that none of them stopped
  // the run.
  EXPECT_EQ(r.lines[all.size()], "OK " + std::to_string(all.size() - 1));
  // How many succeed depends on the flipped files, so only the last field is fixed: 0, the run was
  // not cancelled.
  EXPECT_TRUE(r.lines.back().starts_with("DONE ") && r.lines.back().ends_with(" 0"));
  EXPECT_EQ(r.exit.exit_code, 1);
  EXPECT_TRUE(box.leftovers().empty());
}

}  // namespace
}  // namespace app_test
