// The base vectorizer: transforms, nesting, traits, clipping and line types
// as a device sees them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "GiTestKit.h"
#include "OdGiDgLinetypeModifiers.h"
#include "OdGiLightTraits.h"
#include "OdGeScale3d.h"
#include "OdFontTable.h"
#include "OdRxClass.h"
#include "OdShxFont.h"

#include <fstream>

using namespace gitest;

namespace
{
// Quarter turns below are written as kPi / 2; results that pass through it are compared with a
// tolerance, because the sine and cosine of the rounded angle are not exact.
constexpr double kPi = 3.14159265358979323846;

// Looks at x and y and ignores z. The tolerance widens the box on every side, so a point computed
// on a clip edge and off by rounding still counts as inside.
bool inside(const OdGePoint3d& p, double x0, double y0, double x1, double y1, double tol = 1e-6)
{
  return p.x >= x0 - tol && p.x <= x1 + tol && p.y >= y0 - tol && p.y <= y1 + tol;
}

// Builds a pattern from lengths alone: a positive length is drawn and a negative one is a gap, so
// {1.0, -0.5} draws one unit and skips half a unit. The other fields of a dash keep their
// defaults; tests that want a text or a shape change the dash by its index afterwards.
OdGiLinetype dashed(std::initializer_list<double> lengths)
{
  OdGiLinetype lt;
  for (double l : lengths)
  {
    OdGiLinetypeDash d;
    d.length = l;
    lt.dashes.push_back(d);
  }
  return lt;
}
} // namespace

TEST(GiVectorizer, PrimitivesPassWholeThroughSimilarityTransforms)
{
  Rig rig;
  OdGeMatrix3d view = OdGeMatrix3d::scaling(2.0);
  // Sets the translation part directly, so the move is not doubled by the scaling: x becomes 2x +
  // 10. The circle's centre (1, 1) lands on (12, 2), its radius 3 becomes 6, and the line's end
  // (1, 0) lands on (12, 0).
  view.setTranslation(OdGeVector3d(10, 0, 0));
  rig.vect.setWorldToDeviceTransform(view);
  auto d = makeDrawable([](OdGiWorldDraw* wd) {
    wd->geometry().circle(OdGePoint3d(1, 1, 0), 3, OdGeVector3d::kZAxis);
    const OdGePoint3d line[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)};
    wd->geometry().polyline(2, line);
  });
  rig.vect.draw(d.get());
  // Stops the test when the count is wrong, since the checks below index into the list. The order
  // is that of the drawing calls: circle first, then line.
  ASSERT_EQ(rig.rec.prims.size(), 2u);
  EXPECT_EQ(rig.rec.prims[0].kind, "circle");
  EXPECT_TRUE(rig.rec.prims[0].points[0].isEqualTo(OdGePoint3d(12, 2, 0)));
  EXPECT_DOUBLE_EQ(rig.rec.prims[0].radius, 6.0);
  EXPECT_TRUE(rig.rec.prims[1].points[1].isEqualTo(OdGePoint3d(12, 0, 0)));
}

TEST(GiVectorizer, NonUniformTransformsTurnCirclesIntoEllipses)
{
  Rig rig;
  // Doubles x and leaves y, so the unit circle becomes an ellipse with half axes 2 and 1, which a
  // centre and one radius cannot describe.
  rig.vect.setWorldToDeviceTransform(OdGeMatrix3d::scaling(OdGeScale3d(2, 1, 1)));
  auto d = makeDrawable([](OdGiWorldDraw* wd) { wd->geometry().circle(OdGePoint3d(), 1, OdGeVector3d::kZAxis); });
  rig.vect.draw(d.get());
  ASSERT_FALSE(rig.rec.prims.empty());
  OdGeExtents3d box;
  // The box gathers the points of whatever primitives arrive, because the test leaves open what
  // kind replaces the circle as long as it is not a circle. The 1e-3 tolerance below leaves room
  // for curves cut into chords.
  for (const auto& p : rig.rec.prims)
    box.addPoints(p.points.data(), unsigned(p.points.size()));
  EXPECT_NE(rig.rec.prims[0].kind, "circle");
  EXPECT_NEAR(box.maxPoint().x, 2.0, 1e-3);
  EXPECT_NEAR(box.maxPoint().y, 1.0, 1e-3);
}

TEST(GiVectorizer, PerspectiveDividesByDepthAndCutsAtTheEye)
{
  // The eye 10 above the plane z = 0 looking down: depth z enlarges by
  // 10 / (10 - z); at z = 10 lies the eye's plane.
  OdGeMatrix3d perspective;
  // The bottom row gives each point the divisor w = 1 - 0.1 * z. At z = 0 it is 1, at z = 5 it is
  // 0.5 and doubles everything, at z = 10 it is 0, and beyond that it is negative, which means
  // behind the eye.
  perspective[3][2] = -0.1;
  Rig rig;
  rig.vect.setWorldToDeviceTransform(perspective);
  EXPECT_TRUE(rig.vect.isPerspective());
  auto d = makeDrawable([](OdGiWorldDraw* wd) {
    // The far end has w = 0.5, so (1, 0, 5) is seen at (2, 0, 10); z is divided along with x and
    // y.
    const OdGePoint3d rising[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 5)};
    wd->geometry().polyline(2, rising);
    // The line keeps x = 1 while w falls from 1 to -1. It is cut where w is 0.001, so the last x
    // that reaches the device is 1 / 0.001 = 1000.
    const OdGePoint3d throughEye[2] = {OdGePoint3d(1, 0, 0), OdGePoint3d(1, 0, 20)};
    wd->geometry().polyline(2, throughEye);
    // The divisors of the two ends are -0.5 and -1, so no part of this line can be shown. Dividing
    // anyway would put a mirrored line on the device.
    const OdGePoint3d behind[2] = {OdGePoint3d(1, 0, 15), OdGePoint3d(2, 0, 20)};
    wd->geometry().polyline(2, behind);
    wd->geometry().circle(OdGePoint3d(0, 0, 5), 1, OdGeVector3d::kZAxis);
    wd->subEntityTraits().setFillType(kOdGiFillAlways);
    // Height and depth are tied here: z = 10 * (y + 1), so w = -y. The half with y below 0 lies in
    // front of the eye, and each of its points divides to y / -y = -1, while x spreads out towards
    // the cut.
    const OdGePoint3d square[4] = {OdGePoint3d(-1, -1, 0), OdGePoint3d(1, -1, 0), OdGePoint3d(1, 1, 20),
                                   OdGePoint3d(-1, 1, 20)};
    wd->geometry().polygon(4, square);
  });
  rig.vect.draw(d.get());
  const auto lines = rig.rec.of("polyline");
  // These are the rising line, the line cut before the eye and the circle turned into a polyline,
  // in drawing order. The indexes below depend on that order.
  ASSERT_EQ(lines.size(), 3u);   // the line behind the eye is gone
  EXPECT_TRUE(lines[0].points[1].isEqualTo(OdGePoint3d(2, 0, 10), OdGeTol(1e-9)));
  // Cut where it reaches the eye's plane (a thousandth of the distance
  // before it): very far out, but finite.
  ASSERT_EQ(lines[1].points.size(), 2u);
  EXPECT_NEAR(lines[1].points[1].x, 1000.0, 1e-6);
  // The circle halfway up shows twice as large, as a polyline.
  ASSERT_GT(lines[2].points.size(), 8u);
  for (const auto& p : lines[2].points)
    EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-9);
  EXPECT_TRUE(rig.rec.of("circle").empty());
  // The square leaning into the eye keeps its part in front.
  const auto areas = rig.rec.of("polygon");
  ASSERT_EQ(areas.size(), 1u);
  double lowest = 1e9;
  for (const auto& p : areas[0].points)
  {
    // A point divided by zero would show up here as infinity or as not a number, which the minimum
    // on the next line could let pass unnoticed.
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    lowest = std::min(lowest, p.y);
  }
  EXPECT_NEAR(lowest, -1.0, 1e-9);
  // The transform reads back whole.
  EXPECT_NEAR(rig.vect.worldToDeviceTransform()[3][2], -0.1, 1e-15);

  // Curves keep to the deviation as they are seen: the circle at half the
  // eye's height, seen twice as large, is cut twice as finely.
  {
    Rig fine;
    fine.vect.setWorldToDeviceTransform(perspective);
    // The tolerance is meant for the picture and not for the model. If it were applied to the
    // circle of radius 1 before the division, the seen circle of radius 2 could be off by as much
    // as 0.2.
    fine.vect.setDeviation(0.1);
    auto circle = makeDrawable([](OdGiWorldDraw* wd) {
      wd->geometry().circle(OdGePoint3d(0, 0, 5), 1, OdGeVector3d::kZAxis);
    });
    fine.vect.draw(circle.get());
    const auto rings = fine.rec.of("polyline");
    ASSERT_EQ(rings.size(), 1u);
    double sag = 0.0;
    // Measures how far the chords cut inside the seen circle: a chord's midpoint is its nearest
    // point to the centre, so 2 minus that distance is the gap. The loop starts at 1 because each
    // step needs the point before it.
    for (size_t k = 1; k < rings[0].points.size(); ++k)
    {
      const OdGePoint3d m = rings[0].points[k - 1] + (rings[0].points[k] - rings[0].points[k - 1]) * 0.5;
      sag = std::max(sag, 2.0 - std::hypot(m.x, m.y));
    }
    EXPECT_LE(sag, 0.1 + 1e-9);
    // A sag of zero would mean that no chord was measured, so this keeps the upper bound above
    // from passing on an empty or degenerate ring.
    EXPECT_GT(sag, 0.0);
  }

  // Images stay flat, placed where their corner and edges fall: one at
  // half the eye's height shows twice as large; one reaching behind the
  // eye is left out.
  struct Pixel : OdGiRasterImage
  {
    // The smallest image that will do: one pixel of 24 bits. The test looks at where the image is
    // placed and not at its contents.
    OdUInt32 pixelWidth() const override { return 1; }
    OdUInt32 pixelHeight() const override { return 1; }
    OdUInt32 colorDepth() const override { return 24; }
    OdUInt32 pixelAt(OdUInt32, OdUInt32) const override { return 0; }
  } pixel;
  struct Placed : Recorder
  {
    // Keeps the u edge of every image, which the checks below need beside the corner point. The
    // override still calls the base recorder, because the test also reads the recorded primitives.
    std::vector<OdGeVector3d> us;
    void rasterImageProc(const OdGePoint3d& o, const OdGeVector3d& u, const OdGeVector3d& v, const OdGiRasterImage* i,
                         const OdGePoint2d* b, OdUInt32 n, bool t, double br, double c, double f) override
    {
      us.push_back(u);
      Recorder::rasterImageProc(o, u, v, i, b, n, t, br, c, f);
    }
  } placed;
  // Swaps the destination of the vectorizer that already holds the perspective. The new recorder
  // was not set up by the rig, so its context is set by hand on the next line before anything is
  // drawn.
  rig.vect.setDestGeometry(&placed);
  placed.ctx = &rig.vect;
  auto images = makeDrawable([&](OdGiWorldDraw* wd) {
    // The corner and the u edge lie at z = 5, where w is 0.5: the corner (1, 0, 5) goes to (2, 0,
    // 10) and the edge of length 1 becomes 2 long.
    wd->geometry().image(OdGePoint3d(1, 0, 5), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0), &pixel);
    // The v edge rises by 10 from z = 5 to z = 15, where w is -0.5. One corner behind the eye is
    // enough for the whole image to be dropped, so a single placement is expected.
    wd->geometry().image(OdGePoint3d(1, 0, 5), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 0, 10), &pixel);
  });
  rig.vect.draw(images.get());
  ASSERT_EQ(placed.us.size(), 1u);
  EXPECT_TRUE(placed.us[0].isEqualTo(OdGeVector3d(2, 0, 0)));
  EXPECT_TRUE(placed.prims[0].points[0].isEqualTo(OdGePoint3d(2, 0, 10)));

  // A bottom row that is not a number is dropped, not divided by.
  OdGeMatrix3d broken = OdGeMatrix3d::scaling(2.0);
  // Spoils one number of the bottom row of a plain scaling by 2. The scaling must survive: the
  // line's end (1, 1) still goes to (2, 2), and the transform no longer counts as a perspective.
  broken[3][1] = std::nan("");
  Rig plain;
  plain.vect.setWorldToDeviceTransform(broken);
  EXPECT_FALSE(plain.vect.isPerspective());
  auto line = makeDrawable([](OdGiWorldDraw* wd) {
    const OdGePoint3d pts[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)};
    wd->geometry().polyline(2, pts);
  });
  plain.vect.draw(line.get());
  ASSERT_EQ(plain.rec.of("polyline").size(), 1u);
  EXPECT_TRUE(plain.rec.of("polyline")[0].points[1].isEqualTo(OdGePoint3d(2, 2, 0)));
}

TEST(GiVectorizer, NestedDrawablesComposeTransformsAndRestoreThem)
{
  Rig rig;
  auto leaf = makeDrawable([](OdGiWorldDraw* wd) {
    const OdGePoint3d line[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)};
    wd->geometry().polyline(2, line);
  });
  auto block = makeDrawable([&](OdGiWorldDraw* wd) {
    // Turns the leaf's end (1, 0) to (0, 1). The translation of the outer drawable is still in
    // force around the block and moves it on to (5, 1).
    wd->geometry().pushModelTransform(OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d::kZAxis));
    wd->geometry().draw(leaf.get());
    // Forgets to pop: the vectorizer pops for it when the block ends.
  });
  auto outer = makeDrawable([&](OdGiWorldDraw* wd) {
    wd->geometry().pushModelTransform(OdGeMatrix3d::translation(OdGeVector3d(5, 0, 0)));
    wd->geometry().draw(block.get());
    wd->geometry().popModelTransform();
    // Drawn at the outer level after both transforms have ended. Its end must come out at (1, 0,
    // 0); a rotation leaking out of the block would put it at (0, 1, 0), and a leftover
    // translation would shift it by 5.
    wd->geometry().draw(leaf.get());
  });
  rig.vect.draw(outer.get());
  ASSERT_EQ(rig.rec.prims.size(), 2u);
  EXPECT_TRUE(rig.rec.prims[0].points[1].isEqualTo(OdGePoint3d(5, 1, 0), OdGeTol(1e-9)));
  EXPECT_TRUE(rig.rec.prims[1].points[1].isEqualTo(OdGePoint3d(1, 0, 0)));
  // The stack must be back at the identity once the outermost draw returns, or the next drawable
  // given to the same vectorizer would start off moved.
  EXPECT_TRUE(rig.vect.getModelToWorldTransform().isEqualTo(OdGeMatrix3d()));
}

TEST(GiVectorizer, SelfReferencingDrawablesEndWithAWarning)
{
  Rig rig;
  // Created without a body because the body needs the object's own address, which exists only
  // after this line.
  DrawablePtr self = makeDrawable(nullptr);
  Drawable* raw = self.get();
  // Captures the plain pointer on purpose: a smart pointer to the object inside its own body would
  // keep the reference count above zero, and the object would never be freed.
  raw->body = [raw](OdGiWorldDraw* wd) {
    const OdGePoint3d line[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)};
    wd->geometry().polyline(2, line);
    wd->geometry().draw(raw);
  };
  rig.vect.draw(self.get());
  // The nested draw of the same object is refused before its body runs again: one run, one line,
  // one warning. The depth check below shows that the refused entry leaves the nesting count
  // balanced.
  EXPECT_EQ(raw->drawCount, 1);
  EXPECT_EQ(rig.rec.prims.size(), 1u);
  ASSERT_EQ(rig.ctx.warnings.size(), 1u);
  EXPECT_EQ(rig.vect.nestingDepth(), 0);

  // A chain of distinct drawables deeper than the limit (copies of a block
  // inside each other) stops too.
  Rig deep;
  // Ten drawables more than the limit. The vector holds the references, so the plain pointers
  // captured by the bodies stay valid as long as it lives.
  std::vector<DrawablePtr> chain(OdGiBaseVectorizer::kMaxNesting + 10);
  // Runs backwards so that the next drawable exists when its pointer is captured. The condition
  // compares and then decrements, so the index goes from size - 1 down to 0 and stops without an
  // unsigned value below zero being used.
  for (size_t i = chain.size(); i-- > 0;)
  {
    Drawable* next = i + 1 < chain.size() ? chain[i + 1].get() : nullptr;
    chain[i] = makeDrawable([next](OdGiWorldDraw* wd) { wd->geometry().draw(next); });
  }
  deep.vect.draw(chain[0].get());
  // The chain has a single path, so it hits the limit at one place and gives one warning.
  EXPECT_EQ(deep.ctx.warnings.size(), 1u);
}

TEST(GiVectorizer, TraitsResolveByLayerAndByBlock)
{
  Rig rig;
  // The red layer carries both values to inherit: colour index 1 and line weight 50. Drawables
  // that set neither take them from here.
  OdGiLayerTraits red;
  red.color.setColorIndex(1);
  red.lineWeight = 50;
  rig.ctx.layers[stub(1)] = red;
  OdGiLayerTraits off;
  off.isOff = true;
  rig.ctx.layers[stub(2)] = off;
  const OdGePoint3d line[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)};
  // Asks for the colour and weight of the block that draws it. The block itself takes them from
  // its layer, so the value is found in two steps: by block to the block, and from there by layer
  // to index 1 and weight 50.
  auto inner = makeDrawable([&](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setColor(0);  // by block
    wd->subEntityTraits().setLineWeight(kOdGiLnWtByBlock);
    wd->geometry().polyline(2, line);
  });
  // Sits inside a visible block but moves itself to the layer that is off, so its line must not
  // appear although its parent's lines do.
  auto onOffLayer = makeDrawable([&](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setLayer(stub(2));
    wd->geometry().polyline(2, line);
  });
  auto block = makeDrawable([&](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setLayer(stub(1));  // colour by layer: red
    wd->geometry().polyline(2, line);
    wd->geometry().draw(inner.get());
    wd->geometry().draw(onOffLayer.get());
    // Set after both nested drawables, so it colours the last line and not theirs. It also shows
    // that the block draws with its own traits again.
    wd->subEntityTraits().setColor(3);
    wd->geometry().polyline(2, line);
  });
  rig.vect.draw(block.get());
  // Four lines are drawn and three arrive: the block's first, the inner one and the block's last.
  // The line on the off layer is the one left out.
  ASSERT_EQ(rig.rec.prims.size(), 3u);
  EXPECT_EQ(rig.rec.prims[0].color.colorIndex(), 1);
  EXPECT_EQ(rig.rec.prims[0].lineWeight, 50);
  EXPECT_EQ(rig.rec.prims[1].color.colorIndex(), 1) << "by block takes the block's colour";
  EXPECT_EQ(rig.rec.prims[1].lineWeight, 50);
  EXPECT_EQ(rig.rec.prims[2].color.colorIndex(), 3) << "the block's traits come back after the nested draw";
}

TEST(GiVectorizer, CircleSeenThroughAClippedViewport)
{
  // A viewport of 4 x 4 device units over a circle of radius 3 about its
  // centre: only the parts inside the square reach the device.
  Rig rig;
  // Clip crossings lie on chords and not on the true circle. A fine deviation keeps them within
  // the 0.01 that the distance check below allows.
  rig.vect.setDeviation(1e-4);
  rig.vect.setViewClipRegion(OdGiClipRegion::rectangle(OdGePoint2d(-2, -2), OdGePoint2d(2, 2)));
  // The radius 2.5 lies between half the square's side, 2, and half its diagonal, about 2.83. The
  // circle therefore leaves through each side and comes back before each corner, which leaves four
  // separate arcs.
  auto d = makeDrawable([](OdGiWorldDraw* wd) { wd->geometry().circle(OdGePoint3d(), 2.5, OdGeVector3d::kZAxis); });
  rig.vect.draw(d.get());
  const auto lines = rig.rec.of("polyline");
  ASSERT_EQ(lines.size(), 4u) << "four arcs remain, one at each corner";
  for (const auto& l : lines)
  {
    for (const auto& p : l.points)
    {
      EXPECT_TRUE(inside(p, -2, -2, 2, 2));
      EXPECT_NEAR(p.distanceTo(OdGePoint3d()), 2.5, 0.01);
    }
    // An arc starts where the circle crosses a side of the square, so the larger of |x| and |y| at
    // its first point is exactly half the side.
    EXPECT_NEAR(std::max(std::fabs(l.points.front().x), std::fabs(l.points.front().y)), 2.0, 1e-9);
  }

  // A triangular clip polygon (a non-rectangular viewport).
  Rig tri;
  tri.vect.setViewClipRegion(
    OdGiClipRegion::polygons({{OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(0, 10)}}));
  // The circle touches both axes from inside and passes the slanted side slightly: its furthest
  // point in that direction has x + y = 6 + 3 * sqrt(2), about 10.24, against a limit of 10. A
  // clip by the polygon's bounding box would let that part through.
  auto d2 = makeDrawable([](OdGiWorldDraw* wd) { wd->geometry().circle(OdGePoint3d(3, 3, 0), 3, OdGeVector3d::kZAxis); });
  tri.vect.draw(d2.get());
  const auto tl = tri.rec.of("polyline");
  ASSERT_FALSE(tl.empty());
  for (const auto& l : tl)
    for (const auto& p : l.points)
    {
      EXPECT_GE(p.x, -1e-6);
      EXPECT_GE(p.y, -1e-6);
      EXPECT_LE(p.x + p.y, 10 + 1e-6);
    }
}

TEST(GiVectorizer, ClipBoundariesOfBlocksIntersectWithTheView)
{
  Rig rig;
  rig.vect.setViewClipRegion(OdGiClipRegion::rectangle(OdGePoint2d(0, 0), OdGePoint2d(10, 10)));
  auto d = makeDrawable([](OdGiWorldDraw* wd) {
    // Two points are read as opposite corners of a rectangle, here x from 5 to 20 and y from -5 to
    // 5. Intersected with the view of 0 to 10, it leaves x from 5 to 10 and y from 0 to 5.
    OdGiClipBoundary b;
    b.m_Points.push_back(OdGePoint2d(5, -5));
    b.m_Points.push_back(OdGePoint2d(20, 5));
    wd->geometry().pushClipBoundary(&b);
    // The square reaches past the view on every side, so the box of what arrives is the box of the
    // combined clip and not of the drawn shape.
    const OdGePoint3d sq[4] = {OdGePoint3d(-1, -1, 0), OdGePoint3d(11, -1, 0), OdGePoint3d(11, 11, 0),
                               OdGePoint3d(-1, 11, 0)};
    wd->geometry().polygon(4, sq);
    wd->geometry().popClipBoundary();
  });
  rig.vect.draw(d.get());
  const auto polys = rig.rec.of("polygon");
  ASSERT_EQ(polys.size(), 1u);
  OdGeExtents3d box;
  box.addPoints(polys[0].points.data(), unsigned(polys[0].points.size()));
  EXPECT_TRUE(box.minPoint().isEqualTo(OdGePoint3d(5, 0, 0), OdGeTol(1e-6)));
  EXPECT_TRUE(box.maxPoint().isEqualTo(OdGePoint3d(10, 5, 0), OdGeTol(1e-6)));
}

// Loops pushed with a boundary clip instead of its own points: a loop inside
// another (a mask, counted negative) is a hole; the clip-space transform
// applies to the loops; loops whose counts do not match their points are not
// trusted and the plain boundary clips.
TEST(GiVectorizer, ClipBoundaryLoopsCutHolesAndAreCheckedAgainstTheirPoints)
{
  // Appends one loop of four corners. All loops share one flat list of points, and the counts
  // divide it up, so the absolute counts must add up to the number of points. A mask gets the
  // count -4.
  auto square = [](OdGiExtendedClipBoundary& x, double lo, double hi, bool mask) {
    const OdGePoint2d pts[4] = {OdGePoint2d(lo, lo), OdGePoint2d(hi, lo), OdGePoint2d(hi, hi), OdGePoint2d(lo, hi)};
    for (const auto& p : pts)
      x.m_loopPoints.push_back(p);
    x.m_loopCounts.push_back(mask ? -4 : 4);
  };
  struct Case
  {
    const char* what;
    // Fills the two boundaries for a case. It runs inside the drawable's body, where the
    // boundaries are local and live until after the pop.
    std::function<void(OdGiClipBoundary&, OdGiComplexClipBoundary&)> make;
    std::vector<std::pair<double, double>> pieces;  // x ranges of the line y = 5
  };
  const Case cases[] = {
    {"outline with a hole",
     [&](OdGiClipBoundary&, OdGiComplexClipBoundary& x) {
       // The line y = 5 runs from -5 to 15. The outline keeps 0 to 10 and the mask takes out 3 to
       // 7, which leaves 0 to 3 and 7 to 10.
       square(x, 0, 10, false);
       square(x, 3, 7, true);
     },
     {{0, 3}, {7, 10}}},
    {"moved by the clip-space transform",
     [&](OdGiClipBoundary& b, OdGiComplexClipBoundary& x) {
       // The transform leads from the drawing into clip space, so a drawn x of 2 is tested as 0.
       // Seen in the drawing, the loops therefore move by +2 and not by -2: the outline spans 2 to
       // 12 and the hole 5 to 9.
       b.m_xToClipSpace = OdGeMatrix3d::translation(OdGeVector3d(-2, 0, 0));
       square(x, 0, 10, false);
       square(x, 3, 7, true);
     },
     {{2, 5}, {9, 12}}},
    {"counts that do not add up: the plain boundary",
     [&](OdGiClipBoundary& b, OdGiComplexClipBoundary& x) {
       // The counts become 4 and 100 with four points present, so the loops are set aside and
       // these two corners clip instead. They keep x from 1 to 4, a range the loop would not give,
       // so the result tells which boundary was used.
       b.m_Points.push_back(OdGePoint2d(1, 1));
       b.m_Points.push_back(OdGePoint2d(4, 9));
       square(x, 0, 10, false);
       x.m_loopCounts.push_back(100);
     },
     {{1, 4}}},
    {"no loop with an area: nothing shows",
     [&](OdGiClipBoundary&, OdGiComplexClipBoundary& x) {
       // The count matches the two points, so the loops are accepted, but two points enclose
       // nothing. That hides the contents, unlike the mismatch above, which falls back to the
       // plain boundary.
       x.m_loopPoints.push_back(OdGePoint2d(0, 0));
       x.m_loopPoints.push_back(OdGePoint2d(10, 10));
       x.m_loopCounts.push_back(2);
     },
     {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Rig rig;
    auto d = makeDrawable([&c](OdGiWorldDraw* wd) {
      OdGiClipBoundary b;
      OdGiComplexClipBoundary x;
      c.make(b, x);
      wd->geometry().pushClipBoundary(&b, &x);
      const OdGePoint3d line[2] = {OdGePoint3d(-5, 5, 0), OdGePoint3d(15, 5, 0)};
      wd->geometry().polyline(2, line);
      wd->geometry().popClipBoundary();
      // The same line again after the pop must come through uncut. It adds one to the expected
      // count and is the last line recorded.
      wd->geometry().polyline(2, line);
    });
    rig.vect.draw(d.get());
    const auto lines = rig.rec.of("polyline");
    ASSERT_EQ(lines.size(), c.pieces.size() + 1);
    for (size_t i = 0; i < c.pieces.size(); ++i)
    {
      // A piece may run in either direction, so its ends are sorted before the comparison. The
      // pieces themselves must arrive in order along the line.
      const double a = std::min(lines[i].points.front().x, lines[i].points.back().x);
      const double b = std::max(lines[i].points.front().x, lines[i].points.back().x);
      EXPECT_NEAR(a, c.pieces[i].first, 1e-6);
      EXPECT_NEAR(b, c.pieces[i].second, 1e-6);
    }
    EXPECT_NEAR(lines.back().points.front().x, -5, 1e-9) << "the pop ends the clip";
    EXPECT_NEAR(lines.back().points.back().x, 15, 1e-9);
  }
  // A copy of a boundary shares its loops and answers its kind.
  OdGiComplexClipBoundary x;
  square(x, 0, 1, false);
  // The clone is handed over as a plain pointer that the caller owns, so it goes straight into a
  // unique_ptr. The type check that follows must pass before the static_cast to the complex kind
  // is valid.
  std::unique_ptr<OdGiAbstractClipBoundary> copy(x.clone());
  ASSERT_EQ(copy->boundaryType(), OdGiAbstractClipBoundary::kComplex);
  EXPECT_EQ(static_cast<OdGiComplexClipBoundary*>(copy.get())->m_loopPoints.size(), 4u);
  EXPECT_EQ(OdGiExtendedClipBoundary().boundaryType(), OdGiAbstractClipBoundary::kExtended);
}

// An area cut by loops comes out as a shell whose faces are the regions that
// remain: each outline a face with its own holes, separate outlines separate
// faces, an island inside a hole a face again; even one remaining outline is
// a shell. An area the loops leave whole stays a polygon.
TEST(GiVectorizer, AnAreaCutByClipLoopsBecomesAShellOfTheRegionsLeft)
{
  // Unlike the helper of the test before, this one gives every loop a positive count. The holes
  // expected below therefore come from how the loops lie inside each other and not from the sign
  // of a count.
  auto square = [](OdGiExtendedClipBoundary& x, double x0, double y0, double x1, double y1) {
    const OdGePoint2d pts[4] = {OdGePoint2d(x0, y0), OdGePoint2d(x1, y0), OdGePoint2d(x1, y1), OdGePoint2d(x0, y1)};
    for (const auto& p : pts)
      x.m_loopPoints.push_back(p);
    x.m_loopCounts.push_back(4);
  };
  struct Loop
  {
    double x0, y0, x1, y1;
  };
  struct Case
  {
    const char* what;
    std::vector<Loop> loops;
    std::vector<double> areas;  // per loop of the face list, holes negative
  };
  // The expected numbers are plain side products in the order of the face list. For the island: 10
  // * 10 = 100, then the hole 6 * 6 = 36 as -36, then the island 2 * 2 = 4, positive again because
  // it is a face of its own.
  const Case cases[] = {
    {"one outline", {{0, 0, 10, 10}}, {100}},
    {"two outlines apart", {{0, 0, 4, 10}, {6, 0, 10, 10}}, {40, 40}},
    {"an outline with a hole", {{0, 0, 10, 10}, {3, 3, 7, 7}}, {100, -16}},
    {"an island in the hole", {{0, 0, 10, 10}, {2, 2, 8, 8}, {4, 4, 6, 6}}, {100, -36, 4}},
    {"two outlines each with a hole",
     {{0, 0, 4, 10}, {1, 1, 3, 3}, {6, 0, 10, 10}, {7, 7, 9, 9}},
     {40, -4, 40, -4}},
  };
  // Shoelace formula over one loop of the face list; the modulo joins the last corner to the
  // first. The 10 by 10 outline sums to 200 and gives 100. The absolute value drops the direction
  // of travel, so the sign is left to the count in the face list.
  auto areaOf = [](const std::vector<OdGePoint3d>& pts, const OdInt32* idx, OdInt32 n) {
    double a = 0;
    for (OdInt32 k = 0; k < n; ++k)
    {
      const OdGePoint3d& p = pts[size_t(idx[k])];
      const OdGePoint3d& q = pts[size_t(idx[(k + 1) % n])];
      a += p.x * q.y - q.x * p.y;
    }
    return std::fabs(a) / 2;
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Rig rig;
    auto d = makeDrawable([&c, &square](OdGiWorldDraw* wd) {
      OdGiClipBoundary b;
      OdGiComplexClipBoundary x;
      for (const Loop& l : c.loops)
        square(x, l.x0, l.y0, l.x1, l.y1);
      wd->geometry().pushClipBoundary(&b, &x);
      // Larger than all the loops together, so the regions that come out are set by the loops
      // alone.
      const OdGePoint3d cover[4] = {OdGePoint3d(-5, -5, 0), OdGePoint3d(15, -5, 0), OdGePoint3d(15, 15, 0),
                                    OdGePoint3d(-5, 15, 0)};
      wd->geometry().polygon(4, cover);
      wd->geometry().popClipBoundary();
    });
    rig.vect.draw(d.get());
    EXPECT_TRUE(rig.rec.of("polygon").empty());
    const auto shells = rig.rec.of("shell");
    ASSERT_EQ(shells.size(), 1u);
    const auto& f = shells[0].faces;
    std::vector<double> areas;
    // The face list holds a count and then that many point indexes, over and over. A four-cornered
    // loop moves the walk on by 5, so the next count is read at the right place.
    for (size_t i = 0; i < f.size();)
    {
      const OdInt32 n = std::abs(f[i]);
      // Checked before the indexes are read: a wrong count would otherwise send the area
      // calculation past the end of the list.
      ASSERT_LE(i + 1 + size_t(n), f.size());
      areas.push_back((f[i] < 0 ? -1 : 1) * areaOf(shells[0].points, &f[i + 1], n));
      i += 1 + size_t(n);
    }
    ASSERT_EQ(areas.size(), c.areas.size());
    for (size_t i = 0; i < areas.size(); ++i)
      EXPECT_NEAR(areas[i], c.areas[i], 1e-6) << "loop " << i;
  }
  // Left whole by the loops: the polygon as drawn, with its normal.
  Rig rig;
  auto d = makeDrawable([&square](OdGiWorldDraw* wd) {
    OdGiClipBoundary b;
    OdGiComplexClipBoundary x;
    square(x, 0, 0, 10, 10);
    wd->geometry().pushClipBoundary(&b, &x);
    // Lies wholly inside the square of the loops, so the clip has nothing to take away. It must
    // keep its three points and its normal, and no shell may appear.
    const OdGePoint3d small[3] = {OdGePoint3d(1, 1, 0), OdGePoint3d(2, 1, 0), OdGePoint3d(2, 2, 0)};
    const OdGeVector3d up = OdGeVector3d::kZAxis;
    wd->geometry().polygon(3, small, &up);
    wd->geometry().popClipBoundary();
  });
  rig.vect.draw(d.get());
  const auto polys = rig.rec.of("polygon");
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_TRUE(polys[0].hasNormal);
  EXPECT_EQ(polys[0].points.size(), 3u);
  EXPECT_TRUE(rig.rec.of("shell").empty());
}

// With the contour-fill flag an area is filled in the secondary colour and
// outlined in the colour; without a secondary colour it is one area in the
// colour. The traits are the caller's again afterwards, and the lock flags
// and line style modifiers travel with them.
TEST(GiVectorizer, ContourFillUsesTheSecondaryColourForTheArea)
{
  const OdCmEntityColor red(OdUInt8(255), OdUInt8(0), OdUInt8(0)), blue(OdUInt8(0), OdUInt8(0), OdUInt8(255));
  for (const bool secondary : {true, false})
  {
    SCOPED_TRACE(secondary);
    Rig rig;
    // Lives outside the drawable's body, so it is valid through the whole draw. Its two values are
    // compared below with those read back through the vectorizer.
    OdGiDgLinetypeModifiers modifiers;
    modifiers.setDashScaleFlag(true);
    modifiers.setDashScale(2.5);
    OdUInt32 flagsAfter = 0, locksAfter = 0;
    OdCmEntityColor colorAfter;
    bool modifiersSeen = false;
    OdGiDgLinetypeModifiers modifiersKept;
    OdGiMapper mapper;
    const OdGiMapper* mapperSeen = nullptr;
    auto d = makeDrawable([&](OdGiWorldDraw* wd) {
      OdGiSubEntityTraits& t = wd->subEntityTraits();
      t.setTrueColor(red);
      if (secondary)
        t.setSecondaryTrueColor(blue);
      t.setFillType(kOdGiFillAlways);
      t.setDrawFlags(OdGiSubEntityTraits::kDrawContourFill);
      t.setLockFlags(0x9);
      t.setLineStyleModifiers(&modifiers);
      t.setMapper(&mapper);
      const OdGePoint3d sq[4] = {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 4, 0),
                                 OdGePoint3d(0, 4, 0)};
      wd->geometry().polygon(4, sq);
      // Read inside the body right after the polygon. Filling in one colour and outlining in
      // another means changing traits on the way, and the caller must see the values it set and
      // not those of the last step.
      flagsAfter = t.drawFlags();
      locksAfter = t.lockFlags();
      colorAfter = t.trueColor();
      // The pointer is looked at while the drawable is being drawn and the contents are copied
      // out, because the checks run after the draw has returned.
      if (const OdGiDgLinetypeModifiers* seen = rig.vect.effectiveTraits().lineStyleModifiers)
      {
        modifiersSeen = true;
        modifiersKept = *seen;
      }
      // Compared by address below: the mapper must be the very object that was set, whereas for
      // the modifiers the contents are compared.
      mapperSeen = rig.vect.effectiveTraits().mapper;
    });
    rig.vect.draw(d.get());
    const auto areas = rig.rec.of("polygon");
    const auto outlines = rig.rec.of("polyline");
    ASSERT_EQ(areas.size(), 1u);
    // The fill takes the secondary colour when there is one and otherwise the main colour, in
    // which case no outline is drawn at all.
    EXPECT_EQ(areas[0].color.color(), (secondary ? blue : red).color());
    if (secondary)
    {
      ASSERT_EQ(outlines.size(), 1u);
      EXPECT_EQ(outlines[0].color.color(), red.color());
      // Five points for four corners: a polyline has no closed flag here, so the first corner is
      // repeated at the end.
      ASSERT_EQ(outlines[0].points.size(), 5u);
      EXPECT_TRUE(outlines[0].points.front().isEqualTo(outlines[0].points.back())) << "closed";
    }
    else
      EXPECT_TRUE(outlines.empty());
    EXPECT_EQ(flagsAfter, OdUInt32(OdGiSubEntityTraits::kDrawContourFill));
    EXPECT_EQ(colorAfter.color(), red.color());
    EXPECT_EQ(locksAfter, 0x9u);
    // The vectorizer keeps its own copy of the modifiers for the drawable.
    ASSERT_TRUE(modifiersSeen);
    EXPECT_TRUE(modifiersKept.getDashScaleFlag());
    EXPECT_DOUBLE_EQ(modifiersKept.getDashScale(), 2.5);
    EXPECT_EQ(mapperSeen, &mapper);
  }
}

// A drawable may set its line-style modifiers from a record that lives only
// while it sets its attributes: the vectorizer keeps its own copy for the
// drawable, and a nested drawable's record does not replace its parent's.
TEST(GiVectorizer, LineStyleModifiersAreKeptPerDrawable)
{
  Rig rig;
  double innerSeen = 0, outerSeenAfter = 0;
  auto inner = makeDrawable([&](OdGiWorldDraw*) {
    const OdGiDgLinetypeModifiers* m = rig.vect.effectiveTraits().lineStyleModifiers;
    // The value -1 stands for no modifiers, so a lost record shows up as a failed comparison and
    // not as a null access.
    innerSeen = m ? m->getDashScale() : -1;
  });
  inner->attributes = [](OdGiDrawableTraits* t) {
    OdGiDgLinetypeModifiers local;
    local.setDashScale(5.0);
    t->setLineStyleModifiers(&local);
    // Changes the record after it was handed over. If the vectorizer kept the pointer and not a
    // copy, the body would read -7, or memory that is gone once this function returns; the
    // expected value is still 5.
    local.setDashScale(-7.0);
    return OdUInt32(0);
  };
  auto outer = makeDrawable([&](OdGiWorldDraw* wd) {
    // The inner drawable sets 5 while it is drawn. Reading the traits right after it shows whether
    // the outer value 3 came back.
    wd->geometry().draw(inner.get());
    const OdGiDgLinetypeModifiers* m = rig.vect.effectiveTraits().lineStyleModifiers;
    outerSeenAfter = m ? m->getDashScale() : -1;
  });
  outer->attributes = [](OdGiDrawableTraits* t) {
    OdGiDgLinetypeModifiers local;
    local.setDashScale(3.0);
    t->setLineStyleModifiers(&local);
    return OdUInt32(0);
  };
  rig.vect.draw(outer.get());
  EXPECT_DOUBLE_EQ(innerSeen, 5.0);
  EXPECT_DOUBLE_EQ(outerSeenAfter, 3.0);
}

// A light asks the traits it is given for its kind's interface; the
// vectorizer offers none, so the light hands over nothing and the drawing
// goes on with what the light draws.
TEST(GiVectorizer, LightsFindNoLightTraitsInTheVectorizer)
{
  Rig rig;
  struct Light : OdGiDrawable
  {
    // Mutable because setAttributes is const. The flag `offered` starts as true, so the final
    // check for false passes only if setAttributes ran and found no interface.
    mutable bool asked = false, offered = true;
    OdUInt32 setAttributes(OdGiDrawableTraits* t) const override
    {
      asked = true;
      // Records whether the interface is there before the light uses it in the usual way. A null
      // result of the cast is the normal answer of the vectorizer and means that the light sets
      // nothing.
      offered = dynamic_cast<OdGiPointLightTraits*>(t) != nullptr;
      if (auto* p = dynamic_cast<OdGiPointLightTraits*>(t))
      {
        OdGiLightAttenuation a;
        a.setAttenuationType(OdGiLightAttenuation::kInverseLinear);
        p->setAttenuation(a);
      }
      return 0;
    }
    bool worldDraw(OdGiWorldDraw* wd) const override
    {
      const OdGePoint3d line[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)};
      wd->geometry().polyline(2, line);
      // Returning true says that the world drawing is complete, so no viewport drawing is asked
      // for and the line is counted once.
      return true;
    }
    DrawableType drawableType() const override { return kPointLight; }
  };
  OdSmartPtr<Light> light = OdRxObjectImpl<Light>::createObject();
  rig.vect.draw(light.get());
  EXPECT_TRUE(light->asked);
  EXPECT_FALSE(light->offered);
  EXPECT_EQ(rig.rec.of("polyline").size(), 1u);
}

TEST(GiVectorizer, DashedLinesFollowTheirPatternAndScale)
{
  Rig rig;
  // One unit drawn and half a unit left out, a period of 1.5. Drawables refer to the pattern by
  // the stub used as the key here.
  rig.ctx.linetypes[stub(7)] = dashed({1.0, -0.5});
  struct Case
  {
    double ltscale;
    // Expected start and end of each dash on a line of length 4. At scale 1 dashes start at 0, 1.5
    // and 3. At scale 2 the period is 3, so the second dash would run from 3 to 5 and is cut at
    // the line's end, 4.
    std::vector<std::pair<double, double>> dashes;
  } cases[] = {{1.0, {{0, 1}, {1.5, 2.5}, {3, 4}}}, {2.0, {{0, 2}, {3, 4}}}};
  for (const auto& c : cases)
  {
    // The rig serves all cases, so the primitives of the one before must go first or they would be
    // counted again.
    rig.rec.prims.clear();
    auto d = makeDrawable([&](OdGiWorldDraw* wd) {
      wd->subEntityTraits().setLineType(stub(7));
      wd->subEntityTraits().setLineTypeScale(c.ltscale);
      const OdGePoint3d line[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0)};
      wd->geometry().polyline(2, line);
    });
    rig.vect.draw(d.get());
    const auto lines = rig.rec.of("polyline");
    ASSERT_EQ(lines.size(), c.dashes.size()) << c.ltscale;
    for (size_t i = 0; i < lines.size(); ++i)
    {
      EXPECT_NEAR(lines[i].points.front().x, c.dashes[i].first, 1e-9);
      EXPECT_NEAR(lines[i].points.back().x, c.dashes[i].second, 1e-9);
    }
  }
  // The pattern runs on across a corner.
  rig.rec.prims.clear();
  auto corner = makeDrawable([&](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setLineType(stub(7));
    // The first leg is 0.75 long, so the first dash of length 1 has 0.25 left after the corner and
    // ends at (0.75, 0.25). It is one piece of three points; a pattern that restarted at the
    // corner would end the piece there.
    const OdGePoint3d pts[3] = {OdGePoint3d(0, 0, 0), OdGePoint3d(0.75, 0, 0), OdGePoint3d(0.75, 1, 0)};
    wd->geometry().polyline(3, pts);
  });
  rig.vect.draw(corner.get());
  const auto pieces = rig.rec.of("polyline");
  ASSERT_GE(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].points.size(), 3u);
  EXPECT_TRUE(pieces[0].points[2].isEqualTo(OdGePoint3d(0.75, 0.25, 0)));
}

TEST(GiVectorizer, TooDensePatternsAreDrawnSolid)
{
  Rig rig;
  // A period of 2e-9 on a line of length 1e6 would need about 5e14 dashes. The line must come
  // through as one primitive with its two original points.
  rig.ctx.linetypes[stub(7)] = dashed({1e-9, -1e-9});
  auto d = makeDrawable([](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setLineType(stub(7));
    const OdGePoint3d line[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1e6, 0, 0)};
    wd->geometry().polyline(2, line);
  });
  rig.vect.draw(d.get());
  ASSERT_EQ(rig.rec.prims.size(), 1u);
  EXPECT_EQ(rig.rec.prims[0].points.size(), 2u);
}

TEST(GiVectorizer, ComplexLinetypesPlaceTheirTextsAlongTheLine)
{
  Rig rig;
  OdGiLinetype lt = dashed({0.5, -1.0});
  // The text belongs to the gap, the entry with the negative length, so it sits in the space
  // between two dashes. The length still moves the pattern on by 1.0.
  lt.dashes[1].kind = OdGiLinetypeDash::kText;
  lt.dashes[1].text = OdString("GAS");
  lt.dashes[1].style.setFont(OdString("DejaVu Sans"), false, false);
  lt.dashes[1].shapeScale = 0.25;
  // Measured from the start of the gap: 0.1 along the line and -0.125 across it. The latter is
  // half the scale of 0.25, which sets the text about the middle of the line.
  lt.dashes[1].shapeOffset = OdGeVector2d(0.1, -0.125);
  rig.ctx.linetypes[stub(8)] = lt;
  auto d = makeDrawable([](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setLineType(stub(8));
    const OdGePoint3d line[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(3, 0, 0)};
    wd->geometry().polyline(2, line);
  });
  rig.vect.draw(d.get());
  const auto dashes = rig.rec.of("polyline");
  // The period is 1.5 and the line is 3 long, so the pattern fits twice: dashes from 0 to 0.5 and
  // from 1.5 to 2, each followed by its text.
  EXPECT_EQ(dashes.size(), 2u);
  // TrueType glyphs arrive as areas; each text sits in its gap, between
  // x = 0.5 + 0.1 and the next dash, below and above the line by its height.
  const auto glyphs = rig.rec.of("polygon"), holed = rig.rec.of("shell");
  ASSERT_FALSE(glyphs.empty() && holed.empty()) << "fonts-dejavu-core provides the typeface";
  for (const auto* set : {&glyphs, &holed})
    for (const auto& g : *set)
      for (const auto& p : g.points)
      {
        // The text starts at 0.5 + 0.1 = 0.6 and must end before the dash at 1.5; the bound 0.55
        // leaves a little room. The second gap is the same range moved on by the period of 1.5.
        const bool firstGap = p.x > 0.55 && p.x < 1.5;
        const bool secondGap = p.x > 2.05 && p.x < 3.0;
        EXPECT_TRUE(firstGap || secondGap) << p.x;
        EXPECT_GT(p.y, -0.2);
        EXPECT_LT(p.y, 0.2);
      }
}

TEST(GiVectorizer, InfiniteLinesAreCutToTheClipRegion)
{
  Rig rig;
  auto d = makeDrawable([](OdGiWorldDraw* wd) {
    // The two points give a position and a direction, not ends. The first line is endless both
    // ways along y = 5, and the ray starts at (5, 5) and runs upwards.
    wd->geometry().xline(OdGePoint3d(0, 5, 0), OdGePoint3d(1, 5, 0));
    wd->geometry().ray(OdGePoint3d(5, 5, 0), OdGePoint3d(5, 6, 0));
  });
  rig.vect.draw(d.get());
  // With no clip region there is nothing to cut to, so the device receives both as what they are.
  // Only the second draw, with a region set, turns them into polylines.
  EXPECT_EQ(rig.rec.of("xline").size(), 1u);
  EXPECT_EQ(rig.rec.of("ray").size(), 1u);
  rig.rec.prims.clear();
  rig.vect.setViewClipRegion(OdGiClipRegion::rectangle(OdGePoint2d(0, 0), OdGePoint2d(10, 10)));
  rig.vect.draw(d.get());
  const auto lines = rig.rec.of("polyline");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(lines[0].points[0].x, 0, 1e-9);
  EXPECT_NEAR(lines[0].points[1].x, 10, 1e-9);
  // The ray keeps its own start at y = 5 and is cut at the top side only, whereas the endless line
  // is cut at both sides.
  EXPECT_NEAR(lines[1].points[0].y, 5, 1e-9);
  EXPECT_NEAR(lines[1].points[1].y, 10, 1e-9);
}

TEST(GiVectorizer, ExtentsOfDrawables)
{
  OdGiExtCalc calc;
  auto d = makeDrawable([](OdGiWorldDraw* wd) {
    wd->geometry().circle(OdGePoint3d(10, 0, 0), 2, OdGeVector3d::kZAxis);
    // A quarter arc from (1, 0) to (0, 1). Its extents start at x = 0; taking the whole circle
    // would give -1, and the expected minimum would fail.
    wd->geometry().circularArc(OdGePoint3d(0, 0, 0), 1, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, kPi / 2);
  });
  OdGeExtents3d ext;
  // Before anything is drawn there are no extents, and the result must say so rather than offer an
  // empty box as a valid one.
  EXPECT_FALSE(calc.getExtents(ext));
  calc.draw(d.get());
  ASSERT_TRUE(calc.getExtents(ext));
  EXPECT_TRUE(ext.minPoint().isEqualTo(OdGePoint3d(0, -2, 0), OdGeTol(1e-6)));
  EXPECT_TRUE(ext.maxPoint().isEqualTo(OdGePoint3d(12, 2, 0), OdGeTol(1e-6)));
}

TEST(GiVectorizer, ExtentsOfCurvesInsideAndBeyondWhatIsDrawn)
{
  // A quadratic arch from (x0, 0) over a control point at height h to
  // (x0 + 10, 0): its top lies at h / 2, below the control point.
  const auto arch = [](double x0, double h) {
    // Degree 2 with three control points needs six knots. Three equal ones at each end make the
    // curve start and end on its outer control points; at the middle it is a quarter, a half and a
    // quarter of the points, hence the height h / 2.
    OdGeKnotVector knots;
    for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0})
      knots.append(k);
    OdGePoint3dArray ctrl;
    ctrl.append(OdGePoint3d(x0, 0, 0));
    ctrl.append(OdGePoint3d(x0 + 5, h, 0));
    ctrl.append(OdGePoint3d(x0 + 10, 0, 0));
    return OdGeNurbCurve3d(2, knots, ctrl);
  };
  // A single diagonal line from corner to corner, whose extents are the whole frame.
  const OdGePoint3d frame[2] = {OdGePoint3d(-1, -1, 0), OdGePoint3d(20, 8, 0)};
  struct Case
  {
    const char* what;
    // The same curve is measured after and before the frame, because the extents gathered so far
    // must not change what a curve adds. With h = 30 the top is 15; a box around the control
    // points would wrongly give 30.
    bool frameFirst;
    double x0, h;
    OdGePoint3d min, max;
  } cases[] = {
      {"inside the frame drawn before", true, 2, 6, frame[0], frame[1]},
      {"above the frame drawn before", true, 2, 30, frame[0], OdGePoint3d(20, 15, 0)},
      {"drawn before the frame", false, 2, 30, frame[0], OdGePoint3d(20, 15, 0)},
      {"beside the frame", true, 15, 4, frame[0], OdGePoint3d(25, 8, 0)},
  };
  for (const Case& c : cases)
  {
    const OdGeNurbCurve3d curve = arch(c.x0, c.h);
    auto d = makeDrawable([&](OdGiWorldDraw* wd) {
      if (c.frameFirst)
        wd->geometry().polyline(2, frame);
      wd->geometry().nurbs(curve);
      if (!c.frameFirst)
        wd->geometry().polyline(2, frame);
    });
    OdGiExtCalc calc;
    calc.draw(d.get());
    OdGeExtents3d ext;
    ASSERT_TRUE(calc.getExtents(ext)) << c.what;
    // The top of a cut curve is that of its nearest chord point.
    EXPECT_TRUE(ext.minPoint().isEqualTo(c.min, OdGeTol(1e-3))) << c.what;
    // The curve starting at x = 15 ends at 25, outside the frame, while its top at 2 stays below
    // the frame's 8. Each corner of the box may thus come from a different primitive.
    EXPECT_TRUE(ext.maxPoint().isEqualTo(c.max, OdGeTol(1e-3))) << c.what;
  }
}

TEST(GiVectorizer, LightweightPolylinesKeepTheirBulges)
{
  struct Pl : OdGiPolyline
  {
    unsigned numVerts() const override { return 2; }
    bool isClosed() const override { return false; }
    void getPointAt(unsigned i, OdGePoint2d& p) const override { p.set(i == 0 ? 0 : 2, 0); }
    // A bulge is the tangent of a quarter of the arc's angle, so 1 means 180 degrees. From (0, 0)
    // to (2, 0) that is a half circle about (1, 0) with radius 1. The last vertex of an open
    // polyline has no segment after it, so its bulge is 0.
    double getBulgeAt(unsigned i) const override { return i == 0 ? 1.0 : 0.0; }  // half circle
  } pl;
  Rig rig;
  // The region lies far outside the arc, so it cuts nothing, and a single unbroken polyline is
  // expected.
  rig.vect.setViewClipRegion(OdGiClipRegion::rectangle(OdGePoint2d(-10, -10), OdGePoint2d(10, 10)));
  auto d = makeDrawable([&](OdGiWorldDraw* wd) { wd->geometry().pline(pl); });
  rig.vect.draw(d.get());
  const auto lines = rig.rec.of("polyline");
  ASSERT_EQ(lines.size(), 1u);
  // Starts at the height of the chord, so it moves only if the arc really goes below it.
  double minY = 0;
  for (const auto& p : lines[0].points)
  {
    EXPECT_NEAR(p.distanceTo(OdGePoint3d(1, 0, 0)), 1.0, 1e-9);
    minY = std::min(minY, p.y);
  }
  EXPECT_NEAR(minY, -1.0, 0.01) << "a positive bulge turns counter-clockwise: below the chord";
}

TEST(GiVectorizer, ComplexLinetypesPlaceTheirShapesAlongTheLine)
{
  const std::string path = testdata("shx/ezdxf/ltypeshp.shx");
  if (!std::ifstream(path).good())
    GTEST_SKIP() << "test data not present";
  // The loader has to be known to the font table before the style is loaded below, since the table
  // finds the shape file's format through it.
  odgiFontTable().addLoader(odShxFontLoader);
  OdGiLinetype lt = dashed({0.5, -0.5});
  lt.dashes[1].kind = OdGiLinetypeDash::kShape;
  lt.dashes[1].style.setFileName(OdString(path.c_str()));
  lt.dashes[1].style.setShapeFile(true);
  lt.dashes[1].style.loadStyleRec();
  ASSERT_FALSE(lt.dashes[1].style.isFontSubstituted()) << lt.dashes[1].style.substitutionReason().c_str();
  OdCharArray shapes;
  lt.dashes[1].style.getFont()->getAvailableCharacters(shapes);
  // Guards the access to the first element. The test takes whatever shape comes first in the file,
  // so it does not depend on a particular number.
  ASSERT_FALSE(shapes.isEmpty());
  lt.dashes[1].shapeNumber = OdUInt16(shapes[0]);
  lt.dashes[1].shapeScale = 0.1;
  Rig rig;
  rig.ctx.linetypes[stub(9)] = lt;
  auto d = makeDrawable([](OdGiWorldDraw* wd) {
    wd->subEntityTraits().setLineType(stub(9));
    // Three units long with a period of 1, so there are three dashes: 10 to 10.5, 11 to 11.5 and
    // 12 to 12.5. More than three polylines means that shapes were drawn as well.
    const OdGePoint3d line[2] = {OdGePoint3d(0, 10, 0), OdGePoint3d(0, 13, 0)};
    wd->geometry().polyline(2, line);  // straight up: shapes turn with it
  });
  rig.vect.draw(d.get());
  // Three dashes plus the shapes' strokes; every stroke stays near the line.
  const auto lines = rig.rec.of("polyline");
  ASSERT_GT(lines.size(), 3u);
  size_t shapeStrokes = 0;
  for (const auto& l : lines)
    for (const auto& p : l.points)
    {
      EXPECT_NEAR(p.x, 0.0, 0.5);
      EXPECT_GE(p.y, 10 - 0.5);
      EXPECT_LE(p.y, 13 + 0.5);
      // The dashes lie exactly on x = 0, so a point off that line can only come from a shape. This
      // counts points, not strokes, and one is enough.
      shapeStrokes += std::fabs(p.x) > 1e-9 ? 1 : 0;
    }
  EXPECT_GT(shapeStrokes, 0u) << "shapes leave the line";
}

TEST(GiVectorizer, ClipBoundaryWithASingularClipSpaceHidesItsContents)
{
  Rig rig;
  auto d = makeDrawable([](OdGiWorldDraw* wd) {
    OdGiClipBoundary b;
    b.m_Points.push_back(OdGePoint2d(0, 0));
    b.m_Points.push_back(OdGePoint2d(1, 1));
    // A scaling by zero has no inverse, so no region can be carried back from clip space. The
    // boundary's own corners are valid, and without this transform the first line would show.
    b.m_xToClipSpace = OdGeMatrix3d::scaling(0.0);
    wd->geometry().pushClipBoundary(&b);
    const OdGePoint3d line[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)};
    wd->geometry().polyline(2, line);
    wd->geometry().popClipBoundary();
    wd->geometry().polyline(2, line);
  });
  rig.vect.draw(d.get());
  // A boundary that cannot be used still takes its place on the stack. The pop therefore removes
  // this one, and the line after it is drawn.
  EXPECT_EQ(rig.rec.prims.size(), 1u) << "only the line after the pop";
}

TEST(GiClipRegion, FarAwayEndsKeepTheirCrossingsExact)
{
  struct Case
  {
    OdGiClipRegion region;
    const char* name;
  } cases[] = {{OdGiClipRegion::rectangle(OdGePoint2d(0, 0), OdGePoint2d(10, 10)), "rectangle"},
               // A point on the lower side keeps this one a polygon.
               {OdGiClipRegion::polygons({{OdGePoint2d(0, 0), OdGePoint2d(5, 0), OdGePoint2d(10, 0),
                                           OdGePoint2d(10, 10), OdGePoint2d(0, 10)}}),
                "polygon"}};
  // Makes sure the second region was not reduced to a rectangle; otherwise both cases could run
  // the same way of clipping and the polygon would go untested.
  ASSERT_FALSE(cases[1].region.isRectangle());
  for (const auto& c : cases)
  {
    // Near 1e30 neighbouring doubles are about 1.4e14 apart, so a crossing worked out relative to
    // an end would lose the 0 and the 10 completely. The pieces must still end on the sides.
    const OdGePoint3d line[2] = {OdGePoint3d(-1e30, 5, 0), OdGePoint3d(1e30, 5, 0)};
    std::vector<OdGiClipRegion::Piece> pieces;
    c.region.clipPolyline(line, 2, pieces);
    ASSERT_EQ(pieces.size(), 1u) << c.name;
    EXPECT_TRUE(pieces[0].front().isEqualTo(OdGePoint3d(0, 5, 0), OdGeTol(1e-6))) << c.name;
    EXPECT_TRUE(pieces[0].back().isEqualTo(OdGePoint3d(10, 5, 0), OdGeTol(1e-6))) << c.name;
    std::vector<OdGiClipRegion::Piece> area;
    // One outline that covers the region from far away on all sides, so the area left is the
    // region itself.
    c.region.clipArea({{OdGePoint3d(-1e30, -1e30, 0), OdGePoint3d(1e30, -1e30, 0), OdGePoint3d(1e30, 1e30, 0),
                        OdGePoint3d(-1e30, 1e30, 0)}},
                      area);
    ASSERT_EQ(area.size(), 1u) << c.name;
    OdGeExtents3d box;
    box.addPoints(area[0].data(), unsigned(area[0].size()));
    EXPECT_TRUE(box.minPoint().isEqualTo(OdGePoint3d(0, 0, 0), OdGeTol(1e-6))) << c.name;
    EXPECT_TRUE(box.maxPoint().isEqualTo(OdGePoint3d(10, 10, 0), OdGeTol(1e-6))) << c.name;
  }
  // Regions without area show nothing.
  const OdGiClipRegion flat =
    OdGiClipRegion::polygons({{OdGePoint2d(0, 0), OdGePoint2d(5, 5), OdGePoint2d(10, 10)}});
  EXPECT_TRUE(flat.isEmpty());
  // A region too small to scale to integers (subnormal size) shows nothing
  // and clipping against it does not throw.
  const OdGiClipRegion tiny =
    OdGiClipRegion::polygons({{OdGePoint2d(0, 0), OdGePoint2d(1e-310, 0), OdGePoint2d(0, 1e-310)}});
  EXPECT_TRUE(tiny.isEmpty());
  Rig rig;
  // An empty region given as the view clip hides everything, which differs from having no clip at
  // all. The circle about the origin must leave no primitive.
  rig.vect.setViewClipRegion(tiny);
  auto d = makeDrawable([](OdGiWorldDraw* wd) { wd->geometry().circle(OdGePoint3d(), 1, OdGeVector3d::kZAxis); });
  EXPECT_NO_THROW(rig.vect.draw(d.get()));
  EXPECT_TRUE(rig.rec.prims.empty());
}

TEST(GiDrawable, RegisteredUnderItsDictionaryName)
{
  ASSERT_NE(OdGiDrawable::desc(), nullptr);
  // The registered name differs here from the C++ class name, unlike for the three classes below.
  // Lookup by name has to use the registered one.
  EXPECT_EQ(OdGiDrawable::desc()->name(), OdString("AcGiDrawable"));
  DrawablePtr d = makeDrawable(nullptr);
  EXPECT_TRUE(d->isKindOf(OdGiDrawable::desc()));
  EXPECT_FALSE(OdGiDrawable::cast(d.get()).isNull());
  // The other classes drawings derive from, by their own names.
  struct Case
  {
    OdRxClass* cls;
    const char* name;
  } cases[] = {{OdGiDefaultContext::desc(), "OdGiDefaultContext"},
               {OdGiAuxiliaryData::desc(), "OdGiAuxiliaryData"},
               {OdGiLayerOverrides::desc(), "OdGiLayerOverrides"}};
  for (const auto& c : cases)
  {
    ASSERT_NE(c.cls, nullptr) << c.name;
    EXPECT_EQ(c.cls->name(), OdString(c.name));
    EXPECT_TRUE(c.cls->isDerivedFrom(OdRxObject::desc())) << c.name;
  }
  // Auxiliary data set as a trait is held while drawing.
  struct Aux : OdGiAuxiliaryData
  {
  };
  // The attach flag takes over the reference that the new object already has and adds none, so the
  // object is freed when this pointer goes.
  OdSmartPtr<Aux> aux(new OdRxObjectImpl<Aux>(), kOdRxAttach);
  Rig rig;
  OdGiAuxiliaryData* seen = nullptr;
  // Reads the trait from inside the body, since the question is what a drawable sees while it is
  // being drawn. It draws nothing itself.
  auto probe = makeDrawable([&](OdGiWorldDraw* wd) { seen = wd->subEntityTraits().auxData(); });
  rig.vect.setAuxData(aux.get());
  rig.vect.draw(probe.get());
  EXPECT_EQ(seen, aux.get());
}

namespace
{
// A calculator that leaves out, with all they hold, drawables that the
// standard decision refuses.
class StrictExtCalc : public OdGiExtCalc
{
protected:
  // Receives the flags that setAttributes returned. Refusing here skips the drawable's geometry
  // and whatever it would have drawn inside itself, which is what the test below compares with the
  // base calculator.
  bool needDraw(OdUInt32 flags) const override { return isDrawableVisible(flags); }
};

// Draws a unit square at `at` on `layer`; leaves `inner` (when given) to
// the geometry; draws a second square at `vpAt` only in viewportDraw when
// `viewportToo`.
class Square : public OdGiDrawable
{
public:
  // The layer stub and the inner drawable are plain pointers that this class does not own, so
  // whoever sets them must keep them alive through the draw.
  OdGePoint3d at, vpAt;
  OdDbStub* layer = nullptr;
  OdUInt32 flags = 0;
  bool viewportToo = false;
  const OdGiDrawable* inner = nullptr;
  OdUInt32 setAttributes(OdGiDrawableTraits* t) const override
  {
    t->setLayer(layer);
    return flags;
  }
  static void square(OdGiGeometry& g, const OdGePoint3d& p)
  {
    // Two points are enough: the diagonal of the unit square has the same extents as the square,
    // and the tests look at extents alone.
    const OdGePoint3d pts[2] = {p, p + OdGeVector3d(1, 1, 0)};
    g.polyline(2, pts);
  }
  bool worldDraw(OdGiWorldDraw* wd) const override
  {
    square(wd->geometry(), at);
    if (inner)
      wd->geometry().draw(inner);
    // False says that world drawing has left something out, and the vectorizer then calls
    // viewportDraw. The square drawn above still counts.
    return !viewportToo;
  }
  void viewportDraw(OdGiViewportDraw* vd) const override { square(vd->geometry(), vpAt); }
};
} // namespace

TEST(GiVectorizer, TheStandardVisibilityDecisionLeavesOutWholeDrawables)
{
  Context ctx;
  ctx.layers[stub(1)].isOff = true;
  ctx.layers[stub(2)].isFrozen = true;
  OdRxObjectImpl<Square> onOff, onFrozen, child, invisible, plain;
  onOff.layer = stub(1);
  // The drawables lie far apart, so one measured by mistake shows in the result: this one would
  // push the maximum to x = 101, while its child alone gives 51.
  onOff.at = OdGePoint3d(100, 0, 0);
  onFrozen.layer = stub(2);
  onFrozen.at = OdGePoint3d(-100, 0, 0);
  child.at = OdGePoint3d(50, 50, 0);
  onOff.inner = &child;
  invisible.flags = OdGiDrawable::kDrawableIsInvisible;
  invisible.at = OdGePoint3d(0, -100, 0);
  plain.at = OdGePoint3d(0, 0, 0);
  plain.viewportToo = true;
  plain.vpAt = OdGePoint3d(5, 5, 0);

  struct Case
  {
    const char* what;
    const OdGiDrawable* drawable;
    // Whether each calculator should have any extents at all. The maximum is compared only where
    // they exist, so the cases without any give a placeholder point.
    bool strictCounts, baseCounts;
    OdGePoint3d max;
  } cases[] = {
    // The base draws the child of a drawable on an off layer; the strict
    // decision drops the child with its parent.
    {"off layer with a child on another layer", &onOff, false, true, OdGePoint3d(51, 51, 0)},
    {"frozen layer", &onFrozen, false, false, OdGePoint3d()},
    {"invisible", &invisible, false, false, OdGePoint3d()},
    // Viewport geometry counts when world drawing leaves it to the viewport.
    {"viewport-dependent", &plain, true, true, OdGePoint3d(6, 6, 0)},
  };
  for (const Case& c : cases)
  {
    // New calculators for each case, because extents add up over draws and an earlier drawable
    // would hide an empty result.
    StrictExtCalc strict;
    OdGiExtCalc base;
    strict.setDrawContext(&ctx);
    base.setDrawContext(&ctx);
    strict.draw(c.drawable);
    base.draw(c.drawable);
    OdGeExtents3d e;
    EXPECT_EQ(strict.getExtents(e), c.strictCounts) << c.what;
    if (c.strictCounts)
      EXPECT_TRUE(e.maxPoint().isEqualTo(c.max)) << c.what;
    OdGeExtents3d b;
    EXPECT_EQ(base.getExtents(b), c.baseCounts) << c.what;
    if (c.baseCounts)
      EXPECT_TRUE(b.maxPoint().isEqualTo(c.max)) << c.what;
  }
  // After a refused drawable the next one is measured as usual.
  StrictExtCalc strict;
  strict.setDrawContext(&ctx);
  strict.draw(&onOff);
  // The child was left out a moment ago as part of its parent and is now drawn on its own. The
  // minimum (50, 50) shows that the refusal left no mark on the calculator and that nothing of the
  // parent was measured.
  strict.draw(&child);
  OdGeExtents3d e;
  ASSERT_TRUE(strict.getExtents(e));
  EXPECT_TRUE(e.minPoint().isEqualTo(OdGePoint3d(50, 50, 0)));
}

// A vectorizer may draw what says it is invisible (a collector that turns a
// drawable into pieces); by default such drawables give nothing.
TEST(GiVectorizer, InvisibleDrawablesAreDrawnOnlyWhenTheVectorizerAsks)
{
  class DrawsAll : public OdGiBaseVectorizer
  {
  protected:
    bool needDraw(OdUInt32) const override { return true; }
  };
  DrawablePtr hidden = makeDrawable([](OdGiWorldDraw* wd) {
    const OdGePoint3d line[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)};
    wd->geometry().polyline(2, line);
  });
  hidden->attributes = [](OdGiDrawableTraits*) { return OdUInt32(OdGiDrawable::kDrawableIsInvisible); };

  Rig rig;
  rig.vect.draw(hidden.get());
  // The decision falls after the attributes are read and before the body runs, so the body is
  // never entered, and it is not just the output that is dropped.
  EXPECT_EQ(hidden->drawCount, 0);
  EXPECT_TRUE(rig.rec.prims.empty());

  Context ctx;
  Recorder rec;
  DrawsAll all;
  // Wired by hand because the rig has its own vectorizer type. The context, the destination and
  // the recorder's link back to the vectorizer are all set before the draw.
  all.setDrawContext(&ctx);
  all.setDestGeometry(&rec);
  rec.ctx = &all;
  all.draw(hidden.get());
  EXPECT_EQ(hidden->drawCount, 1);
  EXPECT_EQ(rec.prims.size(), 1u);
}

// An area drawn with its normal reaches the conveyor with it, turned into
// device coordinates and of unit length, whether the area goes straight on,
// is clipped or is split into its fill and outline; without a normal (or
// with one that has no direction) the conveyor gets none and the same
// points as the form without a normal gives.
TEST(GiVectorizer, PolygonNormalsReachTheConveyorInDeviceCoordinates)
{
  // The length 2 is deliberate: a normal passed on without being brought to unit length would fail
  // the comparison. The zero vector has no direction to keep and must count as no normal.
  const OdGeVector3d up(0, 0, 2), none(0, 0, 0);
  const OdCmEntityColor red(OdUInt8(255), OdUInt8(0), OdUInt8(0)), blue(OdUInt8(0), OdUInt8(0), OdUInt8(255));
  const struct
  {
    const char* name;
    OdGeMatrix3d view;
    // A null pointer still goes through the form of polygon that takes a normal, so the cases
    // without one test that form and not the shorter call.
    const OdGeVector3d* normal;
    bool clipped;
    bool fillSplit;
    bool wantNormal;
    OdGeVector3d want;
  } cases[] = {
      {"as given", OdGeMatrix3d(), &up, false, false, true, OdGeVector3d(0, 0, 1)},
      {"turned with the view", OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d::kXAxis), &up, false, false, true,
       OdGeVector3d(0, -1, 0)},
      {"scaled view", OdGeMatrix3d::scaling(OdGeScale3d(3, 3, 0.5)), &up, false, false, true,
       OdGeVector3d(0, 0, 1)},
      {"clipped", OdGeMatrix3d(), &up, true, false, true, OdGeVector3d(0, 0, 1)},
      {"fill then outline", OdGeMatrix3d(), &up, false, true, true, OdGeVector3d(0, 0, 1)},
      {"without normal", OdGeMatrix3d(), nullptr, false, false, false, OdGeVector3d()},
      {"clipped without normal", OdGeMatrix3d(), nullptr, true, false, false, OdGeVector3d()},
      {"normal of no length", OdGeMatrix3d(), &none, false, false, false, OdGeVector3d()},
  };
  const OdGePoint3d sq[4] = {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 4, 0), OdGePoint3d(0, 4, 0)};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Both rigs get the same view and clip. One draws with the normal and the other without, and
    // the second serves as the reference for the points and outlines.
    Rig rig, plain;
    for (Rig* r : {&rig, &plain})
    {
      r->vect.setWorldToDeviceTransform(c.view);
      // A strip from x = 1 to 3 that is far taller than the square, so it cuts the left and right
      // sides and nothing else.
      if (c.clipped)
        r->vect.setViewClipRegion(OdGiClipRegion::rectangle(OdGePoint2d(1, -100), OdGePoint2d(3, 100)));
    }
    auto draw = [&](bool withNormal) {
      // The flag is captured by value because it is a parameter of the outer lambda and is gone by
      // the time the drawable is drawn. The rest is captured by reference and outlives both draws.
      return makeDrawable([&, withNormal](OdGiWorldDraw* wd) {
        if (c.fillSplit)
        {
          OdGiSubEntityTraits& t = wd->subEntityTraits();
          t.setTrueColor(red);
          t.setSecondaryTrueColor(blue);
          t.setFillType(kOdGiFillAlways);
          t.setDrawFlags(OdGiSubEntityTraits::kDrawContourFill);
        }
        if (withNormal)
          wd->geometry().polygon(4, sq, c.normal);
        else
          wd->geometry().polygon(4, sq);
      });
    };
    auto withNormal = draw(true);
    auto without = draw(false);
    rig.vect.draw(withNormal.get());
    plain.vect.draw(without.get());
    const auto areas = rig.rec.of("polygon");
    const auto plainAreas = plain.rec.of("polygon");
    ASSERT_EQ(areas.size(), 1u);
    ASSERT_EQ(plainAreas.size(), 1u);
    // The normal changes nothing of what is drawn.
    ASSERT_EQ(areas[0].points.size(), plainAreas[0].points.size());
    for (std::size_t i = 0; i < areas[0].points.size(); ++i)
      EXPECT_TRUE(areas[0].points[i].isEqualTo(plainAreas[0].points[i]));
    // In the case split into fill and outline this compares the outlines. In the others it makes
    // sure that the normal adds no polyline of its own.
    EXPECT_EQ(rig.rec.of("polyline").size(), plain.rec.of("polyline").size());
    EXPECT_FALSE(plainAreas[0].hasNormal);
    if (c.clipped)
    {
      for (const auto& p : areas[0].points)
        EXPECT_TRUE(p.x > 1 - 1e-9 && p.x < 3 + 1e-9) << "clipped to the view";
    }
    if (c.fillSplit)
    {
      EXPECT_EQ(areas[0].color.color(), blue.color());
    }
    // Asserted rather than expected, since the direction below means something only if a normal
    // arrived.
    ASSERT_EQ(areas[0].hasNormal, c.wantNormal);
    if (c.wantNormal)
    {
      EXPECT_TRUE(areas[0].normal.isEqualTo(c.want, OdGeTol(1e-12)))
          << areas[0].normal.x << " " << areas[0].normal.y << " " << areas[0].normal.z;
    }
  }
}

// A sink that overrides only the form without a normal still receives every
// area drawn with one; a sink that overrides neither sees the outline.
TEST(GiGeometry, PolygonWithANormalFallsBackToTheFormWithout)
{
  struct Sink : OdGiGeometry
  {
    // Records the name and the point count of each call, which together tell which fallback was
    // taken. The empty overrides are there so that the class can be instantiated.
    std::vector<std::string> calls;
    std::vector<std::size_t> sizes;
    void polyline(OdInt32 n, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*,
                  OdGiSelectionMarker) override
    {
      calls.push_back("polyline");
      sizes.push_back(std::size_t(n));
    }
    void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                     const OdGeVector3d*) override
    {
    }
    void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}
  };
  struct AreaSink : Sink
  {
    // Declaring this one form hides the base class's other form of polygon for calls made through
    // AreaSink.
    void polygon(OdInt32 n, const OdGePoint3d*) override
    {
      calls.push_back("polygon");
      sizes.push_back(std::size_t(n));
    }
  };
  const OdGePoint3d tri[3] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0)};
  const OdGeVector3d z = OdGeVector3d::kZAxis;
  AreaSink areas;
  // Calls through the base class because the form with a normal is hidden by name in AreaSink. The
  // virtual call still ends in the override, with the same three points.
  static_cast<OdGiGeometry&>(areas).polygon(3, tri, &z);
  EXPECT_EQ(areas.calls, (std::vector<std::string>{"polygon"}));
  EXPECT_EQ(areas.sizes, (std::vector<std::size_t>{3}));
  Sink outline;
  // With no polygon override the area ends up as a polyline. The triangle's three points become
  // four because the first is repeated to close it.
  static_cast<OdGiGeometry&>(outline).polygon(3, tri, &z);
  EXPECT_EQ(outline.calls, (std::vector<std::string>{"polyline"}));
  EXPECT_EQ(outline.sizes, (std::vector<std::size_t>{4})) << "closed outline";
}
