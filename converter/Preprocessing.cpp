/*
 * Applies the requested edits to the open drawing block by block, then saves a copy if asked.
 * Settings are first gathered from the converter into a plain struct, so the editing needs no
 * converter. The edits run in a fixed order: hatches, attribute texts, reference paths. The DWG
 * copy comes last and so contains all of them. An error in one edit ends the run of edits and
 * prevents the copy.
 */
#include "Preprocessing.h"

#include "BlockAttributes.h"
#include "DrawingConverter.h"
#include "MessageLog.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "SaveRoads.h"
#include "TextConversion.h"

namespace
{
// Layouts are block records as well, so the visit covers model and paper space along with the
// named blocks. Records are opened for writing because referencePaths changes them; a table that
// cannot be opened throws to PreprocessFile.
template <class Visit> void forEachBlock(OdDbDatabase* pDb, Visit visit)
{
  OdDbBlockTablePtr pTable = pDb->getBlockTableId().safeOpenObject();
  for (OdDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
  {
    OdDbBlockTableRecordPtr pBlock = OdDbBlockTableRecord::cast(it->getRecord(OdDb::kForWrite).get());
    if (!pBlock.isNull())
      visit(pBlock.get());
  }
}

void solidHatches(OdDbDatabase* pDb, const std::vector<OdString>& names)
{
  forEachBlock(pDb, [&](OdDbBlockTableRecord* pBlock) {
    for (OdDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    {
      // Opened for reading first, so that entities of other kinds are not opened for writing. isA
      // compares the exact class, which leaves out derived ones.
      OdDbEntityPtr pEntity = it->entity();
      if (pEntity.isNull() || pEntity->isA() != OdDbHatch::desc())
        continue;
      OdDbHatchPtr pHatch = OdDbHatch::cast(it->entity(OdDb::kForWrite).get());
      OdString pattern = pHatch->patternName();
      // One match is enough, as the pattern has then been replaced. Case does not count: a listed
      // ansi31 also catches ANSI31.
      for (const OdString& name : names)
        if (pattern.iCompare(name) == 0)
        {
          pHatch->setPattern(OdDbHatch::kPreDefined, OdString("SOLID"));
          break;
        }
    }
  });
}

void blockAttributes(OdDbDatabase* pDb, const CBlockAttributes& store)
{
  forEachBlock(pDb, [&](OdDbBlockTableRecord* pBlock) {
    for (OdDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    {
      OdDbObjectPtr pObject = it->objectId().openObject();
      // The exact class again: a table, which derives from a block reference, is passed over.
      if (pObject.isNull() || pObject->isA() != OdDbBlockReference::desc())
        continue;
      OdDbBlockReferencePtr pReference = OdDbBlockReference::cast(pObject);
      OdDbBlockTableRecordPtr pDefinition =
          OdDbBlockTableRecord::cast(pReference->blockTableRecord().openObject().get());
      if (pDefinition.isNull())
        continue;
      const std::string blockName = odStringToUtf8(pDefinition->getName());
      const std::string handle = odStringToUtf8(pReference->objectId().handle().ascii());
      // The lookup takes the name from the definition and the handle from this insertion, so two
      // insertions of one block can be told apart.
      const CBlockAttributeRecord* pRecord = store.FindRecord(blockName, handle);
      if (pRecord == nullptr || pRecord->attributes.empty())
        continue;
      // These attributes belong to the insertion, not to the block definition, so other insertions
      // keep their texts.
      for (const OdDbObjectId& attributeId : pReference->attributeIds())
      {
        OdDbAttributePtr pAttribute = OdDbAttribute::cast(attributeId.openObject(OdDb::kForWrite).get());
        if (pAttribute.isNull())
          continue;
        const OdString tag = pAttribute->tag();
        // In tag order, so of two tags that differ only in case the later
        // one in that order has the last word.
        for (const auto& entry : pRecord->attributes)
          if (tag.iCompare(utf8ToOdString(entry.first)) == 0)
            pAttribute->setTextString(utf8ToOdString(entry.second));
      }
    }
  });
}

void referencePaths(OdDbDatabase* pDb, OdDbHostAppServices* pServices)
{
  forEachBlock(pDb, [&](OdDbBlockTableRecord* pBlock) {
    if (!pBlock->isFromExternalReference())
      return;
    // The saved path is tried first and the block's name stands in when it is empty. If the
    // services find nothing, the reference keeps the path it had.
    OdString candidate = pBlock->pathName();
    if (candidate.isEmpty())
      candidate = pBlock->getName();
    if (candidate.isEmpty())
      return;
    OdString found = pServices->findFile(candidate, pDb, OdDbBaseHostAppServices::kDefault);
    if (found.isEmpty())
      return;
    traceOdString("Modified XRef Name", found);
    pBlock->setPathName(found);
  });
}
} // namespace

PreprocessSettings preprocessSettingsOf(const CDrawingConverter& converter, OdDbHostAppServices* services)
{
  PreprocessSettings s;
  s.solidHatchNames = converter.GetSolidHatchNames();
  // A pointer, not a copy: the converter's replacements must outlive the settings. The hatch
  // names, by contrast, are held by value.
  s.blockAttributes = &converter.GetBlockReplacements();
  s.services = services;
  s.saveDwg = converter.GetSaveDwg();
  s.outputName = odStringToUtf8(converter.GetOutputFile());
  s.inputPath = odStringToUtf8(converter.GetInputFile());
  return s;
}

int PreprocessFile(OdDbDatabase* pDb, const PreprocessSettings& settings)
{
  traceMessage("**** Preprocess File");
  if (pDb == nullptr)
    return 0;
  try
  {
    // An edit with nothing to do is skipped, which saves a walk through all blocks.
    if (!settings.solidHatchNames.empty())
      solidHatches(pDb, settings.solidHatchNames);
    if (settings.blockAttributes != nullptr && !settings.blockAttributes->blockNames.empty())
      blockAttributes(pDb, *settings.blockAttributes);
    if (settings.services != nullptr)
      referencePaths(pDb, settings.services);
  }
  catch (const OdError& error)
  {
    // The edits asked for could not all be made: the output would not show
    // what was asked, so the run must not pass as a success.
    logMessageOdString("Error in PreprocessFile", error.description());
    return -1;
  }
  if (!settings.saveDwg)
    return 0;
  traceMessage("All Binds Completed");
  // The suffix is appended as it stands, so an output name of a.svg gives a.svgpostbind.dwg. The
  // result of the save becomes the result of the whole step.
  return SaveDwgCopy(pDb, settings.outputName + "postbind.dwg", settings.inputPath);
}
