#include "cells/DgClippedShell.h"

#include <algorithm>
#include <cmath>

#include "linkages/DgGeometryUtils.h"

OdGiCreateClippedShellContours::OdGiCreateClippedShellContours()
{
  // Drawn for shading, through the clip stage, with no database of its own
  // until a user gives it one.
  OdGiBaseVectorizer::setRegenType(kOdGiHideOrShadeCommand);
  vectorizerFlags() |= 0x2 | 0x4 | 0x8;
}

OdGiCreateClippedShellContours::~OdGiCreateClippedShellContours()
{
  m_faceList.clear();
  m_points.clear();
}

double OdGiCreateClippedShellContours::deviation(OdGiDeviationType, const OdGePoint3d&) const
{
  return m_deviation;
}

void OdGiCreateClippedShellContours::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                               OdInt32 faceListSize, const OdInt32* faceList, const OdGiEdgeData*,
                                               const OdGiFaceData*, const OdGiVertexData*)
{
  shellOut(numVertices, vertexList, faceListSize, faceList);
}

void OdGiCreateClippedShellContours::shellOut(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                              OdInt32 faceListSize, const OdInt32* faceList)
{
  const OdInt32 n = vertexList ? std::max<OdInt32>(numVertices, 0) : 0;
  const OdInt32 m = faceList ? std::max<OdInt32>(faceListSize, 0) : 0;
  m_points.resize(static_cast<unsigned>(n));
  for (OdInt32 i = 0; i < n; ++i)
    m_points[static_cast<unsigned>(i)] = vertexList[i];
  m_faceList.resize(static_cast<unsigned>(m));
  for (OdInt32 i = 0; i < m; ++i)
    m_faceList[static_cast<unsigned>(i)] = faceList[i];
}

bool odDgDrawWithComplexClipBoundary(OdGiCreateClippedShellContours& collector,
                                     const std::vector<std::vector<OdGePoint3d>>& loops, const OdGeVector3d* normal,
                                     bool skipPlanarityCheck, std::vector<OdGePoint3d>& points,
                                     std::vector<OdInt32>& faceList, double tolerance)
{
  points.clear();
  faceList.clear();
  collector.m_deviation = tolerance;

  // The plane: the given normal, else the first loop that can show one.
  OdGeVector3d n;
  if (normal && normal->length() > 1e-10 && std::isfinite(normal->length()))
    n = normal->normal();
  else
  {
    n = OdGeVector3d::kZAxis;
    for (const std::vector<OdGePoint3d>& loop : loops)
      if (loop.size() > 3)
      {
        const OdGeVector3d found = computePointListNormal(loop, false, tolerance, 0.01);
        if (std::isfinite(found.length()) && found.length() > 1e-10)
          n = found.normal();
        break;
      }
  }

  // The loops in plane coordinates (origin the first point; no mapping for
  // a plane square to Z) without their closing repeats, and their box.
  const bool mapped = !n.isEqualTo(OdGeVector3d::kZAxis);
  const OdGeVector3d u = mapped ? n.perpVector().normal() : OdGeVector3d::kXAxis;
  const OdGeVector3d v = mapped ? n.crossProduct(u).normal() : OdGeVector3d::kYAxis;
  const OdGeVector3d w = mapped ? n : OdGeVector3d::kZAxis;
  OdGiComplexClipBoundary complex;
  OdGePoint3d origin;
  bool haveOrigin = false;
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  bool finite = true;
  for (const std::vector<OdGePoint3d>& loop : loops)
  {
    if (loop.empty())
      continue;
    if (!haveOrigin)
    {
      origin = mapped ? loop.front() : OdGePoint3d::kOrigin;
      haveOrigin = true;
    }
    OdInt32 count = 0;
    for (const OdGePoint3d& p : loop)
    {
      const OdGeVector3d d = p - origin;
      const double c[3] = {d.dotProduct(u), d.dotProduct(v), d.dotProduct(w)};
      for (int k = 0; k < 3; ++k)
      {
        finite = finite && std::isfinite(c[k]);
        lo[k] = std::min(lo[k], c[k]);
        hi[k] = std::max(hi[k], c[k]);
      }
      complex.m_loopPoints.push_back(OdGePoint2d(c[0], c[1]));
      points.push_back(p);
      ++count;
    }
    // The boundary closes each loop itself; a repeat of the first point in
    // the plane goes.
    const unsigned firstAt = complex.m_loopPoints.size() - static_cast<unsigned>(count);
    if (count > 1 && complex.m_loopPoints.last().isEqualTo(complex.m_loopPoints[firstAt]))
    {
      complex.m_loopPoints.removeLast();
      points.pop_back();
      --count;
    }
    complex.m_loopCounts.push_back(count);
  }
  // A point that is no number bounds nothing: the clip stage would pass it
  // over and fill what the others enclose.
  if (!haveOrigin || !finite)
    return false;
  // Loops that enclose no width, or do not lie in one plane, bound nothing.
  const double narrowest = tolerance * 0.01;
  if (!(hi[0] - lo[0] > narrowest) || !(hi[1] - lo[1] > narrowest))
    return false;
  // A rectangle over every loop with a margin of a tenth of their diagonal,
  // at the lowest level.
  const double margin = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                  (hi[2] - lo[2]) * (hi[2] - lo[2])) /
                        10.0;
  const double x0 = lo[0] - margin, y0 = lo[1] - margin, x1 = hi[0] + margin, y1 = hi[1] + margin;
  const OdGePoint3d rectangle[5] = {OdGePoint3d(x0, y0, lo[2]), OdGePoint3d(x1, y0, lo[2]),
                                    OdGePoint3d(x1, y1, lo[2]), OdGePoint3d(x0, y1, lo[2]),
                                    OdGePoint3d(x0, y0, lo[2])};
  if (!skipPlanarityCheck && !(hi[2] - lo[2] <= tolerance))
    return false;

  // What of the rectangle lies inside the loops, by the even-odd rule of a
  // complex boundary: every loop inside another is a hole, an island in a
  // hole is area again, and separate outer loops are all kept.
  OdGiClipBoundary boundary; // identity transforms: the loops are in clip space already
  boundary.m_Points.push_back(OdGePoint2d(x0, y0));
  boundary.m_Points.push_back(OdGePoint2d(x1, y1));
  // A shell of an earlier run is no answer to this one.
  collector.m_points.clear();
  collector.m_faceList.clear();
  collector.pushClipBoundary(&boundary, &complex);
  collector.polygon(5, rectangle);
  collector.popClipBoundary();
  points.clear();
  for (const OdGePoint3d& p : collector.m_points)
    points.push_back(origin + u * p.x + v * p.y + w * p.z);
  faceList.assign(collector.m_faceList.begin(), collector.m_faceList.end());
  return !faceList.empty();
}
