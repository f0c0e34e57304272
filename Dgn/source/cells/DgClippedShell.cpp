#include "cells/DgClippedShell.h"

#include <algorithm>
#include <cmath>

#include <polyclipping/clipper.hpp>

#include "linkages/DgGeometryUtils.h"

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
                                     const std::vector<std::vector<OdGePoint3d>>& loops, const OdGeVector3d* normal,
                                     bool skipPlanarityCheck, std::vector<OdGePoint3d>& points,
                                     std::vector<OdInt32>& faceList, double tolerance)
{
  points.clear();
  faceList.clear();
  collector.deviation = tolerance;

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
  if (!haveOrigin)
    return false;
  // Loops that enclose no width, or do not lie in one plane, bound nothing
  // (a box that is no number fails both tests alike).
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
  collector.pushClipBoundary(boundary, &complex);
  collector.polygon(5, rectangle);
  collector.popClipBoundary();
  points.clear();
  for (const OdGePoint3d& p : collector.vertices())
    points.push_back(origin + u * p.x + v * p.y + w * p.z);
  faceList = collector.faces();
  return !faceList.empty();
}

void OdGiCreateClippedShellContours::pushClipBoundary(const OdGiClipBoundary& boundary,
                                                      const OdGiAbstractClipBoundary* clipInfo)
{
  m_boundary = boundary;
  m_complex = OdGiComplexClipBoundary();
  m_clipping = false;
  if (const auto* complex = dynamic_cast<const OdGiComplexClipBoundary*>(clipInfo))
  {
    m_complex = *complex;
    m_clipping = true;
  }
}

void OdGiCreateClippedShellContours::popClipBoundary()
{
  m_boundary = OdGiClipBoundary();
  m_complex = OdGiComplexClipBoundary();
  m_clipping = false;
}

void OdGiCreateClippedShellContours::polygon(OdInt32 numVertices, const OdGePoint3d* vertexList)
{
  m_vertices.clear();
  m_faces.clear();
  if (numVertices < 3 || !vertexList)
    return;
  if (!m_clipping)
  {
    m_faces.push_back(numVertices);
    for (OdInt32 i = 0; i < numVertices; ++i)
    {
      m_faces.push_back(i);
      m_vertices.push_back(vertexList[i]);
    }
    return;
  }
  const OdGeMatrix3d& toClip = m_boundary.m_xToClipSpace;
  OdGeMatrix3d fromClip;
  if (!toClip.inverse(fromClip, 1e-12))
    return;
  // The polygon in clip space; the shell keeps the plane of its first point.
  std::vector<OdGePoint3d> drawn;
  drawn.reserve(static_cast<std::size_t>(numVertices));
  for (OdInt32 i = 0; i < numVertices; ++i)
    drawn.push_back(toClip * vertexList[i]);
  const double z = drawn.front().z;
  // One box over everything the clipper sees, so that every coordinate maps
  // into its integer range.
  double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
  auto widen = [&](double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y))
      return false;
    lo[0] = std::min(lo[0], x), hi[0] = std::max(hi[0], x);
    lo[1] = std::min(lo[1], y), hi[1] = std::max(hi[1], y);
    return true;
  };
  if (!std::isfinite(z))
    return;
  for (const OdGePoint3d& p : drawn)
    if (!widen(p.x, p.y))
      return;
  const OdArray<OdGePoint2d>& points = m_complex.m_loopPoints;
  for (unsigned i = 0; i < points.size(); ++i)
    if (!widen(points[i].x, points[i].y))
      return;
  const double span = std::max(hi[0] - lo[0], hi[1] - lo[1]);
  if (!(span > 0.0) || !std::isfinite(span))
    return;
  const double scale = kIntegerSpan / span;
  if (!std::isfinite(scale))
    return;
  auto toInt = [&](double x, double y) {
    return ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(std::llround((x - lo[0]) * scale)),
                                static_cast<ClipperLib::cInt>(std::llround((y - lo[1]) * scale)));
  };
  ClipperLib::Path subject;
  for (const OdGePoint3d& p : drawn)
    subject.push_back(toInt(p.x, p.y));
  ClipperLib::Paths clip;
  unsigned at = 0;
  const OdArray<OdInt32>& counts = m_complex.m_loopCounts;
  for (unsigned l = 0; l < counts.size(); ++l)
  {
    // A negative count marks a mask loop; by the even-odd rule it cuts a
    // hole as any inner loop does.
    const OdInt32 n = counts[l] < 0 ? -counts[l] : counts[l];
    ClipperLib::Path path;
    for (OdInt32 k = 0; k < n; ++k, ++at)
      path.push_back(toInt(points[at].x, points[at].y));
    if (path.size() >= 3)
      clip.push_back(std::move(path));
  }
  if (clip.empty())
    return;
  ClipperLib::PolyTree tree;
  try
  {
    ClipperLib::Clipper clipper;
    clipper.AddPath(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    if (!clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero, ClipperLib::pftEvenOdd))
      return;
  }
  catch (...)
  {
    // The clipper refuses coordinates beyond its range: nothing survives.
    return;
  }
  // The integer plane is clip space shifted by the box corner; u and v
  // are its axes, and the shell goes back through the inverse transform.
  emitTree(tree, OdGePoint3d(lo[0], lo[1], z), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, scale, m_vertices, m_faces);
  for (OdGePoint3d& p : m_vertices)
    p = fromClip * p;
  if (m_faces.empty())
    m_vertices.clear();
}
