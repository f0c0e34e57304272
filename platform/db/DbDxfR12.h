// R12 files know fewer entity kinds than the drawings written to them. The
// writer asks here what to write for an entity of a newer kind: the same
// drawing in kinds R12 readers know (polylines with vertices, texts), or
// nothing when the entity draws nothing R12 can hold.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "OdDbDxfGroups.h"

class OdDbEntity;
class OdDbViewport;

// One record to write: its type and the groups after the common entity
// properties (layer, line type, colour), which it takes from the entity.
struct OdDbR12Record
{
  std::string type;
  OdDbDxfGroups groups;
};

// Whether R12 readers know the record type.
bool odDbIsR12EntityType(std::string_view type);

// The records standing for an entity of a newer kind: a lightweight
// polyline becomes a polyline with vertices (widths and bulges kept); any
// other kind what drawing it gives, with curves as polylines within a
// deviation of its size and texts as single-line texts. Empty when it draws
// nothing.
std::vector<OdDbR12Record> odDbR12Records(const OdDbEntity* pEntity);

// A viewport as R12 holds it: the frame in the entity's groups, the view
// in the "ACAD" application's "MVIEW" extended data.
OdDbR12Record odDbR12Viewport(const OdDbViewport* pViewport);
