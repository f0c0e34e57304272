// The cloning service's share of the module's start-up, and the passes it
// puts behind the clone entry points of the database and the element
// (the clone entries of database/DgDatabaseHooks.h and elements/DgElementHooks.h).
#pragma once

#include <functional>
#include <vector>

#include "elements/DgElement.h"

class OdDgCloneIdMap;
class OdDgDatabase;
class OdDgIdMapping;

// Fills the clone entries; the module empties both tables at its stop.
void odDgRegisterCloning();

// A wblock clone whose arguments the entry point has checked
// (OdDgDatabase::wblockCloneObjects).
void odDgCloneObjectsIntoDatabase(OdDgDatabase& destination, OdDgDatabase* source,
                                  const std::vector<OdDgElementId>& ids, OdDgElement* owner, bool ownerIsNonModel,
                                  OdDgIdMapping* mapping, int duplicateRecordMode, bool deferTranslation);
// One element, its components and what they name, cloned through `map`
// (odDgWblockClone).
OdDgElementPtr odDgCloneElementWithReferences(const OdDgElement& source, OdDgCloneIdMap& map);
