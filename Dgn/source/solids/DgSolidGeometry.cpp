// Geometric routines shared by the B-rep input and the shell drawing of
// surfaces and solids.
#include "solids/DgSolidGeometry.h"
#include "solids/DgSurfaceSolidAccessor.h"

#include <cmath>

#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeQuaternion.h"
#include "OdGiDrawable.h"
#include "database/DgDatabase.h"
#include "geometry/DgArcElements.h"
#include "linkages/DgGeometryUtils.h"
#include "storage/DgElementIterator.h"

std::shared_ptr<OdGeCurve3d> odDgCloneCurve(const OdGeCurve3d* curve)
{
  if (!curve)
    return {};
  switch (curve->type())
  {
  case OdGe::kCircArc3d:
    return std::make_shared<OdGeCircArc3d>(static_cast<const OdGeCircArc3d&>(*curve));
  case OdGe::kEllipArc3d:
    return std::make_shared<OdGeEllipArc3d>(static_cast<const OdGeEllipArc3d&>(*curve));
  case OdGe::kLineSeg3d:
    return std::make_shared<OdGeLineSeg3d>(static_cast<const OdGeLineSeg3d&>(*curve));
  case OdGe::kNurbCurve3d:
    return std::make_shared<OdGeNurbCurve3d>(static_cast<const OdGeNurbCurve3d&>(*curve));
  default:
    return {};
  }
}

namespace
{
// The exact NURBS form of a line segment or an arc; false for other kinds
// and for an arc without a domain (no sweep).
bool exactNurbs(const OdGeCurve3d& curve, OdGeNurbCurve3d& nurbs)
{
  try
  {
    switch (curve.type())
    {
    case OdGe::kEllipArc3d:
      nurbs = OdGeNurbCurve3d(static_cast<const OdGeEllipArc3d&>(curve));
      return true;
    case OdGe::kLineSeg3d:
      nurbs = OdGeNurbCurve3d(static_cast<const OdGeLineSeg3d&>(curve));
      return true;
    case OdGe::kCircArc3d:
      nurbs = OdGeNurbCurve3d(OdGeEllipArc3d(static_cast<const OdGeCircArc3d&>(curve)));
      return true;
    default:
      return false;
    }
  }
  catch (const OdError&)
  {
    return false;
  }
}

// The same definition with the knots moved and scaled onto [0, 1].
void rescaleKnots(OdGeNurbCurve3d& nurbs)
{
  if (nurbs.numControlPoints() == 0)
    return;
  int degree = 0;
  bool rational = false, periodic = false;
  OdGeKnotVector knots(1.e-9);
  OdGePoint3dArray points;
  OdGeDoubleArray weights;
  nurbs.getDefinitionData(degree, rational, periodic, knots, points, weights);
  knots.setRange(0.0, 1.0);
  nurbs.set(degree, knots, points, weights, periodic);
}
} // namespace

OdGeNurbCurve3d odDgCurveToNurbs(const std::shared_ptr<OdGeCurve3d>& curve)
{
  OdGeNurbCurve3d nurbs;
  if (!curve)
    return nurbs;
  if (!exactNurbs(*curve, nurbs))
  {
    if (curve->type() != OdGe::kNurbCurve3d)
      return OdGeNurbCurve3d();
    nurbs = static_cast<const OdGeNurbCurve3d&>(*curve);
  }
  try
  {
    rescaleKnots(nurbs);
  }
  catch (const OdError&)
  {
    return OdGeNurbCurve3d();
  }
  return nurbs;
}

void odDgEdgeCurveToNurbs(OdDgBrepEdge& edge)
{
  if (!edge.curve)
    return;
  auto nurbs = std::make_shared<OdGeNurbCurve3d>();
  if (!exactNurbs(*edge.curve, *nurbs))
    return;
  try
  {
    rescaleKnots(*nurbs);
  }
  catch (const OdError&)
  {
    return;
  }
  edge.curve = nurbs;
}

OdGeVector3d odDgOrientedLoopNormal(const std::vector<OdGePoint3d>& points, const OdGeVector3d& hint)
{
  OdGeVector3d normal = computePointListNormal(points, true, 1.e-5, 0.01);
  if (!hint.isZeroLength(OdGeGlobals::zeroTolerance) && normal.angleTo(hint) > 1.5707963267948966)
    normal = -normal;
  return normal;
}

bool odDgCurveLiesOnSurface(const OdGeSurface& surface, const OdGeCurve3d& curve, int numSamples, double tol)
{
  OdGePoint3dArray points;
  curve.getSamplePoints(numSamples, points);
  const OdGeTol t(tol, tol);
  for (const OdGePoint3d& p : points)
  {
    const OdGePoint3d onSurface = surface.evalPoint(surface.paramOf(p, t));
    if (!onSurface.isEqualTo(p, t))
      return false;
  }
  return true;
}

namespace
{
// How deep the body drawing has nested on this thread, and whether the cap
// was reported during the outermost call.
struct BodyDrawNesting
{
  int depth = 0;
  bool reported = false;
};

thread_local BodyDrawNesting t_nesting;

// The element's children in order, erased ones left out; children that
// cannot be opened are not in the list.
std::vector<OdDgElementPtr> openChildren(const OdDgElement& element)
{
  std::vector<OdDgElementPtr> children;
  OdDgElementIteratorPtr it = element.newChildIterator(true, true);
  if (it.isNull())
    return children;
  for (; !it->done(); it->step(true, true))
  {
    OdDgElementPtr child;
    try
    {
      child = it->item().openObject();
    }
    catch (const OdError&)
    {
      continue;
    }
    if (!child.isNull())
      children.push_back(child);
  }
  return children;
}

void drawGraphicChildren(const std::vector<OdDgElementPtr>& children, OdGiWorldDraw* wd)
{
  for (const OdDgElementPtr& child : children)
  {
    if (wd->regenAbort())
      break;
    if (child->isKindOf(OdDgGraphicsElement::desc()))
      child->worldDraw(wd);
  }
}

// Whether the element is a surface or a solid: one the accessor wraps.
bool isSurfaceOrSolid(const OdDgElementPtr& element)
{
  try
  {
    const OdDgSurfaceSolidAccessor accessor(element);
    return true;
  }
  catch (const OdError&)
  {
    return false;
  }
}
} // namespace

OdDgBodyDrawScope::OdDgBodyDrawScope(const OdDgElement& element, OdGiWorldDraw* wd)
{
  if (t_nesting.depth == 0)
    t_nesting.reported = false;
  ++t_nesting.depth;
  if (t_nesting.depth <= kOdDgBodyMaxNestingDepth)
    return;
  m_ok = false;
  if (t_nesting.reported)
    return;
  t_nesting.reported = true;
  const OdString message(L"surface or solid bodies nested too deeply, the inner ones not drawn");
  if (wd && wd->context())
    wd->context()->reportWarning(message);
  else if (element.database())
    element.database()->warning(message);
}

OdDgBodyDrawScope::~OdDgBodyDrawScope() { --t_nesting.depth; }

bool odDgDrawChildrenWireframe(const OdDgElementPtr& element, OdGiWorldDraw* wd)
{
  if (element.isNull() || !wd || !element->keepsComponents())
    return false;
  const OdDgBodyDrawScope scope(*element, wd);
  if (!scope.ok())
    return false;
  try
  {
    drawGraphicChildren(openChildren(*element), wd);
  }
  catch (...)
  {
    // A child's drawing may fail in any way (a platform error, a standard
    // exception): the element is then not drawn as its children.
    return false;
  }
  return true;
}

bool odDgDrawProjectionChildren(const OdDgElementPtr& element, OdGiWorldDraw* wd)
{
  if (element.isNull() || !wd || !isSurfaceOrSolid(element))
    return false;
  const OdDgBodyDrawScope scope(*element, wd);
  if (!scope.ok())
    return false;
  const std::vector<OdDgElementPtr> children = openChildren(*element);
  for (const OdDgElementPtr& child : children)
  {
    const OdUInt32 cls = child->getElementClass();
    if ((cls == OdDgGraphicsElement::kClassPrimaryRule || cls == OdDgGraphicsElement::kClassConstructionRule) &&
        child->isKindOf(OdDgArc3d::desc()))
      return false;
  }
  drawGraphicChildren(children, wd);
  return true;
}

OdGeMatrix3d& odDgQuaternionToMatrix(OdGeMatrix3d& matrix, const double quaternion[4])
{
  // Four zeros give a zero block: files never hand them over, since their
  // reader turns them into (1, 0, 0, 0) already.
  const double w = quaternion[0], x = quaternion[1], y = quaternion[2], z = quaternion[3];
  // The platform's quaternion matrix, which the dimensions use as well:
  // identity first, then the 3 x 3 block of the unnormalised quaternion.
  OdGeQuaternion(w, x, y, z).getMatrix(matrix);
  return matrix;
}
