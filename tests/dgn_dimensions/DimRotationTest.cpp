// The dimension rotation value: its two forms, how it turns vectors and
// points, the matrix it yields, and the rotations a dimension and its view
// option give it.
#include <gtest/gtest.h>

#include <cmath>

#include "dimensions/DgDimRotation.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionFamily.h"
#include "module/DgModule.h"
#include "OdGeQuaternion.h"

namespace
{
constexpr double kTol = 1e-9;
const double kHalfRoot2 = std::sqrt(0.5);

OdSmartPtr<OdDgDimension> newDimension(bool threeD)
{
  OdSmartPtr<OdDgDimension> d = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
  d->set3dFlag(threeD);
  return d;
}

void expectVector(const OdGeVector3d& got, double x, double y, double z)
{
  EXPECT_NEAR(got.x, x, kTol);
  EXPECT_NEAR(got.y, y, kTol);
  EXPECT_NEAR(got.z, z, kTol);
}

OdGeMatrix3d turn2d(double angle)
{
  OdGeMatrix3d m;
  m[0][0] = std::cos(angle);
  m[0][1] = -std::sin(angle);
  m[1][0] = std::sin(angle);
  m[1][1] = std::cos(angle);
  return m;
}
} // namespace

TEST(DimRotation, TheIdentityIsTheQuaternionFormAndTurnsNothing)
{
  OdDgDimRotation r;
  r.set(false, 0.0, 1.0, -1.0, 0.0);
  r.setIdentity();
  EXPECT_TRUE(r.is3d());
  EXPECT_EQ(r.quaternion()[0], 1.0);
  EXPECT_TRUE(r.matrix() == OdGeMatrix3d());
  expectVector(r.rotateVector(OdGeVector3d(1, 2, 3)), 1, 2, 3);
  EXPECT_TRUE(r.getMatrix() == OdGeMatrix3d());
}

TEST(DimRotation, AQuaternionTurnsByItsTranspose)
{
  // A turn of 90 degrees about Z as stored; applied as its transpose it
  // takes the X axis to -Y and the Y axis to X.
  OdDgDimRotation r;
  r.set(true, kHalfRoot2, 0, 0, kHalfRoot2);
  expectVector(r.rotateVector(OdGeVector3d::kXAxis), 0, -1, 0);
  expectVector(r.rotateVector(OdGeVector3d::kYAxis), 1, 0, 0);
  expectVector(r.rotateVector(OdGeVector3d::kZAxis), 0, 0, 1);
  const OdGePoint3d p = r.rotatePoint(OdGePoint3d(2, 0, 5));
  EXPECT_NEAR(p.x, 0, kTol);
  EXPECT_NEAR(p.y, -2, kTol);
  EXPECT_NEAR(p.z, 5, kTol);
  // The matrix is the same transpose, without translation, and agrees
  // with the platform's quaternion matrix transposed.
  const OdGeMatrix3d m = r.getMatrix();
  const OdGeMatrix3d R = OdGeQuaternion(kHalfRoot2, 0, 0, kHalfRoot2).getMatrix();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(m[i][j], R[j][i], kTol) << i << j;
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(m[i][3], 0.0);
    EXPECT_EQ(m[3][i], 0.0);
  }
  EXPECT_EQ(m[3][3], 1.0);
}

TEST(DimRotation, AQuaternionIsUsedAsStoredWithoutNormalising)
{
  OdDgDimRotation r;
  r.set(true, 2, 0, 0, 0);
  expectVector(r.rotateVector(OdGeVector3d(1, 0, 0)), 4, 0, 0);
}

TEST(DimRotation, TheMatrixFormTakesItsEntriesInColumnOrder)
{
  // (a, b, c, d) go to (0,0), (1,0), (0,1), (1,1).
  OdDgDimRotation r;
  r.set(false, 1, 2, 3, 4);
  EXPECT_FALSE(r.is3d());
  EXPECT_EQ(r.matrix()[0][0], 1.0);
  EXPECT_EQ(r.matrix()[1][0], 2.0);
  EXPECT_EQ(r.matrix()[0][1], 3.0);
  EXPECT_EQ(r.matrix()[1][1], 4.0);
  EXPECT_EQ(r.matrix()[2][2], 1.0);
  expectVector(r.rotateVector(OdGeVector3d(1, 1, 7)), 4, 6, 7);
}

TEST(DimRotation, TheMatrixFormReadsAsATwoDimensionalTransform)
{
  OdDgDimRotation r;
  r.set(false, 0, 1, -1, 0);
  const OdGeMatrix3d m = r.getMatrix();
  EXPECT_EQ(m[0][0], 0.0);
  EXPECT_EQ(m[0][1], -1.0);
  EXPECT_EQ(m[1][0], 1.0);
  EXPECT_EQ(m[1][1], 0.0);
  // Third row and column of the stored matrix move to the fourth.
  EXPECT_EQ(m[0][3], 0.0);
  EXPECT_EQ(m[1][3], 0.0);
  EXPECT_EQ(m[3][0], 0.0);
  EXPECT_EQ(m[3][1], 0.0);
  EXPECT_EQ(m[3][3], 1.0);
  EXPECT_EQ(m[2][2], 1.0);
}

TEST(DimRotation, ADimensionGivesTheFormOfItsFlag)
{
  OdDgModuleScope module;
  struct Case
  {
    const char* name;
    bool threeD;
    OdGeQuaternion q;
    double angle;
    bool quaternionForm;
    double x, y;
  };
  const Case cases[] = {
      // Turned by its quaternion as the transpose.
      {"3D quarter turn", true, OdGeQuaternion(kHalfRoot2, 0, 0, kHalfRoot2), 0.0, true, 0, -1},
      // A plain identity quaternion hands over to the matrix.
      {"3D -1 quaternion", true, OdGeQuaternion(-1, 0, 0, 0), M_PI / 2, false, 0, 1},
      {"3D +1 quaternion", true, OdGeQuaternion(1, 0, 0, 0), M_PI, false, -1, 0},
      {"2D quarter turn", false, OdGeQuaternion(), M_PI / 2, false, 0, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> d = newDimension(c.threeD);
    d->setRotation3d(c.q);
    d->setRotation2d(turn2d(c.angle));
    OdDgDimRotation r;
    r.setFromDimension(*d);
    EXPECT_EQ(r.is3d(), c.quaternionForm);
    expectVector(r.rotateVector(OdGeVector3d::kXAxis), c.x, c.y, 0);
    expectVector(r.rotateVector(OdGeVector3d::kZAxis), 0, 0, 1);
  }
}

TEST(DimRotation, TheViewOptionGivesTheViewTurn)
{
  OdDgModuleScope module;
  // The same quaternion as a view option turns X the other way than as the
  // dimension's own rotation: the first component is negated.
  OdSmartPtr<OdDgDimension> d = newDimension(true);
  OdSmartPtr<OdDgDimOptionView> view = OdDgDimOption::createObject(OdDgDimOption::kView);
  view->setRotationQuaternion(OdGeQuaternion(kHalfRoot2, 0, 0, kHalfRoot2));
  d->setOption(view.get());
  OdDgDimRotation r;
  d->getViewRotation(r);
  EXPECT_TRUE(r.is3d());
  EXPECT_NEAR(r.quaternion()[0], -kHalfRoot2, kTol);
  expectVector(r.rotateVector(OdGeVector3d::kXAxis), 0, 1, 0);

  // A 2D dimension reads the four values as its matrix entries.
  OdSmartPtr<OdDgDimension> flat = newDimension(false);
  OdSmartPtr<OdDgDimOptionView> flatView = OdDgDimOption::createObject(OdDgDimOption::kView);
  flatView->setRotationQuaternion(OdGeQuaternion(0, 1, -1, 0));
  flat->setOption(flatView.get());
  OdDgDimRotation f;
  flat->getViewRotation(f);
  EXPECT_FALSE(f.is3d());
  expectVector(f.rotateVector(OdGeVector3d::kXAxis), 0, 1, 0);
}

TEST(DimRotation, WithoutAViewOptionTheCallersValueStays)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgDimension> d = newDimension(true);
  OdDgDimRotation r;
  d->getViewRotation(r);
  EXPECT_TRUE(r.is3d());
  expectVector(r.rotateVector(OdGeVector3d(1, 2, 3)), 1, 2, 3);
  r.set(false, 0, 1, -1, 0);
  d->getViewRotation(r);
  EXPECT_FALSE(r.is3d());
  expectVector(r.rotateVector(OdGeVector3d::kXAxis), 0, 1, 0);
}

// The rotation's form follows the header's 3D bit, also where the bit was
// changed after the record took its form (the record keeps both the
// quaternion and the matrix): with the bit set the quaternion turns, with
// it clear the matrix, and the view option's values are read the same way.
TEST(DimRotation, TheHeadersThreeDBitChoosesTheForm)
{
  OdDgModuleScope module;
  struct Case
  {
    bool form, bit;
    bool quaternionForm;
    double x, y;         // the dimension's own turn of the X axis
    double viewX, viewY; // the view option's turn of the X axis
  };
  const Case cases[] = {
      {false, true, true, 0, -1, 0, 1},
      {true, false, false, 0, 1, kHalfRoot2, 0},
      {true, true, true, 0, -1, 0, 1},
      {false, false, false, 0, 1, kHalfRoot2, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "form " << c.form << " bit " << c.bit);
    OdSmartPtr<OdDgDimension> d = newDimension(c.form);
    d->set3dFlag(c.bit);
    ASSERT_EQ(d->is3d(), c.form);
    ASSERT_EQ(d->get3dFlag(), c.bit);
    d->setRotation3d(OdGeQuaternion(kHalfRoot2, 0, 0, kHalfRoot2));
    d->setRotation2d(turn2d(M_PI / 2));
    OdDgDimRotation r;
    r.setFromDimension(*d);
    EXPECT_EQ(r.is3d(), c.quaternionForm);
    expectVector(r.rotateVector(OdGeVector3d::kXAxis), c.x, c.y, 0);

    OdSmartPtr<OdDgDimOptionView> view = OdDgDimOption::createObject(OdDgDimOption::kView);
    view->setRotationQuaternion(OdGeQuaternion(kHalfRoot2, 0, 0, kHalfRoot2));
    d->setOption(view.get());
    OdDgDimRotation v;
    d->getViewRotation(v);
    EXPECT_EQ(v.is3d(), c.bit);
    expectVector(v.rotateVector(OdGeVector3d::kXAxis), c.viewX, c.viewY, 0);
  }
}
