// Cone, surface, solid and B-spline records read from designs made in code.
#include "V7LinearFixtures.h"

#include "v7io/bspline/IsffBSpline.h"
#include "v7io/linear/IsffLinear.h"
#include "v7io/linear/IsffSolids.h"

using namespace v7lin;

namespace
{
// Four 32-bit integers with w first. A component of 1.0 is written as 2147483647, so (2147483647,
// 0, 0, 0) is the identity rotation that the cone test expects back.
Words quaternion(std::int32_t w, std::int32_t x, std::int32_t y, std::int32_t z) { return i32(w) + i32(x) + i32(y) + i32(z); }

TEST(V7SolidsRead, ConeFieldsAndRadiiDividedOnce)
{
  v7test::V7FileBuilder file(true, false);
  // The word 0x8003 holds two values: its low bits give cone type 3 and its top bit gives the flag
  // 1. After the quaternion come the first centre, the first radius, the second centre and the
  // second radius.
  add(file, 23,
      Words{0x8003} + quaternion(2147483647, 0, 0, 0) + df(1000.0) + df(2000.0) + df(3000.0) + df(2500.0) +
        df(-1000.0) + df(0.0) + df(500.0) + df(1500.0));
  // The last argument is the divisor for lengths. A raw radius of 2500 must come out as 2.5;
  // dividing it a second time would give 0.0025. Centres and radii share the divisor, so 1000,
  // 2000, 3000 becomes (1, 2, 3).
  const ReadResult r = readElements(file, true, 1000.0);
  ASSERT_EQ(r.list->getCount(), 1u);
  CIsffCone3D* cone = recordAt<CIsffCone3D>(*r.list, 0);
  ASSERT_NE(cone, nullptr);
  EXPECT_EQ(cone->getConeType(), 3);
  EXPECT_EQ(cone->getFlagBit15(), 1);
  EXPECT_TRUE(cone->getFirstCenter().isEqualTo(OdGePoint3d(1, 2, 3)));
  EXPECT_DOUBLE_EQ(cone->getFirstRadius(), 2.5);
  EXPECT_TRUE(cone->getSecondCenter().isEqualTo(OdGePoint3d(-1, 0, 0.5)));
  EXPECT_DOUBLE_EQ(cone->getSecondRadius(), 1.5);
  EXPECT_EQ(cone->getRotation(), OdGeMatrix3d());
}

TEST(V7SolidsRead, ConeIn2dReadsOneAngleAndTwoCoordinates)
{
  v7test::V7FileBuilder file(false, false);
  // In 2D a single angle takes the place of the quaternion, at 360000 units to the degree, and
  // each centre has two coordinates. The radii are therefore the third and sixth doubles, 3 and 6;
  // a reader that expected a z would take 3 as a coordinate.
  add(file, 23, Words{0x0001} + i32(360000 * 90) + df(1.0) + df(2.0) + df(3.0) + df(4.0) + df(5.0) + df(6.0));
  const ReadResult r = readElements(file, false);
  CIsffCone3D* cone = recordAt<CIsffCone3D>(*r.list, 0);
  ASSERT_NE(cone, nullptr);
  EXPECT_EQ(cone->getFirstCenter(), OdGePoint3d(1, 2, 0));
  EXPECT_EQ(cone->getFirstRadius(), 3.0);
  EXPECT_EQ(cone->getSecondCenter(), OdGePoint3d(4, 5, 0));
  EXPECT_EQ(cone->getSecondRadius(), 6.0);
  // The sine of the 90 degree angle stands in row 1, column 0, so 1.0 here checks both the angle
  // unit and the direction of turning.
  EXPECT_DOUBLE_EQ(cone->getRotation()[1][0], 1.0);
}

// N counts elements at any depth; deleted ones are passed over and not
// counted; what is beyond N belongs to the enclosing list.
TEST(V7SolidsRead, SurfacesAndSolidsCountTheirComponents)
{
  v7test::V7FileBuilder file(true, false);
  // The second word is the component count, 3. The third word, 0x0207, packs the surface type 7 in
  // its low byte and the boundary element count 2 in its high byte.
  add(file, 19, Words{0, 3, 0x0207});
  add(file, 6, Words{1} + point3(1, 1, 1));
  // The flag 0x8000 marks this shape as deleted. The count of 3 is thus used up by the shapes at
  // 1, 3 and 4, and the one at 5 goes to the outer list.
  add(file, 6, Words{1} + point3(2, 2, 2), {}, 0x8000);
  add(file, 6, Words{1} + point3(3, 3, 3));
  add(file, 6, Words{1} + point3(4, 4, 4));
  add(file, 6, Words{1} + point3(5, 5, 5));
  const ReadResult r = readElements(file, true);
  EXPECT_EQ(r.dropped, 0u);
  ASSERT_EQ(r.list->getCount(), 2u);
  CIsffSurface3D* solid = recordAt<CIsffSurface3D>(*r.list, 0);
  ASSERT_NE(solid, nullptr);
  EXPECT_EQ(solid->getType(), 19);
  EXPECT_EQ(solid->getSurfaceType(), 7);
  EXPECT_EQ(solid->getBoundaryElementCount(), 2);
  // The display header read replaces the properties word the dispatcher
  // marked; the empty database linkage stays ahead of the file's.
  EXPECT_EQ(solid->getProperties(), 0);
  ASSERT_GE(solid->getAttributes().size(), 1u);
  EXPECT_TRUE(solid->getAttributes()[0]->isDatabaseLinkage());
  ASSERT_EQ(solid->getCount(), 3u);
  // Index 1 holds the shape at 3, which shows that the deleted one left no empty place in the
  // list.
  EXPECT_EQ(recordAt<CIsffShape>(*solid, 1)->getPoint(0), OdGePoint3d(3, 3, 3));
  EXPECT_EQ(recordAt<CIsffShape>(*r.list, 1)->getPoint(0), OdGePoint3d(5, 5, 5));
}

// A B-spline component counts with its pole and weight elements.
TEST(V7SolidsRead, SurfaceWithBSplineComponent)
{
  v7test::V7FileBuilder file(true, false);
  // The count of 4 covers the curve header, its poles, its weights and the first line. The surface
  // still lists two components, because poles and weights are kept inside the curve, and the
  // second line falls outside.
  add(file, 18, Words{0, 4, 0x0008});
  add(file, 27, i32(0) + Words{0x0041, 2, 0});
  add(file, 21, Words{2} + point3(0, 0, 0) + point3(10, 0, 0));
  add(file, 28, i32(2147483647) + i32(1073741824));
  add(file, 3, point3(1, 2, 3) + point3(4, 5, 6));
  add(file, 3, point3(7, 8, 9) + point3(1, 1, 1));
  const ReadResult r = readElements(file, true);
  EXPECT_EQ(r.dropped, 0u);
  ASSERT_EQ(r.list->getCount(), 2u);
  CIsffSurface3D* surface = recordAt<CIsffSurface3D>(*r.list, 0);
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->getCount(), 2u);
  CIsffBSplineCurve* curve = recordAt<CIsffBSplineCurve>(*surface, 0);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->getNumWeights(), 2);
  EXPECT_NE(recordAt<CIsffLine>(*surface, 1), nullptr);
  EXPECT_NE(recordAt<CIsffLine>(*r.list, 1), nullptr);
}

TEST(V7SolidsRead, BSplineCurveComponents)
{
  const struct
  {
    const char* what;
    std::uint16_t word;
    bool knotElement;
    int knots;
    int weights;
  } cases[] = {
    {"knots and weights", 0x00C1, true, 2, 4},
    {"no knot element", 0x0001, false, 0, 0},
    {"not rational", 0x0002, true, 2, 0},
  };
  for (const auto& c : cases)
  {
    v7test::V7FileBuilder file(false, false);
    // The header announces 4 poles and 2 knots in each case, even where no knot element is
    // written. The knots read come from the element itself, so the second case expects 0 knots and
    // no drop. Bit 0x40 of the word tells whether weights follow.
    add(file, 27, i32(123) + Words{c.word, 4, 2});
    if (c.knotElement)
      add(file, 26, i32(1073741824) + i32(2147483647));
    // The linkage adds a fraction to each coordinate, with 32767 for a whole unit. It is added
    // after the division by 10: pole 0 is 0 / 10 + 1 = 1 in x, and pole 1 is (10 / 10, 0 / 10 + 1)
    // = (1, 1). Were the fraction divided as well, pole 0 would be at 0.1.
    add(file, 21, Words{4} + point2(0, 0) + point2(10, 0) + point2(10, 10) + point2(0, 10),
        vertexLinkage({32767, 0, 0, 32767, 0, 0, 0, 0}));
    if (c.weights)
      add(file, 28, i32(2147483647) + i32(1073741824) + i32(2147483647) + i32(2147483647));
    // A line behind the curve shows where its components end: it must come back as the second
    // record, neither swallowed by the curve nor lost.
    add(file, 3, point2(5, 5) + point2(6, 6));
    const ReadResult r = readElements(file, false, 10.0);
    EXPECT_EQ(r.dropped, 0u) << c.what;
    ASSERT_EQ(r.list->getCount(), 2u) << c.what;
    CIsffBSplineCurve* curve = recordAt<CIsffBSplineCurve>(*r.list, 0);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->getNumKnots(), c.knots) << c.what;
    EXPECT_EQ(curve->getNumWeights(), c.weights) << c.what;
    ASSERT_EQ(curve->getNumPoles(), 4);
    EXPECT_TRUE(curve->getPole(0).isEqualTo(OdGePoint3d(1, 0, 0))) << c.what;
    EXPECT_TRUE(curve->getPole(1).isEqualTo(OdGePoint3d(1, 1, 0))) << c.what;
    EXPECT_TRUE(curve->getPole(2).isEqualTo(OdGePoint3d(1, 1, 0))) << c.what;
    if (c.knots)
      EXPECT_DOUBLE_EQ(curve->getKnot(1), 1.0);
    // Weights are scaled by 2147483647, so 1073741824 reads as slightly more than 0.5 and the
    // expected value is computed by the same division.
    if (c.weights)
      EXPECT_DOUBLE_EQ(curve->getWeight(1), 1073741824 / 2147483647.0);
    EXPECT_NE(recordAt<CIsffLine>(*r.list, 1), nullptr) << c.what;
  }
}

TEST(V7SolidsRead, BSplineComponentsShorterThanTheirCountsDropTheCurve)
{
  v7test::V7FileBuilder file(false, false);
  add(file, 27, i32(0) + Words{0x0041, 3, 0});
  add(file, 21, Words{3} + point2(0, 0) + point2(1, 1) + point2(2, 2));
  // One weight for three poles. The curve goes as a whole and counts as one drop, its poles and
  // weights not being counted separately, and reading resumes at the line.
  add(file, 28, i32(2147483647));
  add(file, 3, point2(5, 5) + point2(6, 6));
  const ReadResult r = readElements(file, false);
  EXPECT_EQ(r.dropped, 1u);
  ASSERT_EQ(r.list->getCount(), 1u);
  EXPECT_NE(recordAt<CIsffLine>(*r.list, 0), nullptr);
}

// Builds the body of a surface header: for u and then v, the flag word, the number of poles, the
// number of knots and the number of rule lines, and last the number of boundaries. The rule lines
// are fixed at 3 and 5, different so that a swap of u and v would show.
Words surfaceHeader(std::uint16_t uWord, std::uint16_t pu, std::uint16_t ku, std::uint16_t vWord, std::uint16_t pv,
                    std::uint16_t kv, std::uint16_t boundaries)
{
  return i32(0) + Words{uWord, pu, ku, 3, vWord, pv, kv, 5, boundaries};
}

TEST(V7SolidsRead, BSplineSurfaceKnotsBoundariesPolesAndWeights)
{
  v7test::V7FileBuilder file(true, false);
  add(file, 24, surfaceHeader(0x0041, 4, 1, 0x0081, 2, 2, 2));
  // One element carries the knots of both directions, u first. With 1 u knot and 2 v knots, the
  // third value is v knot 1, which reads as 1.0.
  add(file, 26, i32(1073741824) + i32(0) + i32(2147483647));
  // A boundary record gives its number, counted from 1, and its number of points, followed by a u
  // and v pair for each point.
  add(file, 25, Words{2, 1} + i32(1) + i32(2));
  add(file, 25, Words{1, 2} + i32(3) + i32(4) + i32(5) + i32(6));
  add(file, 25, Words{2, 1} + i32(7) + i32(8));
  // This row has three poles and the next one two, although the header says four. Each row is
  // followed by its own weight element, which does hold four values.
  add(file, 21, Words{3} + point3(0, 0, 0) + point3(1, 0, 0) + point3(2, 0, 0));
  add(file, 28, i32(1) + i32(2) + i32(3) + i32(4));
  add(file, 21, Words{2} + point3(0, 1, 0) + point3(1, 1, 0), vertexLinkage({32767, 0, 0, 0, 0, 32767}));
  add(file, 28, i32(5) + i32(6) + i32(7) + i32(8));
  add(file, 3, point3(0, 0, 0) + point3(1, 1, 1));
  const ReadResult r = readElements(file, true);
  EXPECT_EQ(r.dropped, 0u);
  ASSERT_EQ(r.list->getCount(), 2u);
  CIsffBSplineSurface* s = recordAt<CIsffBSplineSurface>(*r.list, 0);
  ASSERT_NE(s, nullptr);
  OdUInt16 ku = 0, kv = 0;
  s->getNumKnots(ku, kv);
  EXPECT_EQ(ku, 1);
  EXPECT_EQ(kv, 2);
  EXPECT_DOUBLE_EQ(s->getVKnot(1), 1.0);
  EXPECT_EQ(s->getURuleLines(), 3);
  EXPECT_EQ(s->getVRuleLines(), 5);
  // Boundary records 2, 1, 2: the first and third gather into boundary 2.
  ASSERT_EQ(s->getNumBoundaries(), 2);
  EXPECT_EQ(s->boundaries()[0].size(), 2u);
  ASSERT_EQ(s->boundaries()[1].size(), 2u);
  EXPECT_EQ(s->boundaries()[1][0].u, 1);
  // Points of the same boundary are appended in file order: (1, 2) from the first record, then (7,
  // 8) from the third.
  EXPECT_EQ(s->boundaries()[1][1].v, 8);
  // Rows of their own sizes; PU weights per row.
  ASSERT_EQ(s->poleRows().size(), 2u);
  EXPECT_EQ(s->poleRows()[0].size(), 3u);
  EXPECT_EQ(s->poleRows()[1].size(), 2u);
  // The row is the second index. The linkage adds 1 to x of the first pole of row 1 and 1 to z of
  // the second, turning (0, 1, 0) into (1, 1, 0) and (1, 1, 0) into (1, 1, 1).
  EXPECT_TRUE(s->getPole(0, 1).isEqualTo(OdGePoint3d(1, 1, 0)));
  EXPECT_TRUE(s->getPole(1, 1).isEqualTo(OdGePoint3d(1, 1, 1)));
  ASSERT_EQ(s->weightRows().size(), 2u);
  EXPECT_EQ(s->weightRows()[1].size(), 4u);
  // Surface weights are kept as the raw integers of the file, unlike the scaled weights of a
  // curve.
  EXPECT_EQ(s->weightRows()[1][3], 8);
  EXPECT_NE(recordAt<CIsffLine>(*r.list, 1), nullptr);
}

// The element after the boundaries that is no pole record, or any element
// of a surface without pole rows, is the enclosing list's, counted once.
TEST(V7SolidsRead, BSplineSurfaceGivesBackWhatIsNoPoleRow)
{
  const struct
  {
    const char* what;
    std::uint16_t poleRows;
    std::uint16_t knots;
  } cases[] = {{"no pole record", 2, 0}, {"no pole rows", 0, 0}, {"no pole rows after knots", 0, 1}};
  for (const auto& c : cases)
  {
    v7test::V7FileBuilder file(true, false);
    // A solid of the surface (with its knot element) and the element given
    // back.
    add(file, 19, Words{0, static_cast<std::uint16_t>(2 + c.knots), 0});
    add(file, 24, surfaceHeader(0x0001, 2, c.knots, 0x0001, c.poleRows, 0, 0));
    if (c.knots)
      add(file, 26, i32(1));
    add(file, 3, point3(1, 2, 3) + point3(4, 5, 6));
    add(file, 3, point3(7, 8, 9) + point3(1, 1, 1));
    const ReadResult r = readElements(file, true);
    EXPECT_EQ(r.dropped, 0u) << c.what;
    ASSERT_EQ(r.list->getCount(), 2u) << c.what;
    CIsffSurface3D* solid = recordAt<CIsffSurface3D>(*r.list, 0);
    ASSERT_NE(solid, nullptr);
    ASSERT_EQ(solid->getCount(), 2u) << c.what;
    CIsffBSplineSurface* s = recordAt<CIsffBSplineSurface>(*solid, 0);
    ASSERT_NE(s, nullptr);
    // The rows announced by the header exist even when no pole record follows, but they stay
    // empty.
    EXPECT_EQ(s->poleRows().size(), c.poleRows) << c.what;
    for (unsigned i = 0; i < s->poleRows().size(); ++i)
      EXPECT_TRUE(s->poleRows()[i].isEmpty());
    CIsffLine* given = recordAt<CIsffLine>(*solid, 1);
    ASSERT_NE(given, nullptr) << c.what;
    EXPECT_EQ(given->getPoint(0), OdGePoint3d(1, 2, 3));
    EXPECT_EQ(recordAt<CIsffLine>(*r.list, 1)->getPoint(0), OdGePoint3d(7, 8, 9));
  }
}

TEST(V7SolidsRead, BSplineSurfaceBoundaryNumberOutOfRangeDropsIt)
{
  // With one boundary announced, 1 is the only valid number; 0 and 2 lie just below and just above
  // it.
  for (std::uint16_t number : {0, 2})
  {
    v7test::V7FileBuilder file(true, false);
    add(file, 24, surfaceHeader(0x0001, 1, 0, 0x0001, 1, 0, 1));
    add(file, 25, Words{number, 1} + i32(1) + i32(2));
    add(file, 21, Words{1} + point3(0, 0, 0));
    add(file, 3, point3(7, 8, 9) + point3(1, 1, 1));
    const ReadResult r = readElements(file, true);
    EXPECT_EQ(r.dropped, 1u) << number;
    // Only the first record is looked at, so the test leaves open how many of the elements after
    // the dropped surface remain.
    ASSERT_GE(r.list->getCount(), 1u);
    EXPECT_EQ(recordAt<CIsffBSplineSurface>(*r.list, 0), nullptr) << number;
  }
}
} // namespace
