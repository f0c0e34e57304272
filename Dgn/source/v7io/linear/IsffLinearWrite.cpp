// Lines, line strings, shapes, curves, ellipses, arcs, complex chains and
// shapes, cones, surfaces and solids written back in the layouts their
// readers read.
#include "v7io/linear/IsffLinear.h"
#include "v7io/linear/IsffSolids.h"

#include <functional>

#include "OdError.h"
#include "v7io/linkages/IsffLinkages.h"
#include "v7io/writer/IsffOutStream.h"

namespace
{
// The points as the element stores them: the reader added the fractions of
// the vertex linkage, which the linkage keeps and the integers must not.
IsffPoint3dArray storedPoints(CDispHeader& record, const IsffPoint3dArray& points)
{
  IsffPoint3dArray stored = points;
  takeVertexDeltas(record.getAttributes(), stored.asArrayPtr(), static_cast<int>(stored.size()));
  return stored;
}

void writeDoublePoint(CIsffOutStream& out, const OdGePoint3d& p)
{
  const double s = out.scale();
  out.writeDFloat(p.x * s).writeDFloat(p.y * s);
  if (out.is3d())
    out.writeDFloat(p.z * s);
}

// Complex records: two placeholder words, the display part, the
// components, then the words from word 18 to the end of the last component
// (less one) and the number of components begun.
template <class Record>
void writeComplex(CIsffOutStream& out, Record* record, const std::function<void()>& ownWords)
{
  const OdUInt64 placeholder = out.tell();
  out.writeInt32(0);
  ownWords();
  out.finishDisplayPart(record);
  const OdUInt32 before = out.elementCount();
  writeComponents(out, record);
  out.finishElement();
  const OdUInt64 words = (out.tell() - placeholder) / 2 - 1;
  const OdUInt32 components = out.elementCount() - before;
  if (words > 0xFFFF || components > 0xFFFF)
    throw OdError(eInvalidInput, OdString(L"a complex V7 element holds more than its counts can say"));
  out.patchInt32(placeholder, static_cast<OdInt32>((OdUInt32(words) << 16) | components));
}
} // namespace

void writeLine(CIsffOutStream& out, CRecHeader* record)
{
  CIsffLine* line = odIsffWritten<CIsffLine>(record);
  if (line->vertices().size() < 2)
    throw OdError(eInvalidIndex);
  out.beginElement(line);
  out.writeDisplayHeader(line);
  const IsffPoint3dArray points = storedPoints(*line, line->vertices());
  out.writePoint(points[0]).writePoint(points[1]);
  out.finishDisplayPart(line);
}

void writeLineString(CIsffOutStream& out, CRecHeader* record)
{
  CIsffShape* shape = odIsffWritten<CIsffShape>(record);
  const IsffPoint3dArray points = storedPoints(*shape, shape->vertices());
  if (points.size() > 0x7FFF)
    throw OdError(eInvalidInput, OdString(L"a V7 line string holds more vertices than its count can say"));
  out.beginElement(shape);
  out.writeDisplayHeader(shape);
  out.writeWord(static_cast<OdUInt16>(points.size()));
  for (const OdGePoint3d& p : points)
    out.writePoint(p);
  out.finishDisplayPart(shape);
}

void writeArc(CIsffOutStream& out, CRecHeader* record)
{
  CIsffArc* arc = odIsffWritten<CIsffArc>(record);
  out.beginElement(arc);
  out.writeDisplayHeader(arc);
  if (arc->getType() == 16)
    out.writeInt32(arc->storedStartAngle()).writeInt32(static_cast<OdInt32>(arc->storedSweepAngle()));
  const double s = out.scale();
  out.writeDFloat(arc->getPrimaryAxis() * s).writeDFloat(arc->getSecondaryAxis() * s);
  out.writeRotation(arc->getRotation());
  IsffPoint3dArray origin;
  origin.push_back(arc->getOrigin());
  writeDoublePoint(out, storedPoints(*arc, origin)[0]);
  out.finishDisplayPart(arc);
}

void writeComplexHeader(CIsffOutStream& out, CRecHeader* record)
{
  CIsffComplexShape* complex = odIsffWritten<CIsffComplexShape>(record);
  out.beginElement(complex);
  out.writeDisplayHeader(complex);
  writeComplex(out, complex, [] {});
}

void writeSurface(CIsffOutStream& out, CRecHeader* record)
{
  CIsffSurface3D* surface = odIsffWritten<CIsffSurface3D>(record);
  out.beginElement(surface);
  out.writeDisplayHeader(surface);
  writeComplex(out, surface, [&] {
    out.writeByte(surface->getSurfaceType()).writeByte(surface->getBoundaryElementCount());
  });
}

void writeCone(CIsffOutStream& out, CRecHeader* record)
{
  CIsffCone3D* cone = odIsffWritten<CIsffCone3D>(record);
  out.beginElement(cone);
  out.writeDisplayHeader(cone);
  out.writeWord(cone->coneWord());
  out.writeRotation(cone->getRotation());
  const double s = out.scale();
  writeDoublePoint(out, cone->getFirstCenter());
  out.writeDFloat(cone->getFirstRadius() * s);
  writeDoublePoint(out, cone->getSecondCenter());
  out.writeDFloat(cone->getSecondRadius() * s);
  out.finishDisplayPart(cone);
}
