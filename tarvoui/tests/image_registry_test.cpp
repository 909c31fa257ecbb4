// The image registry: registration by name, header probes, SVG sizes, generations,
// invalidation of the elements that show an image, and missing-image requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory/memory.hpp"
#include "images/image_registry.hpp"
#include "tui_fixture.hpp"

using namespace tui_test;

namespace {

using Bytes = std::vector<unsigned char>;

// Most significant byte first, the order PNG uses: 7 becomes 0, 0, 0, 7. The bytes are overwritten
// in place, so the buffer must already reach at + 4.
void put_be32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// Least significant byte first, the order BMP uses: 40 becomes 40, 0, 0, 0. The buffer must
// already be long enough here too.
void put_le32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// The signature and a complete IHDR chunk, without image data. The width starts at byte 16 and the
// height at byte 20.
Bytes png_header(std::uint32_t w, std::uint32_t h) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // 8 bytes of signature, 4 of length, 4 of type, 13 of data and 4 of checksum. What is not set
  // stays zero, checksum included, so the probe must accept a header whose checksum does not
  // match.
  b.resize(33);
  put_be32(b, 16, w);
  put_be32(b, 20, h);
  return b;
}

// A 14-byte file header followed by a 40-byte info header. The sizes are signed: a height of -6 is
// stored as 0xFFFFFFFA, bytes FA FF FF FF.
Bytes bmp_header(std::int32_t w, std::int32_t h) {
  Bytes b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  put_le32(b, 14, 40);
  put_le32(b, 18, static_cast<std::uint32_t>(w));
  put_le32(b, 22, static_cast<std::uint32_t>(h));
  return b;
}

// Width and height are 16 bits each, low byte first, right after the six-byte signature: 300 is
// stored as 0x2C, 0x01.
Bytes gif_header(unsigned w, unsigned h) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a', static_cast<unsigned char>(w), static_cast<unsigned char>(w >> 8),
             static_cast<unsigned char>(h), static_cast<unsigned char>(h >> 8), 0, 0, 0};
  return b;
}

// SOI, an APP0 segment, then a start-of-frame (or a start-of-scan first).
Bytes jpeg(bool scan_first) {
  // A segment length counts its own two bytes but not the marker: 6 here is two length bytes plus
  // "JFIF". A probe has to step over it to reach the frame header.
  Bytes b = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x06, 'J', 'F', 'I', 'F'};
  if (scan_first) {
    const Bytes sos = {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0, 0, 0x3F, 0, 0, 0};
    b.insert(b.end(), sos.begin(), sos.end());
  }
  // The height comes before the width: 0x0030 is 48 and 0x0040 is 64, so the probe must report 64
  // by 48.
  const Bytes sof = {0xFF, 0xC0, 0x00, 0x0B, 8, 0x00, 0x30, 0x00, 0x40, 1, 1, 0x11, 0, 0, 0, 0};
  b.insert(b.end(), sof.begin(), sof.end());
  return b;
}

// No terminating NUL is added, so the SVG reader has to stop at the given length.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes truncated(Bytes b, std::size_t length) {
  b.resize(length);
  return b;
}

// Adds shorthands over the host fixture. set() returns the status of tui_image_set(), where 0 is
// success; entry() gives null when the name has no image.
struct RegistryTest : HostFixture {
  std::int32_t set(const std::string& name, const Bytes& b) {
    return tui_image_set(doc, name.data(), name.size(), b.data(), b.size());
  }
  tui::ImageEntry* entry(const std::string& name) {
    return tui::image_lookup(doc, tui::atom_find(&doc->atoms, name.data(), name.size()));
  }
  void frame() { tui_host_frame(host); }
};

TEST_F(RegistryTest, ProbesAndRefusals) {
  // Width and height are compared only for status 0. The PNG cut to 20 bytes still has its width
  // but ends where the height begins. A negative BMP height is reported without its sign, while a
  // negative width is refused. SVG sizes become whole pixels: 10.6 gives 11, and 0.2 gives 1
  // rather than 0.
  const struct {
    const char* what;
    Bytes bytes;
    std::int32_t status;
    int width, height;
  } cases[] = {
      {"png", png_header(7, 9), 0, 7, 9},
      {"png height top bit", png_header(7, 0x80000001u), 1, 0, 0},
      {"truncated png", truncated(png_header(7, 9), 20), 1, 0, 0},
      {"bottom-up bmp", bmp_header(5, -6), 0, 5, 6},
      {"bmp negative width", bmp_header(-5, 6), 1, 0, 0},
      {"gif", gif_header(300, 2), 0, 300, 2},
      {"jpeg after an APP segment", jpeg(false), 0, 64, 48},
      {"jpeg reaching scan data first", jpeg(true), 1, 0, 0},
      {"svg", text("<svg width='10.6' height='0.2'/>"), 0, 11, 1},
      {"broken text", text("hello"), 1, 0, 0},
  };
  for (const auto& c : cases) {
    // Each case registers under its own label, so a refused image has no earlier entry under that
    // name and entry() must return null.
    const std::string name = c.what;
    EXPECT_EQ(set(name, c.bytes), c.status) << c.what;
    if (c.status == 0) {
      const tui::ImageEntry* e = entry(name);
      ASSERT_NE(e, nullptr) << c.what;
      EXPECT_EQ(e->width, c.width) << c.what;
      EXPECT_EQ(e->height, c.height) << c.what;
      EXPECT_EQ(e->length, c.bytes.size()) << c.what;
    } else {
      EXPECT_EQ(last_error(), "image_set: unsupported or corrupt image '" + name + "'") << c.what;
      EXPECT_EQ(entry(name), nullptr) << c.what;
    }
  }
}

TEST_F(RegistryTest, BadArguments) {
  const Bytes png = png_header(1, 1);
  EXPECT_EQ(tui_image_set(doc, "", 0, png.data(), png.size()), 1);
  EXPECT_EQ(last_error(), "image_set: bad argument");
  // Zero length with a valid pointer, then a null pointer with a length, then no document: each
  // must be refused by itself.
  EXPECT_EQ(tui_image_set(doc, "a", 1, png.data(), 0), 1);
  EXPECT_EQ(tui_image_set(doc, "a", 1, nullptr, 3), 1);
  EXPECT_EQ(tui_image_set(nullptr, "a", 1, png.data(), png.size()), 1);
  EXPECT_EQ(set("bad", text("<svg")), 0);  // an unterminated root still counts as an svg
  // The root element may follow a comment, and it need not be closed.
  EXPECT_EQ(set("bad", text("<!-- x --><svg><path d='M0 0'/>")), 0);
}

TEST_F(RegistryTest, ReplacingKeepsOldDataOnFailureAndRaisesTheGeneration) {
  ASSERT_EQ(set("logo", png_header(4, 4)), 0);
  // The pointer is kept across the next calls on purpose: replacing an image must update the same
  // entry in place.
  tui::ImageEntry* e = entry("logo");
  const std::int32_t first = e->generation;
  EXPECT_EQ(e->svg, nullptr);
  ASSERT_EQ(set("logo", text("<svg viewBox='0 0 16 8'/>")), 0);
  EXPECT_GT(e->generation, first);
  EXPECT_NE(e->svg, nullptr);
  // Without width and height attributes the size comes from the viewBox, 16 by 8.
  EXPECT_EQ(e->width, 16);
  EXPECT_EQ(set("logo", text("garbage")), 1);
  EXPECT_EQ(e->width, 16);  // the previous data stays in force
  EXPECT_EQ(entry("Logo"), nullptr);  // names are case-sensitive
  ASSERT_EQ(set("Logo", png_header(2, 2)), 0);
  EXPECT_NE(entry("Logo"), e);
}

TEST_F(RegistryTest, AnImageShownIsLaidOutAgain) {
  ASSERT_EQ(tui_attach(host, fake_parent()), 0);
  // Elements a and c show "logo", one as its source and one as a background. Element b names an
  // image that is never registered, so it keeps zero width and serves as the control.
  ASSERT_EQ(load("<img id=a src=logo><img id=b src=other><div id=c style=\"background-image:url(logo)\"></div>"),
            0);
  ASSERT_EQ(set("logo", png_header(40, 30)), 0);
  frame();
  EXPECT_FLOAT_EQ(tui_element_rect(by_id("a")).width, 40);
  EXPECT_FLOAT_EQ(tui_element_rect(by_id("b")).width, 0);
  ASSERT_EQ(set("logo", text("<svg width='20' height='10'/>")), 0);
  // Read before the next frame(), so the flags show what this replacement marked: both users of
  // "logo" but not b.
  EXPECT_TRUE(by_id("a")->dirty);
  EXPECT_FALSE(by_id("b")->dirty);
  EXPECT_TRUE(by_id("c")->dirty);
  frame();
  EXPECT_FLOAT_EQ(tui_element_rect(by_id("a")).width, 20);
  tui_node* a = by_id("a");
  tui_remove(a);  // a removed element is no longer searched
  ASSERT_EQ(set("logo", png_header(1, 1)), 0);
  // Nothing is checked afterwards; the replacement and the frame only have to get through with a
  // former user of the image removed.
  frame();
}

// State for on_request(). The test pointer is needed only when a request for "late" can arrive,
// since that is when the callback registers an image.
struct Requests {
  std::vector<std::string> names;
  RegistryTest* test = nullptr;
};

void on_request(tui_document*, const char* name, size_t length, void* data) {
  auto* r = static_cast<Requests*>(data);
  // The name is built from pointer and length, not read up to a NUL.
  r->names.emplace_back(name, length);
  // Registers the image while the registry is still going through its requests, so that loop must
  // cope with a change from inside the callback.
  if (r->names.back() == "late") r->test->set("late", png_header(3, 3));
}

TEST_F(RegistryTest, MissingImagesAreRequestedOnceInTheFrame) {
  Requests r;
  r.test = this;
  tui_set_image_request(doc, on_request, &r);
  ASSERT_EQ(tui_attach(host, fake_parent()), 0);
  // Three elements but two names: the repeated "one" must lead to a single request.
  ASSERT_EQ(load("<img src=one><img src=late><img src=one>"), 0);
  frame();
  ASSERT_EQ(r.names.size(), 2u);
  EXPECT_EQ(r.names[0], "late");  // newest entry first
  EXPECT_EQ(r.names[1], "one");
  frame();  // "late" was registered from the callback; "one" is never asked again
  EXPECT_EQ(r.names.size(), 2u);
  EXPECT_NE(entry("late"), nullptr);
  // False means that nothing is left to ask for, although "one" still has no image.
  EXPECT_FALSE(tui::request_missing_images(doc));
}

TEST_F(RegistryTest, DestroyedWithImagesPending) {
  Requests r;
  tui_set_image_request(doc, on_request, &r);
  ASSERT_EQ(set("kept", png_header(1, 1)), 0);
  // atom() creates the name if it is new, and looking it up without an image queues a request. No
  // frame follows, so the queue is still filled when the fixture is torn down.
  EXPECT_EQ(tui::image_lookup(doc, tui::atom(&doc->atoms, "pending", 7)), nullptr);
  EXPECT_TRUE(r.names.empty());  // reported only by the frame; the teardown frees the queue
}

TEST_F(RegistryTest, OutOfMemoryLeavesTheEntryUnchanged) {
  ASSERT_EQ(set("x", png_header(5, 5)), 0);
  const std::int32_t generation = entry("x")->generation;
  // Zero makes allocation fail from the very next one, and -1 turns failures off again. The SVG
  // itself is valid, so the refusal can only come from memory.
  tui::set_allocation_failure(0);
  const std::int32_t status = set("x", text("<svg width='9' height='9'/>"));
  tui::set_allocation_failure(-1);
  // Checked only after allocation works again, so the checks themselves do not run under the
  // forced failure.
  EXPECT_NE(status, 0);
  EXPECT_EQ(entry("x")->width, 5);
  // An unchanged generation means the failed call did not announce a new image.
  EXPECT_EQ(entry("x")->generation, generation);
}

}  // namespace
