// Clip regions: the quick box tests for polygons, rectangles recognised in
// polygon form, and clipped polylines measured against an exact reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "GiTestKit.h"

using namespace gitest;

namespace
{
typedef OdGiClipRegion::Contour Contour;

// An L: the square 0..10 without its upper right quarter 5..10 x 5..10.
Contour ell()
{
  return {OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 5), OdGePoint2d(5, 5), OdGePoint2d(5, 10),
          OdGePoint2d(0, 10)};
}

OdGeExtents2d box(double x0, double y0, double x1, double y1)
{
  return OdGeExtents2d(OdGePoint2d(x0, y0), OdGePoint2d(x1, y1));
}

// Even-odd inside test over all contours, written apart from the region's.
bool insideContours(const std::vector<Contour>& contours, double x, double y)
{
  bool in = false;
  for (const auto& c : contours)
    for (size_t i = 0; i < c.size(); ++i)
    {
      const OdGePoint2d& a = c[i];
      const OdGePoint2d& b = c[(i + 1) % c.size()];
      if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
        in = !in;
    }
  return in;
}

// The length of a polyline inside the contours: every segment is cut at
// every crossing with a border and each part judged by its midpoint.
double insideLength(const std::vector<Contour>& contours, const std::vector<OdGePoint3d>& pts)
{
  double total = 0;
  for (size_t i = 1; i < pts.size(); ++i)
  {
    const OdGePoint3d p = pts[i - 1], q = pts[i];
    std::vector<double> ts{0.0, 1.0};
    for (const auto& c : contours)
      for (size_t k = 0; k < c.size(); ++k)
      {
        const OdGePoint2d& a = c[k];
        const OdGePoint2d& b = c[(k + 1) % c.size()];
        const double rx = q.x - p.x, ry = q.y - p.y, sx = b.x - a.x, sy = b.y - a.y;
        const double den = rx * sy - ry * sx;
        if (den == 0)
          continue;
        const double t = ((a.x - p.x) * sy - (a.y - p.y) * sx) / den;
        const double u = ((a.x - p.x) * ry - (a.y - p.y) * rx) / den;
        if (t > 0 && t < 1 && u >= 0 && u <= 1)
          ts.push_back(t);
      }
    std::sort(ts.begin(), ts.end());
    const double len = std::hypot(q.x - p.x, q.y - p.y);
    for (size_t k = 1; k < ts.size(); ++k)
    {
      const double m = (ts[k - 1] + ts[k]) / 2;
      if (insideContours(contours, p.x + m * (q.x - p.x), p.y + m * (q.y - p.y)))
        total += (ts[k] - ts[k - 1]) * len;
    }
  }
  return total;
}

double piecesLength(const std::vector<OdGiClipRegion::Piece>& pieces)
{
  double total = 0;
  for (const auto& p : pieces)
    for (size_t i = 1; i < p.size(); ++i)
      total += p[i].distanceTo(p[i - 1]);
  return total;
}
} // namespace

// A long polyline scribbling across a region, crossing itself all over,
// is cut as a short one is: the same length inside, every piece inside and
// running the polyline's way. A long straight run through the region
// stays one piece, whatever length it has.
TEST(GiClipRegion, LongPolylinesAreCutLikeShortOnes)
{
  const std::vector<Contour> triangle{{OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(5, 9)}};
  const OdGiClipRegion region = OdGiClipRegion::polygons(triangle);
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> coord(-2, 12);
  std::vector<OdGePoint3d> scribble;
  for (int i = 0; i < 6000; ++i)
    scribble.emplace_back(coord(rng), coord(rng), 0.0);
  std::vector<OdGiClipRegion::Piece> pieces;
  region.clipPolyline(scribble.data(), int(scribble.size()), pieces);
  EXPECT_NEAR(piecesLength(pieces), insideLength(triangle, scribble), 1e-6 * insideLength(triangle, scribble));
  for (const auto& piece : pieces)
    for (size_t i = 1; i < piece.size(); ++i)
    {
      const OdGePoint3d m = piece[i - 1] + (piece[i] - piece[i - 1]) / 2;
      ASSERT_TRUE(insideContours(triangle, m.x, m.y) || piece[i].distanceTo(piece[i - 1]) < 1e-6);
    }

  std::vector<OdGePoint3d> straight;
  for (int i = 0; i <= 1200; ++i)
    straight.emplace_back(-1.0 + 12.0 * i / 1200.0, 1.0, 0.0);
  pieces.clear();
  region.clipPolyline(straight.data(), int(straight.size()), pieces);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_NEAR(pieces[0].front().x, 5.0 / 9.0, 1e-6);
  EXPECT_NEAR(pieces[0].back().x, 10.0 - 5.0 / 9.0, 1e-6);
  EXPECT_GT(pieces[0].size(), 800u);
  // Out and back in: two pieces, in the polyline's order.
  const OdGePoint3d outAndIn[] = {OdGePoint3d(2, 1, 0), OdGePoint3d(5, -3, 0), OdGePoint3d(8, 1, 0)};
  pieces.clear();
  region.clipPolyline(outAndIn, 3, pieces);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_LT(pieces[0].front().x, pieces[1].front().x);
}

TEST(GiClipRegion, PolygonBoxTestsAreExact)
{
  const OdGiClipRegion l = OdGiClipRegion::polygons({ell()});
  ASSERT_FALSE(l.isRectangle());
  // A square with a square hole: even-odd makes the hole outside.
  const OdGiClipRegion ring = OdGiClipRegion::polygons(
    {{OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 10), OdGePoint2d(0, 10)},
     {OdGePoint2d(3, 3), OdGePoint2d(7, 3), OdGePoint2d(7, 7), OdGePoint2d(3, 7)}});
  struct Case
  {
    const char* what;
    const OdGiClipRegion* region;
    OdGeExtents2d b;
    bool contains, misses;
  } cases[] = {
    {"in the lower arm", &l, box(1, 1, 9, 4), true, false},
    {"in the left arm", &l, box(1, 6, 4, 9), true, false},
    {"in the missing quarter, inside the bounds", &l, box(6, 6, 9, 9), false, true},
    {"across the inner corner", &l, box(4, 4, 6, 6), false, false},
    {"touching the inner border", &l, box(5, 6, 8, 8), false, false},
    {"far away", &l, box(20, 20, 30, 30), false, true},
    {"a point inside", &l, box(2, 2, 2, 2), true, false},
    {"a point in the notch", &l, box(8, 8, 8, 8), false, true},
    {"in the hole", &ring, box(4, 4, 6, 6), false, true},
    {"in the rim", &ring, box(0.5, 0.5, 2.5, 9.5), true, false},
    {"over hole and rim", &ring, box(1, 1, 5, 5), false, false},
    {"around everything", &ring, box(-1, -1, 11, 11), false, false},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.region->containsBox(c.b), c.contains) << c.what;
    EXPECT_EQ(c.region->missesBox(c.b), c.misses) << c.what;
  }
  EXPECT_TRUE(l.containsPoint(OdGePoint2d(2, 8)));
  EXPECT_FALSE(l.containsPoint(OdGePoint2d(8, 8)));
  EXPECT_FALSE(ring.containsPoint(OdGePoint2d(5, 5)));
}

TEST(GiClipRegion, AxisAlignedPolygonsBecomeRectangles)
{
  const Contour square{OdGePoint2d(0, 0), OdGePoint2d(4, 0), OdGePoint2d(4, 2), OdGePoint2d(0, 2)};
  const OdGiClipRegion r = OdGiClipRegion::polygons({square});
  ASSERT_TRUE(r.isRectangle());
  EXPECT_TRUE(r.bounds().minPoint().isEqualTo(OdGePoint2d(0, 0)));
  EXPECT_TRUE(r.bounds().maxPoint().isEqualTo(OdGePoint2d(4, 2)));
  Contour closed(square);
  closed.push_back(square[0]);
  EXPECT_TRUE(OdGiClipRegion::polygons({closed}).isRectangle()) << "a closing point repeated";
  Contour clockwise(square.rbegin(), square.rend());
  EXPECT_TRUE(OdGiClipRegion::polygons({clockwise}).isRectangle());
  // Not rectangles: a bow tie over the same corners, a turned square, a
  // rectangle with a hole, a flat one (which shows nothing).
  const Contour bowTie{OdGePoint2d(0, 0), OdGePoint2d(4, 2), OdGePoint2d(4, 0), OdGePoint2d(0, 2)};
  EXPECT_FALSE(OdGiClipRegion::polygons({bowTie}).isRectangle());
  const Contour turned{OdGePoint2d(1, 0), OdGePoint2d(2, 1), OdGePoint2d(1, 2), OdGePoint2d(0, 1)};
  EXPECT_FALSE(OdGiClipRegion::polygons({turned}).isRectangle());
  const Contour hole{OdGePoint2d(1, 0.5), OdGePoint2d(2, 0.5), OdGePoint2d(2, 1.5), OdGePoint2d(1, 1.5)};
  EXPECT_FALSE(OdGiClipRegion::polygons({square, hole}).isRectangle());
  const Contour flat{OdGePoint2d(0, 0), OdGePoint2d(4, 0), OdGePoint2d(4, 0), OdGePoint2d(0, 0)};
  EXPECT_TRUE(OdGiClipRegion::polygons({flat}).isEmpty());
}

TEST(GiClipRegion, IntersectionsOfNestedOrApartRegionsNeedNoClipper)
{
  const OdGiClipRegion l = OdGiClipRegion::polygons({ell()});
  const OdGiClipRegion big = OdGiClipRegion::rectangle(OdGePoint2d(-5, -5), OdGePoint2d(50, 50));
  const OdGiClipRegion both = big.intersectWith(l);
  ASSERT_EQ(both.contours().size(), 1u);
  EXPECT_EQ(both.contours()[0].size(), ell().size()) << "the inner region unchanged";
  const OdGiClipRegion inNotch = OdGiClipRegion::rectangle(OdGePoint2d(6, 6), OdGePoint2d(9, 9));
  EXPECT_TRUE(l.intersectWith(inNotch).isEmpty());
  EXPECT_TRUE(inNotch.intersectWith(l).isEmpty());
  const OdGiClipRegion inArm = OdGiClipRegion::rectangle(OdGePoint2d(1, 1), OdGePoint2d(3, 3));
  EXPECT_TRUE(l.intersectWith(inArm).isRectangle());
  // Crossing regions still meet properly: the lower arm's right end.
  const OdGiClipRegion right = OdGiClipRegion::rectangle(OdGePoint2d(8, -1), OdGePoint2d(12, 12));
  const OdGiClipRegion cut = l.intersectWith(right);
  ASSERT_TRUE(cut.isRectangle());
  EXPECT_TRUE(cut.bounds().minPoint().isEqualTo(OdGePoint2d(8, 0), OdGeTol(1e-9)));
  EXPECT_TRUE(cut.bounds().maxPoint().isEqualTo(OdGePoint2d(10, 5), OdGeTol(1e-9)));
}

// Random polylines through an L, a ring, a turned square and a rectangle
// (in plain and in polygon form): what survives has the length the exact
// reference gives, lies inside, and runs the polyline's way.
TEST(GiClipRegion, ClippedPolylinesKeepExactlyTheirInsideParts)
{
  const Contour turned{OdGePoint2d(5, -2), OdGePoint2d(12, 5), OdGePoint2d(5, 12), OdGePoint2d(-2, 5)};
  const std::vector<std::vector<Contour>> shapes = {
    {ell()},
    {{OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 10), OdGePoint2d(0, 10)},
     {OdGePoint2d(3, 3), OdGePoint2d(7, 3), OdGePoint2d(7, 7), OdGePoint2d(3, 7)}},
    {turned},
    {{OdGePoint2d(1, 2), OdGePoint2d(9, 2), OdGePoint2d(9, 8), OdGePoint2d(1, 8)}},
  };
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coord(-4, 14), step(-3, 3);
  for (size_t s = 0; s < shapes.size(); ++s)
  {
    const OdGiClipRegion region = OdGiClipRegion::polygons(shapes[s]);
    ASSERT_FALSE(region.isEmpty());
    EXPECT_EQ(region.isRectangle(), s == 3);
    for (int trial = 0; trial < 200; ++trial)
    {
      std::vector<OdGePoint3d> pts{OdGePoint3d(coord(rng), coord(rng), 1.5)};
      const int n = 2 + trial % 6;
      for (int i = 1; i < n; ++i)
        pts.push_back(pts.back() + OdGeVector3d(step(rng), step(rng), 0));
      std::vector<OdGiClipRegion::Piece> pieces;
      region.clipPolyline(pts.data(), int(pts.size()), pieces);
      const double want = insideLength(shapes[s], pts);
      ASSERT_NEAR(piecesLength(pieces), want, 1e-6) << "shape " << s << " trial " << trial;
      for (const auto& piece : pieces)
      {
        ASSERT_GE(piece.size(), 2u);
        for (const auto& p : piece)
          EXPECT_EQ(p.z, 1.5);
        for (size_t i = 1; i < piece.size(); ++i)
        {
          const OdGePoint3d m = piece[i - 1] + (piece[i] - piece[i - 1]) / 2;
          EXPECT_TRUE(insideContours(shapes[s], m.x, m.y) || piece[i].distanceTo(piece[i - 1]) < 1e-6)
            << "shape " << s << " trial " << trial;
        }
      }
      // Along the polyline's own direction: a single segment's pieces all
      // point the way it does.
      if (pts.size() == 2)
      {
        for (const auto& piece : pieces)
          EXPECT_GE((piece.back() - piece.front()).dotProduct(pts[1] - pts[0]), 0.0);
      }
    }
  }
}

namespace
{
// A star polygon {n/step}: n points on a circle, each joined to the one
// step places on. Its sides cross one another about n (step - 1) times.
OdGiClipRegion::Piece star(int n, int step, double cx, double cy, double r)
{
  OdGiClipRegion::Piece pts;
  for (int i = 0; i < n; ++i)
  {
    const double a = 2 * M_PI * double(i) * step / n;
    pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a), 0.0);
  }
  return pts;
}

// The area of contours filled even-odd, sampled on a grid over 0..10.
double sampledArea(const std::vector<OdGiClipRegion::Piece>& pieces)
{
  std::vector<Contour> contours;
  for (const auto& p : pieces)
  {
    Contour c;
    for (const auto& q : p)
      c.emplace_back(q.x, q.y);
    contours.push_back(c);
  }
  int in = 0;
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j)
      in += insideContours(contours, (i + 0.5) * 0.1, (j + 0.5) * 0.1);
  return in * 0.1 * 0.1;
}
} // namespace

// An area outline that winds over itself thousands of times (a damaged
// boundary, an arc edge of many turns) made Clipper's work and output grow
// with the square of its length; such an area is left out, while areas
// that cross themselves as drawn ones do, and long untangled ones, are cut
// as before.
TEST(GiClipRegion, AreasTangledBeyondAnyDrawingAreLeftOut)
{
  const OdGiClipRegion l = OdGiClipRegion::polygons({ell()});
  ASSERT_FALSE(l.isRectangle());
  struct Case
  {
    const char* what;
    OdGiClipRegion::Piece outline;
    bool drawn;
  } cases[] = {
    {"a pentagram across the inner corner", star(5, 2, 5, 5, 4), true},
    {"a circle of 4001 points", star(4001, 1, 5, 5, 4), true},
    {"a star of 401 points crossing 80000 times", star(401, 199, 5, 5, 4), false},
    {"a star of 16001 points crossing 128 million times", star(16001, 8000, 5, 5, 4), false},
  };
  for (const Case& c : cases)
  {
    std::vector<OdGiClipRegion::Piece> result;
    l.clipArea({c.outline}, result);
    EXPECT_EQ(!result.empty(), c.drawn) << c.what;
    if (!c.drawn)
      continue;
    // What is kept is the outline's even-odd area within the L.
    std::vector<Contour> both{ell()};
    Contour subject;
    for (const auto& q : c.outline)
      subject.emplace_back(q.x, q.y);
    int expected = 0;
    for (int i = 0; i < 100; ++i)
      for (int j = 0; j < 100; ++j)
      {
        const double x = (i + 0.5) * 0.1, y = (j + 0.5) * 0.1;
        expected += insideContours({subject}, x, y) && insideContours(both, x, y);
      }
    EXPECT_NEAR(sampledArea(result), expected * 0.1 * 0.1, 0.3) << c.what;
  }
}

// The same through the vectorizer: a filled area under a triangular view
// clip, given as a polygon.
TEST(GiVectorizer, TangledFilledAreasUnderAPolygonClipEndQuickly)
{
  for (int step : {2, 2499})
  {
    Rig rig;
    rig.vect.setViewClipRegion(
      OdGiClipRegion::polygons({{OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(0, 10)}}));
    const int n = step == 2 ? 5 : 5001;
    const OdGiClipRegion::Piece pts = star(n, step, 3, 3, 3);
    auto d = makeDrawable([&](OdGiWorldDraw* wd) {
      wd->subEntityTraits().setFillType(kOdGiFillAlways);
      wd->geometry().polygon(OdInt32(pts.size()), pts.data());
    });
    rig.vect.draw(d.get());
    size_t points = 0;
    for (const auto& p : rig.rec.prims)
      points += p.points.size();
    if (step == 2)
      EXPECT_GT(points, 0u) << "a pentagram is drawn";
    else
      EXPECT_EQ(points, 0u) << "a star crossing itself millions of times is left out";
  }
}

// An outline that crosses itself has area though its lobes turn opposite
// ways: a bow tie clips to its two lobes.
TEST(GiClipRegion, AnOutlineThatCrossesItselfIsARegionOfItsLobes)
{
  const OdGiClipRegion tie = OdGiClipRegion::polygons(
    {{OdGePoint2d(0, 0), OdGePoint2d(2, 2), OdGePoint2d(2, 0), OdGePoint2d(0, 2)}});
  ASSERT_FALSE(tie.isEmpty());
  EXPECT_TRUE(tie.containsPoint(OdGePoint2d(0.5, 1)));
  EXPECT_TRUE(tie.containsPoint(OdGePoint2d(1.5, 1)));
  EXPECT_FALSE(tie.containsPoint(OdGePoint2d(1, 0.5)));
  std::vector<OdGiClipRegion::Piece> out;
  tie.clipArea({{OdGePoint3d(-1, -1, 0), OdGePoint3d(3, -1, 0), OdGePoint3d(3, 3, 0), OdGePoint3d(-1, 3, 0)}}, out);
  EXPECT_EQ(out.size(), 2u);
  // Points on one line enclose nothing.
  EXPECT_TRUE(OdGiClipRegion::polygons({{OdGePoint2d(0, 0), OdGePoint2d(1, 1), OdGePoint2d(2, 2)}}).isEmpty());
}
