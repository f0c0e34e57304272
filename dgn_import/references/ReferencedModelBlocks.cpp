// A referenced DGN model as a block of the drawing, placed by a block
// reference; under mode 1 a drawing of its own attached as an external
// reference; under mode 3 a DGN underlay instead. The block of one model is
// made once per key and shared by every attachment that shows it the same
// way: the same file, named group, model, level table, level visibility and
// view switches.
//
// Everything the import of one attachment sets in the import context (view
// switches, level visibility, chain entry, colours, line-style scale) is
// set by brackets, so that a failure inside leaves the context as the next
// attachment needs it.
#include <cmath>
#include <vector>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdRxDictionary.h"
#include "OdVariant.h"
#include "colors/DgnColorIndexMap.h"
#include "context/DgnImportContext.h"
#include "context/DgnImportScopes.h"
#include "database/DgDatabase.h"
#include "geometry/DgColorTableElement.h"
#include "importer/DgnImporter.h"
#include "importer/DgnProperties.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgnLevelMasks.h"
#include "model/DgnModelImport.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgnReferenceImport.h"
#include "sharedcells/DgnSharedCells.h"
#include "support/DgnImportSupport.h"
#include "tables/DgnTableImport.h"
#include "viewflags/OdDgnImportViewFlags.h"

namespace TD_DGN_IMPORT
{
namespace
{
// The importer's element map saved for the nested import and put back
// after it, also when the import throws.
class ElementMapScope
{
public:
  explicit ElementMapScope(DgnImporter* importer) : m_importer(importer)
  {
    if (m_importer)
      m_importer->pushElementMap();
  }
  ~ElementMapScope()
  {
    if (m_importer)
      m_importer->popElementMap();
  }
  ElementMapScope(const ElementMapScope&) = delete;
  ElementMapScope& operator=(const ElementMapScope&) = delete;

private:
  DgnImporter* m_importer;
};

OdString trimmed(OdString s)
{
  s.trimLeft();
  s.trimRight();
  return s;
}

// The model's name, trimmed; taken names get "_1", "_2", ...; an unnamed
// model is "DgnModel_1" and on.
OdString freeBlockName(OdDbSymbolTable* blocks, const OdString& modelName, OdDbDatabase* db)
{
  const OdString base = trimmed(modelName);
  OdString name = base;
  for (OdUInt32 k = 1; name.isEmpty() || blocks->has(name); ++k)
  {
    if (base.isEmpty())
      name.format(L"DgnModel_%u", k);
    else
      name.format(L"%ls_%u", base.c_str(), k);
  }
  const OdString repaired = repairedSymbolName(name, db);
  return repaired.isEmpty() ? name : repaired;
}

OdGeMatrix3d modelPlacement(const OdDgReferenceAttachmentHeader* attachment, const OdDgModel* model)
{
  const double f = model->getUnitConversionFactor(0, model->getWorkingUnitKind());
  const OdGeVector3d shift =
      -(attachment->getReferenceOrigin().asVector() + model->getSecondPoint().asVector()) * f;
  double scale = 1.0;
  try
  {
    scale = attachment->getEffectiveScale();
  }
  catch (const OdError&)
  {
    // Outside a host model the attachment's own scale is all there is.
    scale = attachment->getScale() > 0.0 ? attachment->getScale() : 1.0;
  }
  return OdGeMatrix3d::translation(attachment->getMasterOrigin().asVector()) * attachment->getTransformation() *
         OdGeMatrix3d::scaling(scale) * OdGeMatrix3d::translation(shift);
}

// The block of the model's content, made in the drawing of `owner`.
OdDbObjectId buildModelBlock(OdDbDatabase* db, OdDgReferenceAttachmentHeader* attachment, OdDgModel* model,
                             const OdString& name, OdDgLevelTable* levelTable, OdUInt32 viewIndex)
{
  DgnImporter* importer = currentImporter();
  OdDgDatabase* referenced = model->database();
  const bool otherFile = referenced && referenced != attachment->database();
  OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(db->getBlockTableId().openObject(OdDb::kForWrite).get());
  if (blocks.isNull())
    throw OdError(eNotThatKindOfClass);

  ElementMapScope elementMap(importer);
  DgnImportContextScope nested(importer, true);
  if (importer && otherFile)
  {
    // The referenced file's own tables first, as for the main file: its
    // elements name its text styles, line styles, levels and shared cells.
    // The levels are the attachment's (its overrides over the file's).
    importTextStyles(*importer, referenced, db);
    importer->importLineStyles(referenced, db);
    if (levelTable)
      importLevels(*importer, levelTable, db, true, referenced->getFilename());
    // One call taking every definition: all their blocks exist before any
    // is filled, so a "_" definition placing another finds its block.
    importSharedCellDefinitions(*importer, referenced, db, false, false);
  }
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(name);
  const OdDbObjectId blockId = blocks->add(block.get());
  const OdString group = attachment->getNamedGroupName();
  if (!group.isEmpty())
    importModelNamedGroup(model, group, block.get(), viewIndex);
  else
    importModel(model, block.get(), true, viewIndex, false);

  // The dimension associations the nested import recorded belong to this
  // file's elements: made now, or dropped with the block-name cache when
  // associations are broken.
  if (importer && importer->propertyRecord().breakDimensionAssociation)
  {
    clearPendingDimAssociations();
    clearSharedCellBlocks();
  }
  else if (importer)
    importer->transferDimAssociations(referenced);
  return blockId;
}

// The switches the attachment shows its model with in the current view.
OdDgnImportViewFlags attachmentViewFlags(const OdDgReferenceAttachmentHeader* attachment)
{
  OdDgViewPtr view = getCurrentView();
  const OdUInt32 viewNumber = view.isNull() ? 0xFFFFFFFFu : view->getIndex();
  OdDgnImportViewFlags flags;
  flags.setFromReference(attachment, viewNumber, OdDgnImportViewFlags::getCurrent());
  return flags;
}

// The level-id substitution switch and maps as they were on entry, back
// when the attachment is done.
class LevelIdMapKeeper
{
public:
  LevelIdMapKeeper()
  {
    if (DgnImportContext* c = currentImportContext())
    {
      m_active = c->levelIdMapActive;
      m_maps = c->levelIdMaps;
      m_kept = true;
    }
  }
  ~LevelIdMapKeeper()
  {
    DgnImportContext* c = currentImportContext();
    if (!m_kept || !c)
      return;
    c->levelIdMaps = m_maps;
    c->levelIdMapActive = m_active;
  }
  LevelIdMapKeeper(const LevelIdMapKeeper&) = delete;
  LevelIdMapKeeper& operator=(const LevelIdMapKeeper&) = delete;

private:
  bool m_kept = false;
  bool m_active = false;
  OdArray<DgnLevelIdMap> m_maps;
};

// A level visibility map on the context's stack when one is asked for.
class OptionalLevelMaskScope
{
public:
  void push(const OdDgLevelMask* mask, const OdDgLevelTable* table, bool showNew)
  {
    pushLevelMask(mask, table, showNew);
    m_pushed = true;
  }
  ~OptionalLevelMaskScope()
  {
    if (m_pushed)
      popLevelMask();
  }

private:
  bool m_pushed = false;
};

class OptionalLineStyleScaleScope
{
public:
  void push(double scale)
  {
    pushLineStyleScale(scale);
    m_pushed = true;
  }
  ~OptionalLineStyleScaleScope()
  {
    if (m_pushed)
      popLineStyleScale();
  }

private:
  bool m_pushed = false;
};

class OptionalColorMapScope
{
public:
  void push(const OdUInt32* palette)
  {
    saveColorIndexMap();
    m_pushed = true;
    setColorIndexMapFromPalette(palette);
  }
  ~OptionalColorMapScope()
  {
    if (m_pushed)
      restoreColorIndexMap();
  }

private:
  bool m_pushed = false;
};

// A divisor read from a file: one within 1e-10 of zero (or no number)
// counts as 1, so that the quotient stays finite.
double safeDivisor(double value)
{
  return std::isfinite(value) && std::fabs(value) > 1e-10 ? value : 1.0;
}
} // namespace

double referenceLineStyleScale(const OdDgReferenceAttachmentHeader* attachment, const OdDgModel* referencedModel,
                               double hostScale)
{
  double s = referencedModel ? referencedModel->getAnnotationScale() : 0.0;
  if (attachment->getLineStyleScaleByScaleFlag())
  {
    if (!(std::fabs(s) > 1e-10))
    {
      const OdDgDatabase* referenced = referencedModel ? referencedModel->database() : nullptr;
      s = referenced ? referenced->getLineStyleScale() : 0.0;
    }
    if (!(std::fabs(s) > 1e-10))
      s = 1.0;
    return s / safeDivisor(attachment->getScale());
  }
  switch (attachment->getLineStyleScaleMode())
  {
  case 0:
    return hostScale;
  case 1:
    return 1.0;
  case 2:
    return s * hostScale;
  default:
    return s;
  }
}

bool keepsHostColors(const OdDgDatabase* referenced, OdUInt32 nestingDepth)
{
  if (!referenced)
    return true;
  OdDgDatabase* db = const_cast<OdDgDatabase*>(referenced);
  if (db->getColorTableElement().isNull())
    return false;
  return referenced->getFileVersion() <= 7 || nestingDepth >= 2;
}

OdString referencedModelBlockName(OdDbDatabase* db, const OdString& modelName)
{
  OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(db->getBlockTableId().openObject().get());
  if (blocks.isNull())
    throw OdError(eNotThatKindOfClass);
  return freeBlockName(blocks.get(), modelName, db);
}

void importReferencedModel(OdDbBlockTableRecord* owner, OdDgReferenceAttachmentHeader* attachment,
                           OdGeMatrix3d& transform, OdUInt8 mode, OdDbBlockReferencePtr& reference)
{
  if (!owner || !attachment || !owner->database())
    return;
  OdSmartPtr<OdDgModel> model = attachment->getReferencedModel();
  if (model.isNull())
    return;
  if (mode == 3)
  {
    importDgnUnderlay(owner, attachment, transform);
    return;
  }
  OdDbDatabase* db = owner->database();
  OdDgDatabase* referenced = model->database();
  const OdString path = referenced ? referenced->getFilename() : OdString();
  const OdString group = attachment->getNamedGroupName();
  const OdString key = path + group;
  DgnImporter* importer = currentImporter();

  // The attachment's own view switches for the view in force.
  DgnViewFlagsScope viewFlags(attachmentViewFlags(attachment));
  LevelIdMapKeeper levelIdMaps;

  OdSmartPtr<OdDgLevelTable> levelTable = getReferenceLevelTable(attachment, referenced);
  const bool levelsUnchanged = compareReferenceLevels(referenced, levelTable.get());
  OdSmartPtr<OdDgLevelTable> usedTable = levelTable;
  if (levelsUnchanged && referenced)
    usedTable = referenced->getLevelTable(kDgOpenForRead);

  OdUInt8 viewIndex = OdUInt8(kNoImportView);
  if (importer)
  {
    OdRxObjectPtr value = importer->properties()->getAt(OdString("ImportViewIndex"));
    viewIndex = static_cast<OdUInt8>(castToVariant(value.get())->getInt8());
  }
  OdString levelString;
  OptionalLevelMaskScope levelMask;
  if (mode == 2 && hasLevelMask())
  {
    OdSmartPtr<OdDgLevelMask> mask;
    // The view index travels signed: 255 is no view and finds no mask.
    if (getReferenceLevelMask(attachment, static_cast<OdInt8>(viewIndex), mask))
      viewIndex = 255;
    const OdUInt32 newLevels = attachment->getNewLevelMode();
    const bool showNew = newLevels == 0 ? getShowNewXRefLevels() : newLevels == 1;
    OdSmartPtr<OdDgLevelTable> against = levelTable;
    if (against.isNull() && referenced)
      against = referenced->getLevelTable(kDgOpenForRead);
    levelMask.push(mask.get(), against.get(), showNew);
    levelString = getLevelMaskSignature();
  }

  // The level table in the key is the one the content is imported with:
  // the file's own when the attachment changes none of its levels.
  const OdDgElementId tableId = usedTable.isNull() ? OdDgElementId() : usedTable->elementId();
  OdDbObjectId blockId = findXRefBlock(key, model->elementId(), tableId, levelString);
  bool newBlock = false;
  if (blockId.isNull())
  {
    const OdString name = referencedModelBlockName(db, model->getName());
    const OdDgElementId hostId = findOwningModel(attachment);
    OdDgElementPtr hostHolder = hostId.isNull() ? OdDgElementPtr() : hostId.openObject();
    const OdDgModel* host = dynamic_cast<const OdDgModel*>(hostHolder.get());
    DgnReferenceNestingScope nesting(key, model->elementId(), tableId, attachment->elementId(),
                                     attachment->getNestDepth(), levelString, hostId,
                                     path + L" (" + model->getName() + L")");
    if (!nesting.entered())
      return;

    OdUInt32 palette[256];
    OptionalColorMapScope colors;
    if (!keepsHostColors(referenced, getXRefImportDepth()) &&
        getAdjustedReferencePalette(attachment, referenced, palette))
      colors.push(palette);

    OptionalLineStyleScaleScope lineStyleScale;
    if (host)
    {
      double hostScale = 1.0;
      if (!getLineStyleScale(hostScale))
        hostScale = host->getAnnotationScale();
      lineStyleScale.push(referenceLineStyleScale(attachment, model.get(), hostScale));
    }

    // Without an output file the separate drawing has no place: the
    // content comes as a block instead of being lost.
    if (mode == 1 && referenced && referenced != attachment->database() && group.isEmpty() && levelsUnchanged &&
        !separateDrawingPath(db, referenced).isEmpty())
      blockId = importReferencedDrawing(db, attachment, referenced, viewIndex);
    else
      blockId = buildModelBlock(db, attachment, model.get(), name, levelTable.get(), viewIndex);
    setXRefBlock(key, model->elementId(), tableId, levelString, blockId);
    newBlock = !blockId.isNull();
  }
  if (blockId.isNull())
    return;

  try
  {
    transform = modelPlacement(attachment, model.get());
    OdDbBlockReferencePtr placed = OdDbBlockReference::createObject();
    owner->appendOdDbEntity(placed.get());
    placed->setBlockTableRecord(blockId);
    reference = placed;
  }
  catch (const OdError&)
  {
    // A block made for this placement alone goes with it; a shared one
    // stays for the attachments that use it.
    if (newBlock)
    {
      setXRefBlock(key, model->elementId(), tableId, levelString, OdDbObjectId());
      OdDbObjectPtr block = blockId.openObject(OdDb::kForWrite);
      if (!block.isNull())
        block->erase(true);
    }
    reference = nullptr;
  }
}
} // namespace TD_DGN_IMPORT
