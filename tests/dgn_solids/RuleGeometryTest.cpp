// Rule directions and rule rotations of profile pairs, on hand-made rules.

#include <gtest/gtest.h>

#include <cmath>

#include "OdGeQuaternion.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "solids/DgRuleGeometry.h"

namespace
{
// The module scope is a member, so it opens before a test body creates its elements and closes
// after the local smart pointers of that body have released them.
class RuleGeometry : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

typedef std::vector<OdSmartPtr<OdDgGraphicsElement>> Rules;

// Returns the base type so that lines, arcs and null entries can share one rule list.
OdSmartPtr<OdDgGraphicsElement> line3(const OdGePoint3d& a, const OdGePoint3d& b)
{
  OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
  l->setStartPoint(a);
  l->setEndPoint(b);
  return l;
}

OdSmartPtr<OdDgGraphicsElement> line2(double x0, double y0, double x1, double y1)
{
  OdSmartPtr<OdDgLine2d> l = OdDgLine2d::createObject();
  l->setStartPoint(OdGePoint2d(x0, y0));
  l->setEndPoint(OdGePoint2d(x1, y1));
  return l;
}

// Circular arc with both axes equal to r. It returns the concrete type because a test also asks
// the arc for its normal; without a rotation it lies parallel to the xy plane.
OdSmartPtr<OdDgArc3d> arc3(const OdGePoint3d& c, double r, double start, double sweep,
                           const OdGeQuaternion& q = OdGeQuaternion())
{
  OdSmartPtr<OdDgArc3d> a = OdDgArc3d::createObject();
  a->setOrigin(c);
  a->setPrimaryAxis(r);
  a->setSecondaryAxis(r);
  a->setStartAngle(start);
  a->setSweepAngle(sweep);
  a->setRotation(q);
  return a;
}

// Compares by component, so a vector that points the right way but has the wrong length fails too.
void expectVector(const OdGeVector3d& got, const OdGeVector3d& want, double tol = 1e-12)
{
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// A quarter turn about x.
const OdGeQuaternion kAboutX(std::sqrt(0.5), std::sqrt(0.5), 0, 0);
} // namespace

// The result is a unit vector against the rule's own direction: a line going up by 5 gives
// (0,0,-1). Null entries, 2D lines and lines shorter than the tolerance are passed over, and the
// first rule left decides.
TEST_F(RuleGeometry, DirectionOfTheFirstUsableRule)
{
  const OdSmartPtr<OdDgGraphicsElement> up = line3(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 5));
  const OdSmartPtr<OdDgGraphicsElement> zero = line3(OdGePoint3d(1, 1, 1), OdGePoint3d(1, 1, 1));
  const OdSmartPtr<OdDgGraphicsElement> tiny = line3(OdGePoint3d(1, 1, 1), OdGePoint3d(1, 1, 1 + 1e-11));
  const OdSmartPtr<OdDgGraphicsElement> alongX = line3(OdGePoint3d(1, 0, 0), OdGePoint3d(4, 0, 0));
  const OdSmartPtr<OdDgGraphicsElement> flat = line2(0, 0, 3, 4);
  // Radius 2 about the origin from angle 0 over a quarter turn: the tangent
  // is +y at the start and -x at the end.
  const OdSmartPtr<OdDgGraphicsElement> arc = arc3(OdGePoint3d(), 2.0, 0.0, OdPI / 2);
  struct Case
  {
    Rules rules;
    // Chooses the end of the rule at which the tangent is taken. A line gives the same answer at
    // both, while the quarter arc gives (0,-1,0) at its start and (1,0,0) at its end.
    bool atEnd;
    bool found;
    OdGeVector3d direction;
  };
  // The 2D line has length 5 and is skipped all the same, so length alone does not make a rule
  // usable. With no usable rule the answer is false and the direction falls back to +z.
  const Case cases[] = {
      {{up}, false, true, OdGeVector3d(0, 0, -1)},
      {{up}, true, true, OdGeVector3d(0, 0, -1)},
      {{zero, alongX}, false, true, OdGeVector3d(-1, 0, 0)},
      {{tiny, alongX}, false, true, OdGeVector3d(-1, 0, 0)},
      {{flat, alongX}, false, true, OdGeVector3d(-1, 0, 0)},
      {{flat, flat}, false, false, OdGeVector3d(0, 0, 1)},
      {{}, false, false, OdGeVector3d(0, 0, 1)},
      {{nullptr, up}, false, true, OdGeVector3d(0, 0, -1)},
      {{arc}, false, true, OdGeVector3d(0, -1, 0)},
      {{arc}, true, true, OdGeVector3d(1, 0, 0)},
      {{arc, up}, false, true, OdGeVector3d(0, -1, 0)},
  };
  int i = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(i++);
    // Starting from (7,7,7) shows that the direction is written even when no rule is found.
    OdGeVector3d d(7, 7, 7);
    EXPECT_EQ(odDgGetRuleDirection(c.rules, d, c.atEnd, 1e-10), c.found);
    expectVector(d, c.direction);
  }
  // With a coarser tolerance a short line is passed over.
  OdGeVector3d d;
  // The first line has length 1e-4, below the tolerance of 1e-3, so the vertical line behind it
  // decides.
  EXPECT_TRUE(odDgGetRuleDirection({line3(OdGePoint3d(), OdGePoint3d(1e-4, 0, 0)), up}, d, false, 1e-3));
  expectVector(d, OdGeVector3d(0, 0, -1));
}

// The first arc or ellipse in the list supplies the rotation and straight rules before it are
// skipped. An ellipse stands for a full turn, an arc for its own sweep including the sign, and 2D
// elements turn about +z with their origin at z = 0.
TEST_F(RuleGeometry, RotationOfTheFirstArcOrEllipseRule)
{
  OdSmartPtr<OdDgEllipse3d> ellipse = OdDgEllipse3d::createObject();
  ellipse->setOrigin(OdGePoint3d(1, 2, 3));
  ellipse->setPrimaryAxis(4);
  ellipse->setSecondaryAxis(4);
  ellipse->setRotation(kAboutX);
  OdSmartPtr<OdDgEllipse2d> ellipse2 = OdDgEllipse2d::createObject();
  ellipse2->setOrigin(OdGePoint2d(5, 6));
  ellipse2->setPrimaryAxis(1);
  ellipse2->setSecondaryAxis(1);
  OdSmartPtr<OdDgArc2d> arc2 = OdDgArc2d::createObject();
  arc2->setOrigin(OdGePoint2d(-1, -2));
  arc2->setPrimaryAxis(1);
  arc2->setSecondaryAxis(1);
  arc2->setSweepAngle(-OdPI / 3);
  const OdSmartPtr<OdDgArc3d> tilted = arc3(OdGePoint3d(0, 0, 9), 2.0, 0.0, OdPI / 2, kAboutX);
  const OdSmartPtr<OdDgGraphicsElement> up = line3(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 5));

  // The axis of a tilted rule is the normal the element itself has.
  OdGeVector3d ellipseNormal, arcNormal = tilted->getNormal();
  // The ellipse hands its normal out through an argument and can fail, unlike the arc, so success
  // is checked before the value serves as an expected axis.
  ASSERT_TRUE(ellipse->getNormal(ellipseNormal));
  // Both normals are pinned to +y here. The table below compares with the elements' own normals,
  // so by itself it would not notice a change in the sense in which an element applies its
  // rotation.
  expectVector(ellipseNormal, OdGeVector3d(0, 1, 0));
  expectVector(arcNormal, OdGeVector3d(0, 1, 0));

  struct Case
  {
    Rules rules;
    OdGePoint3d origin;
    OdGeVector3d axis;
    double angle;
  };
  // Where two round rules are present the earlier one wins: arc2 comes before the ellipse and
  // gives -60 degrees about (-1,-2,0), not the full turn.
  const Case cases[] = {
      {{ellipse}, OdGePoint3d(1, 2, 3), ellipseNormal, Od2PI},
      {{up, ellipse2}, OdGePoint3d(5, 6, 0), OdGeVector3d(0, 0, 1), Od2PI},
      {{arc2, ellipse}, OdGePoint3d(-1, -2, 0), OdGeVector3d(0, 0, 1), -OdPI / 3},
      {{up, tilted, ellipse}, OdGePoint3d(0, 0, 9), arcNormal, OdPI / 2},
  };
  for (const Case& c : cases)
  {
    OdDgProfileElementPair pair;
    // The boundary elements stay empty, so the rotation has to come from the rules alone.
    pair.ruleElements = c.rules;
    OdGePoint3d origin;
    OdGeVector3d axis;
    double angle = 0.0;
    ASSERT_TRUE(odDgGetRuleRotation(pair, origin, axis, angle));
    EXPECT_TRUE(origin.isEqualTo(c.origin));
    expectVector(axis, c.axis);
    EXPECT_DOUBLE_EQ(angle, c.angle);
  }
  // Straight rules only, or none: false, nothing written.
  for (const Rules& rules : {Rules{up, up}, Rules{}})
  {
    OdDgProfileElementPair pair;
    pair.ruleElements = rules;
    // The sevens would reveal any write on failure. This differs from the rule direction, which
    // stores a default when it returns false.
    OdGePoint3d origin(7, 7, 7);
    OdGeVector3d axis(7, 7, 7);
    double angle = 7.0;
    EXPECT_FALSE(odDgGetRuleRotation(pair, origin, axis, angle));
    EXPECT_TRUE(origin.isEqualTo(OdGePoint3d(7, 7, 7)));
    EXPECT_TRUE(axis.isEqualTo(OdGeVector3d(7, 7, 7)));
    EXPECT_EQ(angle, 7.0);
  }
}
