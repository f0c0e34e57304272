// The plane each kind of 3D element lies in, as a transform asks for it
// (OdDgElement::getTransformPlaneNormal): the in-plane stretch decides how
// far its size-dependent values scale, and the stretch of the normal how
// deep its extrusion becomes.
#include "geometry/DgKindPlaneNormal.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/DgArcElements.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgElementHooks.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "OdGeMatrix3d.h"
#include "OdGeQuaternion.h"

namespace
{
// How far off the plane a point may lie, against the size of the figure.
const double kPlaneTolerance = 1e-9;

bool unitOf(const OdGeVector3d& v, OdGeVector3d& normal)
{
  const double l = v.length();
  if (!(l > 1e-12) || !std::isfinite(l))
    return false;
  normal = v / l;
  return true;
}

// The third row of the rotation: the Z axis of texts, text nodes and the
// end circles of cones.
bool rotationZ(const OdGeQuaternion& q, OdGeVector3d& normal)
{
  const OdGeMatrix3d m = q.getMatrix();
  return unitOf(OdGeVector3d(m(2, 0), m(2, 1), m(2, 2)), normal);
}

// The plane through the points, or false when they lie on one line or
// leave any plane. The normal turns the way the points go round (the
// right-hand rule over the closed polygon) where they enclose an area.
bool pointsPlane(const std::vector<OdGePoint3d>& points, OdGeVector3d& normal)
{
  if (points.size() < 3)
    return false;
  const OdGePoint3d& p0 = points.front();
  std::size_t far = 0;
  double farthest = 0.0;
  for (std::size_t i = 1; i < points.size(); ++i)
  {
    const double d = p0.distanceTo(points[i]);
    if (!std::isfinite(d))
      return false;
    if (d > farthest)
    {
      farthest = d;
      far = i;
    }
  }
  if (!(farthest > 0.0))
    return false;
  const double tol = kPlaneTolerance * std::max(1.0, farthest);
  // The point farthest off the line p0-far spans the best-conditioned
  // triangle.
  const OdGeVector3d along = (points[far] - p0) / farthest;
  OdGeVector3d best;
  double widest = 0.0;
  for (const OdGePoint3d& p : points)
  {
    const OdGeVector3d c = along.crossProduct(p - p0);
    const double l = c.length();
    if (l > widest)
    {
      widest = l;
      best = c;
    }
  }
  if (!(widest > tol))
    return false;
  OdGeVector3d n = best / widest;
  for (const OdGePoint3d& p : points)
    if (std::fabs(n.dotProduct(p - p0)) > tol)
      return false;
  // Newell's sum gives the turning sense of the polygon.
  OdGeVector3d turn;
  for (std::size_t i = 0; i < points.size(); ++i)
  {
    const OdGePoint3d& a = points[i];
    const OdGePoint3d& b = points[(i + 1) % points.size()];
    turn.x += (a.y - b.y) * (a.z + b.z);
    turn.y += (a.z - b.z) * (a.x + b.x);
    turn.z += (a.x - b.x) * (a.y + b.y);
  }
  if (n.dotProduct(turn) < 0.0)
    n = -n;
  normal = n;
  return true;
}

template <class MultiVertex> std::vector<OdGePoint3d> verticesOf(const MultiVertex& e)
{
  std::vector<OdGePoint3d> points;
  const OdUInt32 n = e.getVerticesCount();
  points.reserve(n);
  for (OdUInt32 i = 0; i < n; ++i)
    points.push_back(e.getVertexAt(i));
  return points;
}

// The plane of a 3D element by its kind; false for a kind without one.
bool kindPlaneNormal(const OdDgElement& element, OdGeVector3d& normal)
{
  const OdDgElement* self = &element;
  OdGeVector3d n;
  bool found = false;
  if (const OdDgLineString3d* line = dynamic_cast<const OdDgLineString3d*>(self))
    found = pointsPlane(verticesOf(*line), n);
  else if (const OdDgShape3d* shape = dynamic_cast<const OdDgShape3d*>(self))
    found = pointsPlane(verticesOf(*shape), n);
  else if (const OdDgArc3d* arc = dynamic_cast<const OdDgArc3d*>(self))
    found = unitOf(arc->getNormal(), n);
  else if (const OdDgEllipse3d* ellipse = dynamic_cast<const OdDgEllipse3d*>(self))
  {
    OdGeVector3d axes;
    found = ellipse->getNormal(axes) && unitOf(axes, n);
  }
  else if (const OdDgCone* cone = dynamic_cast<const OdDgCone*>(self))
    found = rotationZ(cone->getRotation(), n);
  else if (const OdDgText3d* text = dynamic_cast<const OdDgText3d*>(self))
    found = rotationZ(text->getOrientation(), n);
  else if (const OdDgTextNode3d* node = dynamic_cast<const OdDgTextNode3d*>(self))
    found = rotationZ(node->getOrientation(), n);
  else if (const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(self))
  {
    OdGeVector3d plane;
    found = cell->getPlaneNormal(plane) && unitOf(plane, n);
  }
  else if (const OdDgComplexCurve* chain = dynamic_cast<const OdDgComplexCurve*>(self))
  {
    // The chain is planar when all its members' points share one plane.
    std::vector<OdGePoint3d> points;
    found = chain->getStrokePoints(points, 1e-4) && pointsPlane(points, n);
  }
  if (found)
    normal = n;
  return found;
}
} // namespace

void odDgRegisterKindPlaneNormal()
{
  odDgElementHooks().transformPlaneNormal = &kindPlaneNormal;
}
