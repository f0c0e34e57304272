// Hatches: the boundary loops (polylines with bulges, or edges: lines,
// arcs, elliptic arcs and splines) filled solid or with a gradient's
// colour, or cut by the pattern's line families. Loops are filled even-odd,
// so inner loops stay holes.
#include <cmath>

#include "DbDrawKit.h"
#include "OdGeKnotVector.h"
#include "OdGeLineSeg2d.h"
#include "OdGeNurbCurve2d.h"
#include "OdGiConveyorGeometry.h"
#include "OdGiHatchPattern.h"

namespace dbdraw
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
// Damaged files can claim any number of loops and points; beyond these the
// rest is left out with a warning.
constexpr size_t kMaxLoops = 100000;
constexpr size_t kMaxPoints = 4000000;

void sampleArc(const OdGePoint2d& c, const OdGeVector2d& major, const OdGeVector2d& minor, double t0, double sweep,
               double deviation, std::vector<OdGePoint2d>& out)
{
  const double r = std::max(major.length(), minor.length());
  OdUInt32 n = OdGiGeometrySimplifier::arcPointCount(r, std::fabs(sweep), deviation);
  if (n < 2)
    return;
  n = std::min<OdUInt32>(n, 4096);
  for (OdUInt32 i = 0; i < n; ++i)
  {
    const double t = t0 + sweep * double(i) / double(n - 1);
    out.push_back(c + major * std::cos(t) + minor * std::sin(t));
  }
}

// Sweep from a to b in the arc's direction, in (0, 2 pi].
double sweepOf(double a, double b, bool ccw)
{
  double s = ccw ? b - a : a - b;
  s = std::fmod(s, 2 * kPi);
  if (s <= 1e-12)
    s += 2 * kPi;
  return ccw ? s : -s;
}

void sampleEdge(const OdDbHatch::Edge& e, double deviation, std::vector<OdGePoint2d>& out)
{
  switch (e.type)
  {
  case OdDbHatch::kLine:
    out.push_back(e.start);
    out.push_back(e.end);
    break;
  case OdDbHatch::kCirArc:
  {
    if (!(e.radius > 0) || !std::isfinite(e.radius))
      break;
    // Clockwise arcs keep their angles mirrored.
    const double a = e.counterClockwise ? e.startAngle : -e.startAngle;
    const double b = e.counterClockwise ? e.endAngle : -e.endAngle;
    sampleArc(e.center, OdGeVector2d(e.radius, 0), OdGeVector2d(0, e.radius), a, sweepOf(a, b, e.counterClockwise),
              deviation, out);
    break;
  }
  case OdDbHatch::kEllArc:
  {
    const OdGeVector2d major(e.majorAxisEnd.x, e.majorAxisEnd.y);
    if (major.isZeroLength() || !(e.minorRatio > 0) || !std::isfinite(e.minorRatio))
      break;
    const OdGeVector2d minor = OdGeVector2d(-major.y, major.x) * e.minorRatio;
    const double a = e.counterClockwise ? e.startAngle : -e.startAngle;
    const double b = e.counterClockwise ? e.endAngle : -e.endAngle;
    sampleArc(e.center, major, minor, a, sweepOf(a, b, e.counterClockwise), deviation, out);
    break;
  }
  case OdDbHatch::kSpline:
  {
    const size_t ncp = e.controlPoints.size();
    if (e.degree >= 1 && e.degree <= 25 && ncp > size_t(e.degree) && e.knots.size() == ncp + size_t(e.degree) + 1)
    {
      try
      {
        OdGeKnotVector kv;
        kv.set(int(e.knots.size()), e.knots.data());
        OdGePoint2dArray cps;
        for (const auto& p : e.controlPoints)
          cps.append(p);
        OdGeDoubleArray w;
        if (e.rational && e.weights.size() == ncp)
          for (double x : e.weights)
            w.append(x);
        OdGeNurbCurve2d curve(e.degree, kv, cps, w, false);
        OdGiEdge2dArray edges;
        edges.append(&curve);
        std::vector<OdGePoint2d> pts;
        if (OdGiGeometrySimplifier::tessellateEdges(edges, deviation, pts))
          out.insert(out.end(), pts.begin(), pts.end());
      }
      catch (const OdError&)
      {
      }
    }
    else if (e.fitPoints.size() >= 2)
      out.insert(out.end(), e.fitPoints.begin(), e.fitPoints.end());
    break;
  }
  }
}

bool finite2(const OdGePoint2d& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// The pattern's line families as the file keeps them (already scaled and
// turned): groups 53, 43, 44, 45, 46, 79 and 49 after the count (78).
std::vector<OdGiHatchPatternLine> patternLines(const OdDbHatch* h)
{
  std::vector<OdGiHatchPatternLine> lines;
  const OdDbDxfGroups& g = h->dxfGroups();
  const OdDbDxfGroups::Section s = g.section("AcDbHatch");
  if (!s.found())
    return lines;
  const std::size_t start = g.find(78, s.begin, s.end);
  if (start == OdDbDxfGroups::npos)
    return lines;
  OdInt64 count = 0;
  OdDbDxfGroups::parseInt(g.at(start).value, count);
  if (count <= 0)
    return lines;
  for (std::size_t pos = start; pos < s.end;)
  {
    const OdDbDxfGroups::Group grp = g.at(pos);
    pos += OdDbDxfGroups::kHeader + grp.value.size();
    double d = 0.0;
    const bool isNumber = OdDbDxfGroups::parseDouble(grp.value, d);
    if (grp.code == 53)
    {
      if (OdInt64(lines.size()) >= count)
        break;
      lines.emplace_back();
      lines.back().angle = isNumber ? d * kPi / 180.0 : 0.0;
      continue;
    }
    if (lines.empty())
      continue;
    OdGiHatchPatternLine& l = lines.back();
    if (grp.code == 43)
      l.basePoint.x = d;
    else if (grp.code == 44)
      l.basePoint.y = d;
    else if (grp.code == 45)
      l.offset.x = d;
    else if (grp.code == 46)
      l.offset.y = d;
    else if (grp.code == 49)
    {
      if (l.dashes.size() < 1000)
        l.dashes.push_back(d);
    }
    else if (grp.code != 79)
      break;
  }
  return lines;
}

bool drawHatch(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* h = static_cast<const OdDbHatch*>(o);
  const std::vector<OdDbHatch::Loop> loops = h->loops();
  if (loops.empty())
    return true;
  // The deviation from the size of the first loop's box.
  double size = 0.0;
  {
    OdGePoint2d mn(1e300, 1e300), mx(-1e300, -1e300);
    for (const auto& l : loops)
    {
      for (const auto& p : l.vertices)
        if (finite2(p))
        {
          mn.x = std::min(mn.x, p.x), mn.y = std::min(mn.y, p.y), mx.x = std::max(mx.x, p.x), mx.y = std::max(mx.y, p.y);
        }
      for (const auto& e : l.edges)
        for (const OdGePoint2d& p : {e.start, e.end, e.center})
          if (finite2(p))
          {
            mn.x = std::min(mn.x, p.x), mn.y = std::min(mn.y, p.y), mx.x = std::max(mx.x, p.x), mx.y = std::max(mx.y, p.y);
          }
    }
    size = std::max(mx.x - mn.x, mx.y - mn.y);
  }
  const double z = std::isfinite(h->elevation()) ? h->elevation() : 0.0;
  const double dev = sampleDeviation(pWd, OdGePoint3d(), size);

  // The "ignore" style fills the outer boundary only: inner loops are no
  // holes then.
  const bool outerOnly = h->hatchStyle() == 2;
  bool anyOuter = false;
  for (const auto& l : loops)
    anyOuter = anyOuter || (l.type & (OdDbHatch::kExternal | OdDbHatch::kOutermost)) != 0;

  std::vector<std::vector<OdGePoint2d>> contours;
  size_t total = 0;
  for (size_t li = 0; li < loops.size() && li < kMaxLoops; ++li)
  {
    const OdDbHatch::Loop& l = loops[li];
    if (outerOnly && (anyOuter ? (l.type & (OdDbHatch::kExternal | OdDbHatch::kOutermost)) == 0 : li > 0))
      continue;
    std::vector<OdGePoint2d> pts;
    if (l.type & OdDbHatch::kPolyline)
    {
      const size_t n = l.vertices.size();
      for (size_t i = 0; i < n; ++i)
      {
        // Boundary loops are closed whatever their flag says.
        const double b = i < l.bulges.size() ? l.bulges[i] : 0.0;
        bulgeSegment(l.vertices[i], l.vertices[(i + 1) % n], b, dev, pts);
      }
    }
    else
      for (const auto& e : l.edges)
      {
        sampleEdge(e, dev, pts);
        if (pts.size() > kMaxPoints)
          break;
      }
    // Consecutive repeats (edge ends) carry nothing.
    std::vector<OdGePoint2d> clean;
    for (const auto& p : pts)
      if (finite2(p) && (clean.empty() || !clean.back().isEqualTo(p)))
        clean.push_back(p);
    if (clean.size() > 1 && clean.front().isEqualTo(clean.back()))
      clean.pop_back();
    if (clean.size() < 3)
      continue;
    total += clean.size();
    if (total > kMaxPoints)
    {
      warn(pWd, OdString("a hatch with more boundary points than can be drawn was cut short"));
      break;
    }
    contours.push_back(std::move(clean));
  }
  if (loops.size() > kMaxLoops)
    warn(pWd, OdString("a hatch with more loops than can be drawn was cut short"));
  if (contours.empty())
    return true;

  pWd->geometry().pushModelTransform(safeNormal(h->normal()));
  const bool solid = h->isSolidFill() || h->isGradient();
  std::vector<OdGiHatchPatternLine> pattern;
  if (!solid)
    pattern = patternLines(h);
  bool fillSolid = solid;
  if (!solid && !pattern.empty())
  {
    std::vector<OdGiHatchSegment> segs;
    if (odgiHatchPatternSegments(contours, pattern, segs))
    {
      for (const auto& s : segs)
      {
        const OdGePoint3d p[2] = {OdGePoint3d(s.first.x, s.first.y, z), OdGePoint3d(s.second.x, s.second.y, z)};
        pWd->geometry().polyline(2, p);
      }
    }
    else
    {
      warn(pWd, OdString("a hatch pattern too dense to show is filled solid"));
      fillSolid = true;
    }
  }
  if (fillSolid)
  {
    OdGiSubEntityTraits& traits = pWd->subEntityTraits();
    const OdGiFillType oldFill = traits.fillType();
    const OdCmEntityColor oldColor = traits.trueColor();
    if (h->isGradient())
    {
      // A gradient shows as its first colour.
      const auto colors = h->gradientColors();
      if (!colors.empty())
        traits.setTrueColor(colors.front().second);
    }
    traits.setFillType(kOdGiFillAlways);
    std::vector<OdGePoint3d> pts;
    std::vector<OdInt32> faces;
    for (size_t i = 0; i < contours.size(); ++i)
    {
      // The first loop is the face, every further one a hole of it (even-odd).
      faces.push_back(i == 0 ? OdInt32(contours[i].size()) : -OdInt32(contours[i].size()));
      for (const auto& p : contours[i])
      {
        faces.push_back(OdInt32(pts.size()));
        pts.emplace_back(p.x, p.y, z);
      }
    }
    pWd->geometry().shell(OdInt32(pts.size()), pts.data(), OdInt32(faces.size()), faces.data());
    traits.setFillType(oldFill);
    traits.setTrueColor(oldColor);
  }
  pWd->geometry().popModelTransform();
  return true;
}
} // namespace

void registerHatch()
{
  registerDrawFn(OdDbHatch::desc(), drawHatch);
}
} // namespace dbdraw
