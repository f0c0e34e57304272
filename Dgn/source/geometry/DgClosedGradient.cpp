#include "geometry/DgClosedGradient.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cells/DgCellGradientFill.h"
#include "elements/DgGradientFill.h"
#include "geometry/DgGradientBoundary.h"
#include "OdGiGeometry.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgComplexElements.h"
#include "levels/DgElementDrawSymbology.h"

bool odDgTriangulateClosedGradient(const OdDgElement& boundary, const OdGiCommonDraw* context, double tolerance,
                                   OdDgGradientMeshCache& mesh)
{
  if (boundary.getFillType() != 2)
    return false;
  return odDgBuildGradientMesh(boundary.getGradient(), boundary, context, tolerance, mesh);
}

bool odDgDrawClosedGradient(const OdDgElement& element, OdGiWorldDraw* wd, bool& outline)
{
  outline = false;
  if (!wd || wd->regenType() == kOdGiForExtents || element.getFillType() != 2)
    return false;
  OdGePoint3d at;
  std::vector<OdGePoint3d> probe;
  // The deviation is asked at the outline's first point.
  if (const OdDgMultiVertex3d* s3 = dynamic_cast<const OdDgMultiVertex3d*>(&element))
    probe = s3->getVertices3d();
  else if (const OdDgMultiVertex2d* s2 = dynamic_cast<const OdDgMultiVertex2d*>(&element))
    probe = s2->getVertices3d();
  if (!probe.empty())
    at = probe.front();
  else
    odDgGetElementStartPoint(&element, at);
  // The cache is the element's drawing state, not its data: drawing a
  // const element may fill it. The mesh's edge length comes of the view's
  // deviation; the outline is followed at the drawing's own.
  const OdDgGradientMeshBuilder triangulate = [wd](const OdDgElement& boundary, double tolerance,
                                                   OdDgGradientMeshCache& mesh) {
    return odDgTriangulateClosedGradient(boundary, wd, tolerance, mesh);
  };
  return odDgDrawFillGradient(const_cast<OdDgElement&>(element), wd->geometry(), wd->subEntityTraits(),
                              wd->deviation(kOdGiMaxDevForCurve, at), 1.0, triangulate, outline);
}

bool odDgIsClosedAreaFilled(OdGiWorldDraw* wd)
{
  const OdGiRegenType regen = wd->regenType();
  if (regen == kOdGiHideOrShadeCommand || regen == kOdGiRenderCommand)
    return true;
  return (wd->subEntityTraits().drawFlags() & 0x8000u) != 0 &&
         odDgIsFillVisible(static_cast<const OdGiCommonDraw*>(wd), regen);
}
