// Ellipses made by the ellipse importers: circles and ellipses from the
// radii and the rotation, sizes too small or too slender to keep, and
// ellipses inside cell contents, which stay outlines whatever the mode.
#include "CurvesFixtures.h"

#include "context/DgnImportContext.h"
#include "curves/DgnCurveImporters.h"
#include "geometry/DgArcElements.h"

using namespace curvestest;
using namespace TD_DGN_IMPORT;

namespace
{
// Sets radii, rotation and origin on ellipse elements, converts them and compares the one entity
// found in the owner with the expected shape. Radii that agree within a small tolerance give a
// circle, others an ellipse whose major axis follows the longer radius, and sizes that cannot be
// kept give neither entity nor record. The 3D test checks sampled points instead of axes, and the
// last one converts under the cell content flag.
class EllipseImport : public ImportFixture
{
protected:
  // Needed between cases, since each expects either an empty owner or exactly one entity.
  void clear()
  {
    for (const OdDbEntityPtr& e : entities())
      e->upgradeOpen(), e->erase();
  }
};

struct EllipseCase
{
  const char* name;
  double primary, secondary, rotation;
  enum Kind { kNothing, kCircle, kEllipse } kind;
  double size;   // radius or ratio
  // Read only for kEllipse, where it carries both the direction and the length of the longer
  // radius.
  OdGeVector3d majorAxis;
};

TEST_F(EllipseImport, TwoDimensionalEllipsesBecomeCirclesOrEllipses)
{
  // The ratio limit shows in the slender rows: 1e-5 / 20 is 5e-7 and 1.5 / 2e6 is 7.5e-7, both
  // dropped, while 1 / 1e6 is 1e-6 and kept. A quarter turn takes the primary axis of 10 to (0,
  // 10, 0).
  const EllipseCase cases[] = {
      {"equal radii", 10, 10, 0, EllipseCase::kCircle, 10, {}},
      {"radii within zero of each other", 10, 10 + 5e-11, 0, EllipseCase::kCircle, 10, {}},
      {"turned a quarter", 10, 5, kPi / 2, EllipseCase::kEllipse, 0.5, {0, 10, 0}},
      {"longer secondary axis", 5, 10, 0, EllipseCase::kEllipse, 0.5, {0, 10, 0}},
      {"a radius below the floor", 5e-7, 1, 0, EllipseCase::kNothing, 0, {}},
      {"too slender", 1e-5, 20, 0, EllipseCase::kNothing, 0, {}},
      {"too slender the other way", 2e6, 1.5, 0, EllipseCase::kNothing, 0, {}},
      {"as slender as may be", 1, 1e6, 0, EllipseCase::kEllipse, 1e-6, {0, 1e6, 0}},
      // A negative radius only runs its axis the other way round.
      {"radii of opposite signs", 3, -3, 0, EllipseCase::kCircle, 3, {}},
      {"both radii negative", -4, -2, 0, EllipseCase::kEllipse, 0.5, {4, 0, 0}},
  };
  for (const EllipseCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    clear();
    OdSmartPtr<OdDgEllipse2d> e = add(OdDgEllipse2d::createObject());
    // The element accepts negative and tiny radii, so it is the importer that has to sort them
    // out.
    ASSERT_EQ(e->setPrimaryAxis(c.primary), eOk);
    ASSERT_EQ(e->setSecondaryAxis(c.secondary), eOk);
    ASSERT_EQ(e->setRotationAngle(c.rotation), eOk);
    e->setOrigin(OdGePoint2d(-3, 7));
    ellipse2dImporter()->convertElement(e, owner);
    const auto made = entities();
    if (c.kind == EllipseCase::kNothing)
    {
      EXPECT_TRUE(made.empty());
      EXPECT_TRUE(recordedFor(e).isNull());
      continue;
    }
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(recordedFor(e), made[0]->objectId());
    if (c.kind == EllipseCase::kCircle)
    {
      OdDbCirclePtr circle = OdDbCircle::cast(made[0].get());
      ASSERT_FALSE(circle.isNull());
      EXPECT_DOUBLE_EQ(circle->radius(), c.size);
      EXPECT_EQ(circle->center(), OdGePoint3d(-3, 7, 0));
      EXPECT_EQ(circle->normal(), OdGeVector3d::kZAxis);
      continue;
    }
    OdDbEllipsePtr ellipse = OdDbEllipse::cast(made[0].get());
    ASSERT_FALSE(ellipse.isNull());
    // The tolerance grows with the axis: 1e-8 for a length of 10, 1e-3 for a length of 1e6.
    EXPECT_TRUE(ellipse->majorAxis().isEqualTo(c.majorAxis, OdGeTol(1e-9 * c.majorAxis.length())))
        << ellipse->majorAxis().x << " " << ellipse->majorAxis().y;
    EXPECT_NEAR(ellipse->radiusRatio(), c.size, 1e-15);
    // The ellipse runs from 0 to a full turn also where the secondary radius became the major
    // axis.
    EXPECT_EQ(ellipse->startAngle(), 0.0);
    EXPECT_DOUBLE_EQ(ellipse->endAngle(), 2 * kPi);
    EXPECT_EQ(ellipse->normal(), OdGeVector3d::kZAxis);
  }
}

// A 3D ellipse in its own plane: the entity's points are the element's.
TEST_F(EllipseImport, ThreeDimensionalEllipsesFollowTheElementsFrame)
{
  // A unit quaternion, as 0.48, 0.6 and 0.64 square to a sum of 1. It turns by 1.2 radians about
  // an axis off every coordinate plane.
  const OdGeQuaternion q(std::cos(0.6), std::sin(0.6) * 0.48, std::sin(0.6) * 0.6, std::sin(0.6) * 0.64);
  const double radii[][2] = {{6, 2}, {2, 6}, {3, 3}};
  for (const auto& r : radii)
  {
    SCOPED_TRACE(testing::Message() << r[0] << " " << r[1]);
    clear();
    OdSmartPtr<OdDgEllipse3d> e = add(OdDgEllipse3d::createObject());
    e->setPrimaryAxis(r[0]);
    e->setSecondaryAxis(r[1]);
    e->setRotation(q);
    e->setOrigin(OdGePoint3d(1, -2, 3));
    ellipse3dImporter()->convertElement(e, owner);
    const auto made = entities();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(recordedFor(e), made[0]->objectId());
    // Nine points, from 0 to 5.6.
    for (double t = 0; t < 2 * kPi; t += 0.7)
    {
      OdGePoint3d onElement;
      ASSERT_EQ(e->getPointAtParam(t, onElement), eOk);
      OdGePoint3d onEntity;
      if (OdDbCircle* circle = OdDbCircle::cast(made[0].get()))
      {
        // A circle has no axes to compare, so the point must lie at the radius from the centre and
        // in the circle's plane.
        EXPECT_NEAR(onElement.distanceTo(circle->center()), circle->radius(), 1e-9);
        EXPECT_NEAR((onElement - circle->center()).dotProduct(circle->normal()), 0.0, 1e-9);
        continue;
      }
      OdDbEllipsePtr ellipse = OdDbEllipse::cast(made[0].get());
      ASSERT_FALSE(ellipse.isNull());
      // The point in the ellipse's own axes lies on the unit circle.
      const OdGeVector3d v = onElement - ellipse->center();
      const double a = ellipse->majorAxis().length(), b = ellipse->minorAxis().length();
      // Dividing by the squared length projects onto the axis and scales by it in one step: the
      // end of the major axis gives u = 1 and w = 0.
      const double u = v.dotProduct(ellipse->majorAxis()) / (a * a);
      const double w = v.dotProduct(ellipse->minorAxis()) / (b * b);
      EXPECT_NEAR(u * u + w * w, 1.0, 1e-9);
      // u and w ignore any part along the normal, so the plane needs its own check.
      EXPECT_NEAR(v.dotProduct(ellipse->normal()), 0.0, 1e-9);
    }
  }
}

TEST_F(EllipseImport, EllipsesOfCellContentsStayOutlinesWhateverTheMode)
{
  setMode("2dEllipseImportMode", 1);
  // Outside cell contents, mode 1 turns an unfilled ellipse like this one into a region. The flag
  // must win over the mode.
  DgnImportFlagScope cellContent(isImportingCellElements, setImportingCellElements, true);
  OdSmartPtr<OdDgEllipse2d> e = add(OdDgEllipse2d::createObject());
  e->setPrimaryAxis(4);
  e->setSecondaryAxis(2);
  ellipse2dImporter()->convertElement(e, owner);
  const auto made = entities();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_FALSE(OdDbEllipse::cast(made[0].get()).isNull());
  EXPECT_EQ(recordedFor(e), made[0]->objectId());
}
} // namespace
