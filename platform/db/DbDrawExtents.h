// Extents of entities: what the entity knows of itself, else what drawing
// it into the extents calculator covers.
#pragma once

#include "OdDbEntity.h"
#include "OdGeExtents3d.h"

class OdGiContext;

// eOk with the extents in world coordinates, eInvalidExtents when the
// entity draws nothing. pContext (may be null) resolves layers, line types
// and fonts the way the views do.
OdResult odDbEntityExtents(const OdDbEntity* pEntity, OdGeExtents3d& extents, OdGiContext* pContext = nullptr);
