// The fill shell of a closed B-spline curve that crosses itself: the regions
// it winds round an odd number of times, kept per deviation.
#include <cmath>
#include <cstdlib>

#include "CurveFixtures.h"
#include "OdGeMatrix3d.h"

using namespace bsctest;

TEST_F(CurveInDatabase, ACrossingCurveFillsTheRegionsItWindsRoundOddly)
{
  // A closed order-2 curve along a tilted bow tie: two triangles of area 1.
  const OdGeMatrix3d tilt = OdGeMatrix3d::rotation(0.7, OdGeVector3d(0, 1, 0), OdGePoint3d(1, 1, 0));
  std::vector<OdGePoint3d> corners = {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}};
  for (OdGePoint3d& p : corners)
    p.transformBy(tilt);
  ASSERT_EQ(curve->setControlPoints(2, false, true, pts3(corners), OdGeKnotVector(), OdGeDoubleArray()), eOk);
  ASSERT_TRUE(curve->impl().isSelfIntersecting());
  OdGePoint3dArray v;
  std::vector<OdInt32> f;
  ASSERT_TRUE(curve->impl().getFillShell(v, f, 0.01));
  const OdGeVector3d normal = OdGeVector3d(0, 0, 1).transformBy(tilt);
  double area = 0;
  std::size_t regions = 0;
  for (std::size_t at = 0; at < f.size(); at += 1 + std::abs(f[at]), ++regions)
  {
    const OdInt32 n = std::abs(f[at]);
    OdGeVector3d sum;
    for (OdInt32 k = 0; k < n; ++k)
      sum += v[f[at + 1 + k]].asVector().crossProduct(v[f[at + 1 + (k + 1) % n]].asVector());
    area += (f[at] < 0 ? -0.5 : 0.5) * std::fabs(sum.dotProduct(normal));
  }
  EXPECT_EQ(regions, 2u);
  EXPECT_NEAR(area, 2.0, 1e-6);
  for (const OdGePoint3d& p : v)
    EXPECT_NEAR((p - corners[0]).dotProduct(normal), 0.0, 1e-9);
  // Kept: the same deviation gives the same shell.
  OdGePoint3dArray again;
  std::vector<OdInt32> againFaces;
  ASSERT_TRUE(curve->impl().getFillShell(again, againFaces, 0.01));
  EXPECT_EQ(again, v);
  EXPECT_EQ(againFaces, f);
}

TEST_F(CurveInDatabase, AShadedCrossingCurveDrawsItsEvenOddShell)
{
  ASSERT_EQ(curve->setControlPoints(2, false, true, pts3({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}),
                                    OdGeKnotVector(), OdGeDoubleArray()),
            eOk);
  EXPECT_TRUE(curve->impl().isPlanarCached());
  {
    OdGePoint3dArray v;
    std::vector<OdInt32> f;
    EXPECT_TRUE(curve->impl().isSelfIntersecting());
    ASSERT_TRUE(curve->impl().getFillShell(v, f, 0.01));
    EXPECT_NE(f[0], OdInt32(v.size())) << "single face";
  }
  dgntest::RecordingDraw shaded(kOdGiHideOrShadeCommand);
  shaded.setDeviation(0.01);
  curve->worldDraw(&shaded);
  std::size_t shells = 0;
  for (const dgntest::DrawnPrimitive& p : shaded.drawn())
    if (p.kind == "shell")
    {
      ++shells;
      std::size_t regions = 0;
      for (std::size_t at = 0; at < p.faces.size(); at += 1 + std::abs(p.faces[at]))
        ++regions;
      EXPECT_EQ(regions, 2u);
    }
  EXPECT_EQ(shells, 1u);
}

TEST_F(CurveInDatabase, AClosedCurveThatEnclosesNoAreaHasNoFillShell)
{
  // Every sample lies on one line: the outline bounds nothing.
  ASSERT_EQ(curve->setControlPoints(2, false, true, pts3({{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}), OdGeKnotVector(),
                                    OdGeDoubleArray()),
            eOk);
  OdGePoint3dArray v;
  std::vector<OdInt32> f;
  EXPECT_FALSE(curve->impl().getFillShell(v, f, 0.01));
  EXPECT_TRUE(f.empty());
  // Asked again with the same deviation, the kept answer stands.
  EXPECT_FALSE(curve->impl().getFillShell(v, f, 0.01));

  // A square in a tilted plane: one face of area 4 in that plane, worked
  // out again after the curve moves.
  const OdGeMatrix3d tilt = OdGeMatrix3d::rotation(0.4, OdGeVector3d(1, 1, 0).normal(), OdGePoint3d(0, 0, 0));
  std::vector<OdGePoint3d> corners = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  for (OdGePoint3d& p : corners)
    p.transformBy(tilt);
  ASSERT_EQ(curve->setControlPoints(2, false, true, pts3(corners), OdGeKnotVector(), OdGeDoubleArray()), eOk);
  curve->impl().invalidateFillShell();
  ASSERT_TRUE(curve->impl().getFillShell(v, f, 0.01));
  const OdGeVector3d normal = OdGeVector3d(0, 0, 1).transformBy(tilt);
  auto area = [&](const OdGePoint3dArray& pts, const std::vector<OdInt32>& faces) {
    double sum = 0;
    for (std::size_t at = 0; at < faces.size(); at += 1 + std::abs(faces[at]))
    {
      const OdInt32 n = std::abs(faces[at]);
      OdGeVector3d c;
      for (OdInt32 k = 0; k < n; ++k)
        c += pts[faces[at + 1 + k]].asVector().crossProduct(pts[faces[at + 1 + (k + 1) % n]].asVector());
      sum += (faces[at] < 0 ? -0.5 : 0.5) * std::fabs(c.dotProduct(normal));
    }
    return sum;
  };
  EXPECT_NEAR(area(v, f), 4.0, 1e-6);
  for (const OdGePoint3d& p : v)
    EXPECT_NEAR((p - corners[0]).dotProduct(normal), 0.0, 1e-9);
  ASSERT_EQ(curve->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
  ASSERT_TRUE(curve->impl().getFillShell(v, f, 0.01));
  EXPECT_NEAR(area(v, f), 16.0, 1e-6);
}
