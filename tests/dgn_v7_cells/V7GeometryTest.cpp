/*
 * Checks the functions that turn points and matrices into their 2D and 3D forms, and rotation
 * matrices into an angle or a quaternion. The matrix tests build their input row by row through
 * one helper, which also fills the translation column, so a function that copied it would be
 * caught. Plain values are compared exactly, while results that go through trigonometry get a
 * tolerance of 1e-12.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "v7tov8/cells/V7Geometry.h"

namespace
{
// A 3x3 matrix from nine values, row by row, with a translation the
// functions must not carry.
OdGeMatrix3d rows(std::initializer_list<double> v)
{
  OdGeMatrix3d m;
  int i = 0;
  for (double x : v)
  {
    // Values count along the rows: the fourth, i = 3, lands at (1, 0).
    m(i / 3, i % 3) = x;
    ++i;
  }
  m(0, 3) = 7.0;
  m(1, 3) = 8.0;
  m(2, 3) = 9.0;
  return m;
}
} // namespace

TEST(V7Geometry, PointsTakeTheirValues)
{
  const OdGePoint3d p(1.5, -2.25, 3.0);
  EXPECT_EQ(OdGePoint2d(1.5, -2.25), odDgV7Point2d(p));
  EXPECT_EQ(p, odDgV7Point3d(p));
}

TEST(V7Geometry, MatricesKeepTheirLinearPartOnly)
{
  const OdGeMatrix3d m = rows({1, 2, 3, 4, 5, 6, 7, 8, 9});
  const OdGeMatrix3d m3 = odDgV7Matrix3d(m);
  // Outside the 3x3 block the result must be the identity, so m3(0, 3) is 0 although m(0, 3) is 7.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(r < 3 && c < 3 ? m(r, c) : (r == c ? 1.0 : 0.0), m3(r, c)) << r << "," << c;
  const OdGeMatrix2d m2 = odDgV7Matrix2d(m);
  const double expected[3][3] = {{1, 2, 0}, {4, 5, 0}, {0, 0, 1}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(expected[r][c], m2(r, c)) << r << "," << c;
}

TEST(V7Geometry, RotationAngleIsThatOfTheFirstColumn)
{
  const double s30 = std::sin(M_PI / 6), c30 = std::cos(M_PI / 6);
  struct Case
  {
    OdGeMatrix3d m;
    double angle;
  } cases[] = {
      {rows({0, -1, 0, 1, 0, 0, 0, 0, 1}), M_PI / 2},
      {rows({c30, -s30, 0, s30, c30, 0, 0, 0, 1}), M_PI / 6},
      {rows({-1, 0, 0, 0, -1, 0, 0, 0, 1}), M_PI},
      {rows({2, 0, 0, -2, 2, 0, 0, 0, 1}), -M_PI / 4},
  };
  // The last case is scaled: its first column is (2, -2), whose direction is -45 degrees whatever
  // its length.
  for (const Case& c : cases)
    EXPECT_NEAR(c.angle, odDgV7RotationAngle2d(c.m), 1e-12);
}

TEST(V7Geometry, QuaternionIsThatOfTheTransposedMatrix)
{
  const OdGeQuaternion identity = odDgV7RotationQuaternion(rows({1, 0, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(OdGeQuaternion(1, 0, 0, 0), identity);
  // A quarter turn about z: its transpose turns the other way.
  const OdGeQuaternion q = odDgV7RotationQuaternion(rows({0, -1, 0, 1, 0, 0, 0, 0, 1}));
  const double h = std::sqrt(0.5);
  EXPECT_NEAR(h, q.w, 1e-12);
  EXPECT_NEAR(0.0, q.x, 1e-12);
  EXPECT_NEAR(0.0, q.y, 1e-12);
  EXPECT_NEAR(-h, q.z, 1e-12);
  // Rotating the x axis by the quaternion gives the first row of the matrix.
  const OdGeMatrix3d m = rows({0.36, 0.48, -0.8, -0.8, 0.6, 0, 0.48, 0.64, 0.6});
  const OdGeMatrix3d back = odDgV7RotationQuaternion(m).getMatrix();
  // The indices are swapped on purpose: back is the transpose of m.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(m(c, r), back(r, c), 1e-12) << r << "," << c;
}
