// The record objects of linear, arc, cone, surface and B-spline elements
// through their interfaces: values, packed words and index errors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "OdError.h"
#include "v7io/IsffRecordsList.h"
#include "v7io/bspline/IsffBSpline.h"
#include "v7io/linear/IsffLinear.h"
#include "v7io/linear/IsffSolids.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

TEST(V7LinearRecords, ShapeVerticesAndIndexErrors)
{
  CIsffShape shape(6, 3);
  EXPECT_EQ(shape.getType(), 6);
  EXPECT_EQ(shape.getNumPoints(), 3);
  EXPECT_EQ(shape.getPoint(2), OdGePoint3d(0, 0, 0));
  shape.setPoint(1, OdGePoint3d(1, 2, 3));
  EXPECT_EQ(shape.getPoint(1), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(codeOf([&] { shape.getPoint(3); }), eInvalidIndex);
  EXPECT_EQ(codeOf([&] { shape.setPoint(3, OdGePoint3d(9, 9, 9)); }), eInvalidIndex);
  shape.setNumPoints(5);
  EXPECT_EQ(shape.getNumPoints(), 5);
  EXPECT_EQ(shape.getPoint(4), OdGePoint3d(0, 0, 0));
  EXPECT_EQ(shape.getPoint(1), OdGePoint3d(1, 2, 3));
  shape.setNumPoints(-1);
  EXPECT_EQ(shape.getNumPoints(), 0);

  CIsffLine line;
  EXPECT_EQ(line.getNumPoints(), 2);
  I_dgRecHeader* asRecord = &line;
  EXPECT_EQ(asRecord->getTypedInterface(), static_cast<void*>(static_cast<I_dgShape*>(&line)));
}

// The stored sweep is sign and magnitude; tiny sweeps keep 1e-7.
TEST(V7LinearRecords, ArcAnglesFromStoredValues)
{
  struct Case
  {
    OdInt32 start;
    OdUInt32 sweep;
    double startRadians;
    double sweepRadians;
  } cases[] = {
    {0, 0, 0.0, 0.0},
    {360000 * 90, 360000 * 90, kPi / 2, kPi / 2},
    {-360000 * 45, 0x80000000u | (360000u * 90u), -kPi / 4, -kPi / 2},
    {0, 1, 0.0, 1e-7},
    {0, 2, 0.0, 1e-7},
    {0, 0x80000001u, 0.0, -1e-7},
    {0, 0x80000000u, 0.0, 0.0},
  };
  for (const Case& c : cases)
  {
    CIsffArc arc;
    arc.setStoredAngles(c.start, c.sweep);
    EXPECT_NEAR(arc.getStartAngle(), c.startRadians, 1e-12) << c.start;
    EXPECT_NEAR(arc.getSweepAngle(), c.sweepRadians, 1e-15) << c.sweep;
  }
}

TEST(V7LinearRecords, ArcAngleSettersStoreUnits)
{
  struct Case
  {
    double radians;
    OdUInt32 storedSweep;
    OdInt32 storedStart;
  } cases[] = {
    {-kPi, 0x80000000u | (180u * 360000u), -180 * 360000},
    {kPi / 2, 90u * 360000u, 90 * 360000},
    {0.0, 0u, 0},
  };
  for (const Case& c : cases)
  {
    CIsffArc arc(16);
    arc.setSweepAngle(c.radians);
    arc.setStartAngle(c.radians);
    EXPECT_EQ(arc.storedSweepAngle(), c.storedSweep) << c.radians;
    EXPECT_EQ(arc.storedStartAngle(), c.storedStart) << c.radians;
    EXPECT_NEAR(arc.getSweepAngle(), c.radians, 1e-9);
  }
  // A record for writing: type 16, level 1, deleted until placed.
  CIsffArc arc(16);
  EXPECT_EQ(arc.headerWord(), 0x9001);
  EXPECT_EQ(arc.getRotation(), OdGeMatrix3d());
  EXPECT_EQ(arc.getPrimaryAxis(), 0.0);
}

TEST(V7LinearRecords, ArcPointAtAngle)
{
  CIsffArc arc;
  arc.setPrimaryAxis(4.0);
  arc.setSecondaryAxis(2.0);
  arc.setOrigin(OdGePoint3d(10, 20, 5));
  // The point of the ellipse in direction 0 and pi/2 from its centre.
  EXPECT_TRUE(arc.getPointAtAngle(0.0).isEqualTo(OdGePoint3d(14, 20, 5)));
  EXPECT_TRUE(arc.getPointAtAngle(kPi / 2).isEqualTo(OdGePoint3d(10, 22, 5)));
  // Turned by 90 degrees: the primary axis along +y.
  OdGeMatrix3d turn;
  turn[0][0] = 0;
  turn[0][1] = -1;
  turn[1][0] = 1;
  turn[1][1] = 0;
  arc.setRotation(turn);
  EXPECT_TRUE(arc.getPointAtAngle(0.0).isEqualTo(OdGePoint3d(10, 24, 5)));
  // Direction 45 degrees of an unturned 4 x 2 ellipse: the point where
  // the ray meets the curve, (x, x) with x^2 / 16 + x^2 / 4 = 1.
  arc.setRotation(OdGeMatrix3d());
  const double x = std::sqrt(16.0 / 5.0);
  EXPECT_TRUE(arc.getPointAtAngle(kPi / 4).isEqualTo(OdGePoint3d(10 + x, 20 + x, 5)));
}

TEST(V7LinearRecords, ConeWord)
{
  CIsffCone3D cone;
  cone.setConeWord(0x8003);
  EXPECT_EQ(cone.getConeType(), 3);
  EXPECT_EQ(cone.getFlagBit15(), 1);
  cone.setConeType(12);
  EXPECT_EQ(cone.coneWord(), 0x8004);
  cone.setFlagBit15(false);
  EXPECT_EQ(cone.coneWord(), 0x0004);
  cone.setFlagBit15(true);
  EXPECT_EQ(cone.getFlagBit15(), 1);
}

TEST(V7LinearRecords, SurfaceKindBytes)
{
  CIsffSurface3D surface;
  surface.setSurfaceType(7);
  surface.setBoundaryElementCount(2);
  EXPECT_EQ(surface.getSurfaceType(), 7);
  EXPECT_EQ(surface.getBoundaryElementCount(), 2);
  I_dgRecHeader* record = &surface;
  EXPECT_EQ(record->getRecordsList(), static_cast<I_dgRecordsList*>(&surface));
}

TEST(V7LinearRecords, BSplineCurveWord)
{
  CIsffBSplineCurve curve;
  EXPECT_EQ(curve.curveWord(), 17);
  EXPECT_EQ(curve.getOrder(), 3);
  EXPECT_TRUE(curve.isCurveDisplayed());
  curve.setCurveWord(0x0085);
  EXPECT_EQ(curve.getOrder(), 7);
  EXPECT_TRUE(curve.isClosed());
  EXPECT_FALSE(curve.isRational());
  EXPECT_EQ(curve.getCurveType(), 0);
  curve.setOrder(2);
  EXPECT_EQ(curve.curveWord(), 0x0080);
  curve.setCurveType(0xA5);
  curve.setRational(true);
  curve.setPolygonDisplayed(true);
  EXPECT_EQ(curve.curveWord(), 0xA5E0);
}

TEST(V7LinearRecords, BSplineKnotsAndWeightsScale)
{
  CIsffBSplineCurve curve;
  curve.knots().push_back(1073741824);
  EXPECT_DOUBLE_EQ(curve.getKnot(0), 0.5000000002328306);
  curve.setKnot(0, 0.5);
  EXPECT_EQ(curve.knots()[0], 1073741823);
  curve.setNumWeights(2);
  curve.setWeight(1, -1.0);
  EXPECT_EQ(curve.weights()[1], -2147483647);
  EXPECT_DOUBLE_EQ(curve.getWeight(1), -1.0);
  EXPECT_EQ(codeOf([&] { curve.getKnot(1); }), eInvalidIndex);
  EXPECT_EQ(codeOf([&] { curve.setWeight(2, 1.0); }), eInvalidIndex);
  EXPECT_EQ(codeOf([&] { curve.getPole(0); }), eInvalidIndex);
}

// Open curves clamp the pole index, closed ones wrap it round.
TEST(V7LinearRecords, BSplinePoleSetterWrapsOrClamps)
{
  struct Case
  {
    bool closed;
    int index;
    unsigned set;
  } cases[] = {
    {false, -1, 0}, {false, 7, 4}, {false, 2, 2}, {true, 7, 2}, {true, 4, 4}, {true, -1, 4}, {true, -6, 4},
  };
  for (const Case& c : cases)
  {
    CIsffBSplineCurve curve;
    curve.setNumPoles(5);
    curve.setClosed(c.closed);
    curve.setPole(c.index, OdGePoint3d(1, 2, 3));
    for (unsigned i = 0; i < 5; ++i)
      EXPECT_EQ(curve.getPole(i), i == c.set ? OdGePoint3d(1, 2, 3) : OdGePoint3d(0, 0, 0))
        << c.closed << " " << c.index << " " << i;
  }
  CIsffBSplineCurve empty;
  EXPECT_EQ(codeOf([&] { empty.setPole(0, OdGePoint3d()); }), eInvalidIndex);
}

TEST(V7LinearRecords, BSplineSurfaceFlags)
{
  CIsffBSplineSurface surface;
  surface.setWords(0x00C2, 0x0083);
  EXPECT_EQ(surface.getFlags(), 0x70A4);
  // The flags written back: the U word's high byte cleared, the V word's
  // bits 4-6 cleared and its high byte 0xB2.
  surface.setWords(0xFFFF, 0x0070);
  surface.setFlags(0x70A4);
  EXPECT_EQ(surface.uWord(), 0x00C2);
  EXPECT_EQ(surface.vWord(), 0xB283);
  EXPECT_EQ(surface.getFlags(), 0x70A4);
}

TEST(V7LinearRecords, BSplineSurfaceValues)
{
  CIsffBSplineSurface surface;
  OdUInt16 u = 0, v = 0;
  EXPECT_EQ(codeOf([&] { surface.getNumPoles(u, v); }), eInvalidIndex);
  EXPECT_EQ(surface.getWeight(3, 7), 1.0);
  surface.setNumPoles(3, 2);
  surface.getNumPoles(u, v);
  EXPECT_EQ(u, 3);
  EXPECT_EQ(v, 2);
  surface.setPole(2, 1, OdGePoint3d(5, 6, 7));
  EXPECT_EQ(surface.getPole(2, 1), OdGePoint3d(5, 6, 7));
  EXPECT_EQ(codeOf([&] { surface.getPole(3, 0); }), eInvalidIndex);
  EXPECT_EQ(codeOf([&] { surface.getPole(0, 2); }), eInvalidIndex);
  surface.setWeight(1, 0, 0.25);
  EXPECT_NEAR(surface.getWeight(1, 0), 0.25, 1e-9);
  EXPECT_EQ(surface.getWeight(0, 0), 0.0);

  surface.setNumKnots(2, 1);
  surface.setUKnot(1, 0.75);
  surface.setVKnot(0, 0.5);
  OdUInt16 ku = 0, kv = 0;
  surface.getNumKnots(ku, kv);
  EXPECT_EQ(ku, 2);
  EXPECT_EQ(kv, 1);
  EXPECT_NEAR(surface.getUKnot(1), 0.75, 1e-9);
  EXPECT_NEAR(surface.getVKnot(0), 0.5, 1e-9);
  EXPECT_EQ(codeOf([&] { surface.getVKnot(1); }), eInvalidIndex);

  surface.setNumBoundaries(2);
  surface.setBoundaryPointCount(1, 3);
  surface.setBoundaryPoint(1, 2, 0.25, 0.5);
  EXPECT_EQ(surface.getNumBoundaries(), 2);
  EXPECT_EQ(surface.getBoundaryPointCount(0), 0);
  EXPECT_EQ(surface.getBoundaryPointCount(1), 3);
  double bu = 0, bv = 0;
  surface.getBoundaryPoint(1, 2, bu, bv);
  EXPECT_NEAR(bu, 0.25, 1e-9);
  EXPECT_NEAR(bv, 0.5, 1e-9);
  EXPECT_EQ(codeOf([&] { surface.getBoundaryPoint(1, 3, bu, bv); }), eInvalidIndex);
  EXPECT_EQ(codeOf([&] { surface.getBoundaryPointCount(2); }), eInvalidIndex);

  surface.setRuleLines(4, 9);
  EXPECT_EQ(surface.getURuleLines(), 4);
  EXPECT_EQ(surface.getVRuleLines(), 9);
}

// Records for writing, made by a list through the kinds' makers.
TEST(V7LinearRecords, ListsMakeRecordsForWriting)
{
  CIsffRecordsList list;
  struct Case
  {
    OdUInt16 type;
    int vertices;
  } shapes[] = {{3, 2}, {4, 2}, {6, 0}, {11, 0}};
  for (const Case& c : shapes)
  {
    CRecHeader* record = list.Create(c.type, 1);
    EXPECT_EQ(record->getType(), c.type);
    I_dgShape* shape = dynamic_cast<I_dgShape*>(record);
    ASSERT_NE(shape, nullptr) << c.type;
    EXPECT_EQ(shape->getNumPoints(), c.vertices) << c.type;
  }
  EXPECT_EQ(list.Create(23, 1)->headerWord(), 0x9701);
  EXPECT_NE(dynamic_cast<CIsffCone3D*>(list.getAt(list.getCount() - 1)), nullptr);
  EXPECT_EQ(list.Create(27, 1)->headerWord(), 0x9B01);
  EXPECT_NE(dynamic_cast<CIsffBSplineCurve*>(list.getAt(list.getCount() - 1)), nullptr);
  EXPECT_NE(dynamic_cast<CIsffBSplineSurface*>(list.Create(24, 3)), nullptr);
  EXPECT_EQ(list.getAt(list.getCount() - 1)->headerWord(), 0x1803);
  for (OdUInt16 type : {18, 19})
  {
    CIsffSurface3D* s = dynamic_cast<CIsffSurface3D*>(list.Create(type, 1));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->headerWord(), type == 18 ? 0x9201 : 0x9301);
    EXPECT_TRUE(s->getProperties() & 0x0800);
    ASSERT_EQ(s->getAttributes().size(), 1u);
    EXPECT_TRUE(s->getAttributes()[0]->isDatabaseLinkage());
  }
  for (OdUInt16 type : {12, 14})
  {
    CRecHeader* complex = list.Create(type, 1);
    EXPECT_EQ(complex->getType(), type);
    EXPECT_NE(dynamic_cast<CIsffComplexShape*>(complex), nullptr);
    EXPECT_NE(complex->getRecordsList(), nullptr);
  }
  for (OdUInt16 type : {15, 16})
    EXPECT_NE(dynamic_cast<CIsffArc*>(list.Create(type, 1)), nullptr);
}
} // namespace
