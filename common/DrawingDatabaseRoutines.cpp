#include "DrawingDatabaseRoutines.h"

#include <map>
#include <set>

#include "MessageLog.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "TextConversion.h"

namespace {

OdDbObjectId firstTextStyleId(OdDbDatabase* pDb)
{
  OdDbTextStyleTablePtr pStyles = pDb->getTextStyleTableId().safeOpenObject();
  OdDbSymbolTableIteratorPtr pIter = pStyles->newIterator();
  return pIter->done() ? OdDbObjectId() : pIter->getRecordId();
}

// Block names are compared exactly here (not ignoring case as the table
// does): these are prefixes the listing and the layouts are known by.
bool beginsWith(const OdString& text, const wchar_t* prefix)
{
  const OdString head(prefix);
  return text.left(head.getLength()) == head;
}

enum BlockUsageState { kUndecided = -1, kUnused = 0, kUsed = 1 };

struct BlockUsage
{
  int usage = kUndecided;
  std::set<OdString> owners; // names of the definitions holding references
  // A live reference sits in an owner that could not be read: nobody can
  // tell whether it is used, so the block must not be erased under it.
  bool ownerUnreadable = false;
};

// Listing lines bypass the once-per-line rule: two blocks may well have the
// same owner line, and both belong in the listing.
void listLine(bool listing, const std::string& line)
{
  if (listing)
    printMessage(line.c_str());
}

// Looks at every reference of one block definition and records who owns
// it. Owners that cannot be read are reported and passed over.
BlockUsage surveyReferences(const OdDbBlockTableRecord* pBlock, const OdDbObjectId& modelId,
                            const OdDbObjectId& paperId, bool listing)
{
  BlockUsage entry;
  OdDbObjectIdArray refIds;
  pBlock->getBlockReferenceIds(refIds, true, false);
  if (refIds.isEmpty()) {
    entry.usage = kUnused;
    return entry;
  }
  for (const OdDbObjectId& refId : refIds) {
    OdDbObjectPtr pRef = refId.openObject(OdDb::kForRead);
    if (pRef.isNull())
      continue;
    const OdDbObjectId ownerId = pRef->ownerId();
    if (ownerId == modelId || ownerId == paperId) {
      if (entry.usage == kUndecided)
        listLine(listing, ownerId == modelId ? "    Owned by ModelSpace" : "    Owned by PaperSpace");
      entry.usage = kUsed;
      continue;
    }
    if (ownerId.isNull() || ownerId.isErased())
      continue;
    try {
      OdDbBlockTableRecordPtr pOwner = OdDbBlockTableRecord::cast(ownerId.safeOpenObject(OdDb::kForRead));
      if (pOwner.isNull())
        continue;
      const OdString ownerName = pOwner->getName();
      if (entry.owners.insert(ownerName).second)
        listLine(listing, "    Owner Block Name:  " + odStringToUtf8(ownerName));
    } catch (const OdError& e) {
      printMessage(("ZIV Error:" + odStringToUtf8(e.description())).c_str());
      entry.ownerUnreadable = true;
    } catch (...) {
      printMessage(("Problem accessing block information: " + odStringToUtf8(refId.handle().ascii())).c_str());
      entry.ownerUnreadable = true;
    }
  }
  return entry;
}

// Settles undecided blocks from their owners, pass after pass while a pass
// finds a used one. An owner without an entry is an anonymous block, which
// is kept, so what it holds is used.
void decideUndecided(std::map<OdString, BlockUsage>& usageTable)
{
  bool foundUsed = true;
  while (foundUsed) {
    foundUsed = false;
    for (auto& item : usageTable) {
      BlockUsage& entry = item.second;
      if (entry.usage != kUndecided)
        continue;
      bool used = false;
      bool waiting = entry.ownerUnreadable;
      for (const OdString& owner : entry.owners) {
        auto found = usageTable.find(owner);
        if (found == usageTable.end() || found->second.usage == kUsed) {
          used = true;
          break;
        }
        if (found->second.usage == kUndecided)
          waiting = true;
      }
      if (used) {
        entry.usage = kUsed;
        foundUsed = true;
      } else if (!waiting) {
        entry.usage = kUnused;
      }
    }
  }
}

} // namespace

OdString getTextStyleName(OdDbDatabase* pDb, const OdDbObjectId& styleId)
{
  if (!pDb)
    throw OdError(eNoDatabase);
  const OdDbObjectId id = styleId.isNull() ? firstTextStyleId(pDb) : styleId;
  OdDbTextStyleTableRecordPtr pStyle = OdDbTextStyleTableRecord::cast(id.safeOpenObject(OdDb::kForRead));
  if (pStyle.isNull())
    pStyle = firstTextStyleId(pDb).safeOpenObject(OdDb::kForRead);
  return pStyle->getName();
}

std::string getTextStyleNameUtf8(OdDbDatabase* pDb, const OdDbObjectId& styleId)
{
  return odStringToUtf8(getTextStyleName(pDb, styleId));
}

int purgeUnusedBlocksAndLayers(OdDbDatabase* pDb)
{
  if (!pDb)
    throw OdError(eNoDatabase);
  std::map<OdString, BlockUsage> usageTable;

  OdDbBlockTablePtr pBlocks = pDb->getBlockTableId().safeOpenObject(OdDb::kForWrite);
  const OdDbObjectId modelId = pDb->getModelSpaceId();
  const OdDbObjectId paperId = pDb->getPaperSpaceId();

  for (OdDbSymbolTableIteratorPtr pIter = pBlocks->newIterator(); !pIter->done(); pIter->step()) {
    OdDbBlockTableRecordPtr pBlock = OdDbBlockTableRecord::cast(pIter->getRecordId().safeOpenObject(OdDb::kForRead));
    if (pBlock.isNull())
      continue;
    const OdString name = pBlock->getName();
    const bool listing = beginsWith(name, L"A2");
    if (beginsWith(name, L"*Model") || beginsWith(name, L"*Paper")) {
      usageTable[name].usage = kUsed;
      continue;
    }
    // Anonymous blocks (hatches, dimensions, dynamic block copies) belong to
    // their entities and are never purged here.
    if (beginsWith(name, L"*"))
      continue;
    listLine(listing, "Block Name:  " + odStringToUtf8(name) + "     " +
                        (pBlock->isFromExternalReference() ? "XREF" : ""));
    usageTable[name] = surveyReferences(pBlock, modelId, paperId, listing);
  }

  decideUndecided(usageTable);

  for (const auto& item : usageTable) {
    if (item.second.usage != kUnused)
      continue;
    OdDbSymbolTableRecordPtr pRecord = pBlocks->getAt(item.first, OdDb::kForWrite);
    if (!pRecord.isNull())
      pRecord->erase();
  }

  OdDbLayerTablePtr pLayers = pDb->getLayerTableId().safeOpenObject(OdDb::kForWrite);
  pLayers->generateUsageData();
  for (OdDbSymbolTableIteratorPtr pIter = pLayers->newIterator(); !pIter->done(); pIter->step()) {
    OdDbLayerTableRecordPtr pLayer = pIter->getRecordId().safeOpenObject(OdDb::kForWrite);
    if (!pLayer->isInUse())
      pLayer->erase();
  }
  return 0;
}
