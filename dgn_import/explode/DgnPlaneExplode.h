// Two variants of the generic conversion for importers that need the
// exploded geometry of an element in a block of its own: the dimension
// importers want it in the local coordinates of a plane (they place the
// block themselves), the symbol-pattern conversion wants a pattern symbol's
// geometry as a block definition.
#pragma once

#include "OdGeMatrix3d.h"
#include "OdPlatformTypes.h"
#include "OdGeVector3d.h"

class OdDbBlockTableRecord;
class OdDgElement;

namespace TD_DGN_IMPORT
{
// The move from world coordinates into the plane of `normal` raised by
// `elevation`, after the import's current transformation: the inverse of
// importTransform x planeToWorld(normal) x translation(0, 0, elevation).
OdGeMatrix3d worldToExplodePlane(const OdGeVector3d& normal, double elevation);

// The dimension part `selector` of `element` exploded into `block` (open
// for write, in its database) and moved into the plane's coordinates: a
// point drawn at world position W is stored at worldToExplodePlane(...)·W.
// OdError(eNotThatKindOfClass) for an element that is no graphics element;
// a failure while exploding is dropped and the block keeps what it got.
void explodeElementInPlane(OdDgElement* element, OdUInt32 selector, const OdGeVector3d& normal,
                           OdDbBlockTableRecord* block, double elevation);

// The symbol `element` exploded into `block` with only what it draws inside
// its clip kept, its patterns shown whatever the import view says. Nothing
// for an element that is no graphics element; a failure while exploding is
// dropped and the block keeps what it got.
void explodeSymbolToBlock(OdDgElement* element, OdDbBlockTableRecord* block);
} // namespace TD_DGN_IMPORT
