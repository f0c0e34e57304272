/*
 * Makes, reads and changes the lines, arcs, line strings and shapes of a detailing symbol through
 * functions that speak 3D points for both dimensions. The makers pick the 2D or 3D class from a
 * flag; the readers and writers find it again with a dynamic cast, so their callers need not pass
 * it. On the way into a 2D element z is dropped, on the way out it comes back as zero. Nothing
 * here opens an element for write: that is left to the caller.
 */
#include "detailing/DgDetailingParts.h"

#include "geometry/DgArcElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"

namespace OdDgDetailingParts
{
OdGePoint2d flat(const OdGePoint3d& p) { return OdGePoint2d(p.x, p.y); }

void giveSymbology(OdDgElement& part, const OdDgElement& cell)
{
  part.setColorIndex(cell.getColorIndex());
  part.setLineStyleEntryId(cell.getLineStyleEntryId());
  part.setLevelEntryId(cell.getLevelEntryId());
  part.setLineWeight(cell.getLineWeight());
  part.setElementClass(cell.getElementClass());
}

OdDgElementPtr newLine(bool threeD)
{
  return threeD ? OdDgElementPtr(OdDgLine3d::createObject()) : OdDgElementPtr(OdDgLine2d::createObject());
}
OdDgElementPtr newArc(bool threeD)
{
  return threeD ? OdDgElementPtr(OdDgArc3d::createObject()) : OdDgElementPtr(OdDgArc2d::createObject());
}
OdDgElementPtr newLineString(bool threeD)
{
  return threeD ? OdDgElementPtr(OdDgLineString3d::createObject())
                : OdDgElementPtr(OdDgLineString2d::createObject());
}
OdDgElementPtr newShape(bool threeD)
{
  return threeD ? OdDgElementPtr(OdDgShape3d::createObject()) : OdDgElementPtr(OdDgShape2d::createObject());
}

// Both members take the symbology before they join the shape, the line string ahead of the arc.
// The shape itself gets just its fill colour here, so its own symbology has to come from the
// caller.
void fillPointer(OdDgComplexShape& shape, const OdDgElement& cell, bool threeD)
{
  OdDgElementPtr ls = newLineString(threeD), arc = newArc(threeD);
  giveSymbology(*ls, cell);
  giveSymbology(*arc, cell);
  shape.add(static_cast<OdDgGraphicsElement*>(ls.get()));
  shape.add(static_cast<OdDgGraphicsElement*>(arc.get()));
  shape.setFillColor(cell.getColorIndex());
}

void setLine(OdDgElement* e, const OdGePoint3d& a, const OdGePoint3d& b)
{
  if (auto* l = dynamic_cast<OdDgLine2d*>(e))
  {
    l->setStartPoint(flat(a));
    l->setEndPoint(flat(b));
  }
  else if (auto* l3 = dynamic_cast<OdDgLine3d*>(e))
  {
    l3->setStartPoint(a);
    l3->setEndPoint(b);
  }
}

// A null element fails both casts as well, so a missing line answers false.
bool lineEnds(const OdDgElement* e, OdGePoint3d& a, OdGePoint3d& b)
{
  if (auto* l = dynamic_cast<const OdDgLine2d*>(e))
  {
    a = OdGePoint3d(l->getStartPoint().x, l->getStartPoint().y, 0.0);
    b = OdGePoint3d(l->getEndPoint().x, l->getEndPoint().y, 0.0);
    return true;
  }
  if (auto* l3 = dynamic_cast<const OdDgLine3d*>(e))
  {
    a = l3->getStartPoint();
    b = l3->getEndPoint();
    return true;
  }
  return false;
}

OdUInt32 vertexCount(const OdDgElement* e)
{
  if (auto* m = dynamic_cast<const OdDgMultiVertex2d*>(e))
    return m->getVerticesCount();
  if (auto* m3 = dynamic_cast<const OdDgMultiVertex3d*>(e))
    return m3->getVerticesCount();
  return 0;
}
// The index goes to the element unchecked, so callers compare it with vertexCount first. Null
// gives the zero point.
OdGePoint3d vertexAt(const OdDgElement* e, OdUInt32 i)
{
  if (auto* m = dynamic_cast<const OdDgMultiVertex2d*>(e))
  {
    const OdGePoint2d p = m->getVertexAt(i);
    return OdGePoint3d(p.x, p.y, 0.0);
  }
  if (auto* m3 = dynamic_cast<const OdDgMultiVertex3d*>(e))
    return m3->getVertexAt(i);
  return OdGePoint3d();
}
void setVertexAt(OdDgElement* e, OdUInt32 i, const OdGePoint3d& p)
{
  if (auto* m = dynamic_cast<OdDgMultiVertex2d*>(e))
    m->setVertexAt(i, flat(p));
  else if (auto* m3 = dynamic_cast<OdDgMultiVertex3d*>(e))
    m3->setVertexAt(i, p);
}
void addVertex(OdDgElement* e, const OdGePoint3d& p)
{
  if (auto* m = dynamic_cast<OdDgMultiVertex2d*>(e))
    m->addVertex(flat(p));
  else if (auto* m3 = dynamic_cast<OdDgMultiVertex3d*>(e))
    m3->addVertex(p);
}
} // namespace OdDgDetailingParts
