// Which changes of a B-spline curve mark its graphics changed, and so tell
// the associative region that uses the curve as a boundary. The display
// switches and dropping the fit form change no boundary; the 2D and 3D
// classes differ for the property bit and the first fit flag.
#include <functional>
#include <string>

#include "CurveFixtures.h"
#include "OdGeLineSeg2d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeNurbCurve2d.h"
#include "OdGeNurbCurve3d.h"
#include "geometry/DgCurveElement.h"

using namespace bsctest;

namespace
{
class RegionReactor : public OdDgAssocRegionItemReactor
{
};

template <class E> struct Dim;
template <> struct Dim<OdDgBSplineCurve3d>
{
  typedef OdGePoint3d Point;
  typedef OdGeVector3d Vector;
  typedef OdGePoint3dArray Array;
  static const bool threeD = true;
  static Point point(double x, double y) { return Point(x, y, 0); }
  static Vector vector(double x, double y) { return Vector(x, y, 0); }
  static OdResult setFromLine(OdDgBSplineCurve3d& c)
  {
    return c.setFromOdGeCurve(OdGeLineSeg3d(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 1, 0)));
  }
  static OdResult setFromNurb(OdDgBSplineCurve3d& c)
  {
    return c.setFromNurbCurve(OdGeNurbCurve3d(OdGeLineSeg3d(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 1, 0))));
  }
};
template <> struct Dim<OdDgBSplineCurve2d>
{
  typedef OdGePoint2d Point;
  typedef OdGeVector2d Vector;
  typedef OdGePoint2dArray Array;
  static const bool threeD = false;
  static Point point(double x, double y) { return Point(x, y); }
  static Vector vector(double x, double y) { return Vector(x, y); }
  static OdResult setFromLine(OdDgBSplineCurve2d& c)
  {
    return c.setFromOdGeCurve(OdGeLineSeg2d(OdGePoint2d(0, 0), OdGePoint2d(4, 1)));
  }
  static OdResult setFromNurb(OdDgBSplineCurve2d& c)
  {
    return c.setFromNurbCurve(OdGeNurbCurve2d(OdGeLineSeg2d(OdGePoint2d(0, 0), OdGePoint2d(4, 1))));
  }
};

template <class E> struct Change
{
  const char* what;
  bool fitCurve; // starts as an interpolation curve
  std::function<void(E&)> apply;
  bool tells;
};

template <class E> std::vector<Change<E>> changes()
{
  typedef Dim<E> D;
  const bool threeD = D::threeD;
  return {
      {"control points", false,
       [](E& c) {
         typename D::Array poles;
         for (int i = 0; i < 5; ++i)
           poles.append(D::point(i, i % 2 + 1));
         c.setControlPoints(4, false, false, poles, OdGeKnotVector(), OdGeDoubleArray());
       },
       true},
      {"one control point", false, [](E& c) { c.setControlPointAt(1, D::point(1, 5)); }, true},
      {"weight", false, [](E& c) { c.setWeightAt(1, 2.0); }, true},
      {"knot inserted", false, [](E& c) { c.insertKnot(0.3); }, true},
      {"control point added", false, [](E& c) { c.addControlPointAt(D::point(2, 3), 0.5, 1.0); }, true},
      {"control point deleted", false, [](E& c) { c.deleteControlPointAt(1); }, true},
      {"degree raised", false, [](E& c) { c.elevateDegree(2); }, true},
      {"reversed", false, [](E& c) { c.reverseCurve(); }, true},
      {"closed", false, [](E& c) { c.setClosedFlag(true); }, true},
      {"left open as it was", false, [](E& c) { c.setClosedFlag(false); }, false},
      {"set from a kit line", false, [](E& c) { D::setFromLine(c); }, true},
      {"set from a kit NURBS curve", false, [](E& c) { D::setFromNurb(c); }, true},
      {"property bit 15", false, [](E& c) { c.setCurvePropertyBit15(true); }, threeD},
      {"curve display", false, [](E& c) { c.setCurveDisplayFlag(false); }, false},
      {"polygon display", false, [](E& c) { c.setPolygonDisplayFlag(true); }, false},
      {"first fit flag", false, [](E& c) { c.setFitFlagBit21(!c.getFitFlagBit21()); }, !threeD},
      {"first fit flag as it was", false, [](E& c) { c.setFitFlagBit21(c.getFitFlagBit21()); }, false},
      {"second fit flag", false, [](E& c) { c.setFitFlagBit22(!c.getFitFlagBit22()); }, true},
      {"third fit flag", false, [](E& c) { c.setFitFlagBit23(!c.getFitFlagBit23()); }, true},
      {"fit data", true,
       [](E& c) {
         typename D::Array fit;
         fit.append(D::point(0, 0));
         fit.append(D::point(2, 1));
         fit.append(D::point(4, 0));
         c.setFitData(fit, typename D::Vector(), typename D::Vector(), false);
       },
       true},
      {"fit point", true, [](E& c) { c.setFitPointAt(1, D::point(1, 3)); }, true},
      {"fit point inserted", true, [](E& c) { c.insertFitPointAt(1, D::point(1, 3)); }, true},
      {"fit point removed", true, [](E& c) { c.removeFitPointAt(1); }, true},
      {"fit tangents", true, [](E& c) { c.setFitTangents(D::vector(1, 0), D::vector(0, 1)); }, true},
      {"fit form dropped", true, [](E& c) { c.removeFitData(); }, false},
  };
}

template <class E> void checkChanges(E& curve)
{
  typedef Dim<E> D;
  for (const Change<E>& change : changes<E>())
  {
    SCOPED_TRACE(std::string(D::threeD ? "3D: " : "2D: ") + change.what);
    // A fresh open curve of the form the change needs.
    typename D::Array points;
    for (int i = 0; i < 5; ++i)
      points.append(D::point(i, i % 2));
    if (change.fitCurve)
      ASSERT_EQ(curve.setFitData(points, typename D::Vector(), typename D::Vector(), false), eOk);
    else
      ASSERT_EQ(curve.setControlPoints(4, false, false, points, OdGeKnotVector(), OdGeDoubleArray()), eOk);
    OdSmartPtr<RegionReactor> region = OdRxObjectImpl<RegionReactor>::createObject();
    curve.addReactor(region.get());
    curve.setRecordFlags(OdDgRecordFlags::kGraphicsChanged, false);
    change.apply(curve);
    EXPECT_EQ(region->isBoundaryChanged(), change.tells);
    // Any change of a graphic element marks its record's graphics flag;
    // only those above tell the region as well.
    if (change.tells)
    {
      EXPECT_TRUE(curve.isGraphicsChanged());
    }
    curve.removeReactor(region.get());
  }
}
} // namespace

TEST_F(CurveInDatabase, ChangesOfTheCurveTellTheRegionItBounds)
{
  checkChanges(*curve);
  checkChanges(*curve2d);
}
