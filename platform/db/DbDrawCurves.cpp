// Curves: lines, circles, arcs, ellipses, points, polylines of every kind
// (bulges and widths), meshes, splines, construction lines and rays.
#include <algorithm>
#include <cmath>

#include "DbDrawKit.h"
#include "OdDbDatabase.h"
#include "OdGeKnotVector.h"
#include "OdGiConveyorGeometry.h"
#include "OdGsDevice.h"

namespace dbdraw
{
namespace
{
// Turns curve entities into geometry calls on the world draw passed in. registerCurves ties each
// entity class to one function, which casts the object, turns away numbers it cannot draw and
// returns true even when it draws nothing. Old-style polylines and meshes gather their vertices
// through openVertices, lightweight ones through LwPolyline. Both 2D kinds can end in
// drawVertices2d, which works in plane coordinates, so the caller pushes the plane's transform
// first and pops it afterwards. Kinds with a thickness hand drawThickness their extrusion vector
// and the places to join; most also pass the lambda that drew them.
constexpr double kTwoPi = 6.28318530717958647692;
// More vertices than this in one old-style polyline or mesh are taken for
// a damaged file; the rest is left out with a warning.
constexpr unsigned kMaxVertices = 4000000;

// Fill switched on for the areas of one entity and back off afterwards.
class FillOn
{
public:
  explicit FillOn(OdGiWorldDraw* pWd) : m_traits(pWd->subEntityTraits()), m_old(m_traits.fillType())
  {
    m_traits.setFillType(kOdGiFillAlways);
  }
  // Runs on every way out of the scope, an exception included, so the fill cannot leak into the
  // next entity.
  ~FillOn() { m_traits.setFillType(m_old); }

private:
  // Has to stay declared before m_old: members are initialised in this order, and m_old is read
  // through m_traits.
  OdGiSubEntityTraits& m_traits;
  OdGiFillType m_old;
};

// Vertices of a 2D polyline in its own plane.
struct Vertex2d
{
  OdGePoint2d p;
  // Belongs to the segment that starts at this vertex, as the widths do. 0 is straight and 1 a
  // half circle.
  double bulge = 0.0;
  // Full widths at the two ends of the segment; drawing puts half on each side of the centre line.
  double startWidth = 0.0;
  double endWidth = 0.0;
};

// Draws 2D vertices (in the current model transform's plane, at z): thin
// polylines, or filled bands where a segment has width.
void drawVertices2d(OdGiWorldDraw* pWd, const std::vector<Vertex2d>& v, bool closed, double z)
{
  const size_t n = v.size();
  if (n == 0)
    return;
  double size = 0.0;
  for (size_t i = 1; i < n; ++i)
    size = std::max(size, v[i].p.distanceTo(v[0].p));
  // Finite coordinates can still lie so far apart that their distance overflows to infinity.
  // Without a usable size there is no deviation to sample with, so nothing is drawn.
  if (!std::isfinite(size))
    return;
  const double dev = sampleDeviation(pWd, OdGePoint3d(v[0].p.x, v[0].p.y, z), size);
  // Four vertices give three segments when open and four when closed; the fourth runs back to
  // vertex 0 through the modulo below.
  const size_t segs = closed ? n : n - 1;
  bool wide = false;
  // A view that draws the widths itself asks for the thin centre line.
  const OdGiDrawOverrides* ov = pWd->drawOverrides();
  // Looks at the segments drawn, so the widths on the last vertex of an open polyline do not
  // count. A single wide segment sends the whole polyline down the band path.
  for (size_t i = 0; i < segs && !wide && !(ov && ov->noWidths); ++i)
    wide = v[i].startWidth > 0 || v[i].endWidth > 0;

  if (!wide)
  {
    std::vector<OdGePoint2d> pts;
    for (size_t i = 0; i < segs; ++i)
      bulgeSegment(v[i].p, v[(i + 1) % n].p, v[i].bulge, dev, pts);
    // Segments are gathered without their end points, so that neighbours do not repeat a vertex.
    // The very last end is therefore added here.
    pts.push_back(closed ? v[0].p : v[n - 1].p);
    // An open polyline of one vertex has no segments and holds one point by now; the repeat makes
    // it a line of zero length.
    if (n == 1)
      pts.push_back(v[0].p);
    std::vector<OdGePoint3d> out;
    out.reserve(pts.size());
    for (const auto& p : pts)
      out.emplace_back(p.x, p.y, z);
    pWd->geometry().polyline(OdInt32(out.size()), out.data());
    return;
  }
  FillOn fill(pWd);
  std::vector<OdGePoint2d> pts;
  std::vector<OdGePoint3d> band;
  for (size_t i = 0; i < segs; ++i)
  {
    const Vertex2d& a = v[i];
    const OdGePoint2d b = v[(i + 1) % n].p;
    pts.clear();
    bulgeSegment(a.p, b, a.bulge, dev, pts);
    // Here each segment stands alone, so its end is added every time, not once after the loop as
    // for the thin line.
    pts.push_back(b);
    if (pts.size() < 2)
      continue;
    // Lengths along the segment for the width's change.
    std::vector<double> along(pts.size(), 0.0);
    for (size_t k = 1; k < pts.size(); ++k)
      along[k] = along[k - 1] + pts[k].distanceTo(pts[k - 1]);
    // The width is divided by this length below. The negated test skips segments of zero length
    // and also a total that is not a number.
    const double total = along.back();
    if (!(total > 0))
      continue;
    // One closed outline: the left side fills the first half forwards, the right side the second
    // half backwards, so the outline does not cross itself. With three points the left side takes
    // 0, 1, 2 and the right side 5, 4, 3.
    band.assign(pts.size() * 2, OdGePoint3d());
    for (size_t k = 0; k < pts.size(); ++k)
    {
      // The direction at a point is that of the chord arriving there. The first point has none and
      // takes the chord that leaves it.
      const OdGePoint2d& p0 = pts[k == 0 ? 0 : k - 1];
      const OdGePoint2d& p1 = pts[k == 0 ? 1 : k];
      OdGeVector2d d = p1 - p0;
      // Repeated points give no direction, and normalising needs one, so the chord of the whole
      // segment stands in.
      if (d.isZeroLength())
        d = b - a.p;
      d.normalize();
      // The direction turned a quarter turn counter-clockwise: (1, 0) becomes (0, 1).
      const OdGeVector2d left(-d.y, d.x);
      // Half the width at this point, changing evenly with the length travelled. From width 2 to
      // width 4, at 5 of 10 units, it is (2 + 2 * 0.5) / 2 = 1.5 to each side.
      const double w = (a.startWidth + (a.endWidth - a.startWidth) * along[k] / total) / 2.0;
      const OdGePoint2d l = pts[k] + left * w, r = pts[k] - left * w;
      band[k] = OdGePoint3d(l.x, l.y, z);
      band[band.size() - 1 - k] = OdGePoint3d(r.x, r.y, z);
    }
    pWd->geometry().polygon(OdInt32(band.size()), band.data());
  }
}

// The lightweight polyline as the drawing interface takes it, its vertices
// copied once with the widths each vertex draws with.
class LwPolyline : public OdGiPolyline
{
public:
  explicit LwPolyline(const OdDbPolyline* pl) : m_closed(pl->isClosed()), m_normal(safeNormal(pl->normal())),
                                                m_elevation(pl->elevation())
  {
    m_constantWidth = pl->getConstantWidth();
    const unsigned n = pl->numVerts();
    m_v.resize(n);
    for (unsigned i = 0; i < n; ++i)
    {
      Vertex2d& v = m_v[i];
      pl->getPointAt(i, v.p);
      v.bulge = pl->getBulgeAt(i);
      pl->getWidthsAt(i, v.startWidth, v.endWidth);
    }
  }
  unsigned int numVerts() const override { return unsigned(m_v.size()); }
  bool isClosed() const override { return m_closed; }
  OdGeVector3d normal() const override { return m_normal; }
  double elevation() const override { return m_elevation; }
  // No range check here or in getBulgeAt: the index has to be below numVerts().
  void getPointAt(unsigned int i, OdGePoint2d& p) const override { p = m_v[i].p; }
  double getBulgeAt(unsigned int i) const override { return m_v[i].bulge; }
  double getConstantWidth() const override { return m_constantWidth; }
  // Decides from the vertices' own widths; the constant width is not consulted.
  bool hasWidth() const override
  {
    for (const auto& v : m_v)
      if (v.startWidth > 0 || v.endWidth > 0)
        return true;
    return false;
  }
  const std::vector<Vertex2d>& vertices() const { return m_v; }
  // One bad vertex drops the whole polyline in drawLwPolyline, whereas drawPolyline2d leaves out
  // just the vertex concerned.
  bool allFinite() const
  {
    for (const auto& v : m_v)
      if (!std::isfinite(v.p.x) || !std::isfinite(v.p.y) || !std::isfinite(v.bulge))
        return false;
    return std::isfinite(m_elevation);
  }

private:
  std::vector<Vertex2d> m_v;
  bool m_closed;
  OdGeVector3d m_normal;
  double m_elevation;
  double m_constantWidth = 0.0;
};

bool drawLine(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* e = static_cast<const OdDbLine*>(o);
  const OdGePoint3d pts[2] = {e->startPoint(), e->endPoint()};
  if (!finite(pts[0]) || !finite(pts[1]))
    return true;
  auto draw = [&] { pWd->geometry().polyline(2, pts); };
  draw();
  // Thickness runs along the normal, and the two end points are the places where the line and its
  // extruded copy are joined.
  drawThickness(pWd, safeNormal(e->normal()) * e->thickness(), {pts[0], pts[1]}, draw);
  return true;
}

bool drawCircle(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* e = static_cast<const OdDbCircle*>(o);
  const double r = e->radius();
  const OdGePoint3d c = e->center();
  if (!finite(c) || !std::isfinite(r) || r <= 0)
    return true;
  const OdGeVector3d n = safeNormal(e->normal());
  auto draw = [&] { pWd->geometry().circle(c, r, n); };
  draw();
  // A cylinder: its two outlines where the view grazes it.
  std::vector<OdGePoint3d> sides;
  if (const auto* vd = dynamic_cast<const OdGiViewportDraw*>(pWd))
  {
    // The eye's Z axis taken back into model space, which is the viewing direction the outlines
    // depend on.
    OdGeVector3d toEye = vd->viewport().getModelToEyeTransform().inverse() * OdGeVector3d::kZAxis;
    // Perpendicular to both the axis and the view, so it points from the centre to the two grazing
    // places. With the normal along Z and the view along X it is Y. Looking straight down the axis
    // it is zero, and no outlines are added.
    OdGeVector3d across = n.crossProduct(toEye);
    if (finite(across) && !across.isZeroLength())
    {
      across.normalize();
      sides = {c + across * r, c - across * r};
    }
  }
  drawThickness(pWd, n * e->thickness(), sides, draw);
  return true;
}

bool drawArc(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* e = static_cast<const OdDbArc*>(o);
  const double r = e->radius();
  const OdGePoint3d c = e->center();
  double sa = e->startAngle(), ea = e->endAngle();
  if (!finite(c) || !std::isfinite(r) || r <= 0 || !std::isfinite(sa) || !std::isfinite(ea))
    return true;
  sa = std::fmod(sa, kTwoPi);
  ea = std::fmod(ea, kTwoPi);
  // An arc across the zero angle comes out negative: from 350 to 10 degrees gives -340, and one
  // turn more makes 20. Equal angles become a full turn instead of nothing.
  double sweep = ea - sa;
  if (sweep <= 0)
    sweep += kTwoPi;
  const OdGeVector3d n = safeNormal(e->normal());
  // The angle is measured in the entity's own plane, while circularArc takes its start direction
  // in world space.
  const OdGeVector3d start = OdGeMatrix3d::planeToWorld(n) * OdGeVector3d(std::cos(sa), std::sin(sa), 0);
  auto draw = [&] { pWd->geometry().circularArc(c, r, n, start, sweep); };
  draw();
  // Uses start plus sweep, so the join sits exactly where the drawn arc stops.
  const OdGeVector3d end = OdGeMatrix3d::planeToWorld(n) * OdGeVector3d(std::cos(sa + sweep), std::sin(sa + sweep), 0);
  drawThickness(pWd, n * e->thickness(), {c + start * r, c + end * r}, draw);
  return true;
}

bool drawEllipse(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* e = static_cast<const OdDbEllipse*>(o);
  const OdGeVector3d major = e->majorAxis();
  const double ratio = e->radiusRatio();
  const OdGePoint3d c = e->center();
  if (!finite(c) || !finite(major) || major.isZeroLength() || !std::isfinite(ratio) || ratio <= 0)
    return true;
  const OdGeVector3d n = safeNormal(e->normal());
  // Gives the direction of the minor axis alone: it is normalised below, and its length comes from
  // the ratio. A normal parallel to the major axis leaves it zero, and there is no plane to draw
  // in.
  OdGeVector3d minor = n.crossProduct(major);
  if (minor.isZeroLength())
    return true;
  double sa = e->startAngle(), ea = e->endAngle();
  if (!std::isfinite(sa) || !std::isfinite(ea))
    return true;
  // Angles far beyond a turn would never move by a turn's step (the loop
  // this replaces never ended on them): both are taken within one turn
  // first, as arcs take theirs.
  sa = std::fmod(sa, kTwoPi);
  ea = std::fmod(ea, kTwoPi);
  // The end has to lie after the start: 270 to 90 degrees becomes 270 to 450, half a turn. Equal
  // angles give the whole ellipse.
  if (ea <= sa)
    ea += kTwoPi;
  // Angles of opposite sign can still span more than a turn: -350 to 350 degrees is 700, cut here
  // to 360.
  if (ea - sa > kTwoPi)
    ea = sa + kTwoPi;
  const double majorR = major.length();
  OdGeVector3d mu = major, mi = minor;
  mu.normalize();
  mi.normalize();
  OdGeEllipArc3d arc;
  try
  {
    arc.set(c, mu, mi, majorR, majorR * ratio, sa, ea);
  }
  catch (const OdError&)
  {
    // An ellipse the geometry class refuses is left out without a warning, and the rest of the
    // drawing goes on.
    return true;
  }
  pWd->geometry().ellipArc(arc);
  return true;
}

bool drawPoint(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* e = static_cast<const OdDbPoint*>(o);
  const OdGePoint3d p = e->position();
  if (!finite(p))
    return true;
  // The drawing's point style: the low bits choose the figure (0 dot, 1
  // nothing, 2 plus, 3 cross, 4 tick), 32 adds a circle and 64 a square.
  // The size is absolute when above 0, else a percentage (5 for 0) of the
  // screen's height: the view's height when a view draws, else the
  // drawing's extents stand in for the screen.
  OdDbDatabase* pDb = o->database();
  const int mode = pDb ? pDb->getPDMODE() : 0;
  // A mode of 34 is 32 + 2, a plus inside a circle. The low bits can also read 5 to 7, which have
  // no figure and fall back to the dot.
  int figure = mode & 7;
  if (figure > 4)
    figure = 0;
  const bool circle = (mode & 32) != 0, square = (mode & 64) != 0;
  OdGeVector3d x, y;
  double half = 0.0;
  // A bare dot has no size, so the size and axes are not worked out and half stays 0.
  if (figure >= 2 || circle || square)
  {
    double size = pDb ? pDb->getPDSIZE() : 0.0;
    if (!(size > 0) && pDb)
    {
      // A size of -10 means 10 percent; 0 and anything below -100 mean 5.
      const double percent = size < 0 && size >= -100 ? -size : 5.0;
      double height = pDb->getEXTMAX().y - pDb->getEXTMIN().y;
      if (const auto* view = dynamic_cast<const OdGsView*>(pWd))
        height = view->fieldHeight();
      // A height of 200 at 5 percent gives size 10, so half is 5. When the height cannot be used,
      // the percentage is taken of one unit, giving 0.05.
      size = std::isfinite(height) && height > 0 && height < 1e19 ? height * percent / 100.0 : percent / 100.0;
    }
    half = size / 2;
    const OdGeVector3d n = safeNormal(e->normal());
    const double rot = std::isfinite(e->ecsRotation()) ? e->ecsRotation() : 0.0;
    const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(n);
    // The point's rotation turns the figure's X axis within its plane; Y follows from the normal,
    // so both turn together.
    x = toWorld * OdGeVector3d(std::cos(rot), std::sin(rot), 0.0);
    y = n.crossProduct(x);
    // Clearing half as well as the figure matters: the circle and the square below are drawn when
    // half is above 0.
    if (!std::isfinite(half) || half <= 0 || !finite(x) || !finite(y) || !finite(p + x * half))
      figure = 0, half = 0.0;
  }
  OdGiGeometry& g = pWd->geometry();
  auto line = [&](const OdGePoint3d& a, const OdGePoint3d& b) {
    const OdGePoint3d pts[2] = {a, b};
    g.polyline(2, pts);
  };
  // With a thickness the point is a line along its normal.
  drawThickness(pWd, safeNormal(e->normal()) * e->thickness(), {p}, [] {});
  switch (figure)
  {
  case 0: line(p, p); break;
  case 2: line(p - x * half, p + x * half), line(p - y * half, p + y * half); break;
  case 3:
    line(p - (x + y) * half, p + (x + y) * half), line(p - (x - y) * half, p + (x - y) * half);
    break;
  case 4: line(p, p + y * half); break;
  default: break;
  }
  if (half > 0 && circle)
    g.circle(p, half, safeNormal(e->normal()));
  if (half > 0 && square)
  {
    // Four corners in order around the point, with the first repeated to close the square.
    const OdGePoint3d sq[5] = {p - (x + y) * half, p + (x - y) * half, p + (x + y) * half, p - (x - y) * half,
                               p - (x + y) * half};
    g.polyline(5, sq);
  }
  return true;
}

// The vertices of a 2D polyline in world coordinates (bounded in number:
// they only join an extruded polyline's two copies).
std::vector<OdGePoint3d> vertexPlaces(const std::vector<Vertex2d>& verts, const OdGeVector3d& normal, double z)
{
  // These places serve the joins alone. Vertices past the bound get no join, but the polyline
  // itself is still drawn whole.
  std::vector<OdGePoint3d> out;
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(normal);
  for (size_t i = 0; i < verts.size() && i < 100000; ++i)
    out.push_back(toWorld * OdGePoint3d(verts[i].p.x, verts[i].p.y, std::isfinite(z) ? z : 0.0));
  return out;
}

bool drawLwPolyline(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* e = static_cast<const OdDbPolyline*>(o);
  const LwPolyline pl(e);
  if (pl.numVerts() == 0 || !pl.allFinite())
    return true;
  auto draw = [&] {
    if (!pl.hasWidth() && pl.numVerts() > 1)
    {
      // No transform is pushed here, because the polyline carries its own normal and elevation.
      // Wide polylines and single vertices take the path below.
      pWd->geometry().pline(pl);
      return;
    }
    // The vertices are 2D in the polyline's plane, so the push has to come before drawVertices2d,
    // and the pop has to match it or later geometry would land in this plane.
    pWd->geometry().pushModelTransform(pl.normal());
    drawVertices2d(pWd, pl.vertices(), pl.isClosed(), pl.elevation());
    pWd->geometry().popModelTransform();
  };
  draw();
  // Nearly every polyline is flat: its vertices' world places are made only
  // for the joins of one that has a thickness.
  const double thickness = e->thickness();
  if (thickness != 0.0)
    drawThickness(pWd, pl.normal() * thickness, vertexPlaces(pl.vertices(), pl.normal(), pl.elevation()), draw);
  return true;
}

// Vertices of an old-style polyline, in order, opened for reading.
std::vector<OdDbObjectPtr> openVertices(const OdDbPolylineBase* pl, OdGiWorldDraw* pWd)
{
  // The smart pointers in this list hold the vertices. The plain pointers callers take from it are
  // good while the list lives, which a range-for loop ensures until it ends.
  std::vector<OdDbObjectPtr> out;
  const OdDbObjectIdArray ids = pl->vertexIds();
  if (ids.length() > kMaxVertices)
    warn(pWd, OdString("a polyline with more vertices than can be drawn was cut short"));
  for (unsigned i = 0; i < ids.length() && i < kMaxVertices; ++i)
  {
    // Ids that do not open, or open as something other than a vertex, are passed over, so the
    // result can be shorter than the id list.
    OdDbObjectPtr v = ids[i].openObject();
    if (!v.isNull() && v->isKindOf(OdDbVertex::desc()))
      out.push_back(v);
  }
  return out;
}

bool drawPolyline2d(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* pl = static_cast<const OdDb2dPolyline*>(o);
  // Either bit counts as fitted here, while drawPolyline3d looks at 4 alone.
  const bool fitted = (pl->polylineFlags() & (2 | 4)) != 0;
  std::vector<Vertex2d> verts;
  for (const auto& obj : openVertices(pl, pWd))
  {
    const auto* v = static_cast<const OdDbVertex*>(obj.get());
    // Bit 16 drops a vertex from a fitted polyline, bit 8 from one that is not, so the two sets
    // are not strung together into one line.
    const int flags = v->vertexFlags();
    // A fitted polyline is drawn through its fit vertices, not its frame.
    if (fitted ? (flags & 16) != 0 : (flags & 8) != 0)
      continue;
    Vertex2d vx;
    const OdGePoint3d p = v->position();
    // The vertex's own z is dropped; the polyline's elevation places all of them.
    vx.p = OdGePoint2d(p.x, p.y);
    if (v->isKindOf(OdDb2dVertex::desc()))
    {
      const auto* v2 = static_cast<const OdDb2dVertex*>(v);
      vx.bulge = v2->bulge();
      vx.startWidth = v2->startWidth();
      vx.endWidth = v2->endWidth();
    }
    if (!std::isfinite(vx.p.x) || !std::isfinite(vx.p.y) || !std::isfinite(vx.bulge))
      continue;
    verts.push_back(vx);
  }
  // Widths the vertices leave at zero come from the polyline's defaults.
  const double dsw = pl->defaultStartWidth(), dew = pl->defaultEndWidth();
  // Applied when a vertex has neither width: one with start 0 and end 1 keeps its taper. It has to
  // come before drawing, since the widths decide between thin line and bands.
  if ((dsw > 0 || dew > 0) && std::isfinite(dsw) && std::isfinite(dew))
    for (auto& v : verts)
      if (v.startWidth <= 0 && v.endWidth <= 0)
      {
        v.startWidth = dsw;
        v.endWidth = dew;
      }
  if (verts.empty())
    return true;
  const double z = std::isfinite(pl->elevation()) ? pl->elevation() : 0.0;
  const OdGeVector3d n = safeNormal(pl->normal());
  auto draw = [&] {
    pWd->geometry().pushModelTransform(n);
    drawVertices2d(pWd, verts, pl->isClosed(), z);
    pWd->geometry().popModelTransform();
  };
  draw();
  drawThickness(pWd, n * pl->thickness(), vertexPlaces(verts, n, z), draw);
  return true;
}

bool drawPolyline3d(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* pl = static_cast<const OdDbPolylineBase*>(o);
  const bool fitted = (pl->polylineFlags() & 4) != 0;
  std::vector<OdGePoint3d> pts;
  for (const auto& obj : openVertices(pl, pWd))
  {
    const auto* v = static_cast<const OdDbVertex*>(obj.get());
    const int flags = v->vertexFlags();
    if (fitted ? (flags & 16) != 0 : (flags & 8) != 0)
      continue;
    const OdGePoint3d p = v->position();
    if (finite(p))
      pts.push_back(p);
  }
  if (pts.empty())
    return true;
  // Closing two points would just retrace the one line between them.
  if (pl->isClosed() && pts.size() > 2)
    pts.push_back(pts.front());
  if (pts.size() == 1)
    pts.push_back(pts.front());
  pWd->geometry().polyline(OdInt32(pts.size()), pts.data());
  return true;
}

bool drawPolygonMesh(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* pl = static_cast<const OdDbPolygonMesh*>(o);
  std::vector<OdGePoint3d> pts;
  for (const auto& obj : openVertices(pl, pWd))
  {
    const auto* v = static_cast<const OdDbVertex*>(obj.get());
    // Smoothed meshes keep their control frame as flagged vertices.
    if (v->vertexFlags() & 16)
      continue;
    // A bad point is kept for now: leaving it out would shift every later vertex to another place
    // in the grid. The finite check below drops the whole mesh instead.
    pts.push_back(v->position());
  }
  const long m = pl->mSize(), n = pl->nSize();
  // The product is taken in 64 bits, so large claimed sizes do not wrap in a narrower type. This
  // check is what keeps the index in the loops below within pts.
  if (m < 1 || n < 1 || OdUInt64(m) * OdUInt64(n) > pts.size() || !odgiAllFinite(pts.data(), OdInt32(pts.size())))
    return true;
  // Closed directions repeat their first row or column at the end.
  const long rows = m + (pl->isMClosed() && m > 2 ? 1 : 0);
  const long cols = n + (pl->isNClosed() && n > 2 ? 1 : 0);
  std::vector<OdGePoint3d> grid;
  grid.reserve(size_t(rows) * size_t(cols));
  // Vertices are stored row by row. With m = 4, n = 3 and M closed there are 5 rows: r = 1, c = 2
  // reads vertex 5, and r = 4 wraps to row 0.
  for (long r = 0; r < rows; ++r)
    for (long c = 0; c < cols; ++c)
      grid.push_back(pts[size_t(r % m) * size_t(n) + size_t(c % n)]);
  pWd->geometry().mesh(OdInt32(rows), OdInt32(cols), grid.data());
  return true;
}

bool drawPolyFaceMesh(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* pl = static_cast<const OdDbPolyFaceMesh*>(o);
  std::vector<OdGePoint3d> pts;
  std::vector<OdInt32> faces;
  std::vector<OdUInt8> edgeVisible;
  for (const auto& obj : openVertices(pl, pWd))
  {
    if (obj->isKindOf(OdDbFaceRecord::desc()))
    {
      const auto* f = static_cast<const OdDbFaceRecord*>(obj.get());
      OdInt32 idx[4];
      OdUInt8 vis[4];
      int count = 0;
      for (int k = 0; k < 4; ++k)
      {
        // Indices count from 1, 0 marks an unused corner, and a minus sign hides the edge that
        // starts there.
        const int vi = f->getVertexAt(k);
        if (vi == 0)
          continue;
        const int a = vi < 0 ? -vi : vi;
        // Compared with the vertices gathered so far, so a face has to follow the vertices it
        // uses. One index out of range discards the whole face.
        if (a > int(pts.size()))
        {
          count = 0;
          break;
        }
        idx[count] = a - 1;
        vis[count] = vi > 0 ? 1 : 0;
        ++count;
      }
      if (count < 2)
        continue;
      // The shell's list holds each face as its count and then its indices from 0. Corners 1, 2,
      // -3, 4 become 4, 0, 1, 2, 3 with visibilities 1, 1, 0, 1.
      faces.push_back(count);
      for (int k = 0; k < count; ++k)
      {
        faces.push_back(idx[k]);
        edgeVisible.push_back(vis[k]);
      }
    }
    else
    {
      const OdGePoint3d p = static_cast<const OdDbVertex*>(obj.get())->position();
      // A bad position is replaced, not skipped, because the face records address vertices by
      // their place in this list.
      pts.push_back(finite(p) ? p : OdGePoint3d());
    }
  }
  if (pts.empty() || faces.empty())
    return true;
  OdGiEdgeData edges;
  edges.setVisibility(edgeVisible.data());
  pWd->geometry().shell(OdInt32(pts.size()), pts.data(), OdInt32(faces.size()), faces.data(), &edges);
  return true;
}

bool drawSpline(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* e = static_cast<const OdDbSpline*>(o);
  int degree = 0;
  bool rational = false, closed = false, periodic = false;
  OdGePoint3dArray cps;
  OdGeDoubleArray knots, weights;
  double ctol = 0, ktol = 0;
  e->getNurbsData(degree, rational, closed, periodic, cps, knots, weights, ctol, ktol);
  try
  {
    // A curve needs one knot for each control point plus degree + 1: a cubic with 4 control points
    // has 8. Data that does not fit goes on to the fit points.
    if (degree >= 1 && degree <= 25 && cps.length() > unsigned(degree) &&
        knots.length() == cps.length() + unsigned(degree) + 1)
    {
      OdGeKnotVector kv;
      kv.set(int(knots.length()), knots.asArrayPtr());
      OdGeNurbCurve3d curve;
      // Weights that do not match the control points in number are ignored, and the curve is drawn
      // without them.
      if (rational && weights.length() == cps.length())
        curve.set(degree, kv, cps, weights, false);
      else
        curve.set(degree, kv, cps, OdGeDoubleArray(), false);
      pWd->geometry().nurbs(curve);
      return true;
    }
    const int nFit = e->numFitPoints();
    if (nFit >= 2 && nFit < int(kMaxVertices))
    {
      OdGePoint3dArray fit;
      for (int i = 0; i < nFit; ++i)
      {
        OdGePoint3d p;
        // A fit point that cannot be read or is not finite is left out by itself; two good ones
        // are enough for a curve.
        if (e->getFitPointAt(i, p) == eOk && finite(p))
          fit.append(p);
      }
      if (fit.length() >= 2)
      {
        OdGeNurbCurve3d curve(fit, OdGeVector3d(), OdGeVector3d());
        pWd->geometry().nurbs(curve);
        return true;
      }
    }
    // Nothing usable as a curve: the control polygon shows where it was.
    if (cps.length() >= 2 && odgiAllFinite(cps.asArrayPtr(), OdInt32(cps.length())))
      pWd->geometry().polyline(OdInt32(cps.length()), cps.asArrayPtr());
  }
  catch (const OdError&)
  {
    // An error thrown by any of the attempts ends here, so control data that passes the count
    // check but is refused by the curve class does not go on to the fit points.
    warn(pWd, OdString("a spline with an inconsistent definition was left out"));
  }
  return true;
}

bool drawXline(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* e = static_cast<const OdDbXline*>(o);
  const OdGePoint3d b = e->basePoint();
  // The direction serves to make a second point on the line, so a zero one, which would give the
  // same point twice, draws nothing.
  const OdGeVector3d d = e->unitDir();
  if (finite(b) && finite(d) && !d.isZeroLength())
    pWd->geometry().xline(b, b + d);
  return true;
}

bool drawRay(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* e = static_cast<const OdDbRay*>(o);
  const OdGePoint3d b = e->basePoint();
  // As for the construction line, but the base point comes first because the ray starts there.
  const OdGeVector3d d = e->unitDir();
  if (finite(b) && finite(d) && !d.isZeroLength())
    pWd->geometry().ray(b, b + d);
  return true;
}
} // namespace

void registerCurves()
{
  // The functions cast without checking, so each has to be registered with the class it casts to
  // or one derived from it.
  registerDrawFn(OdDbLine::desc(), drawLine);
  registerDrawFn(OdDbCircle::desc(), drawCircle);
  registerDrawFn(OdDbArc::desc(), drawArc);
  registerDrawFn(OdDbEllipse::desc(), drawEllipse);
  registerDrawFn(OdDbPoint::desc(), drawPoint);
  registerDrawFn(OdDbPolyline::desc(), drawLwPolyline);
  registerDrawFn(OdDb2dPolyline::desc(), drawPolyline2d);
  registerDrawFn(OdDb3dPolyline::desc(), drawPolyline3d);
  registerDrawFn(OdDbPolygonMesh::desc(), drawPolygonMesh);
  registerDrawFn(OdDbPolyFaceMesh::desc(), drawPolyFaceMesh);
  registerDrawFn(OdDbSpline::desc(), drawSpline);
  registerDrawFn(OdDbXline::desc(), drawXline);
  registerDrawFn(OdDbRay::desc(), drawRay);
}
} // namespace dbdraw
