#include "geometry/DgClosedGradient.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cells/DgCellGradientFill.h"
#include "elements/DgGradientFill.h"
#include "elements/DgGradientMesh.h"
#include "OdGiGeometry.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgComplexElements.h"
#include "levels/DgElementDrawSymbology.h"

namespace
{
// Ear clipping is quadratic: longer outlines are not filled.
constexpr std::size_t kMaxOutlinePoints = 1500;

// The element's outline as one loop, the closing point dropped.
bool outlineOf(const OdDgElement& e, double tolerance, std::vector<OdGePoint3d>& out)
{
  out.clear();
  if (const OdDgShape2d* s = dynamic_cast<const OdDgShape2d*>(&e))
    out = s->getVertices3d();
  else if (const OdDgShape3d* s3 = dynamic_cast<const OdDgShape3d*>(&e))
    out = s3->getVertices3d();
  else if (e.isKindOf(OdDgBSplineCurve2d::desc()) || e.isKindOf(OdDgBSplineCurve3d::desc()))
  {
    // A closed curve's outline is the curve stroked at the tolerance.
    if (!odDgStrokeCurveElement(&e, tolerance, out))
      return false;
  }
  else if (const OdDgComplexShape* chain = dynamic_cast<const OdDgComplexShape*>(&e))
  {
    // A complex shape's outline is its members stroked one after another.
    if (!chain->getStrokePoints(out, tolerance))
      return false;
    if (!chain->get3dFlag())
      for (OdGePoint3d& p : out)
        p.z = 0.0;
  }
  else
  {
    OdGePoint3dArray pts;
    const OdDgEllipse2d* e2 = dynamic_cast<const OdDgEllipse2d*>(&e);
    const OdDgEllipse3d* e3 = dynamic_cast<const OdDgEllipse3d*>(&e);
    if (!(e2 ? e2->getStrokePoints(pts, tolerance) : e3 && e3->getStrokePoints(pts, tolerance)))
      return false;
    out.assign(pts.begin(), pts.end());
  }
  if (e.isKindOf(OdDgShape2d::desc()) || e.isKindOf(OdDgEllipse2d::desc()) || e.isKindOf(OdDgBSplineCurve2d::desc()))
    for (OdGePoint3d& p : out)
      p.z = 0.0;
  if (out.size() > 1 && out.front().isEqualTo(out.back()))
    out.pop_back();
  return out.size() >= 3 && out.size() <= kMaxOutlinePoints;
}
} // namespace

bool odDgTriangulateClosedGradient(const OdDgElement& boundary, double tolerance, OdDgGradientMeshCache& mesh)
{
  if (boundary.getFillType() != 2)
    return false;
  std::vector<OdGePoint3d> loop3;
  if (!outlineOf(boundary, tolerance, loop3))
    return false;
  return odDgGradientMeshOfLoops({loop3}, boundary.getGradient(), mesh, tolerance, boundary.is3d());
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
  // const element may fill it.
  return odDgDrawFillGradient(const_cast<OdDgElement&>(element), true, wd->geometry(), wd->subEntityTraits(),
                              wd->deviation(kOdGiMaxDevForCurve, at), 1.0, &odDgTriangulateClosedGradient, outline);
}

bool odDgIsClosedAreaFilled(OdGiWorldDraw* wd)
{
  const OdGiRegenType regen = wd->regenType();
  if (regen == kOdGiHideOrShadeCommand || regen == kOdGiRenderCommand)
    return true;
  return (wd->subEntityTraits().drawFlags() & 0x8000u) != 0 &&
         odDgIsFillVisible(static_cast<const OdGiCommonDraw*>(wd), regen);
}
