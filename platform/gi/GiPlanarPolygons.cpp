// Planar polygon cut and clean-up.
#include "OdGiPlanarPolygons.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kOnPlane = 1e-10;

// Integer coordinates span +-2^40 over the outline's box: well inside the
// clipping library's range, at a resolution of about 1e-12 of the box.
constexpr double kIntRange = 1099511627776.0;

bool finite(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
} // namespace

void odGiCutPolygonByPlane(OdInt32 numPoints, const OdGePoint3d* points, const OdGePoint3d& planePoint,
                           const OdGeVector3d& planeNormal, OdGePoint3dArray& out)
{
  out.clear();
  if (numPoints <= 0 || !points)
    return;
  const double length = planeNormal.length();
  if (!(length > 0.0) || !std::isfinite(length))
  {
    for (OdInt32 i = 0; i < numPoints; ++i)
      out.append(points[i]);
    return;
  }
  const OdGeVector3d n = planeNormal / length;
  auto side = [&](const OdGePoint3d& p) {
    const double d = (p - planePoint).dotProduct(n);
    return std::fabs(d) <= kOnPlane ? 0.0 : d;
  };
  out.reserve(unsigned(numPoints) + 2);
  for (OdInt32 i = 0; i < numPoints; ++i)
  {
    const OdGePoint3d& a = points[i];
    const OdGePoint3d& b = points[(i + 1) % numPoints];
    const double da = side(a);
    const double db = side(b);
    if (da >= 0.0)
      out.append(a);
    // The edge crosses from one side strictly to the other: its crossing
    // point joins what is kept.
    if ((da > 0.0 && db < 0.0) || (da < 0.0 && db > 0.0))
      out.append(a + (b - a) * (da / (da - db)));
  }
}

bool odGiCleanPlanarPolygon(OdInt32 numPoints, const OdGePoint3d* points, const OdGeVector3d& normal,
                            OdGePoint3dArrayArray& loops)
{
  loops.clear();
  if (numPoints < 3 || !points)
    return false;
  OdGeVector3d n = normal;
  if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z) || n.isZeroLength())
    n = OdGeVector3d::kZAxis;
  n.normalize();
  const OdGeVector3d u = n.perpVector().normal();
  const OdGeVector3d v = n.crossProduct(u).normal();

  // Plane coordinates and their box.
  std::vector<std::pair<double, double>> plane;
  plane.reserve(std::size_t(numPoints));
  const OdGePoint3d origin = points[0];
  if (!finite(origin))
    return false;
  double minU = 0.0, maxU = 0.0, minV = 0.0, maxV = 0.0;
  for (OdInt32 i = 0; i < numPoints; ++i)
  {
    if (!finite(points[i]))
      return false;
    const OdGeVector3d d = points[i] - origin;
    const double pu = d.dotProduct(u);
    const double pv = d.dotProduct(v);
    plane.emplace_back(pu, pv);
    minU = std::min(minU, pu);
    maxU = std::max(maxU, pu);
    minV = std::min(minV, pv);
    maxV = std::max(maxV, pv);
  }
  const double centreU = (minU + maxU) / 2.0;
  const double centreV = (minV + maxV) / 2.0;
  const double half = std::max(std::max(maxU - minU, maxV - minV) / 2.0, 1e-300);
  const double scale = kIntRange / half;
  if (!std::isfinite(scale))
    return false;

  ClipperLib::Path path;
  path.reserve(plane.size());
  for (const auto& p : plane)
    path.emplace_back(ClipperLib::cInt(std::llround((p.first - centreU) * scale)),
                      ClipperLib::cInt(std::llround((p.second - centreV) * scale)));
  ClipperLib::PolyTree tree;
  try
  {
    ClipperLib::Clipper clipper;
    clipper.StrictlySimple(true);
    clipper.AddPath(path, ClipperLib::ptSubject, true);
    clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  }
  catch (const ClipperLib::clipperException&)
  {
    // Coordinates out of the library's range: the outline stays as it is.
    return false;
  }
  auto back = [&](const ClipperLib::IntPoint& q) {
    return origin + u * (double(q.X) / scale + centreU) + v * (double(q.Y) / scale + centreV);
  };
  // Every outer loop with its holes: each hole joined in through a bridge
  // from its vertex nearest to the loop there and back, so that one polygon
  // holds the area with its holes open.
  std::vector<const ClipperLib::PolyNode*> outers;
  for (const ClipperLib::PolyNode* node : tree.Childs)
    outers.push_back(node);
  for (std::size_t o = 0; o < outers.size(); ++o)
  {
    const ClipperLib::PolyNode* outer = outers[o];
    ClipperLib::Path ring = outer->Contour;
    for (const ClipperLib::PolyNode* hole : outer->Childs)
    {
      // Islands inside a hole are outer loops of their own.
      for (const ClipperLib::PolyNode* island : hole->Childs)
        outers.push_back(island);
      const ClipperLib::Path& h = hole->Contour;
      if (h.size() < 3 || ring.empty())
        continue;
      std::size_t bestRing = 0, bestHole = 0;
      double best = HUGE_VAL;
      for (std::size_t i = 0; i < ring.size(); ++i)
        for (std::size_t j = 0; j < h.size(); ++j)
        {
          const double dx = double(ring[i].X - h[j].X), dy = double(ring[i].Y - h[j].Y);
          const double d = dx * dx + dy * dy;
          if (d < best)
          {
            best = d;
            bestRing = i;
            bestHole = j;
          }
        }
      ClipperLib::Path joined(ring.begin(), ring.begin() + std::ptrdiff_t(bestRing) + 1);
      for (std::size_t k = 0; k <= h.size(); ++k)
        joined.push_back(h[(bestHole + k) % h.size()]);
      joined.insert(joined.end(), ring.begin() + std::ptrdiff_t(bestRing), ring.end());
      ring.swap(joined);
    }
    if (ring.size() < 3)
      continue;
    OdGePoint3dArray out;
    out.reserve(unsigned(ring.size()));
    for (const ClipperLib::IntPoint& q : ring)
      out.append(back(q));
    loops.append(out);
  }
  return !loops.isEmpty();
}
