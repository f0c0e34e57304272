// A referenced DGN model as a block of the drawing, placed by a block
// reference; under mode 3 a DGN underlay instead. The block of one model is
// made once per key and shared by every attachment that shows it the same
// way. Mode 1 (a separate drawing file per reference) is imported as
// mode 2 here: its content lands in a block of this drawing.
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "context/DgnImportContext.h"
#include "context/DgnImportScopes.h"
#include "database/DgDatabase.h"
#include "importer/DgnImporter.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgnLevelMasks.h"
#include "model/DgnModelImport.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgnReferenceImport.h"
#include "tables/DgnTableImport.h"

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

OdDgModel* hostModelOf(const OdDgElement* element, OdDgElementPtr& holder)
{
  OdDgElementId owner = element->ownerId();
  for (int guard = 0; guard < 64 && !owner.isNull(); ++guard)
  {
    holder = owner.openObject();
    if (holder.isNull())
      return nullptr;
    if (OdDgModel* model = dynamic_cast<OdDgModel*>(holder.get()))
      return model;
    owner = holder->ownerId();
  }
  return nullptr;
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
OdDbObjectId buildModelBlock(OdDbDatabase* db, OdDgReferenceAttachmentHeader* attachment, OdDgModel* model)
{
  DgnImporter* importer = currentImporter();
  OdDgDatabase* referenced = model->database();
  const bool otherFile = referenced && referenced != attachment->database();
  OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(db->getBlockTableId().openObject(OdDb::kForWrite).get());
  if (blocks.isNull())
    throw OdError(eNotThatKindOfClass);
  const OdString name = freeBlockName(blocks.get(), model->getName(), db);

  ElementMapScope elementMap(importer);
  DgnImportContextScope nested(importer, true);
  if (importer && otherFile)
  {
    // The referenced file's own tables first, as for the main file: its
    // elements name its text styles, line styles, levels and shared cells.
    importTextStyles(*importer, referenced, db);
    importLineStyles(*importer, referenced, db);
    OdSmartPtr<OdDgLevelTable> levels = referenced->getLevelTable(kDgOpenForRead);
    if (!levels.isNull())
      importLevels(*importer, levels.get(), db, true, referenced->getFilename());
    importSharedCellDefinitions(*importer, referenced, db, false);
    importSharedCellDefinitions(*importer, referenced, db, true);
  }
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(name);
  const OdDbObjectId blockId = blocks->add(block.get());
  const OdString group = attachment->getNamedGroupName();
  if (!group.isEmpty())
    importModelNamedGroup(model, group, block.get(), kNoImportView);
  else
    importModel(model, block.get(), true, kNoImportView, false);
  return blockId;
}
} // namespace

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
  const OdDgDatabase* referenced = model->database();
  const OdString identity = referencedModelIdentity(model.get());
  OdString key = (referenced ? referenced->getFilename() : OdString()) + attachment->getNamedGroupName();
  OdString handle;
  handle.format(L"%08X", static_cast<unsigned>(model->elementId().getHandle()));
  key += handle;

  OdDgElementPtr hostHolder;
  const OdDgModel* host = hostModelOf(attachment, hostHolder);
  DgnReferenceNestingScope nesting(key, identity, attachment->getNestDepth(), attachment->elementId(),
                                   referencedModelIdentity(host),
                                   (referenced ? referenced->getFilename() : OdString()) + L" (" + model->getName() +
                                       L")");
  if (!nesting.entered())
    return;

  DgnImportContext* context = currentImportContext();
  OdDbObjectId blockId;
  if (context)
  {
    auto found = context->xrefBlocks.find(key);
    if (found != context->xrefBlocks.end())
      blockId = found->second;
  }
  const bool newBlock = blockId.isNull();
  if (newBlock)
  {
    blockId = buildModelBlock(db, attachment, model.get());
    if (context)
      context->xrefBlocks[key] = blockId;
  }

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
      if (context)
        context->xrefBlocks.erase(key);
      OdDbObjectPtr block = blockId.openObject(OdDb::kForWrite);
      if (!block.isNull())
        block->erase(true);
    }
    reference = nullptr;
  }
}
} // namespace TD_DGN_IMPORT
