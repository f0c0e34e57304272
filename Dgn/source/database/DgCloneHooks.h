// The clone passes (placing each clone where its kind belongs, carrying the
// numbered records over, translating ids) sit above every kind. The
// database's and the element's clone entry points live here, below the
// kinds that call them, and reach the passes through this table, which the
// cloning service fills at module start-up. Without it a clone is refused
// with eNotApplicable; nothing is half done.
#pragma once

#include <vector>

#include "elements/DgElement.h"

class OdDgCloneIdMap;
class OdDgDatabase;
class OdDgIdMapping;

struct OdDgCloneHooks
{
  // The wblock clone of `ids` from `source` into `destination` under
  // `owner`, once the entry point has checked its arguments; `ownerIsNonModel`
  // tells that the owner is the destination's collection of other non-model
  // elements.
  void (*cloneObjects)(OdDgDatabase& destination, OdDgDatabase* source, const std::vector<OdDgElementId>& ids,
                       OdDgElement* owner, bool ownerIsNonModel, OdDgIdMapping* mapping, int duplicateRecordMode,
                       bool deferTranslation) = nullptr;
  // The element's default deep and wblock clone (odDgWblockClone).
  OdDgElementPtr (*cloneElement)(const OdDgElement& source, OdDgCloneIdMap& map) = nullptr;
};

// The table in force; null before the service registers (and after it
// withdraws). The table must outlive its registration.
const OdDgCloneHooks* odDgCloneHooks();
void odDgSetCloneHooks(const OdDgCloneHooks* hooks);
