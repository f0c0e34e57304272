// Hatches: the boundary loops (polylines with bulges, or edges: lines,
// arcs, elliptic arcs and splines) filled solid or with a gradient's
// colours, or cut by the pattern's line families. Loops are filled even-odd,
// so inner loops stay holes.
#include <cmath>

#include "DbDrawKit.h"
#include "OdGeKnotVector.h"
#include "OdGeLineSeg2d.h"
#include "OdGeNurbCurve2d.h"
#include "OdGiClipRegion.h"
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

// Gradient fills. The colour at a place is a function of where it lies in
// the boundary's box seen along the gradient's angle; the box is cut into
// bands (strips, or rings for the round kinds) of one colour each, every
// band clipped to the loops. Bands are often narrower than a pixel, and
// anti-aliased edges of abutting bands would let the background through:
// each band therefore reaches over all that follow it (which are drawn
// over it), unless the hatch is see-through and overlaps would darken.
namespace gradient
{
enum Shape
{
  kLinear,
  kCylinder,
  kSpherical,
  kHemispherical,
  kCurved
};

// Bands are at most this many: 2 levels of a colour channel each is finer
// than the eye parts, and the clipping cost stays bounded.
constexpr int kMaxBands = 128;
constexpr size_t kBandPointBudget = size_t(1) << 23;
constexpr int kRingPoints = 96;

struct Rgb
{
  double r = 0, g = 0, b = 0;
};

Rgb rgbOf(const OdCmEntityColor& c)
{
  if (c.isByColor())
    return Rgb{double(c.red()), double(c.green()), double(c.blue())};
  const int index = c.isByACI() ? c.colorIndex() : 7;
  const OdUInt32 v = OdCmEntityColor::lookUpRGB(OdUInt8(index >= 1 && index <= 255 ? index : 7));
  return Rgb{double((v >> 16) & 0xFF), double((v >> 8) & 0xFF), double(v & 0xFF)};
}

// u = 0 is the first colour, 1 the second.
OdCmEntityColor mix(const Rgb& a, const Rgb& b, double u)
{
  u = std::min(1.0, std::max(0.0, u));
  auto ch = [u](double x, double y) { return OdUInt8(std::lround(x + (y - x) * u)); };
  return OdCmEntityColor(ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b));
}

Shape shapeOf(const OdString& name, bool& inverted)
{
  std::string n = OdString(name).makeUpper().trimLeft().trimRight().toUtf8();
  inverted = n.compare(0, 3, "INV") == 0;
  if (inverted)
    n = n.substr(3);
  if (n == "CYLINDER")
    return kCylinder;
  if (n == "SPHERICAL")
    return kSpherical;
  if (n == "HEMISPHERICAL")
    return kHemispherical;
  if (n == "CURVED")
    return kCurved;
  return kLinear;
}

// Linear position t in [0, 1] across the box to colour position, the shift
// moving the middle of the change along the direction.
double shifted(double t, double shift)
{
  const double m = std::min(0.99, std::max(0.01, 0.5 + shift * 0.5));
  return t < m ? 0.5 * t / m : 0.5 + 0.5 * (t - m) / (1.0 - m);
}

void fillBand(const OdGiClipRegion& region, const std::vector<OdGePoint3d>& outer,
              const std::vector<OdGePoint3d>* inner, double z, const OdCmEntityColor& color, OdGiWorldDraw* pWd)
{
  std::vector<OdGiClipRegion::Piece> subject{outer}, clipped;
  if (inner)
    subject.push_back(*inner);
  region.clipArea(subject, clipped);
  std::vector<OdGePoint3d> pts;
  std::vector<OdInt32> faces;
  for (size_t i = 0; i < clipped.size(); ++i)
  {
    if (clipped[i].size() < 3)
      continue;
    faces.push_back(faces.empty() ? OdInt32(clipped[i].size()) : -OdInt32(clipped[i].size()));
    for (const auto& p : clipped[i])
    {
      faces.push_back(OdInt32(pts.size()));
      pts.emplace_back(p.x, p.y, z);
    }
  }
  if (pts.empty())
    return;
  pWd->subEntityTraits().setTrueColor(color);
  pWd->geometry().shell(OdInt32(pts.size()), pts.data(), OdInt32(faces.size()), faces.data());
}

// Draws the gradient; false when it cannot (no usable box or colours),
// and the caller fills solid.
bool draw(const OdDbHatch* h, const std::vector<std::vector<OdGePoint2d>>& contours, double z, OdGiWorldDraw* pWd)
{
  const auto colors = h->gradientColors();
  if (colors.empty())
    return false;
  Rgb c1 = rgbOf(colors.front().second);
  // A one-colour gradient without its second colour runs to white.
  Rgb c2 = colors.size() > 1 ? rgbOf(colors[1].second) : Rgb{255, 255, 255};
  bool inverted = false;
  const Shape shape = shapeOf(h->gradientName(), inverted);
  if (inverted)
    std::swap(c1, c2);
  double angle = h->gradientAngle();
  if (!std::isfinite(angle))
    angle = 0.0;
  double shift = h->gradientShift();
  if (!std::isfinite(shift))
    shift = 0.0;
  shift = std::min(1.0, std::max(-1.0, shift));

  // The box in the gradient's frame: d along the angle, p across it.
  const OdGeVector2d d(std::cos(angle), std::sin(angle)), p(-d.y, d.x);
  double t0 = HUGE_VAL, t1 = -HUGE_VAL, s0 = HUGE_VAL, s1 = -HUGE_VAL;
  for (const auto& c : contours)
    for (const auto& q : c)
    {
      const double t = q.x * d.x + q.y * d.y, s = q.x * p.x + q.y * p.y;
      t0 = std::min(t0, t), t1 = std::max(t1, t), s0 = std::min(s0, s), s1 = std::max(s1, s);
    }
  const double len = t1 - t0, wid = s1 - s0;
  if (!std::isfinite(len) || !std::isfinite(wid) || !(len > 0 || wid > 0))
    return false;
  auto at = [&](double t, double s) {
    return OdGePoint3d(d.x * t + p.x * s, d.y * t + p.y * s, 0.0);
  };

  const double diff = std::max({std::fabs(c1.r - c2.r), std::fabs(c1.g - c2.g), std::fabs(c1.b - c2.b)});
  // Every band clips the whole boundary: boundaries of many points get
  // fewer bands, so that the work stays bounded.
  size_t boundaryPoints = 0;
  for (const auto& c : contours)
    boundaryPoints += c.size();
  const int affordable = int(std::min<size_t>(kMaxBands, kBandPointBudget / std::max<size_t>(boundaryPoints, 1)));
  const int bands = std::max(2, std::min(affordable, int(diff / 2.0) + 1));
  const OdGiClipRegion region = OdGiClipRegion::polygons([&] {
    std::vector<OdGiClipRegion::Contour> cs(contours.begin(), contours.end());
    return cs;
  }());
  OdGiSubEntityTraits& traits = pWd->subEntityTraits();
  const OdCmEntityColor oldColor = traits.trueColor();
  const OdGiFillType oldFill = traits.fillType();
  traits.setFillType(kOdGiFillAlways);
  bool seeThrough = false;
  if (const auto* conveyor = dynamic_cast<const OdGiConveyorContext*>(pWd))
  {
    const OdGiTransparency t = conveyor->effectiveTraits().transparency;
    seeThrough = t.method() == OdGiTransparency::kByAlpha && t.alpha() < 255;
  }

  if (shape == kLinear || shape == kCylinder)
  {
    // Strips across the direction; the shift moves the middle.
    for (int k = 0; k < bands; ++k)
    {
      const double a = t0 + len * k / bands;
      const double b = seeThrough || k + 1 == bands ? t0 + len * (k + 1) / bands : t1;
      const double t = shifted((k + 0.5) / bands, shift);
      const double u = shape == kLinear ? t : 1.0 - std::fabs(2.0 * t - 1.0);
      const std::vector<OdGePoint3d> strip = {at(a, s0), at(b, s0), at(b, s1), at(a, s1)};
      fillBand(region, strip, nullptr, z, mix(c1, c2, u), pWd);
    }
  }
  else
  {
    // Rings about a centre, from the outside in: spherical about the box's
    // middle, hemispherical about the middle of its lower edge, curved
    // about a point one box length below it. The shift moves the centre
    // along the direction.
    const double tc = (t0 + t1) / 2 + shift * len / 2;
    double sc = (s0 + s1) / 2;
    if (shape == kHemispherical)
      sc = s0;
    else if (shape == kCurved)
      sc = s0 - std::max(len, wid);
    double rMax = 0.0, rMin = 0.0;
    for (double t : {t0, t1})
      for (double s : {s0, s1})
        rMax = std::max(rMax, std::hypot(t - tc, s - sc));
    if (shape == kCurved)
      rMin = std::max(0.0, s0 - sc);
    // Polygons circumscribe their circles, so that the outer ring covers
    // the box's corners.
    const double grow = 1.0 / std::cos(kPi / kRingPoints);
    auto ring = [&](double r) {
      std::vector<OdGePoint3d> pts(kRingPoints);
      for (int i = 0; i < kRingPoints; ++i)
      {
        const double a = 2 * kPi * i / kRingPoints;
        pts[i] = at(tc + r * grow * std::cos(a), sc + r * grow * std::sin(a));
      }
      return pts;
    };
    const double span = rMax - rMin;
    if (!(span > 0) || !std::isfinite(span))
    {
      traits.setFillType(oldFill);
      return false;
    }
    for (int k = 0; k < bands; ++k)
    {
      // Band k runs from the outside in; its colour position is 0 outside
      // and 1 at the centre (for curved: at the inner edge).
      const double rOut = rMax - span * k / bands;
      const double rIn = seeThrough || k + 1 == bands ? rMax - span * (k + 1) / bands : 0.0;
      const double u = (k + 0.5) / bands;
      const std::vector<OdGePoint3d> outer = ring(rOut);
      if (rIn > 0)
      {
        const std::vector<OdGePoint3d> inner = ring(rIn);
        fillBand(region, outer, &inner, z, mix(c1, c2, u), pWd);
      }
      else
        fillBand(region, outer, nullptr, z, mix(c1, c2, u), pWd);
    }
  }
  traits.setFillType(oldFill);
  traits.setTrueColor(oldColor);
  return true;
}
} // namespace gradient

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
  if (h->isGradient() && gradient::draw(h, contours, z, pWd))
    fillSolid = false;
  if (fillSolid)
  {
    OdGiSubEntityTraits& traits = pWd->subEntityTraits();
    const OdGiFillType oldFill = traits.fillType();
    const OdCmEntityColor oldColor = traits.trueColor();
    if (h->isGradient())
    {
      // A gradient that cannot be laid out shows as its first colour.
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
// A multi-polygon: its fill as the hatch of the same loops and pattern, and
// its loops as outlines.
bool drawMPolygon(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* p = static_cast<const OdDbMPolygon*>(o);
  const OdDbHatchPtr h = p->hatch();
  drawHatch(h.get(), pWd);
  const std::vector<OdDbHatch::Loop> loops = h->loops();
  const double z = std::isfinite(h->elevation()) ? h->elevation() : 0.0;
  pWd->geometry().pushModelTransform(safeNormal(h->normal()));
  std::size_t total = 0;
  for (std::size_t li = 0; li < loops.size() && li < kMaxLoops && total <= kMaxPoints; ++li)
  {
    const OdDbHatch::Loop& l = loops[li];
    const std::size_t n = l.vertices.size();
    if (n < 2)
      continue;
    double size = 0.0;
    for (const OdGePoint2d& v : l.vertices)
      if (finite2(v))
        size = std::max(size, std::max(std::fabs(v.x - l.vertices[0].x), std::fabs(v.y - l.vertices[0].y)));
    const double dev = sampleDeviation(pWd, OdGePoint3d(), size);
    std::vector<OdGePoint2d> pts;
    for (std::size_t i = 0; i < n; ++i)
      bulgeSegment(l.vertices[i], l.vertices[(i + 1) % n], i < l.bulges.size() ? l.bulges[i] : 0.0, dev, pts);
    pts.push_back(l.vertices[0]);
    std::vector<OdGePoint3d> outline;
    for (const OdGePoint2d& q : pts)
      if (finite2(q))
        outline.emplace_back(q.x, q.y, z);
    total += outline.size();
    if (outline.size() >= 2)
      pWd->geometry().polyline(OdInt32(outline.size()), outline.data());
  }
  pWd->geometry().popModelTransform();
  return true;
}
} // namespace

void registerHatch()
{
  registerDrawFn(OdDbHatch::desc(), drawHatch);
  registerDrawFn(OdDbMPolygon::desc(), drawMPolygon);
}
} // namespace dbdraw
