// The standard arrowheads of dimensions as blocks of the drawing: a
// dimension style names the arrow of its dimension lines by the block that
// draws it, and the drawing keeps such blocks under fixed names ("_OPEN",
// "_CLOSEDBLANK", "_OBLIQUE", "_ORIGIN", "_DOT", "_NONE" for no arrowhead
// at all, ...). The empty name is the default closed filled arrow,
// which needs no block.
#pragma once

#include "OdDbObjectId.h"
#include "OdString.h"

class OdDbDatabase;

// The block of the standard arrow of that name in the drawing, made (unit
// size, its tip at the origin, its body along the negative x axis) when
// the drawing has none yet. The null id for the empty name, for a null
// drawing and for a name that is no standard arrow and names no block.
// A block of that name the drawing holds already serves as it is.
OdDbObjectId odDbArrowBlock(OdDbDatabase* pDb, const OdString& name);
