// The band's geometry, hit test and colour rules as tables, at 96, 120 and 144 DPI, left to
// right and right to left.
#include <gtest/gtest.h>

#include "tlib/caption_colours.hpp"
#include "tlib/caption_geometry.hpp"

namespace {

using tlib::CaptionButtonKind;
using tlib::CaptionHitKind;
using tlib::CaptionRect;

constexpr auto MIN = CaptionButtonKind::minimise;
constexpr auto MAX = CaptionButtonKind::maximise;
constexpr auto CLOSE = CaptionButtonKind::close;
constexpr auto IMAGE = CaptionButtonKind::image;
constexpr auto SEARCH = CaptionButtonKind::search;

// One row of the table. Rectangles are left, top, right, bottom in device pixels, with right and
// bottom exclusive. Buttons are listed from the outer edge inwards, and block_edge is the side of
// the button block that faces the title.
struct GeometryCase {
  const char* name;
  int width, dpi;
  bool rtl;
  tlib::CaptionShape shape;
  std::vector<tlib::CaptionButton> buttons;
  CaptionRect title;
  bool icon_shown;
  CaptionRect icon;
  int menu_left, menu_right;
  int caption_height, line_height, block_edge;
};

// Starts from the default shape and lets the lambda alter single fields, so each constant shows
// only how it differs from FULL.
tlib::CaptionShape shape_with(auto change) {
  tlib::CaptionShape s;
  change(s);
  return s;
}

const tlib::CaptionShape FULL{};
// Without an icon the title begins 12 pixels from the edge at 96 DPI and 18 at 144, so right to
// left it ends at 1200 - 18 = 1182.
const tlib::CaptionShape NO_ICON = shape_with([](auto& s) { s.show_icon = false; });
// The line leaves caption_height and the button rectangles as they are and shows up only in
// line_height.
const tlib::CaptionShape WITH_LINE = shape_with([](auto& s) { s.bottom_line = true; });
// A dialog loses minimise and maximise, while the two optional buttons take their places next to
// close.
const tlib::CaptionShape DIALOG = shape_with([](auto& s) {
  s.dialog = true;
  s.image_button = true;
  s.search_button = true;
});
const tlib::CaptionShape FIXED_SIZE = shape_with([](auto& s) { s.resizable = false; });

// At 96 DPI a button is 46 wide, so in 800 pixels the block steps 754, 708, 662, and the title
// runs from 10 + 16 + 8 = 34 up to it. Right to left mirrors each x as width - x: the title
// 34..662 becomes 138..766 and the icon 10..26 becomes 774..790. Other DPIs scale the parts and
// round halves up: at 120, 46 × 1.25 = 57.5 gives 58, and the icon margin of 12.5 gives 13.
const GeometryCase GEOMETRY_CASES[] = {
    {"ltr 96", 800, 96, false, FULL,
     {{CLOSE, {754, 0, 800, 32}}, {MAX, {708, 0, 754, 32}}, {MIN, {662, 0, 708, 32}}},
     {34, 0, 662, 32}, true, {10, 8, 26, 24}, 0, 30, 32, 0, 662},
    {"rtl 96", 800, 96, true, FULL,
     {{CLOSE, {0, 0, 46, 32}}, {MAX, {46, 0, 92, 32}}, {MIN, {92, 0, 138, 32}}},
     {138, 0, 766, 32}, true, {774, 8, 790, 24}, 770, 800, 32, 0, 138},
    {"ltr 144", 1200, 144, false, FULL,
     {{CLOSE, {1131, 0, 1200, 48}}, {MAX, {1062, 0, 1131, 48}}, {MIN, {993, 0, 1062, 48}}},
     {51, 0, 993, 48}, true, {15, 12, 39, 36}, 0, 45, 48, 0, 993},
    {"rtl 144", 1200, 144, true, FULL,
     {{CLOSE, {0, 0, 69, 48}}, {MAX, {69, 0, 138, 48}}, {MIN, {138, 0, 207, 48}}},
     {207, 0, 1149, 48}, true, {1161, 12, 1185, 36}, 1155, 1200, 48, 0, 207},
    {"ltr 96 without icon", 800, 96, false, NO_ICON,
     {{CLOSE, {754, 0, 800, 32}}, {MAX, {708, 0, 754, 32}}, {MIN, {662, 0, 708, 32}}},
     {12, 0, 662, 32}, false, {}, 0, 0, 32, 0, 662},
    {"rtl 144 without icon", 1200, 144, true, NO_ICON,
     {{CLOSE, {0, 0, 69, 48}}, {MAX, {69, 0, 138, 48}}, {MIN, {138, 0, 207, 48}}},
     {207, 0, 1182, 48}, false, {}, 0, 0, 48, 0, 207},
    {"ltr 96 with line", 800, 96, false, WITH_LINE,
     {{CLOSE, {754, 0, 800, 32}}, {MAX, {708, 0, 754, 32}}, {MIN, {662, 0, 708, 32}}},
     {34, 0, 662, 32}, true, {10, 8, 26, 24}, 0, 30, 32, 1, 662},
    // 1.5 pixels of line round to 2.
    {"rtl 144 with line", 1200, 144, true, WITH_LINE,
     {{CLOSE, {0, 0, 69, 48}}, {MAX, {69, 0, 138, 48}}, {MIN, {138, 0, 207, 48}}},
     {207, 0, 1149, 48}, true, {1161, 12, 1185, 36}, 1155, 1200, 48, 2, 207},
    {"dialog keeps close, image and search", 600, 96, false, DIALOG,
     {{CLOSE, {554, 0, 600, 32}}, {IMAGE, {508, 0, 554, 32}}, {SEARCH, {462, 0, 508, 32}}},
     {34, 0, 462, 32}, true, {10, 8, 26, 24}, 0, 30, 32, 0, 462},
    {"dialog right to left at 144", 600, 144, true, DIALOG,
     {{CLOSE, {0, 0, 69, 48}}, {IMAGE, {69, 0, 138, 48}}, {SEARCH, {138, 0, 207, 48}}},
     {207, 0, 549, 48}, true, {561, 12, 585, 36}, 555, 600, 48, 0, 207},
    {"not resizable has no maximise", 600, 96, false, FIXED_SIZE,
     {{CLOSE, {554, 0, 600, 32}}, {MIN, {508, 0, 554, 32}}},
     {34, 0, 508, 32}, true, {10, 8, 26, 24}, 0, 30, 32, 0, 508},
    {"120 dpi icon is 20", 500, 120, false, FULL,
     {{CLOSE, {442, 0, 500, 40}}, {MAX, {384, 0, 442, 40}}, {MIN, {326, 0, 384, 40}}},
     {43, 0, 326, 40}, true, {13, 10, 33, 30}, 0, 38, 40, 0, 326},
};

TEST(CaptionGeometry, Table) {
  for (const auto& c : GEOMETRY_CASES) {
    SCOPED_TRACE(c.name);
    const auto g = tlib::caption_geometry(c.width, c.dpi, c.rtl, c.shape);
    EXPECT_EQ(g.buttons, c.buttons);
    EXPECT_EQ(g.title, c.title);
    EXPECT_EQ(g.icon_shown, c.icon_shown);
    // Rows without an icon do not pin down the icon rectangle or the menu range; their values
    // there are not compared.
    if (c.icon_shown) {
      EXPECT_EQ(g.icon, c.icon);
      EXPECT_EQ(g.menu_left, c.menu_left);
      EXPECT_EQ(g.menu_right, c.menu_right);
    }
    EXPECT_EQ(g.band_width, c.width);
    EXPECT_EQ(g.caption_height, c.caption_height);
    EXPECT_EQ(g.line_height, c.line_height);
    EXPECT_EQ(g.button_block_edge, c.block_edge);
  }
}

TEST(CaptionGeometry, BandHeightsAndMaskSizes) {
  struct Case {
    int dpi, band, band_with_line, mask, frame;
  };
  // The 96 DPI sizes 32, 16 and 8 scale by dpi / 96. The line is rounded on its own: 1.25 pixels
  // at 120 DPI give 1, hence 41, while 1.5 at 144 give 2, hence 50.
  for (const Case c : {Case{96, 32, 33, 16, 8}, Case{120, 40, 41, 20, 10}, Case{144, 48, 50, 24, 12},
                       Case{192, 64, 66, 32, 16}, Case{0, 32, 33, 16, 8}}) {
    SCOPED_TRACE(c.dpi);
    // The zero row is replaced by DEFAULT_DPI before these calls, so it checks that constant
    // against the 96 DPI sizes. Zero itself is passed only to caption_geometry after the loop.
    const int dpi = c.dpi ? c.dpi : tlib::DEFAULT_DPI;
    EXPECT_EQ(tlib::caption_band_height(dpi, false), c.band);
    EXPECT_EQ(tlib::caption_band_height(dpi, true), c.band_with_line);
    EXPECT_EQ(tlib::image_mask_size(dpi), c.mask);
    EXPECT_EQ(tlib::frame_thickness(dpi), c.frame);
  }
  // A zero DPI counts as 96 for the whole geometry.
  EXPECT_EQ(tlib::caption_geometry(800, 0, false, FULL).buttons, tlib::caption_geometry(800, 96, false, FULL).buttons);
}

// The point is in device pixels from the window's corner, frame included, so band coordinates are
// shifted by the band's offset.
struct HitCase {
  const char* name;
  int x, y;
  tlib::CaptionHit expected;
};

// Builds the whole expected hit, so a comparison covers the edges and the button as well as the
// kind.
tlib::CaptionHit resize(std::uint8_t edges) { return {CaptionHitKind::resize, edges}; }
tlib::CaptionHit button(CaptionButtonKind kind) { return {CaptionHitKind::button, 0, kind}; }
constexpr tlib::CaptionHit CAPTION{CaptionHitKind::caption};
constexpr tlib::CaptionHit MENU{CaptionHitKind::system_menu};
constexpr tlib::CaptionHit NOTHING{};

TEST(CaptionHitTest, FramedWindowAt96) {
  // An 802 × 600 window with a one-pixel frame: the band starts at (1, 1) and is 800 wide.
  const auto g = tlib::caption_geometry(800, 96, false, FULL);
  // Width and height come first, then the band's offset and the zoomed flag. The resize zone is 8
  // pixels, so row 7 still resizes and row 8 is caption. The offset moves the end of the menu area
  // from 30 to 31 and the first row under the band from 32 to 33. Edges win over what lies
  // beneath: (799, 3) is inside the close button but resizes.
  const tlib::HitTestFrame frame{802, 600, 1, 1, false};
  const HitCase cases[] = {
      {"top edge", 400, 3, resize(tlib::EDGE_TOP)},
      {"top edge last row", 400, 7, resize(tlib::EDGE_TOP)},
      {"below the top edge", 400, 8, CAPTION},
      {"top left corner", 3, 3, resize(tlib::EDGE_TOP | tlib::EDGE_LEFT)},
      {"top right corner", 799, 3, resize(tlib::EDGE_TOP | tlib::EDGE_RIGHT)},
      {"left edge", 3, 300, resize(tlib::EDGE_LEFT)},
      {"right edge", 800, 300, resize(tlib::EDGE_RIGHT)},
      {"bottom edge", 400, 597, resize(tlib::EDGE_BOTTOM)},
      {"bottom right corner", 798, 597, resize(tlib::EDGE_BOTTOM | tlib::EDGE_RIGHT)},
      {"icon area", 15, 20, MENU},
      {"just past the menu area", 31, 20, CAPTION},
      {"close", 780, 20, button(CLOSE)},
      {"maximise", 740, 20, button(MAX)},
      {"minimise", 690, 20, button(MIN)},
      {"free band", 400, 20, CAPTION},
      {"below the band", 400, 33, NOTHING},
      {"outside the window", 900, 20, NOTHING},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tlib::caption_hit_test(g, FULL, frame, 96, c.x, c.y), c.expected);
  }
}

TEST(CaptionHitTest, ZoomedAndFixedWindowsHaveNoResizeEdges) {
  const auto g = tlib::caption_geometry(800, 96, false, FULL);
  // A zoomed window has no frame, so its band starts at (0, 0) and is as wide as the window.
  const tlib::HitTestFrame zoomed{800, 600, 0, 0, true};
  EXPECT_EQ(tlib::caption_hit_test(g, FULL, zoomed, 96, 400, 3), CAPTION);
  EXPECT_EQ(tlib::caption_hit_test(g, FULL, zoomed, 96, 2, 300), NOTHING);

  const auto fixed_g = tlib::caption_geometry(800, 96, false, FIXED_SIZE);
  const tlib::HitTestFrame framed{802, 600, 1, 1, false};
  // These points would resize a resizable window; here the top strip falls back to caption, and
  // the side and bottom strips to nothing.
  EXPECT_EQ(tlib::caption_hit_test(fixed_g, FIXED_SIZE, framed, 96, 400, 3), CAPTION);
  EXPECT_EQ(tlib::caption_hit_test(fixed_g, FIXED_SIZE, framed, 96, 3, 300), NOTHING);
  EXPECT_EQ(tlib::caption_hit_test(fixed_g, FIXED_SIZE, framed, 96, 400, 599), NOTHING);
}

TEST(CaptionHitTest, RightToLeftAt144) {
  // 1202 × 900 device pixels, band at (1, 1), 1200 wide; the resize zone is 12 pixels.
  const auto g = tlib::caption_geometry(1200, 144, true, FULL);
  // Here 12 rows resize, so row 11 is the last of them. With the offset of 1, minimise covers x
  // 139 to 207 and the menu area begins at 1156. The band ends after row 48, which makes row 49
  // the first outside it.
  const tlib::HitTestFrame frame{1202, 900, 1, 1, false};
  const HitCase cases[] = {
      {"top edge", 600, 11, resize(tlib::EDGE_TOP)},
      {"close at the far left", 30, 30, button(CLOSE)},
      {"minimise", 150, 30, button(MIN)},
      {"icon area at the right", 1170, 30, MENU},
      {"free band", 600, 30, CAPTION},
      {"below the band", 600, 49, NOTHING},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tlib::caption_hit_test(g, FULL, frame, 144, c.x, c.y), c.expected);
  }
}

TEST(CaptionColours, Rules) {
  // The arguments are whether the theme is known and whether it is dark; the light background
  // needs a known theme.
  EXPECT_EQ(tlib::caption_theme_colour(false, false), 0x202020u);
  EXPECT_EQ(tlib::caption_theme_colour(true, false), 0xFFFFFFu);
  EXPECT_EQ(tlib::caption_theme_colour(true, true), 0x202020u);
  EXPECT_TRUE(tlib::is_dark_colour(0x202020));
  EXPECT_FALSE(tlib::is_dark_colour(0xFFFFFF));
  // Blue counts little towards brightness: 255 × 114 = 29070, so even full blue is dark and gets
  // white text.
  EXPECT_TRUE(tlib::is_dark_colour(0x0000FF));  // 29070 < 128000
  EXPECT_EQ(tlib::caption_text_colour(0x202020, true), 0xFFFFFFu);
  EXPECT_EQ(tlib::caption_text_colour(0xFFFFFF, true), 0x000000u);
  // Inactive: (32 × 235935 + 73533075) / 524288 = 154; 255 × 288365 / 524288 = 140.
  EXPECT_EQ(tlib::caption_text_colour(0x202020, false), 0x9A9A9Au);
  EXPECT_EQ(tlib::caption_text_colour(0xFFFFFF, false), 0x8C8C8Cu);
  // 13 % of the way from white to black and from 0x20 to white.
  EXPECT_EQ(tlib::blend_toward(0x000000, 0xFFFFFF, 13), 0xDDDDDDu);
  // The second colour moves towards the first: 32 + 223 × 22 / 100 = 81.06, which is cut to 81, or
  // 0x51. The line before cuts 221.85 to 221, or 0xDD.
  EXPECT_EQ(tlib::blend_toward(0xFFFFFF, 0x202020, 22), 0x515151u);
  // The flags are hovered, pressed and, last, active. Close takes fixed faces instead of a blend
  // of the background.
  const auto hovered_close = tlib::caption_button_colours(CLOSE, true, false, 0xFFFFFF, true);
  EXPECT_EQ(hovered_close.face, tlib::CLOSE_HOVER_FACE);
  EXPECT_EQ(hovered_close.glyph, 0xFFFFFFu);
  // Pressed wins when both flags are set, the usual state while a button is held under the
  // pointer.
  EXPECT_EQ(tlib::caption_button_colours(CLOSE, true, true, 0xFFFFFF, true).face, tlib::CLOSE_PRESSED_FACE);
  // White taken 22 % towards black: 255 × 78 / 100 = 198.9, cut to 198, or 0xC6.
  EXPECT_EQ(tlib::caption_button_colours(MIN, false, true, 0xFFFFFF, true).face, 0xC6C6C6u);
  // An idle face equals the background exactly, and paintEvent relies on this to skip the fill.
  EXPECT_EQ(tlib::caption_button_colours(MIN, false, false, 0xFFFFFF, true).face, 0xFFFFFFu);
  const tlib::LineColours line{true, 0x112233, 0x445566};
  // With an unknown, light theme the configured colours apply, chosen by the active flag.
  EXPECT_EQ(tlib::caption_line_colour(false, false, true, line, 0xFFFFFF), 0x112233u);
  EXPECT_EQ(tlib::caption_line_colour(false, false, false, line, 0xFFFFFF), 0x445566u);
  // In the dark the configured colours give way to DARK_LINE, even though the theme is unknown.
  EXPECT_EQ(tlib::caption_line_colour(false, true, true, line, 0x202020), tlib::DARK_LINE);
  // A known light theme ignores them too and derives the line from the background: 255 × 82 / 100
  // = 209.1, cut to 209, or 0xD1.
  EXPECT_EQ(tlib::caption_line_colour(true, false, true, line, 0xFFFFFF), 0xD1D1D1u);
  EXPECT_EQ(tlib::caption_frame_colour(false, true, 0xFFFFFF), tlib::LIGHT_FRAME_ACTIVE);
  EXPECT_EQ(tlib::caption_frame_colour(false, false, 0xFFFFFF), tlib::LIGHT_FRAME_INACTIVE);
  // The first argument is false in all three frame checks, so here the dark background alone
  // selects DARK_FRAME.
  EXPECT_EQ(tlib::caption_frame_colour(false, true, 0x101010), tlib::DARK_FRAME);
}

}  // namespace
