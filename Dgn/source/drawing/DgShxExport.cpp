#include "drawing/DgShxExport.h"

#include <cmath>
#include <vector>

#include "elements/DgElement.h"
#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeMatrix3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGiConveyorGeometry.h"
#include "OdGiDrawable.h"
#include "elements/DgTransformedGeometry.h"
#include "OdGiGeometry.h"

namespace
{
// Ends the curves the simplifier breaks down in the exporter's polylines.
class ShapeSimplifier : public OdGiGeometrySimplifier
{
public:
  explicit ShapeSimplifier(OdDgShxExport& out) : m_out(out) {}
  void polylineOut(OdInt32 n, const OdGePoint3d* points) override
  {
    if (n > 0)
      m_out.emitPolyline(OdUInt32(n), points);
  }
  void polygonOut(OdInt32 n, const OdGePoint3d* points, const OdGeVector3d*) override
  {
    if (n > 0)
      m_out.emitPolyline(OdUInt32(n), points);
  }

private:
  OdDgShxExport& m_out;
};

// The geometry a symbol draws, in the symbol's coordinates: nested
// drawables draw themselves here as well (without the visibility and
// symbology steps of a view, which a symbol does not have), and clip
// boundaries are ignored so that a symbol is drawn whole.
class ShapeGeometry : public OdDgTransformedWorldGeometry
{
public:
  ShapeGeometry(OdDgShxExport& out, double deviation) : m_out(out), m_simplifier(out)
  {
    m_simplifier.setDeviation(deviation);
  }

  OdGiWorldDraw* owner = nullptr;

  void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d*, const OdGeVector3d*,
                OdGiSelectionMarker) override
  {
    emit(n, v);
  }
  // Written open: the closing edge is not part of the shape.
  void polygon(OdInt32 n, const OdGePoint3d* v) override { emit(n, v); }
  void circularArc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGiArcType,
                   const OdGeVector3d*) override
  {
    m_simplifier.circularArcProc(toWorld(a), toWorld(b), toWorld(c));
  }
  void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal, const OdGeVector3d*) override
  {
    if (!(radius > 0.0) || normal.length() <= 1e-12)
      return;
    OdGeEllipArc3d e{OdGeCircArc3d(center, normal.normal(), radius)};
    e.transformBy(transform());
    m_simplifier.ellipArcProc(e);
  }
  void ellipArc(const OdGeEllipArc3d& arc, const OdGePoint3d*, OdGiArcType) override
  {
    OdGeEllipArc3d e(arc);
    e.transformBy(transform());
    m_simplifier.ellipArcProc(e);
  }
  void nurbs(const OdGeNurbCurve3d& curve) override
  {
    OdGeNurbCurve3d c(curve);
    c.transformBy(transform());
    m_simplifier.nurbsProc(c);
  }
  void pushClipBoundary(OdGiClipBoundary*) override {}
  void pushClipBoundary(OdGiClipBoundary*, OdGiAbstractClipBoundary*) override {}
  void popClipBoundary() override {}
  void draw(const OdGiDrawable* drawable) override
  {
    // Symbols nest cells; a drawable met again on its own path is a cycle.
    if (!drawable || !owner || m_depth >= kMaxDepth)
      return;
    ++m_depth;
    try
    {
      drawable->worldDraw(owner);
    }
    catch (...)
    {
      --m_depth;
      throw;
    }
    --m_depth;
  }

private:
  static constexpr int kMaxDepth = 64;

  void emit(OdInt32 n, const OdGePoint3d* v)
  {
    const std::vector<OdGePoint3d> pts = toWorld(n, v);
    if (!pts.empty())
      m_out.emitPolyline(OdUInt32(pts.size()), pts.data());
  }

  OdDgShxExport& m_out;
  ShapeSimplifier m_simplifier;
  int m_depth = 0;
};

class ShapeDraw : public OdGiWorldDraw
{
public:
  ShapeDraw(OdDgShxExport& out, double deviation) : m_geometry(out, deviation) { m_geometry.owner = this; }
  OdGiWorldGeometry& geometry() const override { return m_geometry; }
  OdGiGeometry& rawGeometry() const override { return m_geometry; }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }

private:
  mutable ShapeGeometry m_geometry;
};
} // namespace

void OdDgShxExport::put(OdUInt8 b)
{
  m_output->putByte(b);
}

void OdDgShxExport::beginShape(const OdGeExtents3d& extents, OdStreamBuf* output)
{
  if (!output)
    throw OdError(eNullObjectPointer);
  m_output = output;
  m_x = m_y = 0.0;
  m_scale = 1.0;
  const double w = extents.maxPoint().x - extents.minPoint().x;
  const double h = extents.maxPoint().y - extents.minPoint().y;
  // Invalid extents (min above max) give negative sizes: no scale then.
  if (w >= 0.0 && h >= 0.0 && (w > 1e-10 || h > 1e-10))
    m_scale = 127.0 / (w > h ? w : h);
  put(0);                                          // the empty name
}

void OdDgShxExport::endShape()
{
  put(2);
  put(0);
}

void OdDgShxExport::exportShape(const OdGeExtents3d& extents, const std::vector<std::vector<OdGePoint3d>>& polylines,
                                OdStreamBuf* output)
{
  beginShape(extents, output);
  for (const std::vector<OdGePoint3d>& p : polylines)
    emitPolyline(static_cast<OdUInt32>(p.size()), p.data());
  endShape();
}

void OdDgShxExport::emitPolyline(OdUInt32 count, const OdGePoint3d* points)
{
  if (count < 2 || !points)
    return;
  put(2);
  moveTo(points[0].x, points[0].y);
  put(1);
  for (OdUInt32 i = 1; i < count; ++i)
    moveTo(points[i].x, points[i].y);
}

void OdDgShxExport::moveTo(double x, double y)
{
  // std::round rounds halves away from zero.
  const double X = std::round(x * m_scale);
  const double Y = std::round(y * m_scale);
  double dx = X - m_x;
  double dy = Y - m_y;
  if (std::fabs(dx - 128.0) < 1e-10)
    dx = 127.0;
  if (std::fabs(dy - 128.0) < 1e-10)
    dy = 127.0;
  // Steps beyond one signed byte are split into steps of 127; steps too
  // long to split sensibly keep their low byte, as the format allows no more.
  if ((std::fabs(dx) >= 128.0 || std::fabs(dy) >= 128.0) && std::fabs(dx) < 10000.0 && std::fabs(dy) < 10000.0)
  {
    while (dx > 127.0)
    {
      put(8), put(127), put(0);
      dx -= 127.0;
    }
    while (dx < -128.0)
    {
      put(8), put(static_cast<OdUInt8>(-127)), put(0);
      dx += 127.0;
    }
    while (dy > 127.0)
    {
      put(8), put(0), put(127);
      dy -= 127.0;
    }
    while (dy < -128.0)
    {
      put(8), put(0), put(static_cast<OdUInt8>(-127));
      dy += 127.0;
    }
  }
  put(8);
  put(static_cast<OdUInt8>(static_cast<long long>(dx) & 0xFF));
  put(static_cast<OdUInt8>(static_cast<long long>(dy) & 0xFF));
  m_x = X;
  m_y = Y;
}

void OdDgShxExport::exportShape(const OdDgElement& element, OdStreamBuf* output)
{
  OdGeExtents3d extents;
  if (element.getGeomExtents(extents) != eOk || !extents.isValidExtents())
    extents = OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 0));
  beginShape(extents, output);
  // Curves are broken into steps within half a shape unit: anything finer
  // is lost in the rounding to whole units.
  ShapeDraw draw(*this, 0.5 / m_scale);
  element.worldDraw(&draw);
  endShape();
}
