// Conveyor nodes: pass-through, transform, clipper and line typer.
#include <algorithm>
#include <cmath>

#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeExtents2d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGiConveyorNodes.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

// ---------------------------------------------------------------------------
// Pass-through

OdGiEmptyGeometry& OdGiEmptyGeometry::instance()
{
  // One sink shared by the whole program, built on the first call. It gives a disconnected output
  // a valid object to draw into.
  static OdGiEmptyGeometry s_void;
  return s_void;
}

void OdGiPassGeometry::plineProc(const OdGiPolyline& p, const OdGeMatrix3d* x, OdUInt32 f, OdUInt32 n)
{
  // This and the forwarding methods below do not test m_pPass for null, so it must be set before
  // the first primitive arrives.
  m_pPass->plineProc(p, x, f, n);
}
void OdGiPassGeometry::polylineProc(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* nrm,
                                    const OdGeVector3d* e, OdGiSelectionMarker m)
{
  m_pPass->polylineProc(n, v, nrm, e, m);
}
void OdGiPassGeometry::polygonProc(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* nrm, const OdGeVector3d* e)
{
  m_pPass->polygonProc(n, v, nrm, e);
}
void OdGiPassGeometry::xlineProc(const OdGePoint3d& a, const OdGePoint3d& b) { m_pPass->xlineProc(a, b); }
void OdGiPassGeometry::rayProc(const OdGePoint3d& a, const OdGePoint3d& b) { m_pPass->rayProc(a, b); }
void OdGiPassGeometry::meshProc(OdInt32 r, OdInt32 c, const OdGePoint3d* v, const OdGiEdgeData* ed,
                                const OdGiFaceData* fd, const OdGiVertexData* vd)
{
  m_pPass->meshProc(r, c, v, ed, fd, vd);
}
void OdGiPassGeometry::shellProc(OdInt32 nv, const OdGePoint3d* v, OdInt32 fs, const OdInt32* f,
                                 const OdGiEdgeData* ed, const OdGiFaceData* fd, const OdGiVertexData* vd)
{
  m_pPass->shellProc(nv, v, fs, f, ed, fd, vd);
}
void OdGiPassGeometry::circleProc(const OdGePoint3d& c, double r, const OdGeVector3d& n, const OdGeVector3d* e)
{
  m_pPass->circleProc(c, r, n, e);
}
void OdGiPassGeometry::circleProc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c,
                                  const OdGeVector3d* e)
{
  m_pPass->circleProc(a, b, c, e);
}
void OdGiPassGeometry::circularArcProc(const OdGePoint3d& c, double r, const OdGeVector3d& n,
                                       const OdGeVector3d& s, double sw, OdGiArcType t, const OdGeVector3d* e)
{
  m_pPass->circularArcProc(c, r, n, s, sw, t, e);
}
void OdGiPassGeometry::circularArcProc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c,
                                       OdGiArcType t, const OdGeVector3d* e)
{
  m_pPass->circularArcProc(a, b, c, t, e);
}
void OdGiPassGeometry::ellipArcProc(const OdGeEllipArc3d& a, const OdGePoint3d* o, OdGiArcType t,
                                    const OdGeVector3d* e)
{
  m_pPass->ellipArcProc(a, o, t, e);
}
void OdGiPassGeometry::nurbsProc(const OdGeNurbCurve3d& c) { m_pPass->nurbsProc(c); }
void OdGiPassGeometry::textProc(const OdGePoint3d& p, const OdGeVector3d& u, const OdGeVector3d& v,
                                const OdChar* m, OdInt32 l, bool raw, const OdGiTextStyle* s, const OdGeVector3d* e)
{
  m_pPass->textProc(p, u, v, m, l, raw, s, e);
}
void OdGiPassGeometry::shapeProc(const OdGePoint3d& p, const OdGeVector3d& u, const OdGeVector3d& v, int n,
                                 const OdGiTextStyle* s, const OdGeVector3d* e)
{
  m_pPass->shapeProc(p, u, v, n, s, e);
}
void OdGiPassGeometry::rasterImageProc(const OdGePoint3d& o, const OdGeVector3d& u, const OdGeVector3d& v,
                                       const OdGiRasterImage* img, const OdGePoint2d* b, OdUInt32 nb, bool t,
                                       double br, double co, double fa)
{
  m_pPass->rasterImageProc(o, u, v, img, b, nb, t, br, co, fa);
}
void OdGiPassGeometry::metafileProc(const OdGePoint3d& o, const OdGeVector3d& u, const OdGeVector3d& v,
                                    const void* mf, bool dc, bool clip)
{
  m_pPass->metafileProc(o, u, v, mf, dc, clip);
}
void OdGiPassGeometry::polypointProc(OdInt32 n, const OdGePoint3d* v, const OdCmEntityColor* c,
                                     const OdGiTransparency* t, const OdGeVector3d* nr, const OdGeVector3d* e,
                                     const OdGiSelectionMarker* m, OdInt32 ps)
{
  m_pPass->polypointProc(n, v, c, t, nr, e, m, ps);
}
void OdGiPassGeometry::rowOfDotsProc(OdInt32 n, const OdGePoint3d& s, const OdGeVector3d& d)
{
  m_pPass->rowOfDotsProc(n, s, d);
}
void OdGiPassGeometry::edgeProc(const OdGiEdge2dArray& edges, const OdGeMatrix3d* x) { m_pPass->edgeProc(edges, x); }

// ---------------------------------------------------------------------------
// Nodes

RX_DEFINE_BUILTIN_MEMBERS(OdGiConveyorNode, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdGiXform, OdGiConveyorNode, &OdGiXform::pseudoConstructor)
RX_DEFINE_BUILTIN_MEMBERS(OdGiOrthoClipper, OdGiConveyorNode, &OdGiOrthoClipper::pseudoConstructor)
RX_DEFINE_BUILTIN_MEMBERS(OdGiLinetyper, OdGiConveyorNode, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdGiLinetyperImpl, OdGiLinetyper, &OdGiLinetyperImpl::pseudoConstructor)
RX_DEFINE_BUILTIN_MEMBERS(OdGiLinetypeApplier, OdRxObject, nullptr)

void OdGiConveyorNodeImpl::addSourceNode(OdGiConveyorOutput& source)
{
  // A source is listed once however often it is added, so one removeSourceNode is enough to take
  // it out.
  if (std::find(m_sources.begin(), m_sources.end(), &source) == m_sources.end())
    m_sources.push_back(&source);
  // Done on repeated calls too, which restores the connection if the source was pointed elsewhere
  // in between.
  source.setDestGeometry(inputGeometry());
}

void OdGiConveyorNodeImpl::removeSourceNode(OdGiConveyorOutput& source)
{
  auto it = std::find(m_sources.begin(), m_sources.end(), &source);
  if (it == m_sources.end())
    return;  // not ours: its connection is left alone
  m_sources.erase(it);
  // The source may go on drawing after its removal, so its output is moved from this node's
  // geometry to the shared sink.
  source.setDestGeometry(OdGiEmptyGeometry::instance());
}

// Keeps the address, not a copy, so dest must live as long as this node may draw into it. The
// pointer is stored before onDestChanged() so that the hook finds the new destination.
void OdGiConveyorNodeImpl::setDestGeometry(OdGiConveyorGeometry& dest)
{
  m_pDest = &dest;
  onDestChanged();
}

namespace
{
bool finite(const OdGeMatrix3d& m)
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m[r][c]))
        return false;
  return true;
}

bool finite(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

} // namespace

// ---------------------------------------------------------------------------
// Transform

class OdGiXform::Geometry : public OdGiConveyorGeometry
{
public:
  OdGiXform* m_pNode = nullptr;
  // This and the next three members come from one matrix in setTransform and must change together,
  // or points, normals and radii no longer agree.
  OdGeMatrix3d m_x;
  OdGeMatrix3d m_normalX;   // cofactor matrix: maps a x b to Ma x Mb
  bool m_conformal = true;  // circles stay circles
  double m_scale = 1.0;
  // Scratch buffers, reused between primitives. Pointers into them go to the destination and hold
  // only until a later call refills them, so a receiver that needs the data longer must copy it.
  std::vector<OdGePoint3d> m_pts;
  std::vector<OdGeVector3d> m_vecs, m_vecs2;

  OdGiConveyorGeometry& dest() const { return m_pNode->destGeometry(); }

  void setTransform(const OdGeMatrix3d& x)
  {
    m_x = x;
    m_conformal = x.isUniScaledOrtho();
    m_scale = x.scale();
    // Cofactors of the linear part: det(M) * M^-T, defined for singular M
    // too (normals then collapse rather than blow up).
    const double a = x[0][0], b = x[0][1], c = x[0][2], d = x[1][0], e = x[1][1], f = x[1][2], g = x[2][0],
                 h = x[2][1], i = x[2][2];
    // Starting from the identity leaves no translation in the normal matrix. For a scale of 2
    // along x the diagonal becomes 1, 2, 2: normal (1,1,0) goes to (1,2,0), still perpendicular to
    // the in-plane direction (1,-1,0), which goes to (2,-1,0). Using m_x would give (2,1,0), which
    // is not perpendicular.
    m_normalX = OdGeMatrix3d::kIdentity;
    m_normalX[0][0] = e * i - f * h;
    m_normalX[0][1] = f * g - d * i;
    m_normalX[0][2] = d * h - e * g;
    m_normalX[1][0] = c * h - b * i;
    m_normalX[1][1] = a * i - c * g;
    m_normalX[1][2] = b * g - a * h;
    m_normalX[2][0] = b * f - c * e;
    m_normalX[2][1] = c * d - a * f;
    m_normalX[2][2] = a * e - b * d;
  }

  OdGePoint3d pt(const OdGePoint3d& p) const { return OdGePoint3d(p).transformBy(m_x); }
  // Directions take the linear part of m_x without its translation. The length is kept as it comes
  // out, because text and image axes carry their size in it.
  OdGeVector3d vec(const OdGeVector3d& v) const { return OdGeVector3d(v).transformBy(m_x); }
  // Cofactors grow with the square of the scale (a uniform scale of 3 turns length 1 into 9), so
  // the result is brought back to unit length. A zero or non-finite length is not divided by, so a
  // collapsed normal stays zero and does not become NaN.
  OdGeVector3d nrm(const OdGeVector3d& n) const
  {
    OdGeVector3d r = OdGeVector3d(n).transformBy(m_normalX);
    const double len = r.length();
    return len > 0.0 && std::isfinite(len) ? r / len : r;
  }
  // Fills m_pts and returns its data, so a second call overwrites the first result. Without points
  // the argument is returned as it came.
  const OdGePoint3d* pts(OdInt32 n, const OdGePoint3d* p)
  {
    if (n <= 0 || !p)
      return p;
    m_pts.resize(size_t(n));
    for (OdInt32 k = 0; k < n; ++k)
      m_pts[size_t(k)] = pt(p[k]);
    return m_pts.data();
  }

  void plineProc(const OdGiPolyline& p, const OdGeMatrix3d* px, OdUInt32 f, OdUInt32 n) override
  {
    // The product applies the primitive's own matrix first and this node's after it. The polyline
    // stays untouched, and the combined matrix lives only for this call.
    const OdGeMatrix3d m = px ? m_x * *px : m_x;
    dest().plineProc(p, &m, f, n);
  }
  void polylineProc(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* pn, const OdGeVector3d* pe,
                    OdGiSelectionMarker mk) override
  {
    // A missing normal or extrusion must reach the destination as null, so the transformed local
    // is passed only if the caller gave one.
    const OdGeVector3d tn = pn ? nrm(*pn) : OdGeVector3d(), te = pe ? vec(*pe) : OdGeVector3d();
    dest().polylineProc(n, pts(n, v), pn ? &tn : nullptr, pe ? &te : nullptr, mk);
  }
  void polygonProc(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* pn, const OdGeVector3d* pe) override
  {
    const OdGeVector3d tn = pn ? nrm(*pn) : OdGeVector3d(), te = pe ? vec(*pe) : OdGeVector3d();
    dest().polygonProc(n, pts(n, v), pn ? &tn : nullptr, pe ? &te : nullptr);
  }
  void xlineProc(const OdGePoint3d& a, const OdGePoint3d& b) override { dest().xlineProc(pt(a), pt(b)); }
  void rayProc(const OdGePoint3d& a, const OdGePoint3d& b) override { dest().rayProc(pt(a), pt(b)); }
  // Vertex normals are turned with the points. Face normals are dropped: how
  // many there are follows from a face list this node does not check, and
  // a device can make them again from the turned vertices.
  const OdGiVertexData* vertexData(OdInt32 nv, const OdGiVertexData* vd, OdGiVertexData& out)
  {
    if (!vd || !vd->normals() || nv <= 0)
      return vd;
    // The copy keeps the other vertex attributes and leaves the caller's data unaltered. The
    // calling method owns out, because the returned pointer refers to it and must hold through the
    // dest() call.
    out = *vd;
    m_vecs.resize(size_t(nv));
    for (OdInt32 k = 0; k < nv; ++k)
      m_vecs[size_t(k)] = nrm(vd->normals()[k]);
    out.setNormals(m_vecs.data());
    return &out;
  }
  const OdGiFaceData* faceData(const OdGiFaceData* fd, OdGiFaceData& out)
  {
    if (!fd || !fd->normals())
      return fd;
    out = *fd;
    out.setNormals(nullptr);
    return &out;
  }
  void meshProc(OdInt32 r, OdInt32 c, const OdGePoint3d* v, const OdGiEdgeData* ed, const OdGiFaceData* fd,
                const OdGiVertexData* vd) override
  {
    // The product is tested in 64 bits before r * c is formed as an int: 50000 by 50000 is
    // 2,500,000,000, above the limit of 2,147,483,647, so that mesh is dropped.
    if (r <= 0 || c <= 0 || !v || OdInt64(r) * c > OdInt64(INT32_MAX))
      return;
    OdGiVertexData vo;
    OdGiFaceData fo;
    const OdGiVertexData* pv = vertexData(r * c, vd, vo);
    const OdGiFaceData* pf = faceData(fd, fo);
    dest().meshProc(r, c, pts(r * c, v), ed, pf, pv);
  }
  void shellProc(OdInt32 nv, const OdGePoint3d* v, OdInt32 fs, const OdInt32* f, const OdGiEdgeData* ed,
                 const OdGiFaceData* fd, const OdGiVertexData* vd) override
  {
    OdGiVertexData vo;
    OdGiFaceData fo;
    const OdGiVertexData* pv = vertexData(nv, vd, vo);
    const OdGiFaceData* pf = faceData(fd, fo);
    // Vertices keep their order and number, so the indices in the face list still fit and it goes
    // on as it is.
    dest().shellProc(nv, pts(nv, v), fs, f, ed, pf, pv);
  }
  // Common end for circles and arcs that the transform does not keep round. It transforms the
  // extrusion itself, so callers pass pe as received; passing te would transform it twice.
  void ellipse(const OdGeEllipArc3d& arc, OdGiArcType t, const OdGeVector3d* pe)
  {
    OdGeEllipArc3d out(arc);
    out.transformBy(m_x);
    const OdGeVector3d te = pe ? vec(*pe) : OdGeVector3d();
    dest().ellipArcProc(out, nullptr, t, pe ? &te : nullptr);
  }
  void circleProc(const OdGePoint3d& c, double r, const OdGeVector3d& n, const OdGeVector3d* pe) override
  {
    const OdGeVector3d te = pe ? vec(*pe) : OdGeVector3d();
    // The short form serves transforms that keep circles round (radius 3 at scale 2 becomes 6). It
    // also takes values that give no usable ellipse, such as a zero normal.
    if (m_conformal || !std::isfinite(r) || !finite(c) || n.isZeroLength())
    {
      dest().circleProc(pt(c), r * m_scale, nrm(n), pe ? &te : nullptr);
      return;
    }
    try
    {
      const OdGeVector3d un = n.normal();
      const OdGeVector3d ax = un.perpVector();
      // Two perpendicular axes with equal radii describe the circle as an ellipse. A scale of 2
      // along x then turns a unit circle in the XY plane into one with radii 2 and 1.
      ellipse(OdGeEllipArc3d(c, ax, un.crossProduct(ax), r, r), kOdGiArcSimple, pe);
    }
    catch (const OdError&)
    {
      // a circle that has no ellipse form (zero radius) shows nothing
    }
  }
  void circleProc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, const OdGeVector3d* pe) override
  {
    const OdGeVector3d te = pe ? vec(*pe) : OdGeVector3d();
    if (m_conformal)
    {
      dest().circleProc(pt(a), pt(b), pt(c), pe ? &te : nullptr);
      return;
    }
    try
    {
      OdGeCircArc3d arc(a, b, c);
      // The arc built from three points ends at the last of them; a circle needs the whole turn,
      // so its angles are opened.
      arc.setAngles(0.0, Od2PI);
      ellipse(OdGeEllipArc3d(arc), kOdGiArcSimple, pe);
    }
    catch (const OdError&)
    {
      // collinear points: no circle to draw
    }
  }
  void circularArcProc(const OdGePoint3d& c, double r, const OdGeVector3d& n, const OdGeVector3d& s, double sw,
                       OdGiArcType t, const OdGeVector3d* pe) override
  {
    const OdGeVector3d te = pe ? vec(*pe) : OdGeVector3d();
    if (m_conformal || !std::isfinite(r) || !std::isfinite(sw) || !finite(c) || n.isZeroLength() ||
        s.isZeroLength())
    {
      // The sweep keeps its sign: under a mirror the cofactor matrix reverses the normal, and the
      // same sweep about the reversed normal follows the mirrored arc.
      dest().circularArcProc(pt(c), r * m_scale, nrm(n), vec(s), sw, t, pe ? &te : nullptr);
      return;
    }
    try
    {
      const OdGeVector3d un = n.normal();
      // The start direction taken into the arc's plane.
      OdGeVector3d ax = s - un * s.dotProduct(un);
      // A start direction along the normal leaves nothing in the plane, so the arc has no start
      // and is not drawn.
      if (ax.isZeroLength())
        return;
      ax.normalize();
      OdGeVector3d ay = un.crossProduct(ax);
      // The ellipse runs from 0 to the size of the sweep, so a negative sweep is expressed by
      // reversing the second axis. With normal z, start x and sweep -pi/2, ay is (0,-1,0) and the
      // arc runs from (r,0) to (0,-r) about the centre.
      if (sw < 0)
        ay = -ay;
      ellipse(OdGeEllipArc3d(c, ax, ay, r, r, 0.0, std::fabs(sw)), t, pe);
    }
    catch (const OdError&)
    {
    }
  }
  void circularArcProc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGiArcType t,
                       const OdGeVector3d* pe) override
  {
    const OdGeVector3d te = pe ? vec(*pe) : OdGeVector3d();
    if (m_conformal)
    {
      dest().circularArcProc(pt(a), pt(b), pt(c), t, pe ? &te : nullptr);
      return;
    }
    try
    {
      // Unlike in the three-point circle, the angles stay as built, so only the arc from a through
      // b to c is drawn.
      ellipse(OdGeEllipArc3d(OdGeCircArc3d(a, b, c)), t, pe);
    }
    catch (const OdError&)
    {
    }
  }
  void ellipArcProc(const OdGeEllipArc3d& arc, const OdGePoint3d* ends, OdGiArcType t,
                    const OdGeVector3d* pe) override
  {
    OdGeEllipArc3d out(arc);
    out.transformBy(m_x);
    const OdGeVector3d te = pe ? vec(*pe) : OdGeVector3d();
    OdGePoint3d te2[2];
    if (ends)
    {
      te2[0] = pt(ends[0]);
      te2[1] = pt(ends[1]);
    }
    dest().ellipArcProc(out, ends ? te2 : nullptr, t, pe ? &te : nullptr);
  }
  void nurbsProc(const OdGeNurbCurve3d& c) override
  {
    // Mapping a NURBS curve by an affine matrix is exact, so the curve goes on as a curve and
    // needs no sampling.
    OdGeNurbCurve3d out(c);
    out.transformBy(m_x);
    dest().nurbsProc(out);
  }
  void textProc(const OdGePoint3d& p, const OdGeVector3d& u, const OdGeVector3d& v, const OdChar* m, OdInt32 l,
                bool raw, const OdGiTextStyle* s, const OdGeVector3d* pe) override
  {
    const OdGeVector3d te = pe ? vec(*pe) : OdGeVector3d();
    // The text's size and slant lie in u and v, so transforming these scales and skews it while
    // string and style stay the same.
    dest().textProc(pt(p), vec(u), vec(v), m, l, raw, s, pe ? &te : nullptr);
  }
  void shapeProc(const OdGePoint3d& p, const OdGeVector3d& u, const OdGeVector3d& v, int n, const OdGiTextStyle* s,
                 const OdGeVector3d* pe) override
  {
    const OdGeVector3d te = pe ? vec(*pe) : OdGeVector3d();
    dest().shapeProc(pt(p), vec(u), vec(v), n, s, pe ? &te : nullptr);
  }
  void rasterImageProc(const OdGePoint3d& o, const OdGeVector3d& u, const OdGeVector3d& v, const OdGiRasterImage* img,
                       const OdGePoint2d* b, OdUInt32 nb, bool t, double br, double co, double fa) override
  {
    dest().rasterImageProc(pt(o), vec(u), vec(v), img, b, nb, t, br, co, fa);
  }
  void metafileProc(const OdGePoint3d& o, const OdGeVector3d& u, const OdGeVector3d& v, const void* mf, bool dc,
                    bool clip) override
  {
    dest().metafileProc(pt(o), vec(u), vec(v), mf, dc, clip);
  }
  void polypointProc(OdInt32 n, const OdGePoint3d* v, const OdCmEntityColor* c, const OdGiTransparency* t,
                     const OdGeVector3d* nr, const OdGeVector3d* e, const OdGiSelectionMarker* mk,
                     OdInt32 ps) override
  {
    if (n <= 0 || !v)
      return;
    if (nr)
    {
      m_vecs.resize(size_t(n));
      for (OdInt32 k = 0; k < n; ++k)
        m_vecs[size_t(k)] = nrm(nr[k]);
    }
    if (e)
    {
      // Separate from m_vecs because normals and extrusions reach the destination in the same
      // call, together with the points in m_pts.
      m_vecs2.resize(size_t(n));
      for (OdInt32 k = 0; k < n; ++k)
        m_vecs2[size_t(k)] = vec(e[k]);
    }
    dest().polypointProc(n, pts(n, v), c, t, nr ? m_vecs.data() : nullptr, e ? m_vecs2.data() : nullptr, mk, ps);
  }
  void rowOfDotsProc(OdInt32 n, const OdGePoint3d& s, const OdGeVector3d& d) override
  {
    // Only s takes the translation: with a shift of 10 along x, s (0,0,0) becomes (10,0,0) while d
    // (1,0,0) stays as it is.
    dest().rowOfDotsProc(n, pt(s), vec(d));
  }
  void edgeProc(const OdGiEdge2dArray& edges, const OdGeMatrix3d* px) override
  {
    const OdGeMatrix3d m = px ? m_x * *px : m_x;
    dest().edgeProc(edges, &m);
  }
};

OdRxObjectPtr OdGiXform::pseudoConstructor() { return OdRxObjectImpl<OdGiXform>::createObject(); }

OdGiXform::OdGiXform() : m_pGeom(new Geometry) { m_pGeom->m_pNode = this; }
OdGiXform::~OdGiXform() = default;

void OdGiXform::setTransform(const OdGeMatrix3d& xfm)
{
  // Both tests come before any change, so a refused matrix leaves the earlier transform in force.
  // Perspective is refused because vec() and the cofactors work with the linear part alone and
  // cannot carry a perspective divide.
  if (!finite(xfm) || xfm.isPerspective())
    throw OdError(eInvalidInput);
  m_pGeom->setTransform(xfm);
}

const OdGeMatrix3d& OdGiXform::transform() const { return m_pGeom->m_x; }

// addSourceNode gives this object to each source. It stays the same when the transform changes, so
// sources need no new connection.
OdGiConveyorGeometry& OdGiXform::inputGeometry() { return *m_pGeom; }
