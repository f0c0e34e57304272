// Matrices, vectors and quaternions: inversion round trips, singular
// matrices, coordinate systems and the rotation conversions.

#include <gtest/gtest.h>

#include <cmath>

#include "OdError.h"
#include "OdGeLine3d.h"
#include "OdGeMatrix2d.h"
#include "OdGeMatrix3d.h"
#include "OdGePlane.h"
#include "OdGeQuaternion.h"
#include "OdGeScale3d.h"

namespace
{
  // A failure is reported at the line inside this helper, not at the caller, so loops over cases
  // need a SCOPED_TRACE to tell which case it was.
  void expectNear(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9)
  {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
  }

  void expectNear(const OdGeVector3d& a, const OdGeVector3d& b, double tol = 1e-9)
  {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
  }

  struct MatrixCase
  {
    const char* name;
    OdGeMatrix3d m;
  };

  std::vector<MatrixCase> invertibleMatrices()
  {
    OdGeMatrix3d general;
    // The linear part has determinant 2 * 12 - 1 * (-5) = 29, so the matrix is invertible although
    // it is neither orthogonal nor evenly scaled. The shift of 1e6 moves points to where doubles
    // are about 1e-10 apart, which the point comparison must allow for.
    const double e[4][4] = { { 2, 1, 0, 5 }, { -1, 3, 2, -7 }, { 0.5, 0, 4, 1e6 }, { 0, 0, 0, 1 } };
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        general.entry[r][c] = e[r][c];
    return {
      { "identity", OdGeMatrix3d::kIdentity },
      { "translation", OdGeMatrix3d::translation(OdGeVector3d(1e5, -3, 7)) },
      { "rotation", OdGeMatrix3d::rotation(0.7, OdGeVector3d(1, 2, 3), OdGePoint3d(4, 5, 6)) },
      { "scaling", OdGeMatrix3d::scaling(OdGeScale3d(2, 0.5, 10), OdGePoint3d(1, 1, 1)) },
      { "mirror plane", OdGeMatrix3d::mirroring(OdGePlane(OdGePoint3d(1, 2, 3), OdGeVector3d(1, 1, 0))) },
      { "mirror line", OdGeMatrix3d::mirroring(OdGeLine3d(OdGePoint3d(0, 1, 0), OdGeVector3d(0, 0, 1))) },
      { "plane to world", OdGeMatrix3d::planeToWorld(OdGeVector3d(0.3, -0.2, 0.9)) },
      { "general affine", general },
    };
  }
}

TEST(GeMatrix3d, InverseRoundTripsPointsForEveryKindOfMatrix)
{
  const OdGePoint3d probes[] = { OdGePoint3d(0, 0, 0), OdGePoint3d(1, -2, 3), OdGePoint3d(-1e3, 5e2, 7) };
  for (const MatrixCase& c : invertibleMatrices())
  {
    SCOPED_TRACE(c.name);
    const OdGeMatrix3d inv = c.m.inverse();
    // Both orders are checked, so an inverse that is right on one side only, through a slip in its
    // translation, is caught.
    EXPECT_TRUE((c.m * inv).isEqualTo(OdGeMatrix3d::kIdentity, OdGeTol(1e-9)));
    EXPECT_TRUE((inv * c.m).isEqualTo(OdGeMatrix3d::kIdentity, OdGeTol(1e-9)));
    // This also covers the sign: a mirror has determinant -1 and so has its inverse, while the
    // scaling case gives 10 * 0.1.
    EXPECT_NEAR(c.m.det() * inv.det(), 1.0, 1e-9);
    for (const OdGePoint3d& p : probes)
    {
      OdGePoint3d q = p;
      // transformBy changes the point in place and returns it, so the chain applies m first and
      // its inverse second.
      q.transformBy(c.m).transformBy(inv);
      expectNear(q, p, 1e-6);
    }
  }
}

TEST(GeMatrix3d, SingularMatrixFailsCleanlyAndLeavesOperandsAlone)
{
  const OdGeMatrix3d flat = OdGeMatrix3d::scaling(OdGeScale3d(1, 1, 0));
  EXPECT_TRUE(flat.isSingular());
  EXPECT_DOUBLE_EQ(flat.det(), 0.0);

  // The output starts as a recognisable translation, so that any write to it by the failing call
  // shows up in the comparison.
  OdGeMatrix3d out = OdGeMatrix3d::translation(OdGeVector3d(9, 9, 9));
  const OdGeMatrix3d before = out;
  EXPECT_FALSE(flat.inverse(out, 1e-10));
  EXPECT_TRUE(out.isEqualTo(before));

  OdGeMatrix3d m = flat;
  try
  {
    // FAIL records a fatal failure and returns from the test, so it is reached only when invert
    // did not throw. The check after the handler then needs m to be exactly what it was before the
    // call.
    m.invert();
    FAIL() << "inverting a singular matrix must throw";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eInvalidInput);
  }
  EXPECT_TRUE(m.isEqualTo(flat));

  // The flag form honours its tolerance: a tiny scale passes at 1e-10 and
  // fails at 1e-3.
  const OdGeMatrix3d tiny = OdGeMatrix3d::scaling(1e-4);
  // The determinant here is 1e-12, below both tolerances, yet 1e-10 has to pass. The tolerance
  // therefore cannot be compared with the raw determinant; it is the scale 1e-4 that lies between
  // the two limits.
  EXPECT_TRUE(tiny.inverse(out, 1e-10));
  EXPECT_FALSE(tiny.inverse(out, 1e-3));
}

TEST(GeMatrix3d, ProductOrderMatchesPostAndPreMultiplication)
{
  const OdGeMatrix3d t = OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0));
  const OdGeMatrix3d r = OdGeMatrix3d::rotation(OdHalfPI, OdGeVector3d::kZAxis);
  OdGeMatrix3d post = t;
  post.postMultBy(r);   // rotate first, then translate
  OdGeMatrix3d pre = t;
  pre.preMultBy(r);     // translate first, then rotate
  // With t * r the point turns to (0, 1, 0) and then moves by 10. With r * t it moves to (11, 0,
  // 0) first and the turn carries it to (0, 11, 0).
  expectNear(post * OdGePoint3d(1, 0, 0), OdGePoint3d(10, 1, 0));
  expectNear(pre * OdGePoint3d(1, 0, 0), OdGePoint3d(0, 11, 0));
  EXPECT_TRUE(post.isEqualTo(t * r));
}

TEST(GeMatrix3d, CoordinateSystemRoundTripAndAlignment)
{
  const OdGePoint3d o(1, 2, 3);
  const OdGeVector3d x(0, 1, 0), y(-1, 0, 0), z(0, 0, 1);
  OdGeMatrix3d m;
  m.setCoordSystem(o, x, y, z);
  OdGePoint3d o2;
  OdGeVector3d x2, y2, z2;
  m.getCoordSystem(o2, x2, y2, z2);
  expectNear(o2, o);
  expectNear(x2, x);
  expectNear(y2, y);
  expectNear(z2, z);
  // Two units along the local X axis, which is world Y, starting from the origin (1, 2, 3).
  expectNear(m * OdGePoint3d(2, 0, 0), OdGePoint3d(1, 4, 3));

  // The first frame is the source and the second the target, so this maps the other way from m:
  // (1, 4, 3) goes back to (2, 0, 0).
  const OdGeMatrix3d a = OdGeMatrix3d::alignCoordSys(o, x, y, z, OdGePoint3d::kOrigin, OdGeVector3d::kXAxis,
                                                     OdGeVector3d::kYAxis, OdGeVector3d::kZAxis);
  expectNear(a * OdGePoint3d(1, 4, 3), OdGePoint3d(2, 0, 0));
}

TEST(GeMatrix3d, PlaneToWorldFollowsTheArbitraryAxisRule)
{
  struct Case { OdGeVector3d n; OdGeVector3d expectedX; };
  const double s = 1.0 / std::sqrt(2.0);
  // The expected X axes are the normalised cross products. For (1, 1, 0), Z x N is (-1, 1, 0),
  // which gives (-s, s, 0); for (0, 0, -1), Y x N is (-1, 0, 0).
  const Case cases[] = {
    { OdGeVector3d(0, 0, 1), OdGeVector3d(1, 0, 0) },          // near z: world Y x N
    { OdGeVector3d(0, 0, -1), OdGeVector3d(-1, 0, 0) },
    { OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0) },          // elsewhere: world Z x N
    { OdGeVector3d(1, 1, 0), OdGeVector3d(-s, s, 0) },
  };
  for (const Case& c : cases)
  {
    const OdGeMatrix3d p2w = OdGeMatrix3d::planeToWorld(c.n);
    const OdGeVector3d n = c.n.normal();
    expectNear(p2w.getCsXAxis(), c.expectedX);
    expectNear(p2w.getCsZAxis(), n);
    // Y is N x X, which keeps the frame right-handed for both choices of X.
    expectNear(p2w.getCsYAxis(), n.crossProduct(c.expectedX));
    EXPECT_TRUE((p2w * OdGeMatrix3d::worldToPlane(c.n)).isEqualTo(OdGeMatrix3d::kIdentity));
  }
  EXPECT_THROW(OdGeMatrix3d::planeToWorld(OdGeVector3d()), OdError);
}

TEST(GeMatrix3d, OrthogonalityAndScaleQueries)
{
  EXPECT_TRUE(OdGeMatrix3d::rotation(1.0, OdGeVector3d(1, 1, 1)).isUniScaledOrtho());
  // The mirror makes the determinant -27, but the axes stay perpendicular and equally long.
  // scale() must still report +3.
  const OdGeMatrix3d uni = OdGeMatrix3d::scaling(3.0) * OdGeMatrix3d::mirroring(OdGePlane::kXYPlane);
  EXPECT_TRUE(uni.isUniScaledOrtho());
  EXPECT_DOUBLE_EQ(uni.scale(), 3.0);
  const OdGeMatrix3d nonUni = OdGeMatrix3d::scaling(OdGeScale3d(1, 2, 1));
  EXPECT_FALSE(nonUni.isUniScaledOrtho());
  EXPECT_TRUE(nonUni.isScaledOrtho());
  // With uneven factors 1, 2, 1 the largest one is reported.
  EXPECT_DOUBLE_EQ(nonUni.scale(), 2.0);
  OdGeMatrix3d shear;
  // A new matrix is the identity, so this one entry tilts the Y axis to (0.5, 1, 0), no longer
  // perpendicular to X.
  shear.entry[0][1] = 0.5;
  EXPECT_FALSE(shear.isScaledOrtho());
  OdGeScale3d sc;
  sc.extractScale(uni);
  EXPECT_NEAR(sc.sx, 3.0, 1e-12);
  // The scale factors carry the mirror as a sign, here on Z.
  EXPECT_NEAR(sc.sz, -3.0, 1e-12);
}

TEST(GeMatrix3d, VectorsIgnoreTranslation)
{
  // The rightmost factor acts first: the point is doubled to (2, 0, 0) and then shifted to (7, 5,
  // 5), while the vector is only doubled.
  const OdGeMatrix3d m = OdGeMatrix3d::translation(OdGeVector3d(5, 5, 5)) * OdGeMatrix3d::scaling(2.0);
  OdGeVector3d v(1, 0, 0);
  v.transformBy(m);
  expectNear(v, OdGeVector3d(2, 0, 0));
  OdGePoint3d p(1, 0, 0);
  p.transformBy(m);
  expectNear(p, OdGePoint3d(7, 5, 5));
}

TEST(GeMatrix2d, InverseRotationScalingAndSingular)
{
  const OdGeMatrix2d m = OdGeMatrix2d::rotation(0.3, OdGePoint2d(2, 1)) * OdGeMatrix2d::scaling(4.0) *
                         OdGeMatrix2d::translation(OdGeVector2d(-3, 8));
  const OdGePoint2d p(5, -6);
  OdGePoint2d q = p;
  q.transformBy(m).transformBy(m.inverse());
  EXPECT_NEAR(q.x, p.x, 1e-9);
  EXPECT_NEAR(q.y, p.y, 1e-9);
  EXPECT_TRUE(m.isUniScaledOrtho());
  EXPECT_DOUBLE_EQ(m.scale(), 4.0);

  OdGeMatrix2d flat;
  flat.entry[1][1] = 0.0;
  EXPECT_TRUE(flat.isSingular());
  EXPECT_THROW(flat.inverse(), OdError);

  OdGePoint2d r(1, 0);
  // Relative to the centre (1, 1) the point is (0, -1); a quarter turn makes it (1, 0), which is
  // (2, 1) in world coordinates.
  r.transformBy(OdGeMatrix2d::rotation(OdHalfPI, OdGePoint2d(1, 1)));
  EXPECT_NEAR(r.x, 2.0, 1e-12);
  EXPECT_NEAR(r.y, 1.0, 1e-12);
}

TEST(GeVector3d, AnglesPerpendicularsAndNormalisation)
{
  EXPECT_NEAR(OdGeVector3d::kXAxis.angleTo(OdGeVector3d::kYAxis, OdGeVector3d::kZAxis), OdHalfPI, 1e-12);
  // With a reference axis the angle is measured in one sense over a full turn, so -Y lies at three
  // quarters. The form without an axis, used next, stays between 0 and pi.
  EXPECT_NEAR(OdGeVector3d::kXAxis.angleTo(OdGeVector3d(0, -1, 0), OdGeVector3d::kZAxis), 3 * OdHalfPI, 1e-12);
  EXPECT_NEAR(OdGeVector3d::kXAxis.angleTo(OdGeVector3d(-1, 1e-9, 0)), OdPI, 1e-8);

  const OdGeVector3d n(0.01, 0.005, 1);   // both x and y below 1/64
  const OdGeVector3d u = n.normal();
  // N is close to Z, so the result is world Y x u = (u.z, 0, -u.x), the same rule that
  // planeToWorld uses for its X axis.
  expectNear(n.perpVector(), OdGeVector3d(u.z, 0, -u.x).normal());
  EXPECT_TRUE(n.perpVector().isPerpendicularTo(n));

  OdGeVector3d zero;
  // A zero vector passes through normalize unchanged, whereas a zero rotation axis further down
  // must throw.
  zero.normalize();
  expectNear(zero, OdGeVector3d());
  EXPECT_FALSE(zero.isParallelTo(OdGeVector3d::kXAxis));
  EXPECT_TRUE(OdGeVector3d(2, 0, 0).isCodirectionalTo(OdGeVector3d::kXAxis));
  EXPECT_FALSE(OdGeVector3d(-2, 0, 0).isCodirectionalTo(OdGeVector3d::kXAxis));

  OdGeVector3d r(1, 0, 0);
  r.rotateBy(OdHalfPI, OdGeVector3d(0, 0, 5));
  expectNear(r, OdGeVector3d(0, 1, 0));
  EXPECT_THROW(r.rotateBy(1.0, OdGeVector3d()), OdError);
}

TEST(GeQuaternion, MatrixRoundTripsForRotationsOnEveryBranch)
{
  // Rotations whose traces fall on both branches, including each of the
  // three "largest diagonal element" choices.
  struct Case { double angle; OdGeVector3d axis; };
  // The trace is 1 + 2 * cos(angle): about 2.76 for 0.5 but -0.98 for 3.0. At 3.0 about a
  // coordinate axis, that axis has the diagonal entry 1 and the other two are near -0.99.
  const Case cases[] = {
    { 0.0, OdGeVector3d::kZAxis },
    { 0.5, OdGeVector3d(1, 2, 3) },
    { 3.0, OdGeVector3d::kXAxis },
    { 3.0, OdGeVector3d::kYAxis },
    { 3.0, OdGeVector3d::kZAxis },
    { OdPI, OdGeVector3d(1, 1, 0) },
    { -2.5, OdGeVector3d(-1, 0.2, 0.4) },
  };
  for (const Case& c : cases)
  {
    const OdGeMatrix3d r = OdGeMatrix3d::rotation(c.angle, c.axis);
    const OdGeQuaternion q(r);
    EXPECT_NEAR(q.norm(), 1.0, 1e-12);
    // Matrices are compared because q and -q are the same rotation, so comparing quaternions could
    // fail on the sign alone.
    EXPECT_TRUE(q.getMatrix().isEqualTo(r, OdGeTol(1e-12)));
  }
}

TEST(GeQuaternion, PlanarRotationMatchesTheStoredConvention)
{
  // A rotation by -t about Z gives (cos t/2, 0, 0, -sin t/2).
  const double t = OdHalfPI;
  const OdGeQuaternion q(OdGeMatrix3d::rotation(-t, OdGeVector3d::kZAxis));
  EXPECT_TRUE(q.isEqualTo(OdGeQuaternion(std::cos(t / 2), 0, 0, -std::sin(t / 2)), OdGeTol(1e-12)));
  // The transpose of R(q) turns the X axis onto (cos t, sin t, 0).
  expectNear(q.getMatrix().transpose() * OdGeVector3d::kXAxis, OdGeVector3d(0, 1, 0));
  EXPECT_TRUE(OdGeQuaternion().isEqualTo(OdGeQuaternion(1, 0, 0, 0)));
}

TEST(GeQuaternion, MatrixWithoutNumbersGivesTheIdentity)
{
  // Garbage from a damaged file must not turn into NaN orientations.
  OdGeMatrix3d bad;
  // Ordered comparisons with NaN are false, so picking a branch by the trace or the largest
  // diagonal element does not by itself notice such a matrix.
  bad.entry[0][0] = bad.entry[1][1] = bad.entry[2][2] = std::nan("");
  EXPECT_TRUE(OdGeQuaternion(bad).isEqualTo(OdGeQuaternion(1, 0, 0, 0)));
}
