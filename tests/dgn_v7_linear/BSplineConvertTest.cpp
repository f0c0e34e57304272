// The conversions of B-spline curve and surface records into new V8
// elements.
#include <gtest/gtest.h>

#include <memory>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "OdGeKnotVector.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "v7io/bspline/IsffBSpline.h"
#include "v7io/linear/IsffLinear.h"
#include "v7tov8/bspline/V7BSpline.h"

using dbtest::codeOf;

namespace
{
// Builds B-spline records in memory, runs them through the static converters of
// OdDgDgnV7ToV8Converter and reads the resulting V8 elements back. Two helpers supply the input:
// curveRecord for an order 3 curve of five poles and surfaceRecord for a 3 x 2 surface. Tests
// adjust such a record before converting it, so a change in a helper moves the expected numbers of
// several tests. The converters take the record and the fixture's database. They report bad input
// by throwing, which codeOf turns into a result code to compare.
class V7BSplineConvert : public dbtest::FreshDatabase
{
};

// Order 3, five poles along a zigzag with z = 7, `weights` weights.
std::unique_ptr<CIsffBSplineCurve> curveRecord(int weights, bool curveDisplay, bool polygonDisplay)
{
  std::unique_ptr<CIsffBSplineCurve> made(new CIsffBSplineCurve());
  CIsffBSplineCurve& record = *made;
  record.setHeaderWord(0x1B01);
  // The low bits decide the order: 1 here reads back as order 3, while the surface words below
  // leave them 0 and read back as order 2.
  record.setCurveWord(0x0001);
  record.setCurveDisplayed(curveDisplay);
  record.setPolygonDisplayed(polygonDisplay);
  // The flag is set for any count above zero, so a record with four weights claims to be rational
  // although it has five poles.
  record.setRational(weights > 0);
  for (int i = 0; i < 5; ++i)
    record.poles().push_back(OdGePoint3d(i, i % 2, 7));
  record.setNumWeights(weights);
  // Only the weight at index 2 differs from 1, which lets a reader of the result tell whether the
  // weights kept their order.
  for (int i = 0; i < weights; ++i)
    record.setWeight(static_cast<OdUInt32>(i), i == 2 ? 0.5 : 1.0);
  return made;
}

// One weight per pole makes the curve rational; any other count drops
// the weights.
TEST_F(V7BSplineConvert, CurveWeightsAndRationality)
{
  // Four weights against five poles is the mismatch case: the record's rational flag is set, yet
  // the converted curve must come out non-rational.
  const struct
  {
    int weights;
    bool rational;
  } cases[] = {{5, true}, {0, false}, {4, false}};
  for (const auto& c : cases)
  {
    std::unique_ptr<CIsffBSplineCurve> made = curveRecord(c.weights, true, false);
    CIsffBSplineCurve& record = *made;
    OdSmartPtr<OdDgBSplineCurve3d> curve =
      OdDgBSplineCurve3d::cast(OdDgDgnV7ToV8Converter::convertBSplineCurve3d(&record, db.get()).get());
    ASSERT_FALSE(curve.isNull());
    int order = 0;
    // Closed starts as the opposite of what is expected, so a getter that left it untouched would
    // fail the test.
    bool rational = false, closed = true;
    OdGePoint3dArray poles;
    OdGeKnotVector knots;
    OdGeDoubleArray weights;
    ASSERT_EQ(curve->getControlPoints(order, rational, closed, poles, knots, weights), eOk);
    EXPECT_EQ(order, 3);
    EXPECT_EQ(rational, c.rational) << c.weights;
    EXPECT_FALSE(closed);
    ASSERT_EQ(poles.size(), 5u);
    // Pole 3 comes from i = 3: x = 3, y = 3 % 2 = 1, and the constant z = 7, which the 3D
    // conversion must keep.
    EXPECT_EQ(poles[3], OdGePoint3d(3, 1, 7));
    if (c.rational)
    {
      ASSERT_EQ(weights.size(), 5u);
      EXPECT_NEAR(weights[2], 0.5, 1e-9);
    }
    EXPECT_TRUE(curve->getCurveDisplayFlag());
    EXPECT_FALSE(curve->getPolygonDisplayFlag());
  }
}

TEST_F(V7BSplineConvert, Curve2dDropsZAndKeepsKnotsAndFlags)
{
  // The display flags are the reverse of those in the test above, so between them the two tests
  // catch flags that are swapped or fixed.
  std::unique_ptr<CIsffBSplineCurve> made = curveRecord(0, false, true);
  CIsffBSplineCurve& record = *made;
  // Interior knots of an open order 3 curve of five poles.
  record.setNumKnots(2);
  record.setKnot(0, 0.25);
  record.setKnot(1, 0.5);
  OdSmartPtr<OdDgBSplineCurve2d> curve = OdDgBSplineCurve2d::cast(OdDgDgnV7ToV8Converter::convertBSplineCurve2d(&record, db.get()).get());
  ASSERT_FALSE(curve.isNull());
  int order = 0;
  bool rational = true, closed = true;
  OdGePoint2dArray poles;
  OdGeKnotVector knots;
  OdGeDoubleArray weights;
  ASSERT_EQ(curve->getControlPoints(order, rational, closed, poles, knots, weights), eOk);
  ASSERT_EQ(poles.size(), 5u);
  // The record holds (1, 1, 7) here; only x and y reach the 2D curve.
  EXPECT_EQ(poles[1], OdGePoint2d(1, 1));
  EXPECT_FALSE(rational);
  // Five poles plus order 3 make eight knots. The record gives just the two interior ones, and the
  // conversion adds three at each end, which puts the interior knots at indices 3 and 4.
  ASSERT_EQ(knots.length(), 8);
  EXPECT_NEAR(knots[3], 0.25, 1e-8);
  EXPECT_NEAR(knots[4], 0.5, 1e-8);
  EXPECT_FALSE(curve->getCurveDisplayFlag());
  EXPECT_TRUE(curve->getPolygonDisplayFlag());
}

TEST_F(V7BSplineConvert, CurveArgumentsAreChecked)
{
  std::unique_ptr<CIsffBSplineCurve> made = curveRecord(0, true, true);
  CIsffBSplineCurve& record = *made;
  // This record has the type number of a B-spline curve but another class, so the number alone
  // must not get it through.
  CIsffShape other(27, 2);
  EXPECT_EQ(codeOf([&] { OdDgDgnV7ToV8Converter::convertBSplineCurve2d(&record, nullptr); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { OdDgDgnV7ToV8Converter::convertBSplineCurve3d(nullptr, db.get()); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { OdDgDgnV7ToV8Converter::convertBSplineCurve3d(&other, db.get()); }), eInvalidInput);
  // The reverse mix-up: a valid curve record handed to the surface conversion is refused as well.
  EXPECT_EQ(codeOf([&] { OdDgDgnV7ToV8Converter::convertBSplineSurface(&record, db.get()); }), eInvalidInput);
}

// A 3 x 2 surface of order 2 in both directions.
std::unique_ptr<CIsffBSplineSurface> surfaceRecord(bool rational)
{
  std::unique_ptr<CIsffBSplineSurface> made(new CIsffBSplineSurface());
  CIsffBSplineSurface& record = *made;
  record.setHeaderWord(0x1801);
  // U: order 2, surface display, rational as asked; V: order 2.
  record.setWords(static_cast<OdUInt16>(0x0010 | (rational ? 0x0040 : 0)), 0x0000);
  record.setNumPoles(3, 2);
  for (OdUInt16 v = 0; v < 2; ++v)
    for (OdUInt16 u = 0; u < 3; ++u)
    {
      // The product as z gives poles (1, 1) and (2, 1) heights 1 and 2 and leaves the others at 0.
      record.setPole(u, v, OdGePoint3d(u, v, u * v));
      // Weights are stored even when the rational bit is clear, so that the test can show they are
      // then ignored.
      record.setWeight(u, v, u == 1 ? 0.5 : 1.0);
    }
  // The two counts differ so that an exchange of U and V would show.
  record.setRuleLines(4, 6);
  return made;
}

TEST_F(V7BSplineConvert, SurfacePolesRunUFastest)
{
  for (bool rational : {false, true})
  {
    std::unique_ptr<CIsffBSplineSurface> made = surfaceRecord(rational);
    CIsffBSplineSurface& record = *made;
    OdSmartPtr<OdDgBSplineSurface> s = OdDgBSplineSurface::cast(OdDgDgnV7ToV8Converter::convertBSplineSurface(&record, db.get()).get());
    ASSERT_FALSE(s.isNull());
    OdUInt8 orderU = 0, orderV = 0;
    // Every output starts at a value other than the expected one, including the rational flag,
    // which starts as the opposite of the case under test.
    bool isRational = !rational, closedU = true, closedV = true;
    OdInt32 nu = 0, nv = 0;
    OdGePoint3dArray poles;
    OdGeDoubleArray weights;
    OdGeKnotVector uKnots, vKnots;
    ASSERT_EQ(s->getBSplineSurfaceData(orderU, orderV, isRational, closedU, closedV, nu, nv, poles, weights, uKnots,
                                       vKnots),
              eOk);
    EXPECT_EQ(orderU, 2);
    EXPECT_EQ(orderV, 2);
    EXPECT_EQ(nu, 3);
    EXPECT_EQ(nv, 2);
    EXPECT_EQ(isRational, rational);
    EXPECT_FALSE(closedU);
    EXPECT_FALSE(closedV);
    ASSERT_EQ(poles.size(), 6u);
    // With U running fastest, pole (u, v) stands at index v * 3 + u, so (1, 1) is at 4 and (2, 1)
    // at 5.
    const OdGePoint3d expected[6] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0),
                                     OdGePoint3d(0, 1, 0), OdGePoint3d(1, 1, 1), OdGePoint3d(2, 1, 2)};
    for (unsigned i = 0; i < 6; ++i)
      EXPECT_EQ(poles[i], expected[i]) << i;
    // Without the rational bit the record's weights are not taken.
    if (rational)
    {
      ASSERT_EQ(weights.size(), 6u);
      // Index 4 is pole (1, 1), whose weight is 0.5. Were V to run fastest, index 4 would be pole
      // (2, 0) with weight 1, and the check would fail.
      EXPECT_NEAR(weights[4], 0.5, 1e-9);
    }
    else
      EXPECT_TRUE(weights.isEmpty());
    EXPECT_EQ(s->getBoundariesCount(), 0u);
    OdUInt32 rules = 0;
    s->getNumberOfRuleLinesU(rules);
    EXPECT_EQ(rules, 4u);
    s->getNumberOfRuleLinesV(rules);
    EXPECT_EQ(rules, 6u);
    // These accessors count bits from one: bit 5 is 0x0010, the surface display bit set in the
    // record, and bit 6 is 0x0020.
    EXPECT_TRUE(s->getUPropertyBit5());
    EXPECT_FALSE(s->getUPropertyBit6());
  }
}

TEST_F(V7BSplineConvert, SurfaceBoundariesInOrder)
{
  std::unique_ptr<CIsffBSplineSurface> made = surfaceRecord(false);
  CIsffBSplineSurface& record = *made;
  // The number of boundaries comes first, then the point count of each, then the points, since
  // each step addresses what the one before it set up.
  record.setNumBoundaries(2);
  record.setBoundaryPointCount(0, 3);
  record.setBoundaryPointCount(1, 4);
  const double u0[3][2] = {{0.1, 0.1}, {0.9, 0.1}, {0.5, 0.9}};
  for (OdUInt32 i = 0; i < 3; ++i)
    record.setBoundaryPoint(0, i, u0[i][0], u0[i][1]);
  const double u1[4][2] = {{0.2, 0.2}, {0.4, 0.2}, {0.4, 0.4}, {0.2, 0.4}};
  for (OdUInt32 i = 0; i < 4; ++i)
    record.setBoundaryPoint(1, i, u1[i][0], u1[i][1]);
  // Polygon display instead of surface display.
  record.setWords(0x0020, 0x0000);
  // The words written just above replace those from surfaceRecord as a whole. The rational bit
  // stays clear because this record was made without it.
  OdSmartPtr<OdDgBSplineSurface> s = OdDgBSplineSurface::cast(OdDgDgnV7ToV8Converter::convertBSplineSurface(&record, db.get()).get());
  ASSERT_FALSE(s.isNull());
  ASSERT_EQ(s->getBoundariesCount(), 2u);
  std::vector<OdGePoint2d> points;
  // Boundary 1 is read before boundary 0 into the same array, so the second call has to replace
  // the first result.
  ASSERT_EQ(s->getBoundary(1, points), eOk);
  // At least the four given points must be there; the check allows the element to hold more.
  ASSERT_GE(points.size(), 4u);
  EXPECT_NEAR(points[2].x, 0.4, 1e-9);
  EXPECT_NEAR(points[2].y, 0.4, 1e-9);
  ASSERT_EQ(s->getBoundary(0, points), eOk);
  ASSERT_GE(points.size(), 3u);
  EXPECT_NEAR(points[1].x, 0.9, 1e-9);
  EXPECT_FALSE(s->getUPropertyBit5());
  EXPECT_TRUE(s->getUPropertyBit6());
}

TEST_F(V7BSplineConvert, SurfaceWithoutPoleRowsFails)
{
  // No pole counts are set on this record, so the conversion has no row to take poles from and
  // fails with an index error.
  CIsffBSplineSurface record;
  record.setHeaderWord(0x1801);
  EXPECT_EQ(codeOf([&] { OdDgDgnV7ToV8Converter::convertBSplineSurface(&record, db.get()); }), eInvalidIndex);
  // The same record without a database gives eInvalidInput instead, so the arguments are checked
  // before the poles are touched.
  EXPECT_EQ(codeOf([&] { OdDgDgnV7ToV8Converter::convertBSplineSurface(&record, nullptr); }), eInvalidInput);
}
} // namespace
