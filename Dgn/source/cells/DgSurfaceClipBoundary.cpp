#include "cells/DgSurfaceClipBoundary.h"

#include <cmath>

#include "OdGeExtents3d.h"

bool odDgDrawSurfaceWithComplexClipBoundary(OdGiCreateClippedShellContours& collector,
                                            const std::vector<std::vector<OdGePoint3d>>& loops,
                                            std::vector<OdGePoint2d>& points2d, std::vector<OdInt32>& faceList,
                                            double tolerance)
{
  points2d.clear();
  faceList.clear();
  // The boundary in the parameter plane: x and y of every point, one count
  // per loop; the clipper closes loops itself, so a closing repeat goes.
  OdGiComplexClipBoundary complex;
  OdGeExtents3d extents;
  bool finite = true;
  for (const std::vector<OdGePoint3d>& loop : loops)
  {
    if (loop.empty())
      continue;
    OdInt32 count = 0;
    for (const OdGePoint3d& p : loop)
    {
      finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
      complex.m_loopPoints.push_back(OdGePoint2d(p.x, p.y));
      points2d.emplace_back(p.x, p.y);
      extents.addPoint(p);
      ++count;
    }
    const OdGePoint2d first(loop.front().x, loop.front().y);
    if (count > 1 && points2d.back().isEqualTo(first))
    {
      points2d.pop_back();
      complex.m_loopPoints.removeLast();
      --count;
    }
    complex.m_loopCounts.push_back(count);
  }
  if (!finite || !extents.isValidExtents())
    return false;
  // A rectangle over all loops with a margin of a tenth of their diagonal,
  // at the lowest z.
  const OdGePoint3d lo = extents.minPoint(), hi = extents.maxPoint();
  const double margin = (hi - lo).length() / 10.0;
  const double x0 = lo.x - margin, y0 = lo.y - margin, x1 = hi.x + margin, y1 = hi.y + margin;
  const OdGePoint3d rectangle[5] = {OdGePoint3d(x0, y0, lo.z), OdGePoint3d(x1, y0, lo.z), OdGePoint3d(x1, y1, lo.z),
                                    OdGePoint3d(x0, y1, lo.z), OdGePoint3d(x0, y0, lo.z)};
  // Loops that do not lie flat in the parameter plane bound nothing there.
  if (hi.z - lo.z > tolerance)
    return false;
  OdGiClipBoundary boundary; // identity transforms: the loops are in clip space already
  boundary.m_Points.push_back(OdGePoint2d(x0, y0));
  boundary.m_Points.push_back(OdGePoint2d(x1, y1));
  // A shell of an earlier run is no answer to this one.
  collector.m_points.clear();
  collector.m_faceList.clear();
  collector.pushClipBoundary(&boundary, &complex);
  collector.polygon(5, rectangle);
  collector.popClipBoundary();
  points2d.clear();
  for (const OdGePoint3d& p : collector.m_points)
    points2d.emplace_back(p.x, p.y);
  faceList.assign(collector.m_faceList.begin(), collector.m_faceList.end());
  return !faceList.empty();
}
