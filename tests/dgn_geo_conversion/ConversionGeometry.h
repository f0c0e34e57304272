// What the conversion tests compare across a conversion, read through the
// element interfaces.
#pragma once

#include <algorithm>
#include <vector>

#include "elements/DgElement.h"
#include "geometry/DgCurveElement.h"
#include "geometry/DgLinearElements.h"

namespace convtest
{
// What the test compares across a conversion: the vertices of multi-vertex
// kinds, a curve's two ends (either order: a projection may reverse it)
// and the box.
struct Geometry
{
  std::vector<OdGePoint3d> vertices;
  std::vector<OdGePoint3d> ends;
  OdGeExtents3d box;
  bool hasBox = false;
};

inline Geometry geometryOf(const OdDgElement& e)
{
  Geometry g;
  if (const auto* m = dynamic_cast<const OdDgMultiVertex2d*>(&e))
    g.vertices = m->getVertices3d();
  else if (const auto* m3 = dynamic_cast<const OdDgMultiVertex3d*>(&e))
    g.vertices = m3->getVertices3d();
  if (const auto* c = dynamic_cast<const OdDgCurveElement2d*>(&e))
  {
    OdGePoint2d s, t;
    if (c->getStartPoint(s) == eOk && c->getEndPoint(t) == eOk)
      g.ends = {OdGePoint3d(s.x, s.y, 0), OdGePoint3d(t.x, t.y, 0)};
  }
  else if (const auto* c3 = dynamic_cast<const OdDgCurveElement3d*>(&e))
  {
    OdGePoint3d s, t;
    if (c3->getStartPoint(s) == eOk && c3->getEndPoint(t) == eOk)
      g.ends = {s, t};
  }
  g.hasBox = e.getGeomExtents(g.box) == eOk && g.box.isValidExtents();
  return g;
}

inline double sizeOf(const Geometry& g)
{
  double s = 1.0;
  for (const auto& list : {g.vertices, g.ends})
    for (const OdGePoint3d& p : list)
      s = std::max(s, p.asVector().length());
  if (g.hasBox)
    s = std::max({s, g.box.minPoint().asVector().length(), g.box.maxPoint().asVector().length()});
  return s;
}

} // namespace convtest
