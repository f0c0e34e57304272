// The clone entry points of the database: they check what they are given,
// then hand the work to the cloning service (database/DgCloneHooks.h).
#include "database/DgCloneHooks.h"

#include <atomic>

#include "database/DgDatabase.h"
#include "OdError.h"

namespace
{
std::atomic<const OdDgCloneHooks*> g_cloneHooks{nullptr};
} // namespace

const OdDgCloneHooks* odDgCloneHooks()
{
  return g_cloneHooks;
}

void odDgSetCloneHooks(const OdDgCloneHooks* hooks)
{
  g_cloneHooks = hooks;
}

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
  const bool ownerIsNonModel = owner == m_collectionObjects[kDgOtherNonModelElements].get();
  if (!ownerIsNonModel && owner->database() != this)
    throw OdError(eWrongDatabase);
  if (mapping->destinationDatabase() && mapping->destinationDatabase() != this &&
      mapping->originDatabase() != mapping->destinationDatabase())
    throw OdError(eWrongDatabase);
  if (duplicateRecordMode < 1 || duplicateRecordMode > 5)
    throw OdError(eInvalidInput);
  if (mapping->originDatabase() && mapping->originDatabase() != source)
    throw OdError(eWrongDatabase);
  const OdDgCloneHooks* hooks = odDgCloneHooks();
  if (!hooks || !hooks->cloneObjects)
    throw OdError(eNotApplicable);
  hooks->cloneObjects(*this, source, ids, owner, ownerIsNonModel, mapping, duplicateRecordMode, deferTranslation);
}

void OdDgDatabase::deepCloneObjects(const std::vector<OdDgElementId>& ids, const OdDgElementId& ownerId,
                                    OdDgIdMapping* mapping)
{
  wblockCloneObjects(this, ids, ownerId, mapping, 1);
}

OdUInt64 OdDgDatabase::remapElementHandle(OdUInt64 handle, const OdDgIdMapping* mapping, bool zeroWhenUnmapped) const
{
  OdDgIdPair pair(getElementId(handle));
  if (mapping && !pair.key.isNull() && mapping->lookup(pair) && !pair.value.isNull())
    return pair.value.getHandle();
  return zeroWhenUnmapped ? 0 : handle;
}
