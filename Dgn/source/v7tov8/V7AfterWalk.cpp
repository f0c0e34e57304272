// The steps that need every element of the file and resolve what the walk
// recorded by name or number: shared cell names turned into the
// definitions' handles, reference orders into the attachments' handles,
// tags tied to the elements they describe.
#include "v7tov8/V7ToV8Converter.h"

#include "OdError.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "elements/DgHatchPatterns.h"
#include "elements/DgRecordOnlyElements.h"
#include "tags/DgTagElements.h"
#include "geometry/DgMultilineElements.h"
#include "tables/DgTables.h"

namespace
{
constexpr int kTypeCell = 2;
constexpr int kTypeTextNode = 7;
constexpr int kTypeText = 17;
constexpr int kTypeSurface = 18;
constexpr int kTypeSolid = 19;
constexpr int kTypeCone = 23;
// Cells nest no deeper than a file can; a deeper chain loops.
constexpr int kMaxNesting = 64;

OdString withoutTrailingBlanks(const OdString& name)
{
  int end = name.getLength();
  while (end > 0 && name.getAt(end - 1) == L' ')
    --end;
  return name.left(end);
}

OdDgElementPtr openForWrite(OdDgDatabase* database, const OdDgElementId& id)
{
  if (id.isNull())
    return OdDgElementPtr();
  OdDgDatabase* db = id.database() ? id.database() : database;
  return db ? db->openForWrite(id) : id.openObject();
}

// The symbol pattern at `index` among the element's symbol patterns gets
// the definition as its symbol; the element's other patterns stay.
bool setSymbolPatternCell(OdDgElement* element, std::size_t symbolIndex, OdUInt64 handle)
{
  std::size_t seen = 0;
  const std::size_t count = element->getHatchPatternCount();
  for (std::size_t i = 0; i < count; ++i)
  {
    const OdDgHatchPatternEntry* entry = element->getHatchPatternAt(i);
    if (!entry || entry->type != OdDgHatchPatternEntry::kSymbol)
      continue;
    if (seen++ != symbolIndex)
      continue;
    OdDgHatchPatternEntry changed = *entry;
    changed.symbol = handle;
    element->setHatchPatternAt(i, changed);
    return true;
  }
  return false;
}

bool canStay(const OdDgElement* element, int depth)
{
  switch (element->getElementType())
  {
  case kTypeSolid:
  case kTypeSurface:
  case kTypeCone:
  case kTypeText:
  case kTypeTextNode:
    return false;
  case kTypeCell:
    if (depth >= kMaxNesting)
      return false;
    for (const OdDgElementId& id : element->childIds())
    {
      OdDgElementPtr child = id.openObject();
      if (!child.isNull() && !canStay(child.get(), depth + 1))
        return false;
    }
    return true;
  default:
    return true;
  }
}

} // namespace

bool OdDgDgnV7ToV8Converter::canStayInSolid(const OdDgElement* element) { return element && canStay(element, 0); }

void OdDgDgnV7ToV8Converter::resolveSymbolPatternCells(OdDgn7IOModuleImpl*, OdDgDgnV7ToV8Converter* converter,
                                       OdDgDatabase* database)
{
  if (!converter || !database)
    return;
  OdDgSharedCellDefinitionTablePtr table = database->getSharedCellDefinitionTable();
  if (table.isNull())
    return;
  const OdUInt32 count = converter->getSharedCellReferenceCount();
  for (OdUInt32 i = 0; i < count; ++i)
  {
    const OdDgV7SharedCellReference entry = converter->getSharedCellReference(i);
    const OdString name = withoutTrailingBlanks(entry.name);
    if (name.isEmpty())
      continue;
    const OdDgElementId definition = table->getAt(name);
    if (definition.isNull())
      continue;
    OdDgElementPtr element = openForWrite(database, entry.elementId);
    OdDgGraphicsElement* graphics = OdDgGraphicsElement::cast(element).get();
    if (!graphics)
    {
      if (element.isNull())
        continue;
      throw OdError_NotThatKindOfClass(element->isA(), OdDgGraphicsElement::desc());
    }
    // A multiline names the cells of its symbol patterns by their place
    // among them; any other element has one pattern.
    const std::size_t index = OdDgMultiline::cast(element).get() ? static_cast<std::size_t>(std::max(0, entry.index)) : 0;
    setSymbolPatternCell(graphics, index, definition.getHandle());
  }
}

void OdDgDgnV7ToV8Converter::resolveReferenceOrders(OdDgn7IOModuleImpl*, OdDgDgnV7ToV8Converter* converter, OdDgDatabase* database)
{
  if (!converter || !database)
    return;
  const OdUInt32 orders = converter->getReferenceOrderCount();
  const OdUInt32 attachments = converter->getReferenceAttachmentCount();
  for (OdUInt32 i = 0; i < orders; ++i)
  {
    const OdDgElementId id = converter->getReferenceOrder(i);
    if (id.isNull() || id.database() != database)
      continue;
    OdDgElementPtr element = database->openForWrite(id);
    OdDgReferenceOrder* order = OdDgReferenceOrder::cast(element).get();
    if (!order)
    {
      if (element.isNull())
        continue;
      throw OdError_NotThatKindOfClass(element->isA(), OdDgReferenceOrder::desc());
    }
    const OdDgElementId owner = order->storedOwnerId();
    const OdUInt32 entries = order->getCount();
    for (OdUInt32 j = 0; j < entries; ++j)
    {
      const OdUInt64 value = order->getAt(j);
      // Zero separates the attachments drawn below the model from those
      // drawn above it.
      if (value == 0)
        continue;
      // The entry keeps the file number it was converted with beside the
      // placeholder value.
      const int fileNumber = order->getFileNumberAt(j);
      OdUInt64 handle = 0;
      for (OdUInt32 a = 0; a < attachments; ++a)
      {
        const OdDgV7ReferenceAttachmentEntry attachment = converter->getReferenceAttachment(a);
        if (attachment.ownerId == owner && attachment.fileNumber == fileNumber)
        {
          handle = attachment.attachmentId.getHandle();
          break;
        }
      }
      order->setAt(j, handle);
    }
  }
}

void OdDgDgnV7ToV8Converter::attachTagAssociationReactors(OdDgn7IOModuleImpl* module, OdDgDatabase* database)
{
  if (module)
    OdDgDgnV7ToV8Converter::attachTagAssociationReactors(module->tagElementList(), database);
}

void OdDgDgnV7ToV8Converter::attachTagAssociationReactors(const OdArray<OdUInt64>& tagElements, OdDgDatabase* database)
{
  if (!database)
    return;
  for (const OdUInt64 handle : tagElements)
  {
    const OdDgElementId tagId = database->getElementId(handle);
    OdDgElementPtr opened = tagId.openObject();
    OdDgTagElement* tag = OdDgTagElement::cast(opened).get();
    if (!tag)
    {
      if (opened.isNull())
        continue;
      throw OdError_NotThatKindOfClass(opened->isA(), OdDgTagElement::desc());
    }
    // A tag without a host, or whose host did not come through, stays as
    // it is.
    const OdDgElementId hostId = tag->getAssociationId();
    if (hostId.isNull())
      continue;
    OdDgElementPtr host = openForWrite(database, hostId);
    if (host.isNull() || host->hasPersistentReactor(tagId))
      continue;
    host->addPersistentReactor(tagId);
  }
}

