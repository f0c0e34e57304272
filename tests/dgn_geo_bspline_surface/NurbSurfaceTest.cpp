#include <gtest/gtest.h>

#include <cmath>

#include "OdError.h"
#include "OdGeNurbCurve3d.h"
#include "OdGeNurbSurface.h"

namespace
{
OdGeKnotVector knots(std::initializer_list<double> k) { return OdGeKnotVector(int(k.size()), std::data(k), 1e-9); }

// A bicubic Bezier patch (V fastest) with a bump, and a quarter cylinder
// (rational quadratic in U, linear in V) of radius 2.
OdGeNurbSurface bump()
{
  OdGePoint3dArray p;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      p.append(OdGePoint3d(i, j, (i == 1 || i == 2) && (j == 1 || j == 2) ? 2.0 : 0.0));
  return OdGeNurbSurface(3, 3, 1, 1, 4, 4, p, OdGeDoubleArray(), knots({0, 0, 0, 0, 1, 1, 1, 1}),
                         knots({0, 0, 0, 0, 1, 1, 1, 1}));
}

OdGeNurbSurface quarterCylinder()
{
  OdGePoint3dArray p;
  OdGeDoubleArray w;
  const OdGePoint3d arc[3] = {OdGePoint3d(2, 0, 0), OdGePoint3d(2, 2, 0), OdGePoint3d(0, 2, 0)};
  const double aw[3] = {1, std::sqrt(0.5), 1};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j)
    {
      p.append(arc[i] + OdGeVector3d(0, 0, 5.0 * j));
      w.append(aw[i]);
    }
  return OdGeNurbSurface(2, 1, 1, 1, 3, 2, p, w, knots({0, 0, 0, 1, 1, 1}), knots({0, 0, 1, 1}));
}
} // namespace

TEST(NurbSurface, EvaluatesTheRationalCylinderExactly)
{
  const OdGeNurbSurface s = quarterCylinder();
  for (double u : {0.0, 0.1, 0.37, 0.5, 0.9, 1.0})
    for (double v : {0.0, 0.5, 1.0})
    {
      const OdGePoint3d p = s.evalPoint(OdGePoint2d(u, v));
      EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-12);
      EXPECT_NEAR(p.z, 5.0 * v, 1e-12);
      // The normal is radial.
      const OdGeVector3d n = s.normal(OdGePoint2d(u, v));
      EXPECT_NEAR(std::fabs(n.dotProduct(OdGeVector3d(p.x, p.y, 0) / 2.0)), 1.0, 1e-9);
    }
}

TEST(NurbSurface, DerivativesMatchDifferences)
{
  for (const OdGeNurbSurface& s : {bump(), quarterCylinder()})
    for (double u : {0.2, 0.55})
      for (double v : {0.3, 0.8})
      {
        OdGeVector3dArray d;
        s.evalPoint(OdGePoint2d(u, v), 2, d);
        ASSERT_EQ(d.size(), 5u);
        const double h = 1e-5;
        const OdGeVector3d du = (s.evalPoint(OdGePoint2d(u + h, v)) - s.evalPoint(OdGePoint2d(u - h, v))) / (2 * h);
        const OdGeVector3d dv = (s.evalPoint(OdGePoint2d(u, v + h)) - s.evalPoint(OdGePoint2d(u, v - h))) / (2 * h);
        EXPECT_LT((d[0] - du).length(), 1e-6);
        EXPECT_LT((d[1] - dv).length(), 1e-6);
        OdGeVector3dArray a, b;
        s.evalPoint(OdGePoint2d(u, v + h), 1, a);
        s.evalPoint(OdGePoint2d(u, v - h), 1, b);
        EXPECT_LT((d[3] - (a[0] - b[0]) / (2 * h)).length(), 1e-5); // Suv
        EXPECT_LT((d[4] - (a[1] - b[1]) / (2 * h)).length(), 1e-5); // Svv
      }
}

TEST(NurbSurface, IsolinesAreTheSurfaceAndParamOfFindsPoints)
{
  for (const OdGeNurbSurface& s : {bump(), quarterCylinder()})
  {
    OdGeNurbCurve3d cu, cv;
    s.computeUIsoLine(0.3, cu);
    s.computeVIsoLine(0.6, cv);
    for (double t : {0.0, 0.25, 0.7, 1.0})
    {
      EXPECT_LT(cu.evalPoint(t).distanceTo(s.evalPoint(OdGePoint2d(0.3, t))), 1e-12);
      EXPECT_LT(cv.evalPoint(t).distanceTo(s.evalPoint(OdGePoint2d(t, 0.6))), 1e-12);
    }
    const OdGePoint3d target = s.evalPoint(OdGePoint2d(0.42, 0.77));
    const OdGePoint2d uv = s.paramOf(target);
    EXPECT_LT(s.evalPoint(uv).distanceTo(target), 1e-9);
    EXPECT_TRUE(s.isOn(target));
    EXPECT_FALSE(s.isOn(target + s.normal(uv) * 0.5));
  }
}

TEST(NurbSurface, RefusesInconsistentDefinitionsAndKeepsItsOwn)
{
  OdGeNurbSurface s = bump();
  const OdGePoint3d before = s.evalPoint(OdGePoint2d(0.5, 0.5));
  OdGePoint3dArray p;
  p.resize(16, OdGePoint3d());
  OdGePoint3dArray nan = p;
  nan[3].x = std::nan("");
  OdGeDoubleArray badWeights;
  badWeights.resize(16, 1.0);
  badWeights[2] = 0.0;
  const OdGeKnotVector k = knots({0, 0, 0, 0, 1, 1, 1, 1});
  struct Case
  {
    int degU, numU;
    OdGePoint3dArray points;
    OdGeDoubleArray weights;
    OdGeKnotVector ku;
  } cases[] = {
      {3, 4, p, OdGeDoubleArray(), knots({0, 0, 0, 1, 1, 1, 1})},       // knot count
      {3, 4, p, OdGeDoubleArray(), knots({0, 0, 0, 0, 0, 0, 0, 0})},    // empty domain
      {3, 4, p, OdGeDoubleArray(), knots({0, 0, 0, 0.5, 0.4, 1, 1, 1})}, // decreasing
      {3, 4, nan, OdGeDoubleArray(), k},                                 // NaN point
      {3, 4, p, badWeights, k},                                          // zero weight
      {0, 4, p, OdGeDoubleArray(), k},                                   // degree
      {3, 5, p, OdGeDoubleArray(), knots({0, 0, 0, 0, .5, 1, 1, 1, 1})}, // point count
  };
  for (const Case& c : cases)
  {
    EXPECT_THROW(s.set(c.degU, 3, 1, 1, c.numU, 4, c.points, c.weights, c.ku, k), OdError);
    EXPECT_EQ(s.evalPoint(OdGePoint2d(0.5, 0.5)), before);
  }
  OdGeNurbSurface empty;
  EXPECT_THROW(empty.evalPoint(OdGePoint2d(0, 0)), OdError);
  EXPECT_THROW(s.evalPoint(OdGePoint2d(std::nan(""), 0)), OdError);
}
