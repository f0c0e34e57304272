// The embranchment and the extents accumulator.
#include <cmath>

#include "OdGiConveyorNodes.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

// Two conveyor nodes: one sends each incoming primitive to two outputs, the other measures what
// comes in. The embranchment's input is a Tee, which repeats each call with the same arguments,
// first on the node's own destination and then on the one held by Second. The accumulator's input
// is a simplifier: primitives reach it broken down into polylines and polygons, and it takes the
// box of their points. That box grows from call to call until resetExtents(), so a caller resets,
// feeds the geometry and then asks getExtents().
RX_DEFINE_BUILTIN_MEMBERS(OdGiConveyorEmbranchment, OdGiConveyorNode, &OdGiConveyorEmbranchment::pseudoConstructor)
RX_DEFINE_BUILTIN_MEMBERS(OdGiExtAccum, OdGiConveyorNode, &OdGiExtAccum::pseudoConstructor)

class OdGiConveyorEmbranchment::Second : public OdGiConveyorOutput
{
public:
  // Starts at the shared empty geometry, so destGeometry() has something to return before anyone
  // links the second output. The destination is not owned and must outlive the link.
  OdGiConveyorGeometry* m_pDest = &OdGiEmptyGeometry::instance();
  void setDestGeometry(OdGiConveyorGeometry& dest) override { m_pDest = &dest; }
  OdGiConveyorGeometry& destGeometry() const override { return *m_pDest; }
};

// Hands primitives on as they are, with no tessellation. A primitive type needs its own override
// here to be repeated on both outputs.
class OdGiConveyorEmbranchment::Tee : public OdGiConveyorGeometry
{
public:
  // Back pointer, not owned; the node's constructor sets it before the Tee can be handed out as
  // input.
  OdGiConveyorEmbranchment* m_pNode = nullptr;
  // Looks both destinations up at each call, so relinking an output takes effect with the next
  // primitive. The first output has finished with a primitive before the second sees it, and one
  // geometry linked to both gets it twice.
  template <class F> void both(F f)
  {
    f(m_pNode->destGeometry());
    f(m_pNode->m_pSecond->destGeometry());
  }
// The lambda captures the arguments by reference, which holds because both() calls it before
// returning. The argument list also picks the overload, as with the two forms of circleProc.
#define VT_BOTH(call) both([&](OdGiConveyorGeometry& g) { g.call; })
  void plineProc(const OdGiPolyline& p, const OdGeMatrix3d* x, OdUInt32 f, OdUInt32 n) override
  {
    VT_BOTH(plineProc(p, x, f, n));
  }
  void polylineProc(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* nr, const OdGeVector3d* e,
                    OdGiSelectionMarker m) override
  {
    VT_BOTH(polylineProc(n, v, nr, e, m));
  }
  void polygonProc(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* nr, const OdGeVector3d* e) override
  {
    VT_BOTH(polygonProc(n, v, nr, e));
  }
  void xlineProc(const OdGePoint3d& a, const OdGePoint3d& b) override { VT_BOTH(xlineProc(a, b)); }
  void rayProc(const OdGePoint3d& a, const OdGePoint3d& b) override { VT_BOTH(rayProc(a, b)); }
  void meshProc(OdInt32 r, OdInt32 c, const OdGePoint3d* v, const OdGiEdgeData* ed, const OdGiFaceData* fd,
                const OdGiVertexData* vd) override
  {
    VT_BOTH(meshProc(r, c, v, ed, fd, vd));
  }
  void shellProc(OdInt32 nv, const OdGePoint3d* v, OdInt32 fs, const OdInt32* f, const OdGiEdgeData* ed,
                 const OdGiFaceData* fd, const OdGiVertexData* vd) override
  {
    VT_BOTH(shellProc(nv, v, fs, f, ed, fd, vd));
  }
  void circleProc(const OdGePoint3d& c, double r, const OdGeVector3d& n, const OdGeVector3d* e) override
  {
    VT_BOTH(circleProc(c, r, n, e));
  }
  void circleProc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, const OdGeVector3d* e) override
  {
    VT_BOTH(circleProc(a, b, c, e));
  }
  void circularArcProc(const OdGePoint3d& c, double r, const OdGeVector3d& n, const OdGeVector3d& s, double sw,
                       OdGiArcType t, const OdGeVector3d* e) override
  {
    VT_BOTH(circularArcProc(c, r, n, s, sw, t, e));
  }
  void circularArcProc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGiArcType t,
                       const OdGeVector3d* e) override
  {
    VT_BOTH(circularArcProc(a, b, c, t, e));
  }
  void ellipArcProc(const OdGeEllipArc3d& a, const OdGePoint3d* o, OdGiArcType t, const OdGeVector3d* e) override
  {
    VT_BOTH(ellipArcProc(a, o, t, e));
  }
  void nurbsProc(const OdGeNurbCurve3d& c) override { VT_BOTH(nurbsProc(c)); }
  void textProc(const OdGePoint3d& p, const OdGeVector3d& u, const OdGeVector3d& v, const OdChar* m, OdInt32 l,
                bool raw, const OdGiTextStyle* s, const OdGeVector3d* e) override
  {
    VT_BOTH(textProc(p, u, v, m, l, raw, s, e));
  }
  void shapeProc(const OdGePoint3d& p, const OdGeVector3d& u, const OdGeVector3d& v, int n, const OdGiTextStyle* s,
                 const OdGeVector3d* e) override
  {
    VT_BOTH(shapeProc(p, u, v, n, s, e));
  }
  void rasterImageProc(const OdGePoint3d& o, const OdGeVector3d& u, const OdGeVector3d& v, const OdGiRasterImage* img,
                       const OdGePoint2d* b, OdUInt32 nb, bool t, double br, double co, double fa) override
  {
    VT_BOTH(rasterImageProc(o, u, v, img, b, nb, t, br, co, fa));
  }
  void metafileProc(const OdGePoint3d& o, const OdGeVector3d& u, const OdGeVector3d& v, const void* mf, bool dc,
                    bool clip) override
  {
    VT_BOTH(metafileProc(o, u, v, mf, dc, clip));
  }
  void polypointProc(OdInt32 n, const OdGePoint3d* v, const OdCmEntityColor* c, const OdGiTransparency* t,
                     const OdGeVector3d* nr, const OdGeVector3d* e, const OdGiSelectionMarker* m,
                     OdInt32 ps) override
  {
    VT_BOTH(polypointProc(n, v, c, t, nr, e, m, ps));
  }
  void rowOfDotsProc(OdInt32 n, const OdGePoint3d& s, const OdGeVector3d& d) override
  {
    VT_BOTH(rowOfDotsProc(n, s, d));
  }
  void edgeProc(const OdGiEdge2dArray& edges, const OdGeMatrix3d* x) override { VT_BOTH(edgeProc(edges, x)); }
#undef VT_BOTH
};

OdRxObjectPtr OdGiConveyorEmbranchment::pseudoConstructor()
{
  return OdRxObjectImpl<OdGiConveyorEmbranchment>::createObject();
}

OdGiConveyorEmbranchment::OdGiConveyorEmbranchment() : m_pTee(new Tee), m_pSecond(new Second)
{
  // Must be done before inputGeometry() is used, since both() follows this pointer without a
  // check.
  m_pTee->m_pNode = this;
}

// Defaulted after Tee and Second are fully defined, since an owning smart pointer can only delete
// a complete type.
OdGiConveyorEmbranchment::~OdGiConveyorEmbranchment() = default;
OdGiConveyorOutput& OdGiConveyorEmbranchment::secondOutput() { return *m_pSecond; }
OdGiConveyorGeometry& OdGiConveyorEmbranchment::inputGeometry() { return *m_pTee; }

// ---------------------------------------------------------------------------

class OdGiExtAccum::Geometry : public OdGiGeometrySimplifier
{
public:
  OdGeExtents3d m_box;
  // Tells whether m_box has taken in a point; getExtents() relies on it instead of testing the
  // box.
  bool m_any = false;

  // Skips a point as a whole if one of its coordinates is NaN or infinite, because a single such
  // value would spoil the box for good. The finite points around it still count, and a null array
  // adds nothing.
  void grow(OdInt32 n, const OdGePoint3d* p)
  {
    for (OdInt32 i = 0; p && i < n; ++i)
      if (std::isfinite(p[i].x) && std::isfinite(p[i].y) && std::isfinite(p[i].z))
      {
        m_box.addPoint(p[i]);
        m_any = true;
      }
  }
  void polylineOut(OdInt32 n, const OdGePoint3d* p) override { grow(n, p); }
  void polygonOut(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d*) override { grow(n, p); }
  // The contours lie one after another in p, so the first counts[0] points are the outline.
  void polygonWithHolesOut(OdInt32 nc, const OdInt32* counts, const OdGePoint3d* p) override
  {
    // The outline holds the holes.
    if (nc > 0 && counts[0] > 0)
      grow(counts[0], p);
  }
  // Infinite lines have no box.
  void xlineProc(const OdGePoint3d&, const OdGePoint3d&) override {}
  // The far end is unbounded, so only the base point counts.
  void rayProc(const OdGePoint3d& base, const OdGePoint3d&) override { grow(1, &base); }
};

OdRxObjectPtr OdGiExtAccum::pseudoConstructor() { return OdRxObjectImpl<OdGiExtAccum>::createObject(); }

OdGiExtAccum::OdGiExtAccum() : m_pGeom(new Geometry) {}
OdGiExtAccum::~OdGiExtAccum() = default;

// Box and flag go together: a flag left set would make getExtents() report a box without points.
void OdGiExtAccum::resetExtents()
{
  m_pGeom->m_box = OdGeExtents3d();
  m_pGeom->m_any = false;
}

// Returns false and leaves the argument untouched if no finite point has come in since the last
// reset.
bool OdGiExtAccum::getExtents(OdGeExtents3d& extents) const
{
  if (!m_pGeom->m_any)
    return false;
  extents = m_pGeom->m_box;
  return true;
}

// Governs how finely curves are broken down, and so how closely the box fits them.
void OdGiExtAccum::setDeviation(double deviation) { m_pGeom->setDeviation(deviation); }
void OdGiExtAccum::setDrawContext(OdGiConveyorContext* pContext) { m_pGeom->setDrawContext(pContext); }
OdGiConveyorGeometry& OdGiExtAccum::inputGeometry() { return *m_pGeom; }
