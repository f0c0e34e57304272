// What a geometry sink does with the primitives it does not implement: each
// is reduced to the three that every sink has.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "OdAnsiString.h"
#include "OdGiConveyorGeometry.h"
#include "OdGiDrawable.h"
#include "OdOleItemHandler.h"
#include "OdRxClass.h"

// Known to the class dictionary by the name drawings and modules use.
RX_DEFINE_NAMED_BUILTIN_MEMBERS(OdGiDrawable, OdRxObject, "AcGiDrawable", nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdGiAuxiliaryData, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdGiLayerOverrides, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdGiDefaultContext, OdRxObject, nullptr)

OdRxClass* OdGiDrawableTraits::desc()
{
  static OdRxClass* const s_pDesc = ::odrxBuiltinClass("OdGiDrawableTraits", OdRxObject::desc(), nullptr);
  return s_pDesc;
}

OdUInt32 OdGiDrawable::classAttributeFlags() const
{
  const OdRxClass* cls = isA();
  return cls ? cls->customFlags() & 0x0Fu : 0u;
}

void OdGiRasterImage::scanLines(OdUInt8* bytes, OdUInt32 first, OdUInt32 count) const
{
  const OdUInt32 width = pixelWidth(), height = pixelHeight(), depth = colorDepth();
  const std::size_t rowSize = scanLineSize();
  for (OdUInt32 row = first; row < height && row - first < count; ++row)
  {
    OdUInt8* out = bytes + std::size_t(row - first) * rowSize;
    std::fill(out, out + rowSize, OdUInt8(0));
    if (depth != 24 && depth != 32)
      continue;
    const OdUInt32 y = height - 1 - row;
    for (OdUInt32 x = 0; x < width; ++x)
    {
      const OdUInt32 c = pixelAt(x, y);
      *out++ = OdUInt8(c);
      *out++ = OdUInt8(c >> 8);
      *out++ = OdUInt8(c >> 16);
      if (depth == 32)
        *out++ = 0;
    }
  }
}

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Reduces curves for a sink that has no tessellation of its own; the chord
// count follows a thousandth of the curve's size, within the usual cap.
class ReduceToPolylines : public OdGiGeometrySimplifier
{
public:
  explicit ReduceToPolylines(OdGiGeometry& target) : m_target(target) {}
  void polylineOut(OdInt32 n, const OdGePoint3d* pts) override { m_target.polyline(n, pts); }
  void polygonOut(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d*) override
  {
    std::vector<OdGePoint3d> closed(pts, pts + n);
    if (n > 0)
      closed.push_back(pts[0]);
    m_target.polyline(OdInt32(closed.size()), closed.data());
  }

private:
  OdGiGeometry& m_target;
};

double sizeDeviation(double size)
{
  return std::isfinite(size) && size > 0 ? size * 1e-3 : 1e-3;
}
} // namespace

void OdGiGeometry::circle(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c)
{
  ReduceToPolylines r(*this);
  r.setDeviation(sizeDeviation(a.distanceTo(b) + b.distanceTo(c)));
  r.circleProc(a, b, c);
}

void OdGiGeometry::circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                               const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType)
{
  if (!std::isfinite(radius) || !std::isfinite(sweepAngle))
    return;
  OdGeVector3d x = startVector, n = normal;
  if (x.isZeroLength() || n.isZeroLength())
    return;
  x.normalize();
  n.normalize();
  const OdGeVector3d y = n.crossProduct(x);
  auto at = [&](double t) { return center + x * (radius * std::cos(t)) + y * (radius * std::sin(t)); };
  if (std::fabs(sweepAngle) >= 2 * kPi - 1e-12)
  {
    circle(center, radius, n);
    return;
  }
  circularArc(at(0), at(sweepAngle / 2), at(sweepAngle), arcType, nullptr);
}

void OdGiGeometry::polygon(OdInt32 n, const OdGePoint3d* pts)
{
  if (n <= 0 || !pts)
    return;
  std::vector<OdGePoint3d> closed(pts, pts + n);
  closed.push_back(pts[0]);
  polyline(OdInt32(closed.size()), closed.data());
}

void OdGiGeometry::polygon(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d*)
{
  polygon(n, pts);
}

void OdGiGeometry::pline(const OdGiPolyline& pl, OdUInt32 fromIndex, OdUInt32 numSegs)
{
  const OdUInt32 nv = pl.numVerts();
  if (nv == 0)
    return;
  const OdGeMatrix3d xf =
    OdGeMatrix3d::planeToWorld(pl.normal()) * OdGeMatrix3d::translation(OdGeVector3d(0, 0, pl.elevation()));
  const OdUInt32 segCount = pl.isClosed() ? nv : nv - 1;
  const OdUInt32 last = numSegs == 0 ? segCount : std::min(segCount, fromIndex + numSegs);
  auto vertex = [&](OdUInt32 i) {
    OdGePoint2d p;
    pl.getPointAt(i % nv, p);
    return OdGePoint3d(p.x, p.y, 0.0);
  };
  std::vector<OdGePoint3d> run;
  auto flush = [&] {
    if (run.size() >= 2)
      polyline(OdInt32(run.size()), run.data());
    run.clear();
  };
  for (OdUInt32 s = fromIndex; s < last; ++s)
  {
    const OdGePoint3d a = vertex(s), b = vertex(s + 1);
    const double bulge = pl.getBulgeAt(s);
    if (std::isfinite(bulge) && std::fabs(bulge) > 1e-10 && !a.isEqualTo(b))
    {
      flush();
      const double sweep = 4.0 * std::atan(bulge);
      const double r = a.distanceTo(b) / (2.0 * std::sin(std::fabs(sweep) / 2.0));
      OdGeVector3d toCenter(-(b.y - a.y), b.x - a.x, 0);
      toCenter.normalize();
      const OdGePoint3d c = OdGePoint3d((a.x + b.x) / 2, (a.y + b.y) / 2, 0) +
                            toCenter * (r * std::cos(sweep / 2.0) * (sweep > 0 ? 1 : -1));
      const double am = std::atan2(a.y - c.y, a.x - c.x) + sweep / 2;
      circularArc(xf * a, xf * OdGePoint3d(c.x + r * std::cos(am), c.y + r * std::sin(am), 0), xf * b,
                  kOdGiArcSimple, nullptr);
      continue;
    }
    if (run.empty())
      run.push_back(xf * a);
    run.push_back(xf * b);
  }
  flush();
}

void OdGiGeometry::ellipArc(const OdGeEllipArc3d& arc, const OdGePoint3d*, OdGiArcType)
{
  ReduceToPolylines r(*this);
  r.setDeviation(sizeDeviation(arc.majorRadius()));
  r.ellipArcProc(arc);
}

void OdGiGeometry::nurbs(const OdGeNurbCurve3d& curve)
{
  ReduceToPolylines r(*this);
  OdGeExtents3d box;
  for (int i = 0; i < curve.numControlPoints(); ++i)
    box.addPoint(curve.controlPointAt(i));
  r.setDeviation(box.isValidExtents() ? sizeDeviation(box.diagonal().length()) : 1e-3);
  r.nurbsProc(curve);
}

void OdGiGeometry::text(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, double, double, double,
                        const OdString&)
{
}

void OdGiGeometry::text(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdChar*, OdInt32, bool,
                        const OdGiTextStyle*)
{
}

void OdGiGeometry::shape(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, int, const OdGiTextStyle*) {}

void OdGiGeometry::xline(const OdGePoint3d&, const OdGePoint3d&) {}

void OdGiGeometry::ray(const OdGePoint3d&, const OdGePoint3d&) {}

void OdGiGeometry::mesh(OdInt32 rows, OdInt32 cols, const OdGePoint3d* pts, const OdGiEdgeData*,
                        const OdGiFaceData*, const OdGiVertexData*)
{
  ReduceToPolylines r(*this);
  r.meshProc(rows, cols, pts);
}

void OdGiGeometry::shell(OdInt32 nv, const OdGePoint3d* pts, OdInt32 fls, const OdInt32* faces, const OdGiEdgeData*,
                         const OdGiFaceData*, const OdGiVertexData*)
{
  ReduceToPolylines r(*this);
  r.shellProc(nv, pts, fls, faces);
}

void OdGiGeometry::worldLine(const OdGePoint3d points[2])
{
  polyline(2, points);
}

void OdGiGeometry::edge(const OdGiEdge2dArray& edges)
{
  std::vector<OdGePoint2d> pts2;
  if (!OdGiGeometrySimplifier::tessellateEdges(edges, 1e-6, pts2))
    return;
  std::vector<OdGePoint3d> pts;
  for (const auto& p : pts2)
    pts.emplace_back(p.x, p.y, 0.0);
  pts.push_back(pts.front());
  polyline(OdInt32(pts.size()), pts.data());
}

void OdGiGeometry::image(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdGiRasterImage*,
                         const OdGePoint2d*, OdUInt32)
{
}

void OdGiGeometry::pushClipBoundary(OdGiClipBoundary*) {}
void OdGiGeometry::pushClipBoundary(OdGiClipBoundary* pBoundary, OdGiAbstractClipBoundary*)
{
  pushClipBoundary(pBoundary);
}
void OdGiGeometry::popClipBoundary() {}
void OdGiGeometry::pushModelTransform(const OdGeMatrix3d&) {}
void OdGiGeometry::pushModelTransform(const OdGeVector3d& normal)
{
  pushModelTransform(OdGeMatrix3d::planeToWorld(normal));
}
void OdGiGeometry::popModelTransform() {}
void OdGiGeometry::draw(const OdGiDrawable*) {}
void OdGiGeometry::setExtents(const OdGePoint3d*) {}

void OdGiViewportGeometry::polylineEye(OdUInt32 n, const OdGePoint3d* pts)
{
  polyline(OdInt32(n), pts);
}
void OdGiViewportGeometry::polygonEye(OdUInt32 n, const OdGePoint3d* pts)
{
  polygon(OdInt32(n), pts);
}
void OdGiViewportGeometry::polylineDc(OdUInt32 n, const OdGePoint3d* pts)
{
  polyline(OdInt32(n), pts);
}
void OdGiViewportGeometry::polygonDc(OdUInt32 n, const OdGePoint3d* pts)
{
  polygon(OdInt32(n), pts);
}

void OdGiViewportGeometry::ownerDraw(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                                     const OdGiDrawable*, bool, bool)
{
  OdOleItemHandler::drawPlaceholder(*this, origin, u, v);
}

OdGiSubEntityTraits& OdGiCommonDraw::subEntityTraits() const
{
  thread_local OdGiDummySubEntityTraits traits;
  return traits;
}

bool OdGiSubEntityTraitsData::operator==(const OdGiSubEntityTraitsData& o) const
{
  return trueColor == o.trueColor && layer == o.layer && lineType == o.lineType &&
         plotStyleName == o.plotStyleName && material == o.material && marker == o.marker &&
         fillType == o.fillType && lineWeight == o.lineWeight && lineTypeScale == o.lineTypeScale &&
         thickness == o.thickness && transparency == o.transparency && drawFlags == o.drawFlags &&
         secondaryTrueColor == o.secondaryTrueColor && lockFlags == o.lockFlags &&
         lineStyleModifiers == o.lineStyleModifiers && mapper == o.mapper &&
         selectionGeom == o.selectionGeom;
}

OdGiLayerTraits OdGiContext::layerTraits(OdDbStub*) const
{
  return OdGiLayerTraits();
}

const OdGiLinetype* OdGiContext::lineType(OdDbStub*) const
{
  return nullptr;
}

OdGiDrawablePtr OdGiContext::drawableOf(OdDbStub*) const
{
  return OdGiDrawablePtr();
}

OdString OdGiContext::findFile(const OdString&) const
{
  return OdString();
}

void OdGiContext::reportWarning(const OdString& message) const
{
  // A drawing resolves the same missing font for every string it draws:
  // each message is told once a process, so that the log names each
  // problem once instead of burying the others.
  static std::mutex lock;
  static std::set<std::string> told;
  const std::string text(static_cast<const char*>(OdAnsiString(message, CP_UTF_8)));
  {
    std::lock_guard<std::mutex> guard(lock);
    if (!told.insert(text).second)
      return;
  }
  std::fprintf(stderr, "warning: %s\n", text.c_str());
}
