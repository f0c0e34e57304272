#include "cells/DgClippedShell.h"

#include <algorithm>
#include <cmath>

#include <polyclipping/clipper.hpp>

namespace
{
// The clipper works in integers: coordinates are mapped over the loops'
// box with room to spare below its range.
constexpr double kIntegerSpan = 1e12;

void emit(const ClipperLib::Path& path, bool hole, const OdGePoint3d& origin, const OdGeVector3d& u,
          const OdGeVector3d& v, double scale, std::vector<OdGePoint3d>& points, std::vector<OdInt32>& faces)
{
  if (path.size() < 3)
    return;
  const OdInt32 n = static_cast<OdInt32>(path.size());
  faces.push_back(hole ? -n : n);
  for (const ClipperLib::IntPoint& p : path)
  {
    faces.push_back(static_cast<OdInt32>(points.size()));
    points.push_back(origin + u * (static_cast<double>(p.X) / scale) + v * (static_cast<double>(p.Y) / scale));
  }
}

// Outer areas each followed by their holes; islands inside holes start
// faces of their own.
void emitTree(const ClipperLib::PolyNode& node, const OdGePoint3d& origin, const OdGeVector3d& u,
              const OdGeVector3d& v, double scale, std::vector<OdGePoint3d>& points, std::vector<OdInt32>& faces)
{
  for (const ClipperLib::PolyNode* outer : node.Childs)
  {
    emit(outer->Contour, false, origin, u, v, scale, points, faces);
    for (const ClipperLib::PolyNode* hole : outer->Childs)
    {
      emit(hole->Contour, true, origin, u, v, scale, points, faces);
      emitTree(*hole, origin, u, v, scale, points, faces);
    }
  }
}
} // namespace

bool OdGiCreateClippedShellContours::run(const std::vector<std::vector<OdGePoint3d>>& loops,
                                         const OdGeVector3d& normal)
{
  m_vertices.clear();
  m_faces.clear();
  const double len = normal.length();
  if (!(len > 1e-10) || !std::isfinite(len))
    return false;
  const OdGeVector3d n = normal / len;
  const OdGeVector3d u = n.perpVector().normal();
  const OdGeVector3d v = n.crossProduct(u).normal();
  const OdGePoint3d* first = nullptr;
  for (const std::vector<OdGePoint3d>& loop : loops)
    if (!loop.empty())
    {
      first = &loop.front();
      break;
    }
  if (!first)
    return false;
  const OdGePoint3d origin = *first;
  double lo[2] = {0, 0}, hi[2] = {0, 0};
  for (const std::vector<OdGePoint3d>& loop : loops)
    for (const OdGePoint3d& p : loop)
    {
      const OdGeVector3d d = p - origin;
      const double c[2] = {d.dotProduct(u), d.dotProduct(v)};
      for (int k = 0; k < 2; ++k)
      {
        if (!std::isfinite(c[k]))
          return false;
        lo[k] = std::min(lo[k], c[k]);
        hi[k] = std::max(hi[k], c[k]);
      }
    }
  const double span = std::max({hi[0] - lo[0], hi[1] - lo[1], std::fabs(lo[0]), std::fabs(lo[1]), hi[0], hi[1]});
  if (!(span > 0.0))
    return false;
  const double scale = kIntegerSpan / span;
  ClipperLib::Clipper clipper;
  bool haveOuter = false;
  for (std::size_t i = 0; i < loops.size(); ++i)
  {
    ClipperLib::Path path;
    for (const OdGePoint3d& p : loops[i])
    {
      const OdGeVector3d d = p - origin;
      path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(d.dotProduct(u) * scale)),
                        static_cast<ClipperLib::cInt>(std::llround(d.dotProduct(v) * scale)));
    }
    if (path.size() < 3)
      continue;
    try
    {
      if (!haveOuter)
      {
        // The first loop with an area is the outer boundary.
        haveOuter = clipper.AddPath(path, ClipperLib::ptSubject, true);
      }
      else
        clipper.AddPath(path, ClipperLib::ptClip, true);
    }
    catch (...)
    {
      return false;
    }
  }
  if (!haveOuter)
    return false;
  ClipperLib::PolyTree tree;
  try
  {
    if (!clipper.Execute(ClipperLib::ctDifference, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
      return false;
  }
  catch (...)
  {
    return false;
  }
  emitTree(tree, origin, u, v, scale, m_vertices, m_faces);
  if (m_faces.empty())
  {
    m_vertices.clear();
    return false;
  }
  return true;
}

bool odDgDrawWithComplexClipBoundary(OdGiCreateClippedShellContours& collector,
                                     const std::vector<std::vector<OdGePoint3d>>& loops, const OdGeVector3d& normal,
                                     double deviation, std::vector<OdGePoint3d>& vertices, std::vector<OdInt32>& faces)
{
  collector.deviation = deviation;
  const bool ok = collector.run(loops, normal);
  vertices = collector.vertices();
  faces = collector.faces();
  return ok;
}
