// Shape decoding: each command family checked against points worked out by
// hand from the pen program.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "OdError.h"
#include "ShxFixtures.h"

using namespace shx;

namespace
{
const double kPi = 3.14159265358979323846;

::testing::AssertionResult near(const OdGePoint3d& p, double x, double y)
{
  if (std::fabs(p.x - x) < 1e-9 && std::fabs(p.y - y) < 1e-9 && p.z == 0.0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << p.x << ", " << p.y << ", " << p.z << ") is not (" << x << ", " << y << ")";
}

::testing::AssertionResult near(const OdGePoint2d& p, double x, double y)
{
  return near(OdGePoint3d(p.x, p.y, 0), x, y);
}

struct Drawn
{
  int result;
  OdGePoint2d advance;
  Recorder geometry;
};

Drawn draw(OdShxFont& font, OdChar code, OdUInt16 flags = 0, OdShxTextState* state = nullptr)
{
  Drawn d;
  OdShxTextParams params;
  params.flags = flags;
  d.result = font.drawCharacter(code, d.advance, &d.geometry, params, state);
  return d;
}

// A font with the shapes given and an information record (above 10).
OdShxFontPtr font(const std::vector<Shape>& shapes)
{
  std::vector<Shape> all = {info("t", 10, 2, 0)};
  all.insert(all.end(), shapes.begin(), shapes.end());
  OdShxFontPtr f = load(shapeFont(all));
  EXPECT_FALSE(f.isNull());
  return f;
}

// A shape whose program is `program`, as code 65.
OdShxFontPtr one(const Bytes& program)
{
  return font({Shape{65, "A", program}});
}
} // namespace

TEST(ShxShapes, VectorsJoinIntoOneContour)
{
  Drawn d = draw(*one({0x10, 0x14, 0x2C, 0}), 'A');   // right 1, up 1, down 2
  ASSERT_EQ(d.result, 0);
  ASSERT_EQ(d.geometry.polylines.size(), 1u);
  const auto& p = d.geometry.polylines[0];
  ASSERT_EQ(p.size(), 4u);
  EXPECT_TRUE(near(p[0], 0, 0));
  EXPECT_TRUE(near(p[1], 1, 0));
  EXPECT_TRUE(near(p[2], 1, 1));
  EXPECT_TRUE(near(p[3], 1, -1));
  EXPECT_TRUE(near(d.advance, 1, -1));
  EXPECT_TRUE(d.geometry.normalsAreZ);
}

TEST(ShxShapes, SixteenDirections)
{
  const double fx[16] = {1, 1, 1, 0.5, 0, -0.5, -1, -1, -1, -1, -1, -0.5, 0, 0.5, 1, 1};
  const double fy[16] = {0, 0.5, 1, 1, 1, 1, 1, 0.5, 0, -0.5, -1, -1, -1, -1, -1, -0.5};
  for (int dir = 0; dir < 16; ++dir)
  {
    Drawn d = draw(*one({OdUInt8(0x20 | dir), 0}), 'A');
    EXPECT_TRUE(near(d.advance, 2 * fx[dir], 2 * fy[dir])) << "direction " << dir;
  }
}

TEST(ShxShapes, PenUpMovesDrawNothing)
{
  // Pen up, displacement (-3, 4), pen down, end.
  Drawn d = draw(*one({2, 8, 0xFD, 4, 1, 0}), 'A');
  EXPECT_TRUE(d.geometry.polylines.empty());
  EXPECT_TRUE(near(d.advance, -3, 4));

  // Pen down directly followed by pen up marks the point in the box.
  OdShxFontPtr f = one({2, 8, 3, 4, 1, 2, 0});
  OdShxGlyphPtr g = f->getGlyph('A', OdShxTextParams(), false, nullptr);
  ASSERT_TRUE(g);
  EXPECT_TRUE(near(g->boxMin, 3, 4));
  EXPECT_TRUE(near(g->boxMax, 3, 4));
  EXPECT_TRUE(g->outline.vertices.empty());

  // Without the pen-down the box stays at the origin.
  g = one({2, 8, 3, 4, 2, 0})->getGlyph('A', OdShxTextParams(), false, nullptr);
  EXPECT_TRUE(near(g->boxMin, 0, 0));
  EXPECT_TRUE(near(g->boxMax, 0, 0));
}

TEST(ShxShapes, DisplacementLists)
{
  // Code 9: pairs until (0, 0); code 8: one pair.
  Drawn d = draw(*one({9, 1, 1, 2, 0xFE, 0, 0, 8, 0, 3, 0}), 'A');
  ASSERT_EQ(d.geometry.polylines.size(), 1u);
  const auto& p = d.geometry.polylines[0];
  ASSERT_EQ(p.size(), 4u);
  EXPECT_TRUE(near(p[1], 1, 1));
  EXPECT_TRUE(near(p[2], 3, -1));
  EXPECT_TRUE(near(p[3], 3, 2));
}

TEST(ShxShapes, OctantArcs)
{
  // Radius 1 from octant 0 through all eight: a full circle about (-1, 0).
  Drawn d = draw(*one({10, 1, 0x00, 0}), 'A');
  ASSERT_EQ(d.geometry.circles.size(), 1u);
  EXPECT_TRUE(d.geometry.arcs.empty());
  EXPECT_TRUE(near(d.geometry.circles[0].first, -1, 0));
  EXPECT_DOUBLE_EQ(d.geometry.circles[0].second, 1);
  EXPECT_TRUE(near(d.advance, 0, 0));

  // Radius 2, clockwise one octant from octant 0: centre (-2, 0), the arc
  // from 7pi/4 to 2pi, the pen ending at -pi/4.
  d = draw(*one({10, 2, 0x81, 0}), 'A');
  ASSERT_EQ(d.geometry.arcs.size(), 1u);
  const auto& a = d.geometry.arcs[0];
  const double r2 = std::sqrt(2.0);
  EXPECT_TRUE(near(a[0], -2 + r2, -r2));
  EXPECT_TRUE(near(a[1], -2 + 2 * std::cos(15 * kPi / 8), 2 * std::sin(15 * kPi / 8)));
  EXPECT_TRUE(near(a[2], 0, 0));
  EXPECT_TRUE(near(d.advance, -2 + r2, -r2));

  // Counter-clockwise two octants from octant 2 (pi/2 to pi), radius 3.
  d = draw(*one({10, 3, 0x22, 0}), 'A');
  ASSERT_EQ(d.geometry.arcs.size(), 1u);
  EXPECT_TRUE(near(d.geometry.arcs[0][0], 0, 0));
  EXPECT_TRUE(near(d.geometry.arcs[0][2], -3, -3));
  EXPECT_TRUE(near(d.advance, -3, -3));
}

TEST(ShxShapes, FractionalArc)
{
  // End offset 128 in octant 0 with one octant: the count drops to 0 and the
  // arc ends half an octant in (pi/8), about (-1, 0).
  Drawn d = draw(*one({11, 0, 128, 0, 1, 0x01, 0}), 'A');
  ASSERT_EQ(d.geometry.arcs.size(), 1u);
  const auto& a = d.geometry.arcs[0];
  EXPECT_TRUE(near(a[0], 0, 0));
  EXPECT_TRUE(near(a[2], -1 + std::cos(kPi / 8), std::sin(kPi / 8)));
  EXPECT_TRUE(near(a[1], -1 + std::cos(kPi / 16), std::sin(kPi / 16)));
  EXPECT_TRUE(near(d.advance, -1 + std::cos(kPi / 8), std::sin(kPi / 8)));
}

TEST(ShxShapes, BulgeArcs)
{
  // Bulge 127 over a chord of 2: the lower half circle about (1, 0).
  OdShxFontPtr f = one({12, 2, 0, 127, 0});
  Drawn d = draw(*f, 'A');
  ASSERT_EQ(d.geometry.arcs.size(), 1u);
  const auto& a = d.geometry.arcs[0];
  EXPECT_TRUE(near(a[0], 0, 0));
  EXPECT_TRUE(near(a[1], 1, -1));
  EXPECT_TRUE(near(a[2], 2, 0));
  EXPECT_TRUE(near(d.advance, 2, 0));
  OdShxGlyphPtr g = f->getGlyph('A', OdShxTextParams(), false, nullptr);
  EXPECT_TRUE(near(g->boxMin, 0, -1));
  EXPECT_TRUE(near(g->boxMax, 2, 0));

  // Negative bulge: the upper half, drawn from the end point back.
  d = draw(*one({12, 2, 0, 0x81, 0}), 'A');
  ASSERT_EQ(d.geometry.arcs.size(), 1u);
  EXPECT_TRUE(near(d.geometry.arcs[0][0], 2, 0));
  EXPECT_TRUE(near(d.geometry.arcs[0][1], 1, 1));
  EXPECT_TRUE(near(d.geometry.arcs[0][2], 0, 0));

  // Code 13: a straight piece (bulge 0), a vertical half circle, then (0, 0).
  d = draw(*one({13, 3, 0, 0, 0, 4, 127, 0, 0, 0}), 'A');
  ASSERT_EQ(d.geometry.polylines.size(), 1u);
  EXPECT_TRUE(near(d.geometry.polylines[0][1], 3, 0));
  ASSERT_EQ(d.geometry.arcs.size(), 1u);
  EXPECT_TRUE(near(d.geometry.arcs[0][0], 3, 0));
  EXPECT_TRUE(near(d.geometry.arcs[0][1], 5, 2));   // to the right of the upward chord
  EXPECT_TRUE(near(d.geometry.arcs[0][2], 3, 4));
  EXPECT_TRUE(near(d.advance, 3, 4));
}

TEST(ShxShapes, BulgesThatScaleToNothingDrawNothing)
{
  // Code 4 with 0 leaves a zero scale: code 12 and the pairs of a code 13
  // list then move nowhere and draw nothing, bulge 0 or not; the list still
  // ends at its zero pair and the shape at its end byte.
  const struct
  {
    const char* what;
    Bytes program;
  } cases[] = {{"code 12, straight", {4, 0, 12, 5, 5, 0, 0}},
               {"code 12, arc", {4, 0, 12, 5, 5, 127, 0}},
               {"code 13", {4, 0, 13, 3, 3, 0, 2, 0, 60, 0, 0, 0}}};
  for (const auto& c : cases)
  {
    Drawn d = draw(*one(c.program), 'A');
    EXPECT_EQ(d.result, 0) << c.what;
    EXPECT_TRUE(d.geometry.polylines.empty()) << c.what;
    EXPECT_TRUE(d.geometry.arcs.empty()) << c.what;
    EXPECT_TRUE(near(d.advance, 0, 0)) << c.what;
  }
}

TEST(ShxShapes, MirroredArcBoxCoversTheDrawnArc)
{
  // A big-font subshape 10 wide in reverse (x scale -1) draws one octant of
  // radius 1 from the origin: the centre lies at (1, 0) and the arc runs
  // from (0, 0) up to (1 - cos(pi/4), sin(pi/4)), the mirror image of the
  // unmirrored arc and where the pen goes next.
  const Bytes k = {7, 0, 0x00, 0x41, 0, 0, OdUInt8(-10), 10, 0};
  OdShxFontPtr f = load(bigFont({Shape{0x8140, "K", k}, Shape{0x41, "A", {10, 1, 0x01, 0}}}, {{0x81, 0x9F}},
                                Bytes{10, 0, 0, 10, 0}));
  ASSERT_FALSE(f.isNull());
  Drawn d = draw(*f, 0x8140);
  ASSERT_EQ(d.result, 0);
  ASSERT_EQ(d.geometry.arcs.size(), 1u);
  const double c = std::cos(kPi / 4);
  // Arcs run counter-clockwise: the mirrored arc starts at its far end.
  EXPECT_TRUE(near(d.geometry.arcs[0][0], 1 - c, c));
  EXPECT_TRUE(near(d.geometry.arcs[0][2], 0, 0));
  OdShxGlyphPtr g = f->getGlyph(0x8140, OdShxTextParams(), false, nullptr);
  ASSERT_TRUE(g);
  EXPECT_NEAR(g->boxMin.x, 0, 1e-9);
  EXPECT_NEAR(g->boxMin.y, 0, 1e-9);
  EXPECT_NEAR(g->boxMax.x, 1 - c, 1e-9);
  EXPECT_NEAR(g->boxMax.y, c, 1e-9);
}

TEST(ShxShapes, OctantArcsFollowUnequalScales)
{
  // A big-font subshape scaled to a width and height draws an octant arc of
  // radius 2 from the origin. With x scale sx and y scale sy the pen runs on
  // centre + (2 sx cos t, 2 sy sin t) from the start angle to the end angle:
  // every drawn point must lie on that curve, the drawing must start at the
  // origin and end where the pen ends, and the box must be the curve's.
  const struct
  {
    const char* what;
    int w, h;
  } scales[] = {{"uniform", 10, 10},     {"twice as wide", 20, 10}, {"twice as high", 10, 20},
                {"mirrored in x", -10, 10}, {"mirrored in y", 10, -10}, {"mirrored and wide", -30, 10}};
  const struct
  {
    const char* what;
    OdUInt8 octant;
    double from, to;   // pen angles, in octants
  } arcs[] = {{"ccw 2 from 2", 0x22, 2, 4}, {"cw 1 from 0", 0x81, 8, 7}, {"ccw 3 from 7", 0x73, 7, 10},
              {"cw 3 from 1", 0x93, 1, -2}, {"full", 0x00, 0, 8}};
  for (const auto& sc : scales)
  {
    for (const auto& ar : arcs)
    {
      const std::string what = std::string(sc.what) + ", " + ar.what;
      const Bytes k = {7, 0, 0x00, 0x41, 0, 0, OdUInt8(sc.w), OdUInt8(sc.h), 0};
      OdShxFontPtr f = load(bigFont({Shape{0x8140, "K", k}, Shape{0x41, "A", {10, 2, ar.octant, 0}}}, {{0x81, 0x9F}},
                                    Bytes{10, 0, 0, 10, 0}));
      ASSERT_FALSE(f.isNull()) << what;
      Drawn d = draw(*f, 0x8140);
      ASSERT_EQ(d.result, 0) << what;

      const double rx = 2 * sc.w / 10.0, ry = 2 * sc.h / 10.0;
      const double a = ar.from * kPi / 4, b = ar.to * kPi / 4;
      const double cx = -rx * std::cos(a), cy = -ry * std::sin(a);
      const double ex = cx + rx * std::cos(b), ey = cy + ry * std::sin(b);
      const auto onCurve = [&](const OdGePoint3d& p) {
        const double u = (p.x - cx) / rx, v = (p.y - cy) / ry;
        return std::fabs(u * u + v * v - 1) < 1e-9;
      };
      const auto isStartOrEnd = [&](const OdGePoint3d& p) { return near(p, 0, 0) || near(p, ex, ey); };

      const Recorder& g = d.geometry;
      ASSERT_EQ(g.polylines.size() + g.arcs.size() + g.circles.size(), 1u) << what;
      if (!g.circles.empty())
      {
        EXPECT_TRUE(near(g.circles[0].first, cx, cy)) << what;
        EXPECT_NEAR(g.circles[0].second, std::fabs(rx), 1e-12) << what;
        EXPECT_DOUBLE_EQ(std::fabs(rx), std::fabs(ry)) << what << ": a circle only for equal radii";
      }
      for (const auto& arc : g.arcs)
      {
        for (const auto& p : arc)
          EXPECT_TRUE(onCurve(p)) << what << ": (" << p.x << ", " << p.y << ") is off the arc";
        EXPECT_TRUE(isStartOrEnd(arc[0])) << what;
        EXPECT_TRUE(isStartOrEnd(arc[2])) << what;
        EXPECT_FALSE(arc[0].isEqualTo(arc[2])) << what;
      }
      for (const auto& line : g.polylines)
      {
        ASSERT_GE(line.size(), 3u) << what;
        for (const auto& p : line)
          EXPECT_TRUE(onCurve(p)) << what << ": (" << p.x << ", " << p.y << ") is off the arc";
        EXPECT_TRUE(near(line.front(), 0, 0)) << what;
        EXPECT_TRUE(near(line.back(), ex, ey)) << what;
      }

      // The box of the curve between the two angles, by dense sampling.
      double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
      for (int i = 0; i <= 4000; ++i)
      {
        const double t = a + (b - a) * i / 4000;
        const double x = cx + rx * std::cos(t), y = cy + ry * std::sin(t);
        minX = std::min(minX, x), minY = std::min(minY, y);
        maxX = std::max(maxX, x), maxY = std::max(maxY, y);
      }
      OdShxGlyphPtr glyph = f->getGlyph(0x8140, OdShxTextParams(), false, nullptr);
      ASSERT_TRUE(glyph) << what;
      EXPECT_NEAR(glyph->boxMin.x, minX, 1e-5) << what;
      EXPECT_NEAR(glyph->boxMin.y, minY, 1e-5) << what;
      EXPECT_NEAR(glyph->boxMax.x, maxX, 1e-5) << what;
      EXPECT_NEAR(glyph->boxMax.y, maxY, 1e-5) << what;
    }
  }
}

TEST(ShxShapes, VerticalOnlyCommands)
{
  // Code 14 before a code 9 list: horizontal text skips the whole list.
  const Bytes program = {14, 9, 1, 1, 2, 2, 0, 0, 0x10, 0};
  Drawn h = draw(*one(program), 'A');
  ASSERT_EQ(h.geometry.polylines.size(), 1u);
  EXPECT_EQ(h.geometry.polylines[0].size(), 2u);
  EXPECT_TRUE(near(h.advance, 1, 0));

  Drawn v = draw(*one(program), 'A', OdShxTextParams::kVertical);
  ASSERT_EQ(v.geometry.polylines.size(), 1u);
  ASSERT_EQ(v.geometry.polylines[0].size(), 4u);
  EXPECT_TRUE(near(v.geometry.polylines[0][2], 3, 3));
  EXPECT_TRUE(near(v.advance, 4, 3));

  // A long run of code 14 only skips commands; nothing overflows.
  Bytes longRun(30000, 14);
  longRun.push_back(0x10);
  longRun.push_back(0);
  Drawn r = draw(*one(longRun), 'A');
  EXPECT_EQ(r.result, 0);
  EXPECT_TRUE(r.geometry.polylines.empty());
}

TEST(ShxShapes, SubshapesNestFourLevelsDeep)
{
  std::vector<Shape> four = {Shape{65, "A", {7, 66, 0}}, Shape{66, "B", {7, 67, 0}}, Shape{67, "C", {7, 68, 0}},
                             Shape{68, "D", {0x10, 0}}};
  Drawn d = draw(*font(four), 'A');
  EXPECT_EQ(d.result, 0);
  EXPECT_TRUE(near(d.advance, 1, 0));

  std::vector<Shape> five = four;
  five[3].program = {7, 69, 0};
  five.push_back(Shape{69, "E", {0x10, 0}});
  d = draw(*font(five), 'A');
  EXPECT_EQ(d.result, OdFont::kNoGlyph);
  EXPECT_TRUE(near(d.advance, 0, 0));

  // A shape calling itself fails the same way instead of recursing.
  EXPECT_EQ(draw(*one({7, 65, 0}), 'A').result, OdFont::kNoGlyph);
  // A missing subshape fails the character.
  EXPECT_EQ(draw(*one({7, 90, 0}), 'A').result, OdFont::kNoGlyph);
}

TEST(ShxShapes, SubshapeKeepsScaleAndPositionItLeaves)
{
  // Scale 2, subshape right 1 (drawn 2), then right 1 more (drawn 2).
  OdShxFontPtr f = font({Shape{65, "A", {4, 2, 7, 66, 0x10, 0}}, Shape{66, "B", {0x10, 0}}});
  OdShxTextState state;
  Drawn d = draw(*f, 'A', 0, &state);
  ASSERT_EQ(d.geometry.polylines.size(), 1u);
  ASSERT_EQ(d.geometry.polylines[0].size(), 3u);
  EXPECT_TRUE(near(d.geometry.polylines[0][2], 4, 0));
  EXPECT_DOUBLE_EQ(state.xScale, 2);   // the scale carries to the next character
  Drawn next = draw(*f, 'B', 0, &state);
  EXPECT_TRUE(near(next.advance, 2, 0));

  // Unicode fonts name subshapes with two bytes, high byte first.
  OdShxFontPtr u = load(unifont({info("u", 10, 2, 0), Shape{0x4E2D, "Z", {7, 0x00, 0x41, 0x14, 0}},
                                 Shape{0x41, "A", {0x10, 0}}}));
  ASSERT_FALSE(u.isNull());
  d = draw(*u, 0x4E2D);
  EXPECT_EQ(d.result, 0);
  EXPECT_TRUE(near(d.advance, 1, 1));
}

TEST(ShxShapes, PushAndPopWithinAShape)
{
  Drawn d = draw(*one({5, 0x20, 6, 0x14, 0}), 'A');
  ASSERT_EQ(d.geometry.polylines.size(), 2u);
  EXPECT_TRUE(near(d.geometry.polylines[1][0], 0, 0));
  EXPECT_TRUE(near(d.geometry.polylines[1][1], 0, 1));
  EXPECT_TRUE(near(d.advance, 0, 1));
  // A pop with nothing pushed changes nothing.
  d = draw(*one({6, 0x10, 0}), 'A');
  EXPECT_TRUE(near(d.advance, 1, 0));
}

TEST(ShxShapes, PushedPositionCarriesToTheNextCharacter)
{
  // "A" pushes its origin and moves 10 units with the pen up; "B" pops
  // first: its pen goes back to A's origin, -10 in its own coordinates.
  OdShxFontPtr f = font({Shape{65, "A", {5, 2, 8, 10, 0, 0}}, Shape{66, "B", {6, 1, 0x10, 0}}});
  OdShxTextState state;
  EXPECT_TRUE(near(draw(*f, 'A', 0, &state).advance, 10, 0));
  Drawn b = draw(*f, 'B', 0, &state);
  ASSERT_EQ(b.geometry.polylines.size(), 1u);
  EXPECT_TRUE(near(b.geometry.polylines[0][0], -10, 0));
  EXPECT_TRUE(near(b.geometry.polylines[0][1], -9, 0));
  EXPECT_TRUE(state.positionStack.empty());

  // Without a text state nothing carries over.
  draw(*f, 'A');
  b = draw(*f, 'B');
  EXPECT_TRUE(near(b.geometry.polylines[0][0], 0, 0));

  // Code 0 resets the state in the middle of a text.
  draw(*f, 'A', 0, &state);
  OdGePoint2d advance;
  EXPECT_EQ(f->drawCharacter(0, advance, nullptr, OdShxTextParams(), &state), OdFont::kNoGlyph);
  EXPECT_TRUE(state.positionStack.empty());
  // The reset flag of a character empties the stack after it.
  draw(*f, 'A', OdShxTextParams::kResetStack, &state);
  EXPECT_TRUE(state.positionStack.empty());
}

TEST(ShxShapes, ZeroDivisorLeavesTheScale)
{
  Drawn d = draw(*one({3, 0, 0x10, 3, 2, 0x10, 0}), 'A');
  EXPECT_TRUE(near(d.advance, 1.5, 0));
}

TEST(ShxShapes, BigFontExtendedSubshape)
{
  // Cell 10 by 10; subshape 0x41 placed at (2, 3), 20 wide and 5 high: x
  // scale 2, y scale 0.5. Afterwards the caller's scale and pen come back.
  const Bytes k = {7, 0, 0x00, 0x41, 2, 3, 20, 5, 0x10, 0};
  OdShxFontPtr f = load(bigFont({Shape{0x8140, "K", k}, Shape{0x41, "A", {0x14, 0x10, 0}}}, {{0x81, 0x9F}},
                                Bytes{10, 0, 0, 10, 0}));
  ASSERT_FALSE(f.isNull());
  Drawn d = draw(*f, 0x8140);
  ASSERT_EQ(d.result, 0);
  ASSERT_EQ(d.geometry.polylines.size(), 2u);
  const auto& sub = d.geometry.polylines[0];
  ASSERT_EQ(sub.size(), 3u);
  EXPECT_TRUE(near(sub[0], 2, 3));
  EXPECT_TRUE(near(sub[1], 2, 3.5));
  EXPECT_TRUE(near(sub[2], 4, 3.5));
  EXPECT_TRUE(near(d.geometry.polylines[1][0], 0, 0));
  EXPECT_TRUE(near(d.advance, 1, 0));
}

TEST(ShxShapes, BigFontFallsBackToItsCompanion)
{
  OdShxFontPtr big = load(bigFont({Shape{0x8141, "K", {7, 0x42, 0}}}, {{0x81, 0x9F}}, Bytes{10, 0, 0, 10, 0}));
  ASSERT_FALSE(big.isNull());
  EXPECT_EQ(draw(*big, 0x8141).result, OdFont::kNoGlyph);

  // The companion's shape, scaled by 10 / 5 (the ratio of the two heights).
  OdShxFontPtr companion = load(shapeFont({info("c", 5, 1, 0), Shape{0x42, "B", {0x10, 0}}}));
  big->setCompanionFont(companion.get());
  Drawn d = draw(*big, 0x8141);
  ASSERT_EQ(d.result, 0);
  ASSERT_EQ(d.geometry.polylines.size(), 1u);
  EXPECT_TRUE(near(d.geometry.polylines[0][1], 2, 0));
  EXPECT_TRUE(near(d.advance, 2, 0));

  // Two big fonts naming each other for a missing shape stop at the depth
  // limit instead of calling each other for ever.
  OdShxFontPtr first = load(bigFont({Shape{0x8141, "K", {7, 0x42, 0}}, Shape{0x43, "C", {7, 0x42, 0}}},
                                    {{0x81, 0x9F}}, Bytes{10, 0, 0, 10, 0}));
  OdShxFontPtr second = load(bigFont({Shape{0x42, "B", {7, 0x43, 0}}}, {{0x81, 0x9F}}, Bytes{10, 0, 0, 10, 0}));
  first->setCompanionFont(second.get());
  second->setCompanionFont(first.get());
  EXPECT_EQ(draw(*first, 0x8141).result, OdFont::kNoGlyph);
  second->setCompanionFont(nullptr);
}

TEST(ShxShapes, ByteBudgetStopsHostileFanOut)
{
  // Four levels of 200 calls each would be 1.6e9 commands for one character.
  auto fan = [](OdUInt8 target) {
    Bytes p;
    for (int i = 0; i < 200; ++i)
    {
      p.push_back(7);
      p.push_back(target);
    }
    p.push_back(0);
    return p;
  };
  Bytes leaf(200, 0x10);
  leaf.push_back(0);
  OdShxFontPtr f = font({Shape{65, "A", fan(66)}, Shape{66, "B", fan(67)}, Shape{67, "C", fan(68)},
                         Shape{68, "D", leaf}});
  const auto start = std::chrono::steady_clock::now();
  Drawn d = draw(*f, 'A');
  EXPECT_EQ(d.result, OdFont::kNoGlyph);

  // Names count too: 40,000 calls of a shape with a 30,000-byte name.
  const Shape longName{67, std::string(30000, 'N'), {0x10, 0}};
  Bytes wide;
  for (int i = 0; i < 200; ++i)
  {
    wide.push_back(7);
    wide.push_back(0);
    wide.push_back(66);
  }
  wide.push_back(0);
  Bytes wider;
  for (int i = 0; i < 200; ++i)
  {
    wider.push_back(7);
    wider.push_back(0);
    wider.push_back(67);
  }
  wider.push_back(0);
  f = load(unifont({info("u", 10, 2, 0), Shape{65, "A", wide}, Shape{66, "B", wider}, longName}));
  ASSERT_FALSE(f.isNull());
  EXPECT_EQ(draw(*f, 'C').result, 0);
  EXPECT_EQ(draw(*f, 'A').result, OdFont::kNoGlyph);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 10.0);
}

TEST(ShxShapes, StandInsForMissingCharacters)
{
  OdShxFontPtr f = font({Shape{32, "SPACE", {2, 8, 10, 0, 0}}, Shape{63, "Q", {0x30, 0}}});
  Drawn d = draw(*f, 160);   // no-break space draws the space
  EXPECT_EQ(d.result, 0);
  EXPECT_TRUE(near(d.advance, 10, 0));
  d = draw(*f, 0x4E2D);      // anything else missing draws "?"
  EXPECT_EQ(d.result, 0);
  EXPECT_TRUE(near(d.advance, 3, 0));
  d = draw(*f, 0x1F600);     // beyond 16 bits: missing, not aliased
  EXPECT_TRUE(near(d.advance, 3, 0));

  OdShxFontPtr bare = font({Shape{65, "A", {0x10, 0}}});
  d = draw(*bare, 0x4E2D);
  EXPECT_EQ(d.result, OdFont::kNoGlyph);
  EXPECT_TRUE(near(d.advance, 0, 0));
  EXPECT_EQ(draw(*bare, 160).result, OdFont::kNoGlyph);
}

TEST(ShxShapes, TruncatedDefinitionIsAnIndexError)
{
  // The last definition has no end byte: the font loads (its length fits the
  // file) and drawing it reports the damage as an index error.
  OdShxFontPtr f = load(shapeFont({Shape{65, "A", {0x10, 0x10}}}));
  ASSERT_FALSE(f.isNull());
  OdGePoint2d advance;
  try
  {
    f->drawCharacter('A', advance, nullptr, OdShxTextParams());
    FAIL() << "no error";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eInvalidIndex);
  }
}
