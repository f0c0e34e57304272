// The clone entry points of the database: they check what they are given,
// then hand the work to the cloning service (database/DgDatabaseHooks.h).
#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "OdError.h"

// Resolves the owner id to an open element and goes on to the overload below. The local smart
// pointer holds the owner for the whole call.
void OdDgDatabase::wblockCloneObjects(OdDgDatabase* source, const std::vector<OdDgElementId>& ids,
                                      const OdDgElementId& ownerId, OdDgIdMapping* mapping, int duplicateRecordMode,
                                      bool deferTranslation)
{
  if (ownerId.isNull())
    throw OdError(eOwnerNotSet);
  OdDgElementPtr owner = ownerId.openObject();
  if (owner.isNull())
    throw OdError(eWasErased);
  wblockCloneObjects(source, ids, owner.get(), mapping, duplicateRecordMode, deferTranslation);
}

void OdDgDatabase::wblockCloneObjects(OdDgDatabase* source, const std::vector<OdDgElementId>& ids, OdDgElement* owner,
                                      OdDgIdMapping* mapping, int duplicateRecordMode, bool deferTranslation)
{
  if (!owner || !mapping || !source)
    throw OdError(eOwnerNotSet);
  // The collection of other non-model elements is recognised by pointer identity, and its database
  // is not compared with this one.
  const bool ownerIsNonModel = owner == m_collectionObjects[kDgOtherNonModelElements].get();
  if (!ownerIsNonModel && owner->database() != this)
    throw OdError(eWrongDatabase);
  // A mapping already bound to another destination is refused unless its origin and destination
  // are the same database. Called on B, a mapping from A to C throws, while one from A to A passes
  // this test.
  if (mapping->destinationDatabase() && mapping->destinationDatabase() != this &&
      mapping->originDatabase() != mapping->destinationDatabase())
    throw OdError(eWrongDatabase);
  if (duplicateRecordMode < 1 || duplicateRecordMode > 5)
    throw OdError(eInvalidInput);
  if (mapping->originDatabase() && mapping->originDatabase() != source)
    throw OdError(eWrongDatabase);
  // Looked up after all argument checks and before any work, so a refusal leaves the database and
  // the mapping as they were.
  const auto cloneObjects = odDgDatabaseHooks().cloneObjects;
  if (!cloneObjects)
    throw OdError(eNotApplicable);
  cloneObjects(*this, source, ids, owner, ownerIsNonModel, mapping, duplicateRecordMode, deferTranslation);
}

void OdDgDatabase::deepCloneObjects(const std::vector<OdDgElementId>& ids, const OdDgElementId& ownerId,
                                    OdDgIdMapping* mapping)
{
  wblockCloneObjects(this, ids, ownerId, mapping, 1);
}

void OdDgDatabase::deepCloneObjects(const std::vector<OdDgElementId>& ids, OdDgElement* owner, OdDgIdMapping* mapping,
                                    int duplicateRecordMode, bool deferTranslation)
{
  if (!owner || !mapping)
    throw OdError(eOwnerNotSet);
  // This database is the source. The mapping's destination wins over the owner's database, and the
  // call then runs on that destination, which checks the owner against itself.
  OdDgDatabase* destination = mapping->destinationDatabase() ? mapping->destinationDatabase() : owner->database();
  if (!destination)
    throw OdError(eNoDatabase);
  destination->wblockCloneObjects(this, ids, owner, mapping, duplicateRecordMode, deferTranslation);
}

// Translates a handle through the mapping. With no usable pair, the caller chooses between 0 and
// the unchanged handle.
OdUInt64 OdDgDatabase::remapElementHandle(OdUInt64 handle, const OdDgIdMapping* mapping, bool zeroWhenUnmapped) const
{
  OdDgIdPair pair(getElementId(handle));
  // The lookup fills in the value of the pair whose key was set above.
  if (mapping && !pair.key.isNull() && mapping->lookup(pair) && !pair.value.isNull())
    return pair.value.getHandle();
  return zeroWhenUnmapped ? 0 : handle;
}
