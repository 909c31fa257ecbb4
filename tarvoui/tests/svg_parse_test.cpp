// The SVG icon subset: sniffing, sizes, path data, shapes, paint and gradients, plus the resvg
// suite as robustness input and, for files inside the subset, pinned shape counts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "memory/memory.hpp"
#include "svg/svg_image.hpp"

namespace {

using tui::SvgImage;

// Lets unique_ptr release an image through svg_image_free() instead of delete. unique_ptr skips
// the deleter for null, so a refused parse needs no special case.
struct Freer {
  void operator()(SvgImage* image) const { tui::svg_image_free(image); }
};
using ImagePtr = std::unique_ptr<SvgImage, Freer>;

ImagePtr parse(const std::string& text) {
  return ImagePtr(tui::svg_parse(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

bool sniff(const std::string& text) {
  return tui::svg_sniff(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// Passing attributes replaces the default viewBox; it does not add to it.
std::string svg(const std::string& body, const std::string& attributes = "viewBox=\"0 0 100 100\"") {
  return "<svg " + attributes + ">" + body + "</svg>";
}

// Spells a shape's segments as letters, using the kind as an index: 0 is M, 1 L, 2 C, 3 Q and 4 Z.
// The string must follow the order of the segment kinds. Shapes share one segment array, hence the
// offset by first_segment.
std::string kinds(const SvgImage& image, std::uint32_t shape = 0) {
  std::string out;
  const tui::SvgShape& s = image.shapes[shape];
  for (std::uint32_t i = 0; i < s.segment_count; ++i) out += "MLCQZ"[image.segments[s.first_segment + i].kind];
  return out;
}

// The root name is case-sensitive and has to end after "svg": at white space, a slash, a closing
// bracket or the end of the input. That is why a bare "<svg" passes and "<svgx>" does not.
TEST(SvgSniff, AcceptsPreludesAndRejectsOtherRoots) {
  const struct {
    const char* text;
    bool svg;
  } cases[] = {
      {"<svg/>", true},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- c --><!DOCTYPE svg>\t<svg>", true},
      {"<svg", true},
      {"<svg\nwidth='1'>", true},
      {"<SVG>", false},
      {"<svgx>", false},
      {"<html><svg>", false},
      {"<!-- never closed <svg>", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(sniff(c.text), c.svg) << c.text;
}

// Explicit sizes come first, then those of the viewBox, then 24 by 24. A percentage counts as no
// size, and a viewBox of zero width is ignored. In the last row the unusable width leaves only a
// height, which is not enough, so 24 is used for both.
TEST(SvgParse, SizeAndViewBox) {
  const struct {
    const char* attributes;
    float width, height;
    float view_box[4];
  } cases[] = {
      {"viewBox=\"0 0 16 16\"", 16, 16, {0, 0, 16, 16}},
      {"width=\"32\" height=\"32\"", 32, 32, {0, 0, 32, 32}},
      {"width=\"100%\"", 24, 24, {0, 0, 24, 24}},
      {"width=\"10px\" height=\"20\" viewBox=\"1,2 3 4\"", 10, 20, {1, 2, 3, 4}},
      {"viewBox=\"0 0 0 16\"", 24, 24, {0, 0, 24, 24}},
      {"width=\"1e39\" height=\"5\"", 24, 24, {0, 0, 24, 24}},  // not a finite float: absent
  };
  for (const auto& c : cases) {
    const ImagePtr image = parse(svg("", c.attributes));
    ASSERT_TRUE(image) << c.attributes;
    EXPECT_EQ(image->width, c.width) << c.attributes;
    EXPECT_EQ(image->height, c.height) << c.attributes;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(image->view_box[i], c.view_box[i]) << c.attributes;
  }
}

// Kinds show how commands are reduced: H and V become L, S becomes C, T becomes Q and arcs become
// cubics. Extra pairs after M are lines. In "A5.5.3-4 010-.1" the numbers read 5.5, .3, -4, the
// flags 0 and 1, then 0 and -.1. On an error the segments finished before it are kept.
TEST(SvgParse, PathDataCommands) {
  const struct {
    const char* d;
    const char* kinds;
  } cases[] = {
      {"M10 10 20 20", "ML"},
      {"M0 0 L5 5 Z 3", "MLZ"},
      {"M0 0 A10 10 0 0 1 20 0", "MCC"},
      {"M0 0 A10 10 0 0 1 0 0", "M"},          // arc to the current point adds nothing
      {"M0 0 A0 10 0 0 1 20 0", "ML"},         // zero radius is a line
      {"M10-20A5.5.3-4 010-.1", "MCC"},        // flags without separators; radii scaled up to half a turn
      {"M0 0 H10 V10 h-5 v-5 z m1 1 2 2", "MLLLLZML"},
      {"M0 0 C1 1 2 2 3 3 S5 5 6 6 Q7 7 8 8 T9 9", "MCCQQ"},
      {"M0 0 L5 X 7 7", "M"},                  // malformed argument ends the data
      {"M0 0 L1e39 5", "M"},                   // a non-finite number is malformed
      {"M0 0 L5 5 B 6 6", "ML"},
  };
  for (const auto& c : cases) {
    const ImagePtr image = parse(svg(std::string("<path stroke='black' d='") + c.d + "'/>"));
    ASSERT_TRUE(image) << c.d;
    // Has to be fatal, because kinds() reads shape 0 without checking that it exists.
    ASSERT_EQ(image->shape_count, 1u) << c.d;
    EXPECT_EQ(kinds(*image), c.kinds) << c.d;
  }
}

TEST(SvgParse, ReflectedControlPointsAndRelativeArcs) {
  const ImagePtr image = parse(svg("<path d='M0 0 C0 10 10 10 10 0 S20 -10 20 0 M0 0 a10 10 0 0 0 20 0'/>"));
  ASSERT_TRUE(image);
  // Index 2 is the S command, after M and the first C. A cubic stores its two control points in
  // p[0] to p[3] and its end in p[4] and p[5]. The reflection is 2 * (10, 0) - (10, 10) = (10,
  // -10).
  const tui::SvgSegment& s = image->segments[2];
  EXPECT_FLOAT_EQ(s.p[0], 10);   // reflection of (10, 10) about (10, 0)
  EXPECT_FLOAT_EQ(s.p[1], -10);
  const tui::SvgSegment& last = image->segments[image->segment_count - 1];
  EXPECT_FLOAT_EQ(last.p[4], 20);  // relative end point of the arc
  EXPECT_FLOAT_EQ(last.p[5], 0);
}

// A circle is four cubics, and a rounded rect keeps its side lines even when rx leaves them no
// length. A leftover coordinate in points is dropped, so "0,0 5 5 6" gives two points. In the
// nested defs row the inner end tag must not end the outer defs, so only the last circle is drawn.
TEST(SvgParse, BasicShapes) {
  const struct {
    const char* element;
    std::uint32_t shapes;
    const char* kinds;
  } cases[] = {
      {"<rect width='10' height='10' rx='5'/>", 1, "MLCLCLCLCZ"},
      {"<rect width='10' height='10'/>", 1, "MLLLZ"},
      {"<rect width='0' height='10'/>", 0, ""},
      {"<rect width='10' height='10' rx='-1' ry='-2'/>", 1, "MLLLZ"},
      {"<circle r='5'/>", 1, "MCCCCZ"},
      {"<circle r='0'/>", 0, ""},
      {"<ellipse rx='5' ry='0'/>", 0, ""},
      {"<line x2='5' stroke='red'/>", 1, "ML"},
      {"<line x2='5'/>", 0, ""},  // never filled, no stroke
      {"<polyline points='0,0 5 5 6'/>", 1, "ML"},
      {"<polygon points='0,0 5 5 10 0'/>", 1, "MLLZ"},
      {"<polygon points='0,0'/>", 1, "M"},
      {"<defs><circle r='5'/></defs>", 0, ""},
      {"<rect width='10' height='10' fill='none'/>", 0, ""},
      {"<text>x</text><title><rect width='1' height='1'/></title>", 0, ""},
      {"<defs><defs></defs><circle r='1'/></defs><circle r='1'/>", 1, "MCCCCZ"},
  };
  for (const auto& c : cases) {
    const ImagePtr image = parse(svg(c.element));
    ASSERT_TRUE(image) << c.element;
    ASSERT_EQ(image->shape_count, c.shapes) << c.element;
    if (c.shapes) {
      EXPECT_EQ(kinds(*image), c.kinds) << c.element;
    } else {
      // Dropped shapes must not leave their segments behind in the shared array.
      EXPECT_EQ(image->segment_count, 0u) << c.element;
    }
  }
  const ImagePtr round = parse(svg("<rect x='0' y='0' width='20' height='10' rx='5'/>"));
  // Segment 2 is the first corner, after the move to (5, 0) and the line to (15, 0); it ends at
  // (20, 5).
  EXPECT_FLOAT_EQ(round->segments[2].p[5], 5);  // ry took rx: the corner ends 5 below the top
}

TEST(SvgParse, PaintStateAndTransforms) {
  const ImagePtr image = parse(svg(
      "<g opacity='0.5' fill='#00ff00' transform='scale(3)'>"
      "<path d='M0 0 L1 1' stroke='currentColor' stroke-width='2' fill-opacity='0.5'"
      " style='stroke-linecap: round; fill-rule:evenodd'/>"
      "</g><rect width='1' height='1' transform='translate(10 20) rotate(90)'/>"));
  ASSERT_TRUE(image);
  ASSERT_EQ(image->shape_count, 2u);
  const tui::SvgShape& a = image->shapes[0];
  // Colours are packed as alpha, red, green, blue from the top byte down.
  EXPECT_EQ(a.fill, 0xFF00FF00u);
  EXPECT_EQ(a.stroke, tui::SVG_CURRENT_COLOUR);
  // Points are stored with transforms already applied, so the stroke width has to be scaled along:
  // 2 * 3 = 6.
  EXPECT_FLOAT_EQ(a.stroke_width, 6);
  // Group opacity is multiplied into each paint of the shape: 0.5 * 0.5 for the fill, and 0.5 * 1
  // for the stroke, which has no opacity of its own.
  EXPECT_FLOAT_EQ(a.fill_opacity, 0.25f);
  EXPECT_FLOAT_EQ(a.stroke_opacity, 0.5f);
  EXPECT_EQ(a.line_cap, 1);
  EXPECT_EQ(a.fill_rule, 1);
  EXPECT_FLOAT_EQ(image->segments[1].p[0], 3);
  const tui::SvgShape& b = image->shapes[1];
  EXPECT_EQ(b.fill, 0xFF000000u);  // the group ended
  const tui::SvgSegment& corner = image->segments[b.first_segment + 1];  // (1, 0) rotated, then moved
  // The rightmost transform applies first: rotate(90) takes (1, 0) to (0, 1), and the move makes
  // it (10, 21). The opposite order would give (-20, 11). The tolerance covers the rounding of the
  // rotation's sine and cosine.
  EXPECT_NEAR(corner.p[0], 10, 1e-5);
  EXPECT_NEAR(corner.p[1], 21, 1e-5);
}

// Every group has the same fill, so the first rect is red wherever nesting stops being tracked.
// The second shows that forty end tags lead back to the initial black and not to some group still
// open.
TEST(SvgParse, GroupsDeeperThanTheLimitOpenNone) {
  std::string body;
  for (int i = 0; i < 40; ++i) body += "<g fill='red'>";
  body += "<rect width='1' height='1'/>";
  for (int i = 0; i < 40; ++i) body += "</g>";
  body += "<rect width='1' height='1'/>";
  const ImagePtr image = parse(svg(body));
  ASSERT_TRUE(image);
  ASSERT_EQ(image->shape_count, 2u);
  EXPECT_EQ(image->shapes[0].fill, 0xFFFF0000u);
  EXPECT_EQ(image->shapes[1].fill, 0xFF000000u);
}

TEST(SvgParse, Gradients) {
  const std::string defs =
      "<defs><linearGradient id='g'><stop offset='0' stop-color='red'/>"
      "<stop offset='50%' stop-color='blue' stop-opacity='0.5'/><stop offset='0.2' stop-color='lime'/>"
      "</linearGradient><linearGradient id='one'><stop stop-color='#123456'/></linearGradient>"
      "<radialGradient id='r' gradientUnits='userSpaceOnUse' cx='50' cy='50' r='10' fx='80' fy='50'>"
      "<stop offset='0' stop-color='white'/><stop offset='1' stop-color='black'/></radialGradient></defs>";
  const ImagePtr image = parse(svg(defs +
                                   "<rect x='10' y='20' width='30' height='40' fill='url(#g)'/>"
                                   "<rect width='1' height='1' fill='url(#missing)'/>"
                                   "<rect width='1' height='1' fill='url(#one)'/>"
                                   "<circle r='5' fill=\"url( '#r' )\"/>"
                                   "<line x2='5' stroke='url(#g)'/>"));
  ASSERT_TRUE(image);
  // Of the five elements, the rect with the missing reference and the line are dropped. The
  // one-stop gradient turns into a plain colour, which leaves two gradients to store.
  ASSERT_EQ(image->shape_count, 3u);
  ASSERT_EQ(image->gradient_count, 2u);
  const tui::SvgShape& linear = image->shapes[0];
  // Gradient references count from 1 so that 0 can mean none: 1 here is gradients[0].
  EXPECT_EQ(linear.fill_gradient, 1);
  const tui::SvgGradient& g = image->gradients[0];
  EXPECT_EQ(g.stop_count, 3);
  EXPECT_FLOAT_EQ(g.offsets[1], 0.5f);
  EXPECT_FLOAT_EQ(g.offsets[2], 0.5f);  // raised to the previous offset
  // The stop's opacity goes into the alpha byte: 0.5 * 255 = 127.5, rounded to 128, or 0x80.
  EXPECT_EQ(g.colours[1], 0x800000FFu);
  EXPECT_FLOAT_EQ(g.geometry[2], 1);  // x2 = 100% of the bounding box
  // Maps the unit square onto the rect's bounding box: (u, v) goes to (30u + 10, 40v + 20), so (1,
  // 1) lands on the corner (40, 60).
  const float box[6] = {30, 0, 0, 40, 10, 20};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(g.matrix[i], box[i]);
  EXPECT_EQ(image->shapes[1].fill, 0xFF123456u);  // one stop paints its colour
  EXPECT_EQ(image->shapes[1].fill_gradient, 0);
  const tui::SvgGradient& r = image->gradients[1];
  EXPECT_EQ(r.radial, 1);
  // The focal point lies 30 from the centre with a radius of 10, so it is moved to 0.999 of the
  // radius: x = 50 + 9.99.
  EXPECT_NEAR(r.geometry[3], 50 + 9.99f, 1e-4);  // focal point pulled inside the circle
  // A line's bounding box has no height: no paint, so the shape is dropped.
}

// The circle uses a gradient defined after it, so the failures can also strike while a forward
// reference is handled.
TEST(SvgParse, AllocationFailureGivesNull) {
  const std::string text = svg("<rect width='1' height='1'/><circle r='4' fill='url(#g)'/>"
                               "<linearGradient id='g'><stop/><stop offset='1'/></linearGradient>");
  for (long n = 0; n < 6; ++n) {
    tui::set_allocation_failure(n);
    const ImagePtr image = parse(text);
    // Switched off before the checks, so that later parses start with a working allocator.
    tui::set_allocation_failure(-1);
    // Both outcomes are accepted, since a later failure point may not be reached. What is ruled
    // out is an image with part of its shapes.
    if (image) {
      EXPECT_EQ(image->shape_count, 2u);
    }
  }
  EXPECT_TRUE(parse(text));
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened yields an empty
// string and no error.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::filesystem::path RESVG = std::filesystem::path(QV_TESTDATA_DIR) / "resvg";

// Every file of the suite is handled: parsed as far as the subset goes or refused, never a
// crash, a leak or a non-finite coordinate.
TEST(SvgParse, ResvgSuiteIsHandled) {
  ASSERT_TRUE(std::filesystem::exists(RESVG));
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(RESVG)) {
    if (entry.path().extension() != ".svg") continue;
    ++files;
    const ImagePtr image = parse(read_file(entry.path()));
    // A refusal is a valid outcome here; the checks below concern images that were produced.
    if (!image) continue;
    for (std::uint32_t i = 0; i < image->segment_count; ++i) {
      // Goes over the whole p array whatever the kind, so the entries a line or a close does not
      // use must be finite as well.
      for (float v : image->segments[i].p) ASSERT_TRUE(std::isfinite(v)) << entry.path();
    }
    for (std::uint32_t i = 0; i < image->shape_count; ++i) {
      const tui::SvgShape& s = image->shapes[i];
      ASSERT_LE(s.first_segment + s.segment_count, image->segment_count) << entry.path();
      // Less or equal, because the references count from 1.
      ASSERT_LE(s.fill_gradient, image->gradient_count) << entry.path();
      ASSERT_LE(s.stroke_gradient, image->gradient_count) << entry.path();
    }
  }
  // An exact count, so that an incomplete copy of the suite cannot pass by having little to check.
  EXPECT_EQ(files, 1721);
}

// Exact totals for one file, with its path relative to the suite's root. A change in how a shape
// is split into segments shows up here even when the drawing looks the same.
struct Pinned {
  const char* file;
  std::uint32_t shapes, segments, gradients;
};

// Files inside the subset (their drawings are compared with the reference PNGs elsewhere).
// Each counts the frame rectangle most of them carry.
constexpr Pinned IN_SUBSET[] = {
    {"shapes/rect/simple-case.svg", 3, 14, 0},
    {"shapes/rect/rounded-rect.svg", 3, 29, 0},
    {"shapes/circle/simple-case.svg", 3, 17, 0},
    {"shapes/ellipse/simple-case.svg", 3, 17, 0},
    {"shapes/polygon/simple-case.svg", 3, 13, 0},
    {"shapes/polyline/simple-case.svg", 3, 11, 0},
    {"shapes/line/simple-case.svg", 3, 9, 0},
    {"structure/g/deeply-nested-groups.svg", 2, 10, 0},
    {"painting/fill-opacity/half-opacity.svg", 2, 10, 0},
    {"painting/stroke-linejoin/bevel.svg", 2, 8, 0},
    {"paint-servers/linearGradient/default-attributes.svg", 2, 10, 1},
    {"paint-servers/linearGradient/gradientUnits=userSpaceOnUse.svg", 2, 10, 1},
    {"paint-servers/radialGradient/default-attributes.svg", 2, 10, 1},
};

TEST(SvgParse, InSubsetFilesKeepTheirCounts) {
  for (const Pinned& p : IN_SUBSET) {
    const std::filesystem::path path = RESVG / p.file;
    ASSERT_TRUE(std::filesystem::exists(path)) << p.file;
    const ImagePtr image = parse(read_file(path));
    // Unlike in the suite run, a refusal is a failure for these files.
    ASSERT_TRUE(image) << p.file;
    EXPECT_EQ(image->shape_count, p.shapes) << p.file;
    EXPECT_EQ(image->segment_count, p.segments) << p.file;
    EXPECT_EQ(image->gradient_count, p.gradients) << p.file;
  }
}

}  // namespace
