// The few element kinds a detailing symbol's parts are made of, made,
// read and written in 3D points whatever their dimension: shared by the
// regeneration (DgDetailingSymbol.cpp) and the marker edits
// (DgDetailingMarker.cpp).
#pragma once

#include "elements/DgElement.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"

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
