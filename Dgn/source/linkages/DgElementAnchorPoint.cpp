/*
 * Picks a point that represents an element. Lines and multi-vertex elements give their end point
 * or vertex nearest to a reference point, while arcs, ellipses, texts, text nodes, cell headers
 * and shared cell references give their origin whatever the reference point is. Points of 2D
 * elements come back with z 0. When nothing applies, the reference point itself is returned.
 */
#include "linkages/DgElementAnchorPoint.h"

#include <vector>

#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "text/DgTextElements.h"

namespace
{
OdGePoint3d flat(const OdGePoint2d& p)
{
  return OdGePoint3d(p.x, p.y, 0.0);
}

// Overload for accessors that return a 3D point: the height is dropped.
OdGePoint3d flat(const OdGePoint3d& p)
{
  return OdGePoint3d(p.x, p.y, 0.0);
}

// The candidate nearest to `near` (the first of equal distance); `near`
// for none.
OdGePoint3d nearest(const std::vector<OdGePoint3d>& candidates, const OdGePoint3d& near)
{
  if (candidates.empty())
    return near;
  OdGePoint3d best = candidates.front();
  for (const OdGePoint3d& c : candidates)
    if (c.distanceTo(near) < best.distanceTo(near))
      best = c;
  return best;
}

template <class MultiVertex, class Flatten>
std::vector<OdGePoint3d> verticesOf(const MultiVertex& m, Flatten form)
{
  std::vector<OdGePoint3d> out;
  const OdUInt32 n = m.getVerticesCount();
  out.reserve(n);
  for (OdUInt32 i = 0; i < n; ++i)
    out.push_back(form(m.getVertexAt(i)));
  return out;
}
} // namespace

OdGePoint3d odDgGetElementAnchorPoint(const OdDgElement* e, const OdGePoint3d& near)
{
  if (!e)
    return near;
  // The lambda settles which `flat` overload is meant; the overloaded name alone could not be
  // deduced as a template argument.
  const auto as2d = [](const OdGePoint2d& p) { return flat(p); };
  const auto as3d = [](const OdGePoint3d& p) { return p; };
  if (const OdDgLine2d* l = dynamic_cast<const OdDgLine2d*>(e))
    return nearest({flat(l->getStartPoint()), flat(l->getEndPoint())}, near);
  if (const OdDgLine3d* l = dynamic_cast<const OdDgLine3d*>(e))
    return nearest({l->getStartPoint(), l->getEndPoint()}, near);
  // An element without vertices gives an empty candidate list, so `near` comes back.
  if (const OdDgMultiVertex2d* m = dynamic_cast<const OdDgMultiVertex2d*>(e))
    return nearest(verticesOf(*m, as2d), near);
  if (const OdDgMultiVertex3d* m = dynamic_cast<const OdDgMultiVertex3d*>(e))
    return nearest(verticesOf(*m, as3d), near);
  OdGePoint3d origin;
  if (odDgGetPlacedOrigin(e, origin))
    return origin;
  // Callers cannot tell this fallback from a real hit; odDgGetPlacedOrigin reports the difference
  // through its result.
  return near;
}

bool odDgGetPlacedOrigin(const OdDgElement* e, OdGePoint3d& origin)
{
  // The first matching cast wins. A null element fails every cast and ends in false, and `origin`
  // is then left as the caller had it.
  if (const OdDgArc2d* a = dynamic_cast<const OdDgArc2d*>(e))
    origin = flat(a->getOrigin());
  else if (const OdDgArc3d* a = dynamic_cast<const OdDgArc3d*>(e))
    origin = a->getOrigin();
  else if (const OdDgEllipse2d* a = dynamic_cast<const OdDgEllipse2d*>(e))
    origin = flat(a->getOrigin());
  else if (const OdDgEllipse3d* a = dynamic_cast<const OdDgEllipse3d*>(e))
    origin = a->getOrigin();
  else if (const OdDgText2d* t = dynamic_cast<const OdDgText2d*>(e))
    origin = flat(t->getOrigin());
  else if (const OdDgText3d* t = dynamic_cast<const OdDgText3d*>(e))
    origin = t->getOrigin();
  else if (const OdDgTextNode2d* n = dynamic_cast<const OdDgTextNode2d*>(e))
    origin = flat(n->getOrigin());
  else if (const OdDgTextNode3d* n = dynamic_cast<const OdDgTextNode3d*>(e))
    origin = n->getOrigin();
  else if (const OdDgCellHeader2d* c = dynamic_cast<const OdDgCellHeader2d*>(e))
    origin = flat(c->getOrigin2d());
  else if (const OdDgCellHeader3d* c = dynamic_cast<const OdDgCellHeader3d*>(e))
    origin = c->getOrigin();
  else if (const OdDgSharedCellReference* r = dynamic_cast<const OdDgSharedCellReference*>(e))
    origin = r->getOrigin();
  else
    return false;
  return true;
}
