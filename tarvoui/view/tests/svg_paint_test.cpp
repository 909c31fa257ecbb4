// SVG icons inside the subset drawn by the painter against the reference renderings that come
// with the resvg test suite.
#include <QImage>
#include <string>

#include "paint_fixture.hpp"

namespace {

using tui_view_test::PaintFixture;

// Draws each listed SVG file through an img element and compares the frame with the PNG that
// stands beside it under the same name. The reference is read first, because its size sets both
// the CSS size of the element and the size of the frame, so that pixels line up one to one. Every
// file gets a freshly set up fixture, then the document, then the image bytes, then a render. The
// comparison yields a mean difference and a share of far-off pixels, and both must stay under
// their limits.
const std::filesystem::path RESVG = std::filesystem::path(QV_TESTDATA_DIR) / "resvg";

// Files whose every element and attribute lies inside the subset (chosen by scanning the suite
// for them). Left out although they scan as inside: group opacity and a skewed line stroke,
// which the subset flattens into per-shape opacity and one stroke width; ellipses with a
// missing or negative radius, which newer SVG sizes automatically; a focal point outside the
// circle, which Qt's radial gradient leaves partly unpainted; and those that need entities,
// percentages, caps on zero-length paths or a gradientTransform that is not a matrix.
constexpr const char* IN_SUBSET[] = {
    "shapes/circle/missing-cx-and-cy-attributes.svg",
    "shapes/circle/missing-cx-attribute.svg",
    "shapes/circle/missing-cy-attribute.svg",
    "shapes/circle/missing-r-attribute.svg",
    "shapes/circle/negative-r-attribute.svg",
    "shapes/circle/simple-case.svg",
    "shapes/ellipse/missing-cx-and-cy-attributes.svg",
    "shapes/ellipse/missing-cx-attribute.svg",
    "shapes/ellipse/missing-cy-attribute.svg",
    "shapes/ellipse/missing-rx-and-ry-attributes.svg",
    "shapes/ellipse/negative-rx-and-ry-attributes.svg",
    "shapes/ellipse/simple-case.svg",
    "shapes/line/no-coordinates.svg",
    "shapes/line/no-x1-and-y1-coordinates.svg",
    "shapes/line/no-x1-coordinate.svg",
    "shapes/line/no-x2-and-y2-coordinates.svg",
    "shapes/line/no-x2-coordinate.svg",
    "shapes/line/no-y1-coordinate.svg",
    "shapes/line/no-y2-coordinate.svg",
    "shapes/line/simple-case.svg",
    "shapes/path/A.svg",
    "shapes/path/M-A-s.svg",
    "shapes/path/M-A-t.svg",
    "shapes/path/M-A-trimmed.svg",
    "shapes/path/M-A.svg",
    "shapes/path/M-C-S.svg",
    "shapes/path/M-C.svg",
    "shapes/path/M-H-H-implicit.svg",
    "shapes/path/M-H-H.svg",
    "shapes/path/M-H.svg",
    "shapes/path/M-L-L-Z-rel.svg",
    "shapes/path/M-L-L-Z.svg",
    "shapes/path/M-L-L-implicit.svg",
    "shapes/path/M-L-M-L.svg",
    "shapes/path/M-L-M-Z.svg",
    "shapes/path/M-L-M.svg",
    "shapes/path/M-L-Z-A.svg",
    "shapes/path/M-L-Z-L-L.svg",
    "shapes/path/M-L.svg",
    "shapes/path/M-M-implicit-M-implicit.svg",
    "shapes/path/M-M-rel.svg",
    "shapes/path/M-M.svg",
    "shapes/path/M-Q-T-rel.svg",
    "shapes/path/M-Q-T.svg",
    "shapes/path/M-Q-rel-T-rel.svg",
    "shapes/path/M-Q.svg",
    "shapes/path/M-S-S.svg",
    "shapes/path/M-S.svg",
    "shapes/path/M-T-Q-rel.svg",
    "shapes/path/M-T-Q.svg",
    "shapes/path/M-T-S-rel.svg",
    "shapes/path/M-T-S.svg",
    "shapes/path/M-T-T-rel.svg",
    "shapes/path/M-T-T.svg",
    "shapes/path/M-T.svg",
    "shapes/path/M-V-V-implicit.svg",
    "shapes/path/M-V-V.svg",
    "shapes/path/M-V.svg",
    "shapes/path/M-Z.svg",
    "shapes/path/M-rel-M-rel-implicit-M-rel-implicit.svg",
    "shapes/path/M-rel-M.svg",
    "shapes/path/M.svg",
    "shapes/path/empty.svg",
    "shapes/path/extra-spaces.svg",
    "shapes/path/invalid-data-in-L.svg",
    "shapes/path/invalid-transform.svg",
    "shapes/path/missing-coordinate-in-L.svg",
    "shapes/path/multi-line-data.svg",
    "shapes/path/negative-large-arc-flag-value.svg",
    "shapes/path/negative-sweep-flag-value.svg",
    "shapes/path/no-commawsp-after-sweep-flag.svg",
    "shapes/path/no-commawsp-before-arc-flags.svg",
    "shapes/path/no-commawsp-between-and-after-arc-flags.svg",
    "shapes/path/no-commawsp-between-arc-flags.svg",
    "shapes/path/out-of-range-large-arc-flag-value.svg",
    "shapes/path/out-of-range-sweep-flag-value.svg",
    "shapes/polygon/ignore-odd-points.svg",
    "shapes/polygon/missing-points-attribute.svg",
    "shapes/polygon/not-enough-points.svg",
    "shapes/polygon/simple-case.svg",
    "shapes/polygon/stop-processing-on-invalid-data.svg",
    "shapes/polyline/ignore-odd-points.svg",
    "shapes/polyline/missing-points-attribute.svg",
    "shapes/polyline/not-enough-points.svg",
    "shapes/polyline/simple-case.svg",
    "shapes/polyline/stop-processing-on-invalid-data.svg",
    "shapes/rect/missing-height-attribute-processing.svg",
    "shapes/rect/missing-width-attribute-processing.svg",
    "shapes/rect/negative-height-attribute-processing.svg",
    "shapes/rect/negative-rx-and-ry-attributes-resolving.svg",
    "shapes/rect/negative-rx-attribute-resolving.svg",
    "shapes/rect/negative-ry-attribute-resolving.svg",
    "shapes/rect/negative-width-attribute-processing.svg",
    "shapes/rect/rounded-rect.svg",
    "shapes/rect/rx-and-ry-attributes-clamping-order.svg",
    "shapes/rect/rx-attribute-clamping.svg",
    "shapes/rect/rx-attribute-resolving.svg",
    "shapes/rect/ry-attribute-clamping.svg",
    "shapes/rect/ry-attribute-resolving.svg",
    "shapes/rect/simple-case.svg",
    "shapes/rect/x-attribute-resolving.svg",
    "shapes/rect/y-attribute-resolving.svg",
    "shapes/rect/zero-height-attribute-processing.svg",
    "shapes/rect/zero-rx-attribute-resolving.svg",
    "shapes/rect/zero-ry-attribute-resolving.svg",
    "shapes/rect/zero-width-attribute-processing.svg",
    "structure/g/deeply-nested-groups.svg",
    "structure/g/recursive-inheritance.svg",
    "painting/opacity/clamp-value-1.svg",
    "painting/opacity/clamp-value-2.svg",
    "painting/opacity/on-an-invalid-element.svg",
    "painting/opacity/on-the-root-svg.svg",
    "painting/fill-opacity/half-opacity.svg",
    "painting/fill-opacity/nested.svg",
    "painting/fill-opacity/on-parent.svg",
    "painting/fill-opacity/with-linearGradient.svg",
    "painting/stroke-opacity/half-opacity.svg",
    "painting/stroke-opacity/nested.svg",
    "painting/stroke-opacity/on-parent.svg",
    "painting/stroke-opacity/with-linearGradient.svg",
    "painting/stroke-linecap/butt.svg",
    "painting/stroke-linecap/open-path-with-butt.svg",
    "painting/stroke-linecap/open-path-with-round.svg",
    "painting/stroke-linecap/open-path-with-square.svg",
    "painting/stroke-linecap/round.svg",
    "painting/stroke-linecap/square.svg",
    "painting/stroke-linecap/zero-length-path-with-butt.svg",
    "painting/stroke-linejoin/arcs.svg",
    "painting/stroke-linejoin/bevel.svg",
    "painting/stroke-linejoin/miter.svg",
    "painting/stroke-linejoin/round.svg",
    "painting/fill-rule/evenodd.svg",
    "painting/fill-rule/nonzero.svg",
    "painting/stroke-width/bold.svg",
    "painting/stroke-width/default.svg",
    "painting/stroke-width/zero.svg",
    "paint-servers/linearGradient/default-attributes.svg",
    "paint-servers/linearGradient/gradientTransform.svg",
    "paint-servers/linearGradient/gradientUnits=objectBoundingBox-with-percent.svg",
    "paint-servers/linearGradient/gradientUnits=userSpaceOnUse-with-percent.svg",
    "paint-servers/linearGradient/gradientUnits=userSpaceOnUse.svg",
    "paint-servers/linearGradient/invalid-child-1.svg",
    "paint-servers/linearGradient/invalid-child-2.svg",
    "paint-servers/linearGradient/invalid-gradientUnits.svg",
    "paint-servers/linearGradient/many-stops.svg",
    "paint-servers/linearGradient/no-stops.svg",
    "paint-servers/linearGradient/single-stop-with-opacity-used-by-fill-and-stroke.svg",
    "paint-servers/linearGradient/single-stop-with-opacity-used-by-fill.svg",
    "paint-servers/linearGradient/single-stop-with-opacity-used-by-stroke.svg",
    "paint-servers/linearGradient/single-stop.svg",
    "paint-servers/radialGradient/default-attributes.svg",
    "paint-servers/radialGradient/fx-resolving-1.svg",
    "paint-servers/radialGradient/fy-resolving-1.svg",
    "paint-servers/radialGradient/gradientTransform.svg",
    "paint-servers/radialGradient/gradientUnits=userSpaceOnUse.svg",
    "paint-servers/radialGradient/invalid-gradientUnits.svg",
    "paint-servers/radialGradient/many-stops.svg",
    "paint-servers/radialGradient/negative-r.svg",
    "paint-servers/radialGradient/no-stops.svg",
    "paint-servers/radialGradient/single-stop.svg",
    "paint-servers/radialGradient/zero-r-with-stop-opacity-1.svg",
    "paint-servers/radialGradient/zero-r-with-stop-opacity-2.svg",
    "paint-servers/radialGradient/zero-r.svg",
    "structure/transform/default.svg",
    "structure/transform/direct-transform.svg",
    "structure/transform/empty.svg",
    "structure/transform/extra-spaces.svg",
    "structure/transform/matrix-no-commas.svg",
    "structure/transform/matrix.svg",
    "structure/transform/nested-transforms-1.svg",
    "structure/transform/nested-transforms-2.svg",
    "structure/transform/numeric-character-references.svg",
    "structure/transform/rotate-at-position.svg",
    "structure/transform/rotate.svg",
    "structure/transform/scale-without-Y.svg",
    "structure/transform/scale.svg",
    "structure/transform/skewX.svg",
    "structure/transform/skewY.svg",
    "structure/transform/transform-list.svg",
    "structure/transform/translate-without-Y.svg",
    "structure/transform/translate.svg",
    "structure/transform/zeroed-matrix.svg",
};

// Calibrated once on these files: edges are antialiased differently, so a mean difference of a
// few levels and a small share of far-off edge pixels are allowed, no more.
constexpr double MAX_MEAN = 1.0;
// The two limits catch different errors. A slight shift in colour over the whole picture raises
// the mean but may leave no pixel far off. A small shape drawn badly does the opposite: 1 percent
// of the pixels wrong by 90 levels adds only 0.9 to the mean, yet it is twice the share allowed
// here if those pixels count as far. In a picture of 200 by 200 pixels the share must stay below
// 200 pixels.
constexpr double MAX_FAR_SHARE = 0.005;

// Adds nothing to the fixture but a suite name of its own, so that these files are reported and
// can be filtered apart from the painter tests.
struct SvgPaintTest : PaintFixture {};

// One test walks the whole list, so the kind of check matters. A failed ASSERT leaves the function
// and skips the remaining files; it guards steps without which the comparison has no meaning. A
// failed EXPECT on the limits lets the loop go on, so one run names all the files that differ. The
// file name is added to the checks because the source line is the same for each of them.
TEST_F(SvgPaintTest, InSubsetFilesMatchTheirReferences) {
  for (const char* file : IN_SUBSET) {
    const auto svg_path = RESVG / file;
    // A second path is needed because replace_extension changes the path in place and the SVG path
    // is used again below. Only the last extension is replaced: shapes/rect/simple-case.svg gives
    // shapes/rect/simple-case.png.
    auto png_path = svg_path;
    png_path.replace_extension(".png");
    const QImage reference(QString::fromStdString(png_path.string()));
    // QImage reports a file it can't read as a null image, not as an exception. Its width and
    // height would then be 0, and the test would go on to lay out and render an empty frame.
    ASSERT_FALSE(reference.isNull()) << file;
    // The test framework has already called SetUp before the body, so each round first closes the
    // view that is open and then makes a new one. The framework's own TearDown closes the last.
    // Keeping this order pairs every SetUp with one TearDown, and no image or cached drawing of
    // the previous icon can reach the next file, although all of them use the same name.
    TearDown();
    SetUp();
    // As a block the image starts at the top of its container; an inline image would sit on a text
    // baseline, which can move it or add space below. A reference of 200 by 200 gives the style
    // width:200px;height:200px, so the icon is scaled to the same size as the picture it is
    // compared with.
    load("img{display:block}", "<img src=icon style=\"width:" + std::to_string(reference.width()) +
                                    "px;height:" + std::to_string(reference.height()) + "px\">");
    // The file is handed over as raw bytes, so the SVG reader meets the same spaces, line breaks
    // and character references that are on disk.
    const auto bytes = qv::test::read_bytes(svg_path);
    // Zero is success, and 4 is the length of the name. The list also holds files with invalid
    // data or absent attributes, and these have to be accepted too: their references show what
    // should still be drawn, so refusing such a file would be an error.
    ASSERT_EQ(tui_image_set(doc(), "icon", 4, bytes.data(), bytes.size()), 0) << file;
    // No scale is passed. The frame is meant to have as many device pixels as the reference, which
    // same_size confirms below.
    const QImage ours = render(reference.width(), reference.height());
    const tui_view_test::PixelDifference d = tui_view_test::compare(ours, reference);
    // Checked before the two figures, since a difference taken pixel by pixel says something only
    // about pictures of equal size.
    ASSERT_TRUE(d.same_size) << file;
    EXPECT_LT(d.mean, MAX_MEAN) << file;
    // Both comparisons are strict, so a value equal to its limit fails.
    EXPECT_LT(d.far_share, MAX_FAR_SHARE) << file;
  }
}

}  // namespace
