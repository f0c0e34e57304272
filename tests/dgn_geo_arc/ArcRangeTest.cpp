// The integer range of elliptical arcs: extremes inside the swept angles
// and the end points, whichever way the arc runs.
#include <gtest/gtest.h>

#include <cmath>

#include "record/DgIntRange.h"
#include "OdError.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

void expectRange(const IntRange& r, OdInt64 lx, OdInt64 ly, OdInt64 lz, OdInt64 sx, OdInt64 sy, OdInt64 sz)
{
  EXPECT_EQ(r.lowX, lx);
  EXPECT_EQ(r.lowY, ly);
  EXPECT_EQ(r.lowZ, lz);
  EXPECT_EQ(r.sizeX, sx);
  EXPECT_EQ(r.sizeY, sy);
  EXPECT_EQ(r.sizeZ, sz);
}
} // namespace

TEST(DgArcRange, ExtremesWithinTheSweep)
{
  const OdGeQuaternion none(1, 0, 0, 0);
  const OdGePoint3d c(100, 200, 0);
  struct Case
  {
    const char* what;
    double start, sweep;
    OdInt64 lx, ly, sx, sy;
  } cases[] = {
    {"full turn", 0, 2 * kPi, 90, 190, 20, 20},
    {"more than a turn", 1, 7, 90, 190, 20, 20},
    {"first quarter", 0, kPi / 2, 100, 200, 10, 10},
    {"clockwise quarter", 0, -kPi / 2, 100, 190, 10, 10},
    {"upper half from a negative start", -2 * kPi, kPi, 90, 200, 20, 10},
    {"quarter across zero", -kPi / 4, kPi / 2, 107, 192, 3, 15},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.what);
    IntRange r;
    ASSERT_EQ(odDgArcRange(r, c, none, 10, 10, k.start, k.sweep), eOk);
    expectRange(r, k.lx, k.ly, 0, k.sx, k.sy, 0);
  }
}

TEST(DgArcRange, RotatedEllipseAndBadInput)
{
  // A quarter turn about z swaps the axes: rx along y, ry along x.
  const double h = std::sqrt(0.5);
  IntRange r;
  ASSERT_EQ(odDgArcRange(r, OdGePoint3d(), OdGeQuaternion(h, 0, 0, h), 10, 5, 0, 2 * kPi), eOk);
  expectRange(r, -5, -10, 0, 10, 20, 0);
  // Tilted about x by a quarter turn: y goes to z.
  ASSERT_EQ(odDgArcRange(r, OdGePoint3d(), OdGeQuaternion(h, h, 0, 0), 10, 5, 0, 2 * kPi), eOk);
  expectRange(r, -10, 0, -5, 20, 0, 10);

  IntRange before;
  before.setToPoint(OdGePoint3d(1, 2, 3));
  r = before;
  EXPECT_EQ(odDgArcRange(r, OdGePoint3d(), OdGeQuaternion(1, 0, 0, 0), NAN, 5, 0, 1), eInvalidInput);
  EXPECT_EQ(odDgArcRange(r, OdGePoint3d(), OdGeQuaternion(1, 0, 0, 0), 1, 5, 0, INFINITY), eInvalidInput);
  expectRange(r, 1, 2, 3, 0, 0, 0);
  try
  {
    odDgArcRange(r, OdGePoint3d(1e19, 0, 0), OdGeQuaternion(1, 0, 0, 0), 1, 1, 0, 1);
    ADD_FAILURE() << "no overflow raised";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eArithmeticOverflow);
  }
}
