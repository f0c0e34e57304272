// Curve elements and B-spline curves as drawing splines. A curve element
// goes through its interpolated geometry, or to the generic conversion
// when it has none; a B-spline curve keeps its fit data or its NURBS
// definition, and a closed one may become a region by the closed-curve
// import mode. The spline is complete before it joins the drawing; when
// the conversion fails, whatever it added is taken back.
#include "curves/DgnCurveImporters.h"

#include "OdDbBlockTableRecord.h"
#include "OdDbEntities.h"
#include "OdError.h"
#include "OdGeNurbCurve3d.h"
#include "context/DgnImportContext.h"
#include "curves/DgnClosedCurves.h"
#include "curves/DgnCurveGeometry.h"
#include "curves/DgnImportedEntities.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgLinearElements.h"
#include "support/DgnImportSupport.h"
#include "viewflags/OdDgnImportViewFlags.h"

namespace TD_DGN_IMPORT
{
namespace
{
// The fit tolerance asked of the NURBS curve; it answers its own.
constexpr double kFitTolerance = 1e-10;

template <class T> T* elementAs(OdDgElement* element)
{
  T* typed = T::cast(element);
  if (!typed)
    throw OdError(eNotThatKindOfClass);
  return typed;
}

// The spline of a NURBS curve: its fit data when it has some, else its
// definition. OdError(eDegenerateGeometry) for a curve that gives neither.
void setSplineGeometry(OdDbSpline* spline, const OdGeNurbCurve3d& curve)
{
  OdGePoint3dArray fitPoints;
  OdGeTol fitTolerance(kFitTolerance);
  bool tangentsExist = false;
  OdGeVector3d startTangent, endTangent;
  if (curve.getFitData(fitPoints, fitTolerance, tangentsExist, startTangent, endTangent))
  {
    for (const OdGePoint3d& p : fitPoints)
    {
      if (!isConvertiblePoint(p))
        throw OdError(eInvalidInput);
    }
    if (!isUsableVector(startTangent) || !isUsableVector(endTangent))
      throw OdError(eInvalidInput);
    spline->setFitData(fitPoints, curve.degree(), fitTolerance.equalPoint(), startTangent, endTangent);
    return;
  }
  if (!setSplineFromNurbs(spline, curve))
    throw OdError(eDegenerateGeometry);
}

void nurbCurveOf(const OdDgBSplineCurve2d* element, OdGeNurbCurve3d& curve)
{
  element->getNurbCurve(curve);
}
void nurbCurveOf(const OdDgBSplineCurve3d* element, OdGeNurbCurve3d& curve)
{
  element->getNurbCurve(curve);
}
} // namespace

template <class CurveElement>
void OdDgCurveImportPE<CurveElement>::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  const CurveElement* curve = elementAs<CurveElement>(element);
  OdDbSplinePtr spline = OdDbSpline::createObject();
  {
    ImportedEntities added;
    added.watch(owner);
    try
    {
      OdGeNurbCurve3d geometry;
      getCurveGeometry(curve, geometry);
      if (!setSplineFromNurbs(spline, geometry))
        throw OdError(eDegenerateGeometry);
      addImportedEntity(curve, spline, owner);
      added.keep();
      return;
    }
    catch (const OdError&)
    {
      added.discard();
    }
  }
  OdDgnImportPE::convertElement(element, owner);
}

template <class BSplineCurve>
void OdDgBSplineCurveImportPE<BSplineCurve>::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  const BSplineCurve* curve = elementAs<BSplineCurve>(element);
  OdDbSplinePtr spline = OdDbSpline::createObject();
  // The element's own bit, not its class, says which mode applies.
  OdUInt8 mode = get2dClosedBSplineCurveImportMode();
  const bool cellContent = isImportingCellElements();
  if (curve->getPropertyBit11())
    mode = get3dClosedBSplineCurveImportMode();

  ImportedEntities added;
  added.watch(owner);
  try
  {
    OdGeNurbCurve3d geometry;
    nurbCurveOf(curve, geometry);
    setSplineGeometry(spline, geometry);
    addImportedEntity(curve, spline, owner, false);
    if (mode == 1 && curve->getClosedFlag() && !cellContent)
    {
      OdDbEntityPtr represented = spline;
      if (curve->getFillType() == 0)
      {
        OdDbEntityPtr region = replaceOutlineByRegion(curve, spline, owner);
        if (!region.isNull())
          represented = region;
      }
      importElementFills(curve, represented, owner);
    }
    else
    {
      registerCreatedObjects(curve->elementId(), spline->objectId());
      if (!cellContent)
        importElementFills(curve, spline, owner);
    }
    added.keep();
  }
  catch (const OdError&)
  {
    // A curve the drawing cannot take is left out; nothing stays of it.
    added.discard();
  }
}

template class OdDgCurveImportPE<OdDgCurve2d>;
template class OdDgCurveImportPE<OdDgCurve3d>;
template class OdDgBSplineCurveImportPE<OdDgBSplineCurve2d>;
template class OdDgBSplineCurveImportPE<OdDgBSplineCurve3d>;

OdDgnImportPE* curve2dImporter()
{
  static OdDgCurveImportPE<OdDgCurve2d> importer;
  return &importer;
}

OdDgnImportPE* curve3dImporter()
{
  static OdDgCurveImportPE<OdDgCurve3d> importer;
  return &importer;
}

OdDgnImportPE* bsplineCurve2dImporter()
{
  static OdDgBSplineCurveImportPE<OdDgBSplineCurve2d> importer;
  return &importer;
}

OdDgnImportPE* bsplineCurve3dImporter()
{
  static OdDgBSplineCurveImportPE<OdDgBSplineCurve3d> importer;
  return &importer;
}
} // namespace TD_DGN_IMPORT
