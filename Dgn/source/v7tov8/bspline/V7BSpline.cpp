/*
 * Turns V7 B-spline curve and surface records into new V8 elements. Each conversion checks the
 * database and the record's kind, gives the element the database's defaults, gathers knots, poles
 * and weights in arrays and hands them to the V8 setter in one call. The two curve conversions
 * share one reader and differ in the dimension of the poles; the surface unpacks its own flag
 * word. A definition the setter refuses ends the conversion with an error, so no half-filled
 * element is returned.
 */
#include "v7tov8/bspline/V7BSpline.h"

#include <vector>

#include "OdError.h"
#include "OdGeKnotVector.h"
#include "database/DgDatabase.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "v7io/IsffRecord.h"
#include "v7io/bspline/IsffBSpline.h"
#include "v7tov8/linear/V7NewElement.h"

namespace
{
constexpr double kKnotTolerance = 1e-9;

// The record as its kind; the conversions need a database too.
template <class I> const I& kindOf(I_dgRecHeader* record, OdDgDatabase* database)
{
  // Tested before the record is looked at, since the conversions go on to call setDatabaseDefaults
  // with this database.
  if (!database)
    throw OdError(eInvalidInput);
  return odDgV7RecordKind<const I>(record);
}

// Knots, poles and weights of a V7 curve as the V8 setter takes them: the
// weights only when there is one per pole, which makes the curve rational.
struct CurveDefinition
{
  int order = 0;
  bool closed = false;
  bool rational = false;
  OdGeKnotVector knots{kKnotTolerance};
  OdGePoint3dArray poles;
  OdGeDoubleArray weights;
};

CurveDefinition curveDefinition(const I_dgBSplineCurve& curve)
{
  CurveDefinition d;
  d.order = curve.getOrder();
  d.closed = curve.isClosed();
  for (int i = 0; i < curve.getNumKnots(); ++i)
    d.knots.append(curve.getKnot(static_cast<OdUInt32>(i)));
  d.poles.resize(static_cast<unsigned>(curve.getNumPoles()));
  for (int i = 0; i < curve.getNumPoles(); ++i)
    d.poles[static_cast<unsigned>(i)] = curve.getPole(static_cast<OdUInt32>(i));
  // Weights count only when there are as many as poles: 4 poles with 4 weights make a rational
  // curve, while 4 poles with 0 or 3 weights leave the array empty and the curve non-rational.
  if (curve.getNumWeights() == curve.getNumPoles())
  {
    for (int i = 0; i < curve.getNumWeights(); ++i)
      d.weights.push_back(curve.getWeight(static_cast<OdUInt32>(i)));
    d.rational = true;
  }
  return d;
}
} // namespace

OdDgElementPtr OdDgDgnV7ToV8Converter::convertBSplineCurve2d(I_dgRecHeader* record, OdDgDatabase* database)
{
  const I_dgBSplineCurve& curve = kindOf<I_dgBSplineCurve>(record, database);
  OdSmartPtr<OdDgBSplineCurve2d> element = odDgV7NewElement<OdDgBSplineCurve2d>();
  // Defaults come first, so that they cannot overwrite what is set from the record below.
  element->setDatabaseDefaults(database, false);
  const CurveDefinition d = curveDefinition(curve);
  OdGePoint2dArray poles;
  // The shared reader delivers 3D poles; the 2D element takes x and y, and z is dropped.
  poles.resize(d.poles.size());
  for (unsigned i = 0; i < d.poles.size(); ++i)
    poles[i] = OdGePoint2d(d.poles[i].x, d.poles[i].y);
  element->setCurveDisplayFlag(curve.isCurveDisplayed());
  element->setPolygonDisplayFlag(curve.isPolygonDisplayed());
  odDgV7Check(element->setNurbsData(d.order, d.rational, d.closed, poles, d.knots, d.weights));
  return OdDgElementPtr(element.get());
}

OdDgElementPtr OdDgDgnV7ToV8Converter::convertBSplineCurve3d(I_dgRecHeader* record, OdDgDatabase* database)
{
  const I_dgBSplineCurve& curve = kindOf<I_dgBSplineCurve>(record, database);
  OdSmartPtr<OdDgBSplineCurve3d> element = odDgV7NewElement<OdDgBSplineCurve3d>();
  element->setDatabaseDefaults(database, false);
  const CurveDefinition d = curveDefinition(curve);
  element->setCurveDisplayFlag(curve.isCurveDisplayed());
  element->setPolygonDisplayFlag(curve.isPolygonDisplayed());
  odDgV7Check(element->setNurbsData(d.order, d.rational, d.closed, d.poles, d.knots, d.weights));
  return OdDgElementPtr(element.get());
}

OdDgElementPtr OdDgDgnV7ToV8Converter::convertBSplineSurface(I_dgRecHeader* record, OdDgDatabase* database)
{
  const I_dgBSplineSurface& surface = kindOf<I_dgBSplineSurface>(record, database);
  OdSmartPtr<OdDgBSplineSurface> element = odDgV7NewElement<OdDgBSplineSurface>();
  element->setDatabaseDefaults(database, false);

  // One word holds several values: bits 0 to 4 and bits 5 to 9 are the first two numbers
  // setSurfaceData takes, the bits above them are switches. With 0x1084 both numbers are 4 and the
  // surface is rational.
  const int flags = surface.getFlags();
  const bool rational = (flags & 0x1000) != 0;
  OdUInt16 nu = 0, nv = 0;
  surface.getNumPoles(nu, nv);
  OdGePoint3dArray poles;
  OdGeDoubleArray weights;
  // U runs fastest.
  for (OdUInt16 v = 0; v < nv; ++v)
    for (OdUInt16 u = 0; u < nu; ++u)
      poles.push_back(surface.getPole(u, v));
  // Weights run in the same order as the poles, so that both have the same index for one u, v:
  // with nu = 4, u = 2 and v = 1 that is 1 * 4 + 2 = 6. A non-rational surface passes an empty
  // array.
  if (rational)
    for (OdUInt16 v = 0; v < nv; ++v)
      for (OdUInt16 u = 0; u < nu; ++u)
        weights.push_back(surface.getWeight(u, v));

  OdUInt16 ku = 0, kv = 0;
  surface.getNumKnots(ku, kv);
  OdGeKnotVector uKnots(kKnotTolerance), vKnots(kKnotTolerance);
  for (OdUInt16 i = 0; i < ku; ++i)
    uKnots.append(surface.getUKnot(i));
  for (OdUInt16 i = 0; i < kv; ++i)
    vKnots.append(surface.getVKnot(i));

  odDgV7Check(element->setSurfaceData(static_cast<OdUInt8>(flags & 31), static_cast<OdUInt8>((flags >> 5) & 31), rational,
                                (flags & 0x2000) != 0, (flags & 0x4000) != 0, nu, nv, poles, weights, uKnots,
                                vKnots));

  for (int b = 0; b < surface.getNumBoundaries(); ++b)
  {
    // The points are u, v pairs on the surface, not design coordinates, and keep the record's
    // order.
    std::vector<OdGePoint2d> points;
    const int count = surface.getBoundaryPointCount(static_cast<OdUInt32>(b));
    for (int i = 0; i < count; ++i)
    {
      double u = 0.0, v = 0.0;
      surface.getBoundaryPoint(static_cast<OdUInt32>(b), static_cast<OdUInt32>(i), u, v);
      points.push_back(OdGePoint2d(u, v));
    }
    odDgV7Check(element->addBoundary(points));
  }

  element->setSurfaceDisplayFlag((flags & 0x0400) != 0);
  element->setPolygonDisplayFlag((flags & 0x0800) != 0);
  odDgV7Check(element->setNumberOfRuleLinesU(surface.getURuleLines()));
  odDgV7Check(element->setNumberOfRuleLinesV(surface.getVRuleLines()));
  // The returned pointer takes its own reference, so the element outlives the local one.
  return OdDgElementPtr(element.get());
}
