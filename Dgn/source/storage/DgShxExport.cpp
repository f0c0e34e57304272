#include "DgShxExport.h"

#include <cmath>

#include "DgElement.h"
#include "DgGiContextForDgDatabase.h"
#include "OdError.h"
#include "OdGiBaseVectorizer.h"
#include "OdGiConveyorGeometry.h"
#include "OdRxObjectImpl.h"

namespace
{
// Ends every primitive of the drawing in the exporter's polylines.
class ShapeGeometry : public OdGiGeometrySimplifier
{
public:
  explicit ShapeGeometry(OdDgShxExport& out) : m_out(out) {}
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

class ShapeContext : public OdGiContextForDgDatabase
{
};

// Clipping is ignored: a symbol is drawn whole.
class ShapeVectorizer : public OdGiBaseVectorizer
{
public:
  void pushClipBoundary(OdGiClipBoundary*) override {}
  void pushClipBoundary(OdGiClipBoundary*, OdGiAbstractClipBoundary*) override {}
  void popClipBoundary() override {}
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
  OdSmartPtr<ShapeContext> context(new OdRxObjectImpl<ShapeContext>(), kOdRxAttach);
  context->setDatabase(element.database());
  ShapeGeometry geometry(*this);
  ShapeVectorizer vectorizer;
  vectorizer.setDrawContext(context.get());
  vectorizer.setDestGeometry(&geometry);
  geometry.setDrawContext(&vectorizer);
  // Curves are broken into steps of half a shape unit: finer is lost in
  // the rounding to whole units.
  geometry.setDeviation(0.5 / m_scale);
  vectorizer.setDeviation(0.5 / m_scale);
  vectorizer.draw(&element);
  endShape();
}
