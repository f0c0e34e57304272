#include "DgClosedGradient.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "DgGradientFill.h"
#include "OdGiGeometry.h"

namespace
{
// Ear clipping is quadratic: longer outlines are not filled.
constexpr std::size_t kMaxOutlinePoints = 1500;

struct P2
{
  double x, y;
};

double cross(const P2& a, const P2& b, const P2& c)
{
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool inTriangle(const P2& p, const P2& a, const P2& b, const P2& c)
{
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// Ear clipping of a counter-clockwise loop; false when it stalls (an
// outline that crosses itself).
bool earClip(const std::vector<P2>& pts, std::vector<int> loop, std::vector<OdInt32>& faces)
{
  std::size_t guard = 0;
  while (loop.size() > 3)
  {
    if (++guard > 2 * kMaxOutlinePoints)
      return false;
    bool cut = false;
    for (std::size_t i = 0; i < loop.size(); ++i)
    {
      const std::size_t ip = (i + loop.size() - 1) % loop.size(), in = (i + 1) % loop.size();
      const P2& a = pts[static_cast<std::size_t>(loop[ip])];
      const P2& b = pts[static_cast<std::size_t>(loop[i])];
      const P2& c = pts[static_cast<std::size_t>(loop[in])];
      if (cross(a, b, c) <= 0)
        continue;
      bool inside = false;
      for (std::size_t k = 0; k < loop.size() && !inside; ++k)
        if (k != ip && k != i && k != in)
          inside = inTriangle(pts[static_cast<std::size_t>(loop[k])], a, b, c);
      if (inside)
        continue;
      faces.insert(faces.end(), {3, loop[ip], loop[i], loop[in]});
      loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(i));
      cut = true;
      break;
    }
    if (!cut)
      return false;
  }
  if (loop.size() == 3)
    faces.insert(faces.end(), {3, loop[0], loop[1], loop[2]});
  return true;
}

OdCmEntityColor gradientColor(const OdDgGradientFill& g, double t)
{
  t = std::min(1.0, std::max(0.0, std::isfinite(t) ? t : 0.0));
  if (g.getInvertFlag())
    t = 1.0 - t;
  const std::vector<OdDgGradientKey>& keys = g.keys();
  OdUInt32 a = keys.empty() ? 0 : keys.front().color, b = a;
  double f = 0.0;
  for (std::size_t i = 0; i + 1 < keys.size(); ++i)
    if (t >= keys[i].position && t <= keys[i + 1].position)
    {
      a = keys[i].color;
      b = keys[i + 1].color;
      const double span = keys[i + 1].position - keys[i].position;
      f = span > 1e-12 ? (t - keys[i].position) / span : 0.0;
      break;
    }
  auto channel = [&](int shift) {
    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    return static_cast<OdUInt8>(std::lround(ca + (cb - ca) * f));
  };
  return OdCmEntityColor(channel(0), channel(8), channel(16));
}

// The element's outline as one loop, the closing point dropped.
bool outlineOf(const OdDgElement& e, double tolerance, std::vector<OdGePoint3d>& out)
{
  out.clear();
  if (const OdDgShape2d* s = dynamic_cast<const OdDgShape2d*>(&e))
    out = s->getVertices3d();
  else if (const OdDgShape3d* s3 = dynamic_cast<const OdDgShape3d*>(&e))
    out = s3->getVertices3d();
  else
  {
    OdGePoint3dArray pts;
    const OdDgEllipse2d* e2 = dynamic_cast<const OdDgEllipse2d*>(&e);
    const OdDgEllipse3d* e3 = dynamic_cast<const OdDgEllipse3d*>(&e);
    if (!(e2 ? e2->getStrokePoints(pts, tolerance) : e3 && e3->getStrokePoints(pts, tolerance)))
      return false;
    out.assign(pts.begin(), pts.end());
  }
  if (e.isKindOf(OdDgShape2d::desc()) || e.isKindOf(OdDgEllipse2d::desc()))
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
  for (const OdGePoint3d& p : loop3)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
      return false;
  const OdDgGradientFill gradient = boundary.getGradient();

  // The plane of the loop (Newell's normal), then 2D coordinates.
  OdGeVector3d n;
  for (std::size_t i = 0; i < loop3.size(); ++i)
  {
    const OdGePoint3d& p = loop3[i];
    const OdGePoint3d& q = loop3[(i + 1) % loop3.size()];
    n.x += (p.y - q.y) * (p.z + q.z);
    n.y += (p.z - q.z) * (p.x + q.x);
    n.z += (p.x - q.x) * (p.y + q.y);
  }
  if (!(n.length() > 1e-12))
    return false;
  n.normalize();
  const OdGeVector3d u = n.perpVector().normalize();
  const OdGeVector3d v = n.crossProduct(u);
  const OdGePoint3d base = loop3.front();
  std::vector<P2> pts;
  std::vector<int> loop;
  for (const OdGePoint3d& p : loop3)
  {
    const OdGeVector3d d = p - base;
    loop.push_back(static_cast<int>(pts.size()));
    pts.push_back({d.dotProduct(u), d.dotProduct(v)});
  }
  double area = 0.0;
  for (std::size_t i = 0; i < pts.size(); ++i)
  {
    const P2& a = pts[i];
    const P2& b = pts[(i + 1) % pts.size()];
    area += a.x * b.y - b.x * a.y;
  }
  if (area < 0)
    std::reverse(loop.begin(), loop.end());
  std::vector<OdInt32> faces;
  if (!earClip(pts, loop, faces) || faces.empty())
    return false;

  // The linear kinds run along the gradient's angle across the area, the
  // round kinds out from its centre.
  double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
  for (const P2& p : pts)
  {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
  const double radius = std::max(1e-12, std::hypot(maxX - minX, maxY - minY) / 2);
  const P2 dir{std::cos(gradient.getAngle()), std::sin(gradient.getAngle())};
  double lo = 1e300, hi = -1e300;
  for (const P2& p : pts)
  {
    const double s = p.x * dir.x + p.y * dir.y;
    lo = std::min(lo, s), hi = std::max(hi, s);
  }
  mesh.vertices = loop3;
  mesh.faceList = faces;
  mesh.vertexColors.clear();
  for (const P2& p : pts)
  {
    double t;
    switch (gradient.getType())
    {
    case OdDgGradientFill::kCylindrical:
      t = std::fabs((p.x - cx) * -dir.y + (p.y - cy) * dir.x) / radius;
      break;
    case OdDgGradientFill::kSpherical:
    case OdDgGradientFill::kHemispherical:
      t = std::hypot(p.x - cx, p.y - cy) / radius;
      break;
    default:
      t = hi - lo > 1e-12 ? (p.x * dir.x + p.y * dir.y - lo) / (hi - lo) : 0.0;
      break;
    }
    mesh.vertexColors.push_back(gradientColor(gradient, t + gradient.getShift()));
  }
  return true;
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
  // The cache is the element's drawing state, not its data: drawing a
  // const element may fill it.
  return odDgDrawFillGradient(const_cast<OdDgElement&>(element), true, wd->geometry(), wd->subEntityTraits(),
                              wd->deviation(kOdGiMaxDevForCurve, at), 1.0, &odDgTriangulateClosedGradient, outline);
}
