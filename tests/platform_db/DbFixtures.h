// Small drawings built in code for the database tests: block definitions
// and references placed in them.
#pragma once

#include <functional>

#include "OdDbCore.h"
#include "OdError.h"

namespace dbfixtures
{
inline OdDbObjectId addBlock(OdDbDatabase* pDb, const OdString& name)
{
  OdDbBlockTablePtr pBlocks = pDb->getBlockTableId().safeOpenObject(OdDb::kForWrite);
  OdDbBlockTableRecordPtr pBlock = OdDbBlockTableRecord::createObject();
  pBlock->setName(name);
  return pBlocks->add(pBlock);
}

inline OdDbObjectId addLayer(OdDbDatabase* pDb, const OdString& name)
{
  OdDbLayerTablePtr pLayers = pDb->getLayerTableId().safeOpenObject(OdDb::kForWrite);
  OdDbLayerTableRecordPtr pLayer = OdDbLayerTableRecord::createObject();
  pLayer->setName(name);
  return pLayers->add(pLayer);
}

inline OdDbObjectId addTextStyle(OdDbDatabase* pDb, const OdString& name)
{
  OdDbTextStyleTablePtr pStyles = pDb->getTextStyleTableId().safeOpenObject(OdDb::kForWrite);
  OdDbTextStyleTableRecordPtr pStyle = OdDbTextStyleTableRecord::createObject();
  pStyle->setName(name);
  return pStyles->add(pStyle);
}

// A reference to blockId appended to the definition ownerId (model space,
// a paper space or any block), on the given layer when one is named.
inline OdDbObjectId insert(const OdDbObjectId& ownerId, const OdDbObjectId& blockId,
                           const OdString& layer = OdString())
{
  OdDbBlockTableRecordPtr pOwner = ownerId.safeOpenObject(OdDb::kForWrite);
  OdDbBlockReferencePtr pRef = OdDbBlockReference::createObject();
  pRef->setBlockTableRecord(blockId);
  const OdDbObjectId id = pOwner->appendOdDbEntity(pRef);
  if (!layer.isEmpty())
    pRef->setLayer(layer);
  return id;
}

inline OdDbObjectIdArray referencesOf(const OdDbObjectId& blockId, bool directOnly = true)
{
  OdDbBlockTableRecordPtr pBlock = blockId.safeOpenObject();
  OdDbObjectIdArray ids;
  pBlock->getBlockReferenceIds(ids, directOnly);
  return ids;
}

inline OdResult errorOf(const std::function<void()>& action)
{
  try
  {
    action();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}
} // namespace dbfixtures
