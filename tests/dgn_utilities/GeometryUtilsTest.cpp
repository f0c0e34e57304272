// Shared geometry: normals, coplanarity, areas, coincident points and the
// clean-up of coordinates and angles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "linkages/DgGeometryUtils.h"
#include "OdError.h"

namespace
{
// Compares component by component within 1e-12, because computed normals carry rounding errors.
void expectVec(const OdGeVector3d& v, double x, double y, double z)
{
  EXPECT_NEAR(v.x, x, 1e-12);
  EXPECT_NEAR(v.y, y, 1e-12);
  EXPECT_NEAR(v.z, z, 1e-12);
}
typedef std::vector<OdGePoint3d> Pts;
} // namespace

TEST(DgGeometryUtils, PointListNormals)
{
  const double lt = 1e-10, at = 1e-10;
  // By the right-hand rule these points face +z. With true the opposite direction comes back, -z
  // here and +z for the reversed order below, while with false both orders face up.
  const Pts ccw = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  expectVec(computePointListNormal(ccw, false, lt, at), 0, 0, 1);
  expectVec(computePointListNormal(ccw, true, lt, at), 0, 0, -1);
  const Pts cw = {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}};
  expectVec(computePointListNormal(cw, false, lt, at), 0, 0, 1);
  expectVec(computePointListNormal(cw, true, lt, at), 0, 0, 1);
  // In a vertical plane z is zero and cannot decide which way is up. The two settings of the flag
  // then give opposite normals, (0, 1, 0) and (0, -1, 0).
  const Pts vertical = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}};
  expectVec(computePointListNormal(vertical, true, lt, at), 0, 1, 0);
  expectVec(computePointListNormal(vertical, false, lt, at), 0, -1, 0);
  // Points on one line do not define a plane, so an axis perpendicular to the line is returned: z
  // for a line along x, but x for a line along z. One point or none gives z.
  expectVec(computePointListNormal({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, false, lt, at), 0, 0, 1);
  expectVec(computePointListNormal({{0, 0, 0}, {0, 0, 2}, {0, 0, 5}}, false, lt, at), 1, 0, 0);
  expectVec(computePointListNormal({{4, 4, 4}}, false, lt, at), 0, 0, 1);
  expectVec(computePointListNormal({}, false, lt, at), 0, 0, 1);

  // An improbable starting value shows that the output is left untouched when the function returns
  // false.
  OdGeVector3d n(7, 7, 7);
  EXPECT_FALSE(tryComputePointListNormal({{4, 4, 4}}, false, n, lt, at));
  EXPECT_FALSE(tryComputePointListNormal({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false, n, lt, at));
  expectVec(n, 7, 7, 7);
  EXPECT_TRUE(tryComputePointListNormal(ccw, false, n, lt, at));
  expectVec(n, 0, 0, 1);
  // Only a negative z is turned: the vertical plane keeps (0, 1, 0).
  EXPECT_TRUE(tryComputePointListNormal(vertical, false, n, lt, at));
  expectVec(n, 0, 1, 0);
  // An empty list throws here, whereas computePointListNormal answers with the z axis.
  EXPECT_THROW(tryComputePointListNormal({}, false, n, lt, at), OdError);
}

TEST(DgGeometryUtils, CoplanarityAndArea)
{
  const double tol = 1e-3;
  // Three points always share a plane, however far apart they lie.
  const OdGePoint3d three[] = {{0, 0, 0}, {1, 0, 0}, {0, 5, 9}};
  EXPECT_TRUE(arePointsCoplanar(3, three, tol));
  OdGePoint3d square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  EXPECT_TRUE(arePointsCoplanar(4, square, tol));
  // Raises the fourth corner by 0.002, twice the tolerance.
  square[3].z = 2 * tol;
  EXPECT_FALSE(arePointsCoplanar(4, square, tol));

  const Pts open = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // Repeating the first point at the end adds no area, so open and closed outlines give the same
  // result. The unit square has area 1, doubled to 2, and the opposite normal turns the sign.
  Pts closed = open;
  closed.push_back(open.front());
  EXPECT_NEAR(computeDoubledSignedArea(open, OdGeVector3d(0, 0, 1)), 2.0, 1e-12);
  EXPECT_NEAR(computeDoubledSignedArea(closed, OdGeVector3d(0, 0, 1)), 2.0, 1e-12);
  EXPECT_NEAR(computeDoubledSignedArea(open, OdGeVector3d(0, 0, -1)), -2.0, 1e-12);
  // The same square standing in the xz plane, seen along -y.
  const Pts standing = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
  EXPECT_NEAR(computeDoubledSignedArea(standing, OdGeVector3d(0, -1, 0)), 2.0, 1e-12);
  // A single point has no area and gives 0, but an empty list throws.
  EXPECT_EQ(computeDoubledSignedArea({{3, 3, 3}}, OdGeVector3d(0, 0, 1)), 0.0);
  EXPECT_THROW(computeDoubledSignedArea({}, OdGeVector3d(0, 0, 1)), OdError);
}

TEST(DgGeometryUtils, CoincidentPointsAnglesAndClamping)
{
  const Pts pts = {{0, 0, 0}, {0, 0, 0.0001}, {1, 0, 0}, {1, 1, 0}};
  // The second point lies 0.0001 from the first, under the 0.001 tolerance, and is dropped.
  const Pts cleaned = removeCoincidentPoints(pts, 0.001, 0.01);
  ASSERT_EQ(cleaned.size(), 3u);
  EXPECT_EQ(cleaned[1], OdGePoint3d(1, 0, 0));
  const Pts twoDistinct = {{0, 0, 0}, {0, 0, 0.0001}, {1, 0, 0}};
  // Dropping the near duplicate would leave only two points, so the list comes back as it was,
  // duplicate included.
  EXPECT_EQ(removeCoincidentPoints(twoDistinct, 0.001, 0.01), twoDistinct);
  EXPECT_TRUE(removeCoincidentPoints({}, 1, 1).empty());
  const std::vector<OdGePoint2d> flat = {{0, 0}, {0, 0}, {2, 0}, {2, 2}, {2, 2}};
  EXPECT_EQ(removeCoincidentPoints2d(flat, 0.1, 0.1).size(), 3u);

  const double twoPi = 2 * std::acos(-1.0);
  EXPECT_NEAR(normalizeAngle(twoPi + 0.5), 0.5, 1e-12);
  // The sign is kept: a negative angle is reduced towards zero and not moved into the positive
  // range.
  EXPECT_NEAR(normalizeAngle(-twoPi - 0.5), -0.5, 1e-12);
  // An angle this large is replaced by 0 and not reduced by whole turns.
  EXPECT_EQ(normalizeAngle(2e10), 0.0);

  double v = 2e100;
  // The old value is returned and the variable itself becomes 0, not the nearest permitted value.
  EXPECT_EQ(clampCoordinate(v), 2e100);
  EXPECT_EQ(v, 0.0);
  // Not-a-number passes through without being replaced.
  double nan = std::numeric_limits<double>::quiet_NaN();
  clampCoordinate(nan);
  EXPECT_TRUE(std::isnan(nan));
  OdGePoint3d p(1e101, -5, -1e101);
  EXPECT_EQ(copyClampedPoint3d(p), OdGePoint3d(0, -5, 0));
  // The copying form leaves its source alone, while clampPoint3d changes the point in place. Both
  // treat the coordinates one by one, so the -5 survives.
  EXPECT_EQ(p.x, 1e101);
  clampPoint3d(p);
  EXPECT_EQ(p, OdGePoint3d(0, -5, 0));
  EXPECT_EQ(copyClampedPoint2d(OdGePoint2d(3, -1e200)), OdGePoint2d(3, 0));
}

TEST(DgGeometryUtils, ThreeByThreeMatricesInvertAndRoundTripTheirAngles)
{
  double identity[9];
  odDgMatrix3SetIdentity(identity);
  EXPECT_EQ(odDgMatrix3Determinant(identity), 1.0);

  const double m[9] = {2, 0, 1, 1, 3, 0, 0, 1, 4};
  // 2 (12 - 0) - 0 (4 - 0) + 1 (1 - 0)
  EXPECT_DOUBLE_EQ(odDgMatrix3Determinant(m), 25.0);
  // Striking row 0 and column 1 leaves 1 × 4 - 0 × 0 = 4, and the odd position turns the sign. For
  // row 2 and column 0 it is 0 × 0 - 1 × 3 = -3 with the sign kept.
  EXPECT_DOUBLE_EQ(odDgMatrix3Cofactor(m, 0, 1), -4.0);
  EXPECT_DOUBLE_EQ(odDgMatrix3Cofactor(m, 2, 0), -3.0);
  double inv[9];
  odDgMatrix3Inverse(m, inv);
  // The matrices are stored row by row, and the product of a matrix and its inverse must be the
  // identity.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
    {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k)
        sum += m[3 * r + k] * inv[3 * k + c];
      EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-12) << r << " " << c;
    }
  // In place, and a singular matrix gives the identity.
  double again[9] = {2, 0, 1, 1, 3, 0, 0, 1, 4};
  // Source and target are the same array, so the result matches only if no entry is overwritten
  // while it is still needed.
  odDgMatrix3Inverse(again, again);
  for (int i = 0; i < 9; ++i)
    EXPECT_DOUBLE_EQ(again[i], inv[i]);
  // The second row is twice the first, so the determinant is 0. The target still holds the
  // previous inverse and has to be overwritten completely.
  const double singular[9] = {1, 2, 3, 2, 4, 6, 0, 0, 1};
  odDgMatrix3Inverse(singular, again);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(again[i], identity[i]);

  const double two[4] = {1, 2, 3, 4};
  double three[9], back[4];
  // The 2×2 block goes to the upper left, with a 1 in the last corner.
  odDgMatrix3From2x2(two, three);
  const double expected[9] = {1, 2, 0, 3, 4, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(three[i], expected[i]);
  odDgMatrix3To2x2(three, back);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(back[i], two[i]);

  // Rx · Ry · Rz: a quarter turn about z alone takes x to y.
  double rz[9];
  odDgMatrix3FromAngles(0, 0, M_PI / 2, rz);
  EXPECT_NEAR(rz[3], 1.0, 1e-15); // row 1, column 0
  EXPECT_NEAR(rz[1], -1.0, 1e-15);
  // The y angles stay within a quarter turn either way, and x and z within a half turn, so the
  // original angles can be recovered.
  const struct
  {
    double x, y, z;
  } angles[] = {{0.3, -0.2, 1.1}, {-2.0, 1.2, 0.4}, {0.0, 0.0, 0.0}};
  for (const auto& a : angles)
  {
    double r[9];
    odDgMatrix3FromAngles(a.x, a.y, a.z, r);
    // A determinant of 1 rules out mirroring and scaling.
    EXPECT_NEAR(odDgMatrix3Determinant(r), 1.0, 1e-12);
    double x, y, z;
    odDgMatrix3ToAngles(r, x, y, z);
    EXPECT_NEAR(x, a.x, 1e-12);
    EXPECT_NEAR(y, a.y, 1e-12);
    EXPECT_NEAR(z, a.z, 1e-12);
  }
  // A quarter turn about y leaves only x + z: the same matrix comes back.
  double r[9], rebuilt[9];
  odDgMatrix3FromAngles(0.5, M_PI / 2, 0.25, r);
  double x, y, z;
  odDgMatrix3ToAngles(r, x, y, z);
  // The turns of 0.5 and 0.25 cannot be told apart here. With z fixed at 0, x carries both, so the
  // rebuilt matrix is compared and not the angles.
  EXPECT_EQ(z, 0.0);
  odDgMatrix3FromAngles(x, y, z, rebuilt);
  for (int i = 0; i < 9; ++i)
    EXPECT_NEAR(rebuilt[i], r[i], 1e-12) << i;
}
