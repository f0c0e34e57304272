// The clip node. Every primitive is first broken down into polylines and
// areas; from their box the node decides whether the primitive lies wholly
// inside (it then passes as it is, so circles and texts reach the device
// whole), wholly outside (dropped) or across the boundary (the pieces are
// cut and sent on). Breaking down first costs a tessellation, but it is the
// only way to know where a text's glyphs or a curve really lie.
#include <algorithm>
#include <cmath>

#include "OdGeExtents2d.h"
#include "OdGiConveyorNodes.h"
#include "OdRxObjectImpl.h"

namespace
{
// A run of points. clipZ() reads it as an open polyline, cutAreaZ() as a closed contour whose last
// point joins the first without being repeated.
typedef std::vector<OdGePoint3d> Piece;

// Parts of a polyline with lo <= z <= hi.
void clipZ(const Piece& in, bool useLo, double lo, bool useHi, double hi, std::vector<Piece>& out)
{
  // Both planes belong to the slab, so a point lying exactly on one is kept.
  auto inside = [&](double z) { return (!useLo || z >= lo) && (!useHi || z <= hi); };
  Piece cur;
  // Ends the current run. A single point is no line and is dropped, which is why emitPieces()
  // handles dots before it calls clipZ().
  auto flush = [&]() {
    if (cur.size() >= 2)
      out.push_back(cur);
    cur.clear();
  };
  for (size_t i = 0; i < in.size(); ++i)
  {
    const OdGePoint3d& b = in[i];
    if (i == 0)
    {
      if (inside(b.z))
        cur.push_back(b);
      continue;
    }
    // With z running from 0 to 10, lo = 2 and hi = 8, t0 becomes 0.2 and t1 0.8, so the middle of
    // the segment is kept.
    const OdGePoint3d& a = in[i - 1];
    // The segment's parameter range within the slab.
    double t0 = 0.0, t1 = 1.0;
    const double dz = b.z - a.z;
    auto limit = [&](double z, bool below) {
      // keep z(t) >= z (below=false) or z(t) <= z (below=true)
      if (dz == 0.0)
      {
        // A level segment never meets the plane, and dividing by dz would fail. It is either kept
        // whole or, with t1 below t0, rejected whole.
        if (below ? a.z > z : a.z < z)
          t1 = -1.0;
        return;
      }
      const double t = (z - a.z) / dz;
      // Rising through the lower plane or falling through the upper one enters the slab and raises
      // t0; the other two cases leave it and lower t1.
      if ((dz > 0) != below)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
    };
    if (useLo)
      limit(lo, false);
    if (useHi)
      limit(hi, true);
    if (t0 > t1)
    {
      flush();
      continue;
    }
    const OdGePoint3d p0 = a + (b - a) * t0, p1 = a + (b - a) * t1;
    // A segment that enters partway starts a new run at the entry point. Otherwise its start
    // already ends the current run, and adding it again would double the point.
    if (t0 > 0.0 || cur.empty())
    {
      flush();
      cur.push_back(p0);
    }
    cur.push_back(p1);
    // Leaving the slab ends the run, so that a later re-entry is not joined to it by a line
    // outside. With lo = 5 alone, z values 0, 10, 0 give one run 5, 10, 5.
    if (t1 < 1.0)
      flush();
  }
  flush();
}

// A closed contour cut by one z plane (Sutherland-Hodgman).
Piece cutAreaZ(const Piece& in, double z, bool keepAbove)
{
  Piece out;
  const size_t n = in.size();
  for (size_t i = 0; i < n; ++i)
  {
    const OdGePoint3d& a = in[i];
    const OdGePoint3d& b = in[(i + 1) % n];
    // Points on the plane count as kept on either side.
    const bool ina = keepAbove ? a.z >= z : a.z <= z;
    const bool inb = keepAbove ? b.z >= z : b.z <= z;
    if (ina)
      out.push_back(a);
    // The two ends lie on different sides, so their z values differ and the division is sound.
    // From z = 0 to z = 10 with the plane at 4, the new point lies at 0.4 of the edge.
    if (ina != inb)
      out.push_back(a + (b - a) * ((z - a.z) / (b.z - a.z)));
  }
  return out;
}
} // namespace

class OdGiOrthoClipper::Geometry : public OdGiConveyorGeometry
{
public:
  // Collects what a primitive breaks down into.
  class Collector : public OdGiGeometrySimplifier
  {
  public:
    std::vector<Piece> lines;
    // One entry per area, holding its contours with the outline first and the holes after it.
    std::vector<std::vector<Piece>> areas;
    bool bad = false;

    void reset()
    {
      lines.clear();
      areas.clear();
      bad = false;
    }
    void polylineOut(OdInt32 n, const OdGePoint3d* p) override
    {
      // The points are copied, as they are needed after the simplifier's call has returned.
      if (n > 0 && p)
        lines.emplace_back(p, p + n);
    }
    void polygonOut(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d*) override
    {
      if (n > 0 && p)
        areas.push_back({Piece(p, p + n)});
    }
    void polygonWithHolesOut(OdInt32 nc, const OdInt32* counts, const OdGePoint3d* p) override
    {
      std::vector<Piece> area;
      for (OdInt32 c = 0; c < nc && p; ++c)
      {
        // A count that is not positive gives no way to find where the next contour starts, so the
        // rest is left out.
        if (counts[c] <= 0)
          break;
        area.emplace_back(p, p + counts[c]);
        p += counts[c];
      }
      areas.push_back(area);
    }
  };

  // Not owned; set by the node's constructor and needed by dest() for every primitive sent on.
  OdGiOrthoClipper* m_pNode = nullptr;
  OdGiClipRegion m_region;
  // The boundary as given to set(), kept for get(); the clipping itself uses m_region.
  std::vector<OdGePoint2d> m_points;
  bool m_useLo = false, m_useHi = false;
  // These count only while the matching flag above is set.
  double m_lo = 0.0, m_hi = 0.0;
  // Reused from primitive to primitive, so it must be reset before each filling.
  Collector m_collect;

  OdGiConveyorGeometry& dest() const { return m_pNode->destGeometry(); }
  // With no XY boundary and no z plane there is nothing to cut, and route() skips the breakdown
  // altogether.
  bool active() const { return !m_region.isUnbounded() || m_useLo || m_useHi; }

  enum Fate
  {
    kInside,
    kOutside,
    kCrossing
  };

  // Judges by the box of the pieces in m_collect, so the primitive must have been broken down
  // first. For a z range of 0 to 10, pieces from 2 to 8 are inside, from 11 to 12 outside, and
  // from 10 to 12 crossing, since touching a plane is not yet outside.
  Fate fate() const
  {
    OdGeExtents2d box;
    double zMin = 1e300, zMax = -1e300;
    bool any = false;
    auto grow = [&](const Piece& p) {
      for (const auto& q : p)
      {
        box.addPoint(OdGePoint2d(q.x, q.y));
        zMin = std::min(zMin, q.z);
        zMax = std::max(zMax, q.z);
        any = true;
      }
    };
    for (const auto& l : m_collect.lines)
      grow(l);
    for (const auto& a : m_collect.areas)
      for (const auto& c : a)
        grow(c);
    // A primitive that broke down into nothing has no place to judge by and is dropped.
    if (!any || !std::isfinite(zMin) || !std::isfinite(zMax) || !std::isfinite(box.minPoint().x) ||
        !std::isfinite(box.minPoint().y) || !std::isfinite(box.maxPoint().x) || !std::isfinite(box.maxPoint().y))
      return kOutside;
    if (m_region.isEmpty() || (m_useLo && zMax < m_lo) || (m_useHi && zMin > m_hi) || m_region.missesBox(box))
      return kOutside;
    const bool zInside = (!m_useLo || zMin >= m_lo) && (!m_useHi || zMax <= m_hi);
    // Passing whole needs both tests, z and XY; failing either sends the pieces to be cut.
    if (zInside && (m_region.isUnbounded() || m_region.containsBox(box)))
      return kInside;
    return kCrossing;
  }

  // Cuts each contour at the z planes first and then clips the area as a whole in XY, so outline
  // and holes stay together. Only bare geometry goes on, without the normals or face data of the
  // primitive it came from.
  void emitArea(const std::vector<Piece>& contours)
  {
    std::vector<Piece> cut;
    for (Piece c : contours)
    {
      if (m_useLo)
        c = cutAreaZ(c, m_lo, true);
      if (m_useHi)
        c = cutAreaZ(c, m_hi, false);
      // Fewer than three points enclose no area.
      if (c.size() >= 3)
        cut.push_back(std::move(c));
    }
    std::vector<Piece> clipped;
    if (m_region.isUnbounded())
      clipped = cut;
    else if (!cut.empty())
      m_region.clipArea(cut, clipped);
    if (clipped.empty())
      return;
    // A single contour can go as a polygon. Several may include holes, which polygonProc cannot
    // express, so they are turned into the faces of a shell.
    if (clipped.size() == 1)
    {
      dest().polygonProc(OdInt32(clipped[0].size()), clipped[0].data());
      return;
    }
    std::vector<OdGePoint3d> vertices;
    std::vector<OdInt32> faces;
    OdGiClipRegion::shellOfArea(clipped, vertices, faces);
    if (!faces.empty())
      dest().shellProc(OdInt32(vertices.size()), vertices.data(), OdInt32(faces.size()), faces.data());
  }

  // Sends on what is left of m_collect, lines before areas. Each line is cut by z into runs, and
  // each run by the XY boundary into pieces, so one line may come out as several polylines.
  void emitPieces()
  {
    std::vector<Piece> runs, pieces;
    for (const auto& l : m_collect.lines)
    {
      // clipZ() appends to its output, so the runs of the previous line must go first.
      runs.clear();
      if (l.size() == 1 || (l.size() == 2 && l[0] == l[1]))
      {
        // A dot: kept or dropped whole.
        const OdGePoint3d& p = l[0];
        // Tested directly, because the segment clipping would lose a single point.
        if ((!m_useLo || p.z >= m_lo) && (!m_useHi || p.z <= m_hi) &&
            (m_region.isUnbounded() || m_region.containsPoint(OdGePoint2d(p.x, p.y))))
          dest().polylineProc(OdInt32(l.size()), l.data());
        continue;
      }
      clipZ(l, m_useLo, m_lo, m_useHi, m_hi, runs);
      for (const auto& r : runs)
      {
        if (m_region.isUnbounded())
        {
          dest().polylineProc(OdInt32(r.size()), r.data());
          continue;
        }
        pieces.clear();
        m_region.clipPolyline(r.data(), int(r.size()), pieces);
        for (const auto& p : pieces)
          dest().polylineProc(OdInt32(p.size()), p.data());
      }
    }
    for (const auto& a : m_collect.areas)
      emitArea(a);
  }

  // Breaks the primitive down, then passes it whole, drops it or sends its
  // cut pieces.
  template <class Simplify, class Forward> void route(Simplify simplify, Forward forward)
  {
    // Inactive clipping costs no tessellation: the primitive goes straight to the destination.
    if (!active())
    {
      forward(dest());
      return;
    }
    // Leftovers of the last primitive would distort the box in fate() and be sent out again.
    m_collect.reset();
    simplify(m_collect);
    switch (fate())
    {
    case kInside:
      forward(dest());
      break;
    case kOutside:
      break;
    case kCrossing:
      emitPieces();
      break;
    }
  }

// Writes the same call twice: once to be run on the collector, which breaks the primitive down,
// and once on the destination, which gets it with its original arguments.
#define VT_ROUTE(call) route([&](OdGiConveyorGeometry& g) { g.call; }, [&](OdGiConveyorGeometry& g) { g.call; })

  void plineProc(const OdGiPolyline& p, const OdGeMatrix3d* x, OdUInt32 f, OdUInt32 n) override
  {
    VT_ROUTE(plineProc(p, x, f, n));
  }
  void polylineProc(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* nr, const OdGeVector3d* e,
                    OdGiSelectionMarker m) override
  {
    VT_ROUTE(polylineProc(n, v, nr, e, m));
  }
  void polygonProc(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* nr, const OdGeVector3d* e) override
  {
    VT_ROUTE(polygonProc(n, v, nr, e));
  }
  // Infinite lines: inside nothing bounded; without an XY boundary they pass
  // when they run level within the z range, else they are cut to the range.
  void infinite(const OdGePoint3d& a, const OdGePoint3d& b, bool ray)
  {
    if (!active())
    {
      ray ? dest().rayProc(a, b) : dest().xlineProc(a, b);
      return;
    }
    // One sum tests all six coordinates, since a NaN or infinity in any of them carries through.
    // Equal points give no direction and are dropped too.
    if (!std::isfinite(a.x + a.y + a.z + b.x + b.y + b.z) || a == b || m_region.isEmpty())
      return;
    const OdGeVector3d d = (b - a).normal();
    // Reach far enough to cross the region's box and the z planes.
    double reach = 0.0;
    if (!m_region.isUnbounded())
    {
      const OdGeExtents2d& bx = m_region.bounds();
      reach = std::max(reach, OdGePoint2d(a.x, a.y).distanceTo(bx.minPoint()) +
                                bx.minPoint().distanceTo(bx.maxPoint()));
    }
    if (m_useLo)
      reach = std::max(reach, std::fabs(a.z - m_lo) / std::max(std::fabs(d.z), 1e-300));
    if (m_useHi)
      reach = std::max(reach, std::fabs(a.z - m_hi) / std::max(std::fabs(d.z), 1e-300));
    // A level line keeps one z, so it is either wholly in range or wholly out, and can stay
    // infinite when no XY boundary limits it.
    if (m_region.isUnbounded() && std::fabs(d.z) < 1e-12)
    {
      if ((!m_useLo || a.z >= m_lo) && (!m_useHi || a.z <= m_hi))
        ray ? dest().rayProc(a, b) : dest().xlineProc(a, b);
      return;
    }
    reach = std::min(reach * 2.0 + 1.0, 1e150);
    m_collect.reset();
    // A ray starts at its base, while an xline runs both ways from it. The resulting segment is
    // cut like any collected line, without asking fate().
    m_collect.lines.push_back({ray ? a : a - d * reach, a + d * reach});
    emitPieces();
  }
  void xlineProc(const OdGePoint3d& a, const OdGePoint3d& b) override { infinite(a, b, false); }
  void rayProc(const OdGePoint3d& a, const OdGePoint3d& b) override { infinite(a, b, true); }
  void meshProc(OdInt32 r, OdInt32 c, const OdGePoint3d* v, const OdGiEdgeData* ed, const OdGiFaceData* fd,
                const OdGiVertexData* vd) override
  {
    VT_ROUTE(meshProc(r, c, v, ed, fd, vd));
  }
  void shellProc(OdInt32 nv, const OdGePoint3d* v, OdInt32 fs, const OdInt32* f, const OdGiEdgeData* ed,
                 const OdGiFaceData* fd, const OdGiVertexData* vd) override
  {
    VT_ROUTE(shellProc(nv, v, fs, f, ed, fd, vd));
  }
  void circleProc(const OdGePoint3d& c, double r, const OdGeVector3d& n, const OdGeVector3d* e) override
  {
    VT_ROUTE(circleProc(c, r, n, e));
  }
  void circleProc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, const OdGeVector3d* e) override
  {
    VT_ROUTE(circleProc(a, b, c, e));
  }
  void circularArcProc(const OdGePoint3d& c, double r, const OdGeVector3d& n, const OdGeVector3d& s, double sw,
                       OdGiArcType t, const OdGeVector3d* e) override
  {
    VT_ROUTE(circularArcProc(c, r, n, s, sw, t, e));
  }
  void circularArcProc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGiArcType t,
                       const OdGeVector3d* e) override
  {
    VT_ROUTE(circularArcProc(a, b, c, t, e));
  }
  void ellipArcProc(const OdGeEllipArc3d& a, const OdGePoint3d* o, OdGiArcType t, const OdGeVector3d* e) override
  {
    VT_ROUTE(ellipArcProc(a, o, t, e));
  }
  void nurbsProc(const OdGeNurbCurve3d& c) override { VT_ROUTE(nurbsProc(c)); }
  void textProc(const OdGePoint3d& p, const OdGeVector3d& u, const OdGeVector3d& v, const OdChar* m, OdInt32 l,
                bool raw, const OdGiTextStyle* s, const OdGeVector3d* e) override
  {
    VT_ROUTE(textProc(p, u, v, m, l, raw, s, e));
  }
  void shapeProc(const OdGePoint3d& p, const OdGeVector3d& u, const OdGeVector3d& v, int n, const OdGiTextStyle* s,
                 const OdGeVector3d* e) override
  {
    VT_ROUTE(shapeProc(p, u, v, n, s, e));
  }
  void rasterImageProc(const OdGePoint3d& o, const OdGeVector3d& u, const OdGeVector3d& v, const OdGiRasterImage* img,
                       const OdGePoint2d* b, OdUInt32 nb, bool t, double br, double co, double fa) override
  {
    VT_ROUTE(rasterImageProc(o, u, v, img, b, nb, t, br, co, fa));
  }
  void metafileProc(const OdGePoint3d& o, const OdGeVector3d& u, const OdGeVector3d& v, const void* mf, bool dc,
                    bool clip) override
  {
    VT_ROUTE(metafileProc(o, u, v, mf, dc, clip));
  }
  void polypointProc(OdInt32 n, const OdGePoint3d* v, const OdCmEntityColor* c, const OdGiTransparency* t,
                     const OdGeVector3d* nr, const OdGeVector3d* e, const OdGiSelectionMarker* m,
                     OdInt32 ps) override
  {
    VT_ROUTE(polypointProc(n, v, c, t, nr, e, m, ps));
  }
  void rowOfDotsProc(OdInt32 n, const OdGePoint3d& s, const OdGeVector3d& d) override
  {
    VT_ROUTE(rowOfDotsProc(n, s, d));
  }
  void edgeProc(const OdGiEdge2dArray& edges, const OdGeMatrix3d* x) override { VT_ROUTE(edgeProc(edges, x)); }
#undef VT_ROUTE
};

OdRxObjectPtr OdGiOrthoClipper::pseudoConstructor() { return OdRxObjectImpl<OdGiOrthoClipper>::createObject(); }

OdGiOrthoClipper::OdGiOrthoClipper() : m_pGeom(new Geometry) { m_pGeom->m_pNode = this; }
OdGiOrthoClipper::~OdGiOrthoClipper() = default;

// Two points are opposite corners of a rectangle, more are a polygon. Without points the region
// goes back to the default one a new clipper starts with. The whole state is replaced, so nothing
// of an earlier boundary remains.
void OdGiOrthoClipper::set(OdUInt32 numPoints, const OdGePoint2d* points, bool clipLowerZ, double lowerZ,
                           bool clipUpperZ, double upperZ)
{
  Geometry& g = *m_pGeom;
  g.m_points.clear();
  if (points && numPoints)
    g.m_points.assign(points, points + numPoints);
  // One bad coordinate spoils the whole boundary, so every point is checked.
  bool finitePoints = true;
  for (const auto& p : g.m_points)
    finitePoints = finitePoints && std::isfinite(p.x) && std::isfinite(p.y);
  if (g.m_points.empty())
    g.m_region = OdGiClipRegion();
  else if (!finitePoints)
    g.m_region = OdGiClipRegion::polygons({});  // no sound boundary: nothing passes
  else if (g.m_points.size() == 2)
    g.m_region = OdGiClipRegion::rectangle(g.m_points[0], g.m_points[1]);
  else
    g.m_region = OdGiClipRegion::polygons({g.m_points});
  // A plane at NaN lets nothing through rather than everything.
  g.m_useLo = clipLowerZ;
  // Comparisons with NaN are false, so fate() could never find a primitive below such a plane. At
  // HUGE_VAL every finite zMax lies below it and the result is kOutside; the upper plane mirrors
  // this with -HUGE_VAL.
  g.m_lo = std::isfinite(lowerZ) || !clipLowerZ ? lowerZ : HUGE_VAL;
  g.m_useHi = clipUpperZ;
  g.m_hi = std::isfinite(upperZ) || !clipUpperZ ? upperZ : -HUGE_VAL;
}

// The points come back as they were given, even where set() made the region empty because of them.
// The z values come back as stored, so a NaN plane in use reads as HUGE_VAL or -HUGE_VAL.
void OdGiOrthoClipper::get(std::vector<OdGePoint2d>& points, bool& clipLowerZ, double& lowerZ, bool& clipUpperZ,
                           double& upperZ) const
{
  points = m_pGeom->m_points;
  clipLowerZ = m_pGeom->m_useLo;
  lowerZ = m_pGeom->m_lo;
  clipUpperZ = m_pGeom->m_useHi;
  upperZ = m_pGeom->m_hi;
}

// Goes to the collector, the only part that tessellates. It affects the cut pieces and the inside
// or outside decision, but not primitives passed whole.
void OdGiOrthoClipper::setDeviation(double deviation) { m_pGeom->m_collect.setDeviation(deviation); }
void OdGiOrthoClipper::setDrawContext(OdGiConveyorContext* pContext) { m_pGeom->m_collect.setDrawContext(pContext); }
bool OdGiOrthoClipper::isActive() const { return m_pGeom->active(); }
OdGiConveyorGeometry& OdGiOrthoClipper::inputGeometry() { return *m_pGeom; }
