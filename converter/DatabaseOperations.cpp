/*
 * Looks names up in a drawing's layer and block tables and adds a record when the name is missing;
 * text styles are added without a lookup. The layer lookup first opens the table for reading and
 * falls back on the creating function, which also supplies the layer of a new block reference. One
 * file-level pointer remembers the current drawing for lookups that name no database. No error is
 * caught here, so a failing open or add leaves the function at that point.
 */
#include "DatabaseOperations.h"

#include "OdDbBlockTableRecord.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdGeScale3d.h"

namespace
{
// Borrowed, not counted: storing it does not keep the drawing alive, so whoever sets it has to
// clear it when the drawing is released.
OdDbDatabase* g_currentDrawing = nullptr;
}

void setCurrentDrawingDatabase(OdDbDatabase* pDb) { g_currentDrawing = pDb; }
OdDbDatabase* currentDrawingDatabase() { return g_currentDrawing; }

OdDbObjectId CreateLayerIfMissing(OdDbDatabase* pDb, const OdString& layerName)
{
  if (pDb == nullptr || layerName.isEmpty())
    return OdDbObjectId();
  OdDbLayerTablePtr pTable = pDb->getLayerTableId().safeOpenObject(OdDb::kForWrite);
  OdDbObjectId existing = pTable->getAt(layerName);
  if (!existing.isNull())
    return existing;
  OdDbLayerTableRecordPtr pLayer = OdDbLayerTableRecord::createObject();
  pLayer->setName(layerName);
  return pTable->add(pLayer);
}

OdDbObjectId CreateLayerIfMissing(OdDbDatabase* pDb, const char* layerName)
{
  // A null name becomes an empty string, which the other overload answers with a null id.
  return CreateLayerIfMissing(pDb, OdString(layerName ? layerName : "", CP_UTF_8));
}

OdDbObjectId GetLayerId(OdDbDatabase* pDb, const OdString& layerName)
{
  if (pDb == nullptr)
    pDb = g_currentDrawing;
  if (pDb == nullptr || layerName.isEmpty())
    return OdDbObjectId();
  {
    // The inner block closes the table again before the creating function opens the same table for
    // writing; a reader still open would conflict with that.
    OdDbLayerTablePtr pTable = pDb->getLayerTableId().safeOpenObject(OdDb::kForRead);
    OdDbObjectId existing = pTable->getAt(layerName);
    if (!existing.isNull())
      return existing;
  }
  return CreateLayerIfMissing(pDb, layerName);
}

void AddBlockWithReference(OdDbDatabase* pDb, const OdString& blockName, OdDbBlockTableRecordPtr& pBlock, double x,
                           double y, double rotation)
{
  OdDbBlockTablePtr pTable = pDb->getBlockTableId().safeOpenObject(OdDb::kForWrite);
  OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
  OdDbObjectId existing = pTable->getAt(blockName);
  // On this path x, y and rotation go unused: a second call with another position leaves the first
  // reference where it is.
  if (!existing.isNull())
  {
    pBlock = existing.safeOpenObject(OdDb::kForWrite);
    return;
  }
  pBlock = OdDbBlockTableRecord::createObject();
  pBlock->setName(blockName);
  // The block joins the table before the reference is made, because the reference points to it by
  // the id that add returns.
  OdDbObjectId blockId = pTable->add(pBlock);

  OdDbBlockReferencePtr pReference = OdDbBlockReference::createObject();
  // Appended first, so the reference already belongs to the drawing when it is given the block and
  // layer ids.
  pModel->appendOdDbEntity(pReference);
  pReference->setBlockTableRecord(blockId);
  pReference->setScaleFactors(OdGeScale3d(1.0, 1.0, 1.0));
  pReference->setPosition(OdGePoint3d(x, y, 0.0));
  if (rotation != 0.0)
    pReference->setRotation(rotation);
  pReference->setLayer(CreateLayerIfMissing(pDb, blockName));
}

void AddBlock(OdDbDatabase* pDb, const OdString& blockName, OdDbBlockTableRecordPtr& pBlock)
{
  AddBlockWithReference(pDb, blockName, pBlock, 0.0, 0.0, 0.0);
}

OdDbObjectId CreateTextStyle(OdDbDatabase* pDb, const OdString& styleName, const OdString& fontFile, double textSize,
                             double widthFactor, double priorSize, double obliquingAngle)
{
  OdDbTextStyleTablePtr pTable = pDb->getTextStyleTableId().safeOpenObject(OdDb::kForWrite);
  OdDbTextStyleTableRecordPtr pStyle = OdDbTextStyleTableRecord::createObject();
  pStyle->setName(styleName);
  pStyle->setIsShapeFile(false);
  // Every value is checked before the style joins the table, so a refused
  // prior size leaves no half-made record behind.
  pStyle->setTextSize(textSize);
  pStyle->setXScale(widthFactor);
  pStyle->setPriorSize(priorSize);
  pStyle->setObliquingAngle(obliquingAngle);
  pStyle->setFileName(fontFile);
  return pTable->add(pStyle);
}
