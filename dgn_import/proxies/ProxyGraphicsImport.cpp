#include "proxies/DgnProxyImport.h"

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbSymUtil.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgProxyGraphicsCache.h"
#include "context/DgnImportContext.h"
#include "curves/DgnImportedEntities.h"
#include "elements/DgElement.h"
#include "symbology/DgnElementSymbology.h"

namespace TD_DGN_IMPORT
{
namespace
{
// A repair that shortens names could make every suffix collide.
constexpr unsigned kMaxNameSteps = 100000;
// Bit 7 of the display block's properties word.
constexpr unsigned kInvisibleProperty = 7;

bool isProxyGraphicRecord(const OdDgElement* element)
{
  return element && (element->isKindOf(OdDgProxyGraphicsElement::desc()) ||
                     element->isKindOf(OdDgComplexProxyGraphicsElement::desc()));
}

// Graphics elements, and the proxies of graphic records, which are graphic
// records even though the library gives them the element base.
bool isGraphicRecord(const OdDgElement* element)
{
  return dynamic_cast<const OdDgGraphicsElement*>(element) || isProxyGraphicRecord(element);
}

bool isInvisible(const OdDgElement* element)
{
  if (const OdDgGraphicsElement* graphics = dynamic_cast<const OdDgGraphicsElement*>(element))
    return graphics->getInvisibleFlag();
  const CDGDispHeader& display = element->displayHeader();
  return display.hasDisplayBlock() && display.getPropertyBit(kInvisibleProperty);
}

OdDgnImportPE* importerOf(OdDgElement* element)
{
  OdRxObjectPtr protocol(element->queryX(OdDgnImportPE::desc()), kOdRxAttach);
  return static_cast<OdDgnImportPE*>(protocol.get());
}

OdString repairedBlockName(OdDbDatabase* database, const OdString& name)
{
  OdString repaired;
  if (OdDbSymUtil::repairSymbolName(repaired, name, database, false, L'_', true) == eOk && !repaired.isEmpty())
    return repaired;
  return name;
}

// The block of one proxy and its reference, erased again unless the
// conversion completes: a proxy whose grouping fails leaves no half-filled
// block and no reference to it behind.
class PendingProxyBlock
{
public:
  PendingProxyBlock() = default;
  PendingProxyBlock(const PendingProxyBlock&) = delete;
  PendingProxyBlock& operator=(const PendingProxyBlock&) = delete;
  ~PendingProxyBlock()
  {
    if (m_kept)
      return;
    for (const OdDbObjectId& id : {m_reference, m_block})
    {
      if (id.isNull())
        continue;
      try
      {
        OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
        if (!object.isNull() && !object->isErased())
          object->erase(true);
      }
      catch (...)
      {
      }
    }
  }
  void setBlock(const OdDbObjectId& id) { m_block = id; }
  void setReference(const OdDbObjectId& id) { m_reference = id; }
  void keep() { m_kept = true; }

private:
  OdDbObjectId m_block;
  OdDbObjectId m_reference;
  bool m_kept = false;
};
} // namespace

OdString proxyBlockBaseName(OdUInt64 handle)
{
  return OdString().format(L"ProxyEement_0x%04x", static_cast<unsigned>(handle & 0xFFFFFFFFu));
}

OdString makeProxyBlockName(OdDbDatabase* database, const OdString& baseName)
{
  if (!database)
    throw OdError(eNoDatabase);
  OdSmartPtr<OdDbBlockTable> table =
      OdDbBlockTable::cast(database->getBlockTableId().openObject(OdDb::kForRead).get());
  if (table.isNull())
    throw OdError(eNotThatKindOfClass);
  // Each proxy starts its own search at 1: its handle makes the base name
  // its own, so only an earlier import of the same drawing collides.
  OdUInt32 counter = 1;
  OdString candidate = repairedBlockName(database, baseName);
  unsigned steps = 0;
  while (candidate.isEmpty() || table->has(candidate))
  {
    if (++steps > kMaxNameSteps)
      throw OdError(eDuplicateRecordName);
    candidate = repairedBlockName(database, baseName + OdString().format(L"_%u", unsigned(counter)));
    ++counter;
  }
  setNameCounter(baseName, counter + 1);
  return candidate;
}

bool OdDgnProxyGraphicsElementImportPE::canImportElement(OdDgElement* element)
{
  if (isProxyGraphicRecord(element) && !getImportInvisibleElements() && isInvisible(element))
    return false;
  return OdDgnImportPE::canImportElement(element);
}

void OdDgnProxyGraphicsElementImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  if (!element)
    return;
  OdSmartPtr<OdDgProxyElementGraphicsCachePE> cache;
  if (OdDgProxyElementGraphicsCachePE::desc())
    cache = OdDgProxyElementGraphicsCachePE::cast(element);
  if (!isGraphicRecord(element))
  {
    if (cache.isNull())
    {
      OdDgnImportPE::convertElement(element, owner);
      return;
    }
    throw OdError(eNotThatKindOfClass);
  }
  // Without the extension the cache cannot be read: the element draws
  // itself, which draws its cache if it has one.
  if (cache.isNull() || !cache->hasGraphicsCache(element) || cache->isSmartSolidCache(element))
  {
    OdDgnImportPE::convertElement(element, owner);
    return;
  }
  OdSmartPtr<OdDgCellHeader3d> cell = cache->getCacheCell(element);
  if (cell.isNull())
  {
    OdDgnImportPE::convertElement(element, owner);
    return;
  }
  if (isInvisible(element))
    cell->setInvisibleFlag(true, false);

  const std::vector<OdDgElementPtr> children = cell->members(true);
  OdDgElementPtr firstGraphics;
  unsigned graphicsCount = 0;
  for (const OdDgElementPtr& child : children)
  {
    if (child.isNull() || !dynamic_cast<OdDgGraphicsElement*>(child.get()))
      continue;
    if (++graphicsCount == 1)
      firstGraphics = child;
    else
      break;
  }
  if (graphicsCount == 0 || !owner)
    return;
  if (graphicsCount == 1)
  {
    if (OdDgnImportPE* importer = importerOf(firstGraphics.get()))
      importer->runImport(firstGraphics.get(), owner);
    return;
  }

  OdDbDatabase* database = owner->database();
  if (!database)
    throw OdError(eNoDatabase);
  OdSmartPtr<OdDbBlockTable> table =
      OdDbBlockTable::cast(database->getBlockTableId().openObject(OdDb::kForWrite).get());
  if (table.isNull())
    throw OdError(eNotThatKindOfClass);
  PendingProxyBlock pending;
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(makeProxyBlockName(database, proxyBlockBaseName(element->elementId().getHandle())));
  pending.setBlock(table->add(block.get()));

  OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  reference->setBlockTableRecord(block->objectId());
  setImportedEntityDefaults(reference.get(), owner);
  pending.setReference(appendImportedEntity(reference.get(), owner));

  // Every child, graphic or not, through its own filter and importer; the
  // children keep world coordinates, so the reference places the block as
  // it is.
  for (const OdDgElementPtr& child : children)
  {
    if (child.isNull())
      continue;
    if (OdDgnImportPE* importer = importerOf(child.get()))
      importer->runImport(child.get(), block.get());
  }
  reference->setBlockTransform(OdGeMatrix3d::kIdentity);
  // The proxies of graphic records hand no symbology of their own to the
  // traits (their record's fields are unknown): the reference keeps the
  // drawing's defaults and the children carry theirs.
  if (const OdDgGraphicsElement* graphics = dynamic_cast<const OdDgGraphicsElement*>(element))
    applyElementSymbology(graphics, reference.get());
  // Recorded only once complete: a failed grouping must leave no record
  // naming a reference that is erased again.
  registerCreatedObjects(element->elementId(), reference->objectId());
  pending.keep();
}

OdDgnImportPE* proxyGraphicsImporter()
{
  static OdDgnProxyGraphicsElementImportPE s_importer;
  return &s_importer;
}
} // namespace TD_DGN_IMPORT
