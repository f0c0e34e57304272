// B-spline curves made by the B-spline curve importers: splines through
// the fit points or over the poles, the closed-curve import modes chosen
// by the element's 3D bit, cell contents, and curves that give no spline.
#include "CurvesFixtures.h"

#include "OdGeKnotVector.h"
#include "OdGeNurbCurve3d.h"
#include "context/DgnImportContext.h"
#include "curves/DgnCurveImporters.h"
#include "geometry/DgBSplineCurveElements.h"

using namespace curvestest;
using namespace TD_DGN_IMPORT;

namespace
{
// Lets the tests write points as a braced list where the curve setters want an OdGe array.
OdGePoint3dArray points3(std::vector<OdGePoint3d> v)
{
  OdGePoint3dArray a;
  for (const OdGePoint3d& p : v)
    a.append(p);
  return a;
}

class SplineImport : public ImportFixture
{
protected:
  // Erases what earlier cases made, so that the entity counts belong to the current case.
  void clear()
  {
    for (const OdDbEntityPtr& e : entities())
      e->upgradeOpen(), e->erase();
  }
  // Makes a closed, non-rational curve of order 3 over the corners of a square, with no knots or
  // weights given. It uses EXPECT because the ASSERT macros return without a value and so cannot
  // stand in a function that returns one.
  OdSmartPtr<OdDgBSplineCurve3d> closedCurve()
  {
    OdSmartPtr<OdDgBSplineCurve3d> c = add(OdDgBSplineCurve3d::createObject());
    EXPECT_EQ(c->setControlPoints(3, false, true, points3({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}),
                                  OdGeKnotVector(), OdGeDoubleArray()),
              eOk);
    return c;
  }
};

TEST_F(SplineImport, FitPointsStayFitPoints)
{
  OdSmartPtr<OdDgBSplineCurve3d> curve = add(OdDgBSplineCurve3d::createObject());
  // The heights differ from point to point, so a spline flattened into a plane of constant z would
  // fail the comparison below.
  const OdGePoint3dArray fit = points3({{0, 0, 0}, {1, 1, 0.5}, {2, 0, 1}, {3, 1, 1.5}});
  ASSERT_EQ(curve->setFitData(fit, OdGeVector3d(), OdGeVector3d(), false), eOk);
  bsplineCurve3dImporter()->convertElement(curve, owner);
  const auto splines = entitiesOf<OdDbSpline>();
  ASSERT_EQ(splines.size(), 1u);
  ASSERT_EQ(splines[0]->numFitPoints(), int(fit.size()));
  for (int i = 0; i < int(fit.size()); ++i)
  {
    OdGePoint3d p;
    ASSERT_EQ(splines[0]->getFitPointAt(i, p), eOk);
    EXPECT_TRUE(p.isEqualTo(fit[i], OdGeTol(1e-9)));
  }
  EXPECT_EQ(splines[0]->degree(), 3);
  EXPECT_EQ(recordedFor(curve), splines[0]->objectId());
}

TEST_F(SplineImport, PolesKeepTheCurvesDefinition)
{
  // A full circle of radius 2 as four quadratic quarter arcs. The poles are the corners and edge
  // midpoints of the enclosing square, and the corners carry the weight cos 45° = sqrt(0.5). The
  // first pole is repeated at the end, giving 9 poles, and 9 + order 3 = 12 knots, each inner one
  // doubled where two quarters meet.
  const double w = std::sqrt(0.5);
  OdSmartPtr<OdDgBSplineCurve2d> circle = add(OdDgBSplineCurve2d::createObject());
  ASSERT_EQ(circle->setControlPoints(
                3, true, false,
                [] {
                  OdGePoint2dArray a;
                  for (const OdGePoint2d& p : {OdGePoint2d(2, 0), OdGePoint2d(2, 2), OdGePoint2d(0, 2), OdGePoint2d(-2, 2),
                                               OdGePoint2d(-2, 0), OdGePoint2d(-2, -2), OdGePoint2d(0, -2),
                                               OdGePoint2d(2, -2), OdGePoint2d(2, 0)})
                    a.append(p);
                  return a;
                }(),
                OdGeKnotVector(12, std::vector<double>{0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}.data()),
                [w] {
                  OdGeDoubleArray a;
                  for (double d : {1.0, w, 1.0, w, 1.0, w, 1.0, w, 1.0})
                    a.append(d);
                  return a;
                }()),
            eOk);
  // The counterpart to the circle: order 4, no weights, not planar, and with the knots left for
  // the element to supply.
  OdSmartPtr<OdDgBSplineCurve3d> open = add(OdDgBSplineCurve3d::createObject());
  ASSERT_EQ(open->setControlPoints(4, false, false, points3({{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 1}, {6, 1, 2}}),
                                   OdGeKnotVector(), OdGeDoubleArray()),
            eOk);
  bsplineCurve2dImporter()->convertElement(circle, owner);
  bsplineCurve3dImporter()->convertElement(open, owner);
  // The checks below pair splines and elements by index, so they rely on the entities coming back
  // in the order of the two conversions.
  const auto splines = entitiesOf<OdDbSpline>();
  ASSERT_EQ(splines.size(), 2u);
  const OdDgElement* elements[] = {circle.get(), open.get()};
  for (unsigned k = 0; k < 2; ++k)
  {
    SCOPED_TRACE(k);
    // The expected values come from the element's own NURBS curve, which also covers the knots
    // that were not passed in for the open curve.
    OdGeNurbCurve3d expected;
    if (k == 0)
      circle->getNurbCurve(expected);
    else
      open->getNurbCurve(expected);
    int degree = 0;
    bool rational = false, closed = false, periodic = false;
    OdGePoint3dArray poles;
    OdGeDoubleArray knots, weights;
    // Starting from -1 makes sure that a pole tolerance of 0 was really written by the call.
    double poleTol = -1, knotTol = -1;
    splines[k]->getNurbsData(degree, rational, closed, periodic, poles, knots, weights, poleTol, knotTol);
    EXPECT_EQ(degree, expected.degree());
    EXPECT_EQ(rational, expected.isRational());
    ASSERT_EQ(int(poles.size()), expected.numControlPoints());
    for (int i = 0; i < expected.numControlPoints(); ++i)
      EXPECT_TRUE(poles[i].isEqualTo(expected.controlPointAt(i), OdGeTol(1e-12)));
    ASSERT_EQ(int(knots.size()), expected.numKnots());
    for (int i = 0; i < expected.numKnots(); ++i)
      EXPECT_DOUBLE_EQ(knots[i], expected.knotAt(i));
    // Weights are compared only for the rational curve; the flag itself has already been matched
    // against the element.
    if (rational)
    {
      ASSERT_EQ(int(weights.size()), expected.numWeights());
      for (int i = 0; i < expected.numWeights(); ++i)
        EXPECT_DOUBLE_EQ(weights[i], expected.weightAt(i));
    }
    EXPECT_EQ(poleTol, 0.0);
    EXPECT_EQ(recordedFor(elements[k]), splines[k]->objectId());
  }
  // The circle closes by its geometry although it is not stored closed.
  EXPECT_TRUE(splines[0]->isClosed());
  EXPECT_FALSE(splines[1]->isClosed());
}

TEST_F(SplineImport, TheElementsOwnBitChoosesTheClosedCurveMode)
{
  // A closed 3D curve is converted under each setting. The recorded flag says whether the element
  // should end up tied to a spline.
  struct Case
  {
    const char* name;
    int mode3d;   // -1: the default
    bool cellContent;
    bool recorded;
  } cases[] = {
      {"default mode 1 of closed 3D curves", -1, false, false},
      {"mode 0 keeps the spline", 0, false, true},
      {"cell contents keep the spline in mode 1", 1, true, true},
      {"mode 1 again outside cells", 1, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    clear();
    // The default case has to come first: once a case has set the mode, nothing in this loop puts
    // the default back.
    if (c.mode3d >= 0)
      setMode("3dClosedBSplineCurveImportMode", c.mode3d);
    // Declared inside the loop so that the flag holds for one case only. The last case repeats
    // mode 1 after the cell case and would fail if the flag were still set.
    DgnImportFlagScope cellContent(isImportingCellElements, setImportingCellElements, c.cellContent);
    OdSmartPtr<OdDgBSplineCurve3d> curve = closedCurve();
    // Both conditions are needed for the case to mean anything: the bit selects the 3D mode
    // variable, and only closed curves are subject to it.
    ASSERT_TRUE(curve->getPropertyBit11());
    ASSERT_TRUE(curve->getClosedFlag());
    bsplineCurve3dImporter()->convertElement(curve, owner);
    const auto made = entities();
    // Something must be drawn in every case, even where no entity is recorded for the element.
    ASSERT_GE(made.size(), 1u);
    if (c.recorded)
    {
      const auto splines = entitiesOf<OdDbSpline>();
      ASSERT_EQ(splines.size(), 1u);
      EXPECT_EQ(recordedFor(curve), splines[0]->objectId());
    }
    else
      EXPECT_TRUE(recordedFor(curve).isNull());
  }
  // Open curves never take the region road: recorded whatever the mode.
  clear();
  // The mode is still 1 from the last case, the setting under which the closed curve was not
  // recorded, so the result here comes from the curve being open.
  OdSmartPtr<OdDgBSplineCurve3d> open = add(OdDgBSplineCurve3d::createObject());
  ASSERT_EQ(open->setControlPoints(3, false, false, points3({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}), OdGeKnotVector(),
                                   OdGeDoubleArray()),
            eOk);
  bsplineCurve3dImporter()->convertElement(open, owner);
  ASSERT_EQ(entitiesOf<OdDbSpline>().size(), 1u);
  EXPECT_EQ(recordedFor(open), entitiesOf<OdDbSpline>()[0]->objectId());
}

TEST_F(SplineImport, CurvesWithoutGeometryLeaveNothing)
{
  // The element gets neither poles nor fit points. Converting it must end without an error, and it
  // must leave no entity and no record behind.
  OdSmartPtr<OdDgBSplineCurve3d> empty = add(OdDgBSplineCurve3d::createObject());
  EXPECT_EQ(errorOf([&] { bsplineCurve3dImporter()->convertElement(empty, owner); }), eOk);
  EXPECT_TRUE(entities().empty());
  EXPECT_TRUE(recordedFor(empty).isNull());
}
} // namespace
