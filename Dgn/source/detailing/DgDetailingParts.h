// The few element kinds a detailing symbol's parts are made of, made,
// read and written in 3D points whatever their dimension, and the scopes
// the symbol's own upkeep runs in: shared by the regeneration
// (DgDetailingSymbol.cpp), the classes (DgDetailingSymbolKinds.cpp) and
// the marker edits (DgDetailingMarker.cpp).
#pragma once

#include "detailing/DgDetailingSymbol.h"
#include "elements/DgElement.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"

class OdDgComplexShape;

namespace OdDgDetailingParts
{
OdGePoint2d flat(const OdGePoint3d& p);

// New parts take the cell's symbology, in the order the cell's own
// setters would hand it down.
void giveSymbology(OdDgElement& part, const OdDgElement& cell);

// New parts of the dimension, outside any database.
OdDgElementPtr newLine(bool threeD);
OdDgElementPtr newArc(bool threeD);
OdDgElementPtr newLineString(bool threeD);
OdDgElementPtr newShape(bool threeD);

// The filled pointer of an arrow marker, in its complex shape: a line
// string and an arc, both with the cell's symbology, the shape filled
// with the cell's colour.
void fillPointer(OdDgComplexShape& shape, const OdDgElement& cell, bool threeD);

// A line's ends; lineEnds is false (ends untouched) for an element that
// is no line, setLine does nothing to one.
void setLine(OdDgElement* e, const OdGePoint3d& a, const OdGePoint3d& b);
bool lineEnds(const OdDgElement* e, OdGePoint3d& a, OdGePoint3d& b);

// The vertices of line strings and shapes; an element of another kind
// has none (its vertex is the zero point) and takes none.
OdUInt32 vertexCount(const OdDgElement* e);
OdGePoint3d vertexAt(const OdDgElement* e, OdUInt32 i);
void setVertexAt(OdDgElement* e, OdUInt32 i, const OdGePoint3d& p);
void addVertex(OdDgElement* e, const OdGePoint3d& p);
} // namespace OdDgDetailingParts

// The part's busy flag, set while the symbol changes its own children (its
// reactors take no news then) and restored on every way out.
class OdDgDetailingBusyScope
{
public:
  explicit OdDgDetailingBusyScope(OdDgDetailingSymbolImpl& part) : m_part(part), m_was(part.isBusy())
  {
    m_part.setBusy(true);
  }
  ~OdDgDetailingBusyScope() { m_part.setBusy(m_was); }
  OdDgDetailingBusyScope(const OdDgDetailingBusyScope&) = delete;
  OdDgDetailingBusyScope& operator=(const OdDgDetailingBusyScope&) = delete;

private:
  OdDgDetailingSymbolImpl& m_part;
  bool m_was;
};

// Write access for the symbol's own upkeep (regeneration, settings) while
// its caller holds it for read; the caller's mode comes back after.
class OdDgDetailingWriteScope
{
public:
  explicit OdDgDetailingWriteScope(OdDgElement& e) : m_e(e), m_mode(e.openMode())
  {
    if (m_mode != kDgForWrite && m_mode != kDgForNotify)
      m_e.setOpenMode(kDgForWrite);
  }
  ~OdDgDetailingWriteScope()
  {
    if (m_e.openMode() != m_mode)
      m_e.setOpenMode(m_mode);
  }
  OdDgDetailingWriteScope(const OdDgDetailingWriteScope&) = delete;
  OdDgDetailingWriteScope& operator=(const OdDgDetailingWriteScope&) = delete;

private:
  OdDgElement& m_e;
  OdDgOpenMode m_mode;
};
