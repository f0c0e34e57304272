// The line-type node and its applier over our line typer.
#include <cmath>

#include "OdError.h"
#include "OdGeDoubleArray.h"
#include "OdGeInterval.h"
#include "OdGePoint3dArray.h"
#include "OdGiConveyorNodes.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

namespace
{
// Half a turn in radians; addShape adds it to bring an upside-down text upright.
constexpr double kPi = 3.14159265358979323846;
}

void OdGiLinetypeApplierImpl::setLinetype(const OdGiLinetype& linetype, double scale)
{
  // isDashing reads this pattern back through linetype(), so the choice between dashing and
  // passing on follows this call at once.
  m_linetype = linetype;
  // A scale that cannot measure anything draws the line solid.
  m_scale = std::isfinite(scale) ? scale : 1.0;
}

// Cuts a run of points by the stored pattern. OdGiDashStroker does the measuring and calls back:
// drawn runs reach taker.addSegment, symbols reach taker.addShape with position, direction and
// scale. Both lambdas hold taker by reference and must not outlive this call.
bool OdGiLinetypeApplierImpl::apply(OdInt32 numPoints, const OdGePoint3d* points, SegTaker& taker)
{
  if (numPoints <= 0 || !points)
    return false;
  return OdGiDashStroker::apply(
    m_linetype, m_scale, numPoints, points, [&](OdInt32 n, const OdGePoint3d* p) { taker.addSegment(n, p); },
    [&](const OdGiLinetypeDash& d, const OdGePoint3d& pos, const OdGeVector3d& dir, double k) {
      taker.addShape(d, pos, dir, k);
    });
}

// Turns the curve into points and hands them to the overload above, so curves and polylines get
// their dashes the same way. False means the taker was given nothing: the range is unbounded or
// not finite, sampling threw OdError, or fewer than two points came back. True means sampling
// worked; the result of the inner apply is not passed on.
bool OdGiLinetypeApplierImpl::apply(const OdGeCurve3d& curve, SegTaker& taker)
{
  OdGeInterval range;
  curve.getInterval(range);
  if (!range.isBounded() || !std::isfinite(range.lowerBound()) || !std::isfinite(range.upperBound()))
    return false;
  OdGePoint3dArray points;
  OdGeDoubleArray params;
  // A deviation of zero or less is replaced by 0.5, so the sampling gets a positive one: 0.01
  // stays 0.01, 0 becomes 0.5.
  try
  {
    // The curve's own sampling is bounded whatever its numbers.
    curve.getSamplePoints(range.lowerBound(), range.upperBound(), m_deviation > 0 ? m_deviation : 0.5, points,
                          params);
  }
  catch (const OdError&)
  {
    return false;
  }
  if (points.size() < 2)
    return false;
  // Clears m_pCurve on every way out, including an exception thrown by the taker, so the applier
  // is not left pointing at a curve the caller may have destroyed.
  struct Scope
  {
    const OdGeCurve3d*& slot;
    ~Scope() { slot = nullptr; }
  } scope{m_pCurve};
  m_pCurve = &curve;
  apply(OdInt32(points.size()), points.asArrayPtr(), taker);
  return true;
}

// Curves reach polylineOut only while a pattern is laid; everything that is
// not a line passes on untouched.
class OdGiLinetyperImpl::Geometry : public OdGiGeometrySimplifier
{
public:
  // Set in the node's constructor. dest() and dashing() ask the node on each call, so a new
  // destination or line type applies from the next primitive on.
  OdGiLinetyperImpl* m_pNode = nullptr;
  OdGiConveyorGeometry& dest() const { return m_pNode->destGeometry(); }
  bool dashing() const { return m_pNode->isDashing(); }

  // End of the simplifier's path: curves broken into points arrive here and go to the applier with
  // the node itself as taker, whose addSegment and addShape send the pieces to the destination. A
  // run with a NaN or infinite coordinate is dropped whole.
  void polylineOut(OdInt32 n, const OdGePoint3d* p) override
  {
    if (n > 0 && p && odgiAllFinite(p, n))
      m_pNode->m_pApplier->apply(n, p, *m_pNode);
  }
  void polygonOut(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d* pNormal) override
  {
    dest().polygonProc(n, p, pNormal);
  }
  // Packs the outer loop and its holes into one shell face: a positive count opens the face, a
  // negative one marks a hole, and vertex indices follow each count. Loops of 4 and 3 points give
  // 4,0,1,2,3,-3,4,5,6 over 7 vertices.
  void polygonWithHolesOut(OdInt32 nc, const OdInt32* counts, const OdGePoint3d* p) override
  {
    std::vector<OdInt32> faces;
    std::vector<OdGePoint3d> vertices;
    for (OdInt32 c = 0; c < nc; ++c)
    {
      // Loops packed before a count that is not positive are still sent; if the first count is
      // bad, nothing is.
      if (counts[c] <= 0)
        break;
      faces.push_back(c == 0 ? counts[c] : -counts[c]);
      for (OdInt32 k = 0; k < counts[c]; ++k)
      {
        faces.push_back(OdInt32(vertices.size()));
        vertices.push_back(*p++);
      }
    }
    if (!vertices.empty())
      dest().shellProc(OdInt32(vertices.size()), vertices.data(), OdInt32(faces.size()), faces.data());
  }

  // Lines and curves: dashed when there is a pattern.
  void plineProc(const OdGiPolyline& p, const OdGeMatrix3d* x, OdUInt32 f, OdUInt32 n) override
  {
    // The qualified call runs the simplifier's own breakdown, which comes back through
    // polylineOut. Without a pattern the destination gets the primitive in its own form.
    dashing() ? OdGiGeometrySimplifier::plineProc(p, x, f, n) : dest().plineProc(p, x, f, n);
  }
  void polylineProc(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* nr, const OdGeVector3d* e,
                    OdGiSelectionMarker m) override
  {
    dashing() ? polylineOut(n, v) : dest().polylineProc(n, v, nr, e, m);
  }
  void circleProc(const OdGePoint3d& c, double r, const OdGeVector3d& n, const OdGeVector3d* e) override
  {
    dashing() ? OdGiGeometrySimplifier::circleProc(c, r, n, e) : dest().circleProc(c, r, n, e);
  }
  void circleProc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, const OdGeVector3d* e) override
  {
    dashing() ? OdGiGeometrySimplifier::circleProc(a, b, c, e) : dest().circleProc(a, b, c, e);
  }
  void circularArcProc(const OdGePoint3d& c, double r, const OdGeVector3d& n, const OdGeVector3d& s, double sw,
                       OdGiArcType t, const OdGeVector3d* e) override
  {
    // Filled arcs (sectors, chords) are areas: their outline is not dashed.
    dashing() && t == kOdGiArcSimple ? OdGiGeometrySimplifier::circularArcProc(c, r, n, s, sw, t, e)
                                     : dest().circularArcProc(c, r, n, s, sw, t, e);
  }
  void circularArcProc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGiArcType t,
                       const OdGeVector3d* e) override
  {
    dashing() && t == kOdGiArcSimple ? OdGiGeometrySimplifier::circularArcProc(a, b, c, t, e)
                                     : dest().circularArcProc(a, b, c, t, e);
  }
  void ellipArcProc(const OdGeEllipArc3d& a, const OdGePoint3d* o, OdGiArcType t, const OdGeVector3d* e) override
  {
    dashing() && t == kOdGiArcSimple ? OdGiGeometrySimplifier::ellipArcProc(a, o, t, e)
                                     : dest().ellipArcProc(a, o, t, e);
  }
  void nurbsProc(const OdGeNurbCurve3d& c) override
  {
    dashing() ? OdGiGeometrySimplifier::nurbsProc(c) : dest().nurbsProc(c);
  }

  // Everything else passes.
  void polygonProc(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* nr, const OdGeVector3d* e) override
  {
    dest().polygonProc(n, v, nr, e);
  }
  void xlineProc(const OdGePoint3d& a, const OdGePoint3d& b) override { dest().xlineProc(a, b); }
  void rayProc(const OdGePoint3d& a, const OdGePoint3d& b) override { dest().rayProc(a, b); }
  void meshProc(OdInt32 r, OdInt32 c, const OdGePoint3d* v, const OdGiEdgeData* ed, const OdGiFaceData* fd,
                const OdGiVertexData* vd) override
  {
    dest().meshProc(r, c, v, ed, fd, vd);
  }
  void shellProc(OdInt32 nv, const OdGePoint3d* v, OdInt32 fs, const OdInt32* f, const OdGiEdgeData* ed,
                 const OdGiFaceData* fd, const OdGiVertexData* vd) override
  {
    dest().shellProc(nv, v, fs, f, ed, fd, vd);
  }
  void textProc(const OdGePoint3d& p, const OdGeVector3d& u, const OdGeVector3d& v, const OdChar* m, OdInt32 l,
                bool raw, const OdGiTextStyle* s, const OdGeVector3d* e) override
  {
    dest().textProc(p, u, v, m, l, raw, s, e);
  }
  void shapeProc(const OdGePoint3d& p, const OdGeVector3d& u, const OdGeVector3d& v, int n, const OdGiTextStyle* s,
                 const OdGeVector3d* e) override
  {
    dest().shapeProc(p, u, v, n, s, e);
  }
  void rasterImageProc(const OdGePoint3d& o, const OdGeVector3d& u, const OdGeVector3d& v, const OdGiRasterImage* img,
                       const OdGePoint2d* b, OdUInt32 nb, bool t, double br, double co, double fa) override
  {
    dest().rasterImageProc(o, u, v, img, b, nb, t, br, co, fa);
  }
  void metafileProc(const OdGePoint3d& o, const OdGeVector3d& u, const OdGeVector3d& v, const void* mf, bool dc,
                    bool clip) override
  {
    dest().metafileProc(o, u, v, mf, dc, clip);
  }
  void polypointProc(OdInt32 n, const OdGePoint3d* v, const OdCmEntityColor* c, const OdGiTransparency* t,
                     const OdGeVector3d* nr, const OdGeVector3d* e, const OdGiSelectionMarker* m,
                     OdInt32 ps) override
  {
    dest().polypointProc(n, v, c, t, nr, e, m, ps);
  }
  void rowOfDotsProc(OdInt32 n, const OdGePoint3d& s, const OdGeVector3d& d) override { dest().rowOfDotsProc(n, s, d); }
  void edgeProc(const OdGiEdge2dArray& edges, const OdGeMatrix3d* x) override { dest().edgeProc(edges, x); }
};

OdRxObjectPtr OdGiLinetyperImpl::pseudoConstructor() { return OdRxObjectImpl<OdGiLinetyperImpl>::createObject(); }

OdGiLinetyperImpl::OdGiLinetyperImpl() : m_pGeom(new Geometry)
{
  m_pGeom->m_pNode = this;
  // Creates the default applier, because setLinetype, setDeviation and isDashing use m_pApplier
  // without a null test.
  setApplier(nullptr);
}

OdGiLinetyperImpl::~OdGiLinetyperImpl() = default;

// Null brings back a fresh default applier. Line type and deviation live in the applier and are
// not copied from the old one, so set them again after a change.
void OdGiLinetyperImpl::setApplier(OdGiLinetypeApplier* pApplier)
{
  if (pApplier)
    m_pApplier = pApplier;
  else
    m_pApplier = OdRxObjectImpl<OdGiLinetypeApplierImpl, OdGiLinetypeApplier>::createObject();
}

void OdGiLinetyperImpl::setLinetype(const OdGiLinetype& linetype, double scale)
{
  m_pApplier->setLinetype(linetype, scale);
}

// Both need it: the geometry for curves it breaks into points, the applier for curves it samples
// itself. deviation() reads back the applier's value.
void OdGiLinetyperImpl::setDeviation(double deviation)
{
  m_pGeom->setDeviation(deviation);
  m_pApplier->setDeviation(deviation);
}

void OdGiLinetyperImpl::setDrawContext(OdGiConveyorContext* pContext) { m_pGeom->setDrawContext(pContext); }

OdGiConveyorContext* OdGiLinetyperImpl::drawContext() const { return m_pGeom->drawContext(); }

double OdGiLinetyperImpl::deviation() const { return m_pApplier->deviation(); }

bool OdGiLinetyperImpl::isDashing() const
{
  const OdGiLinetype& lt = m_pApplier->linetype();
  return m_enabled && !lt.dashes.empty() && !lt.isContinuous();
}

// Goes straight to the destination; sent through inputGeometry(), each dash would be cut by the
// pattern again.
void OdGiLinetyperImpl::addSegment(OdInt32 numPoints, const OdGePoint3d* points)
{
  destGeometry().polylineProc(numPoints, points);
}

// Works in the XY plane: the line's angle comes from direction.x and direction.y, and both axes
// have z 0.
void OdGiLinetyperImpl::addShape(const OdGiLinetypeDash& dash, const OdGePoint3d& position,
                                 const OdGeVector3d& direction, double scale)
{
  // Placed on the line, turned with it, sized by the dash; texts kept
  // readable when asked.
  double a = dash.rotationAbsolute ? dash.shapeRotation : std::atan2(direction.y, direction.x) + dash.shapeRotation;
  // A text whose baseline points left gets half a turn. For direction (-1, 0) without rotation, a
  // is pi with cosine -1, and adding pi makes x (1, 0). The axes are built afterwards, so the
  // offset turns too.
  if (dash.kind == OdGiLinetypeDash::kText && dash.uprightText && std::cos(a) < 0)
    a += kPi;
  const OdGeVector3d x(std::cos(a), std::sin(a), 0), y(-std::sin(a), std::cos(a), 0);
  // The size takes shapeScale and scale, the offset scale alone: with shapeScale 0.5, scale 2 and
  // shapeOffset.x 0.25, h is 1 and the symbol moves 0.5 along x.
  const double h = dash.shapeScale * scale;
  const OdGePoint3d at = position + x * (dash.shapeOffset.x * scale) + y * (dash.shapeOffset.y * scale);
  if (dash.kind == OdGiLinetypeDash::kText)
    destGeometry().textProc(at, x * h, y * h, dash.text.c_str(), dash.text.getLength(), true, &dash.style);
  else if (dash.kind == OdGiLinetypeDash::kShape)
    destGeometry().shapeProc(at, x * h, y * h, dash.shapeNumber, &dash.style);
}

OdGiConveyorGeometry& OdGiLinetyperImpl::inputGeometry() { return *m_pGeom; }
