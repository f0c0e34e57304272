// The steps that need every element of the file: shared cell names turned
// into the definitions' handles, reference orders into the attachments'
// handles, tags tied to the elements they describe, shared cells in B-rep
// cells replaced by what they show, and the children a V8 solid or surface
// cannot hold moved out to the solid's owner.
#include "v7tov8/V7ToV8Converter.h"

#include "OdError.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "elements/DgHatchPatterns.h"
#include "elements/DgRecordOnlyElements.h"
#include "elements/DgTagElements.h"
#include "geometry/DgMultilineElements.h"
#include "tables/DgTables.h"
#include "v7io/IsffComplexity.h"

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

// Children of a solid or surface that V8 keeps elsewhere go to the solid's
// owner, after it; a solid without an owner keeps them.
void moveForeignChildrenToOwner(OdDgElement* solid)
{
  if (solid->ownerId().isNull())
    return;
  OdDgElementPtr owner = openForWrite(solid->database(), solid->ownerId());
  const Complexity_extension* complexity = owner.isNull() ? nullptr : odIsffComplexityOf(owner.get());
  if (!complexity)
    return;
  std::vector<OdDgElementId> foreign;
  for (const OdDgElementId& id : solid->childIds())
  {
    OdDgElementPtr child = id.openObject();
    if (!child.isNull() && !odDgV7CanStayInSolid(child.get()))
      foreign.push_back(id);
  }
  for (const OdDgElementId& id : foreign)
  {
    OdDgElementPtr child = openForWrite(solid->database(), id);
    if (child.isNull())
      continue;
    solid->removeChildId(id);
    child->setOwnerId(OdDgElementId());
    complexity->addComponent(owner.get(), child);
  }
}
} // namespace

bool odDgV7CanStayInSolid(const OdDgElement* element) { return element && canStay(element, 0); }

void odDgV7ResolveSharedCellReferences(OdDgn7IOModuleImpl*, OdDgDgnV7ToV8Converter* converter,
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

void odDgV7ResolveReferenceOrders(OdDgn7IOModuleImpl*, OdDgDgnV7ToV8Converter* converter, OdDgDatabase* database)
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
    const OdDgElementId owner = order->ownerId();
    const OdUInt32 entries = order->getCount();
    for (OdUInt32 j = 0; j < entries; ++j)
    {
      const OdUInt64 value = order->getAt(j);
      // Zero separates the attachments drawn below the model from those
      // drawn above it.
      if (value == 0)
        continue;
      const int fileNumber = static_cast<int>(value & 0xFF);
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

void odDgV7AttachTagAssociations(OdDgn7IOModuleImpl* module, OdDgDatabase* database)
{
  if (!module || !database)
    return;
  for (const OdUInt64 handle : module->tagElementList())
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

void odDgV7ConvertBRepCells(OdDgn7IOModuleImpl*, OdDgDgnV7ToV8Converter* converter)
{
  if (!converter)
    return;
  for (const OdDgElementId& id : converter->bRepCells())
  {
    OdDgElementPtr opened = openForWrite(nullptr, id);
    OdDgCellHeader3d* cell = OdDgCellHeader3d::cast(opened).get();
    if (!cell)
    {
      if (opened.isNull())
        continue;
      throw OdError_NotThatKindOfClass(opened->isA(), OdDgCellHeader3d::desc());
    }
    // A B-rep cell's body is built from its own children: shared cells
    // among them are replaced by what they show.
    std::vector<OdDgElementPtr> pieces;
    std::vector<OdDgElementId> expanded;
    for (const OdDgElementId& childId : std::vector<OdDgElementId>(cell->childIds()))
    {
      OdDgElementPtr child = childId.openObject();
      if (child.isNull() || !OdDgSharedCellReference::cast(child).get())
        continue;
      OdDgObjectArray exploded;
      if (child->explode(exploded) != eOk || exploded.empty())
        continue;
      expanded.push_back(childId);
      for (const OdRxObjectPtr& object : exploded)
      {
        OdDgElementPtr piece = OdDgElement::cast(object);
        if (piece.isNull())
          continue;
        if (OdDgCellHeader3d* inner = OdDgCellHeader3d::cast(piece).get())
          for (const OdDgElementPtr& member : inner->members())
            pieces.push_back(member);
        else
          pieces.push_back(piece);
      }
    }
    for (const OdDgElementPtr& piece : pieces)
    {
      // A piece of an exploded cell still names that cell as its owner.
      if (!piece->ownerId().isNull() && !piece->elementId().database())
        piece->setOwnerId(OdDgElementId());
      try
      {
        cell->add(piece.get());
      }
      catch (const OdError&)
      {
        // A piece the cell refuses is left out, as a failed explode is.
      }
    }
    // The explosion stands in for the reference: keeping both would show
    // the shared cell twice.
    for (const OdDgElementId& childId : expanded)
    {
      OdDgElementPtr reference = openForWrite(cell->database(), childId);
      if (!reference.isNull())
        reference->erase(true);
    }
  }
  converter->clearBRepCells();
}

void odDgV7FinishSolidsAndSurfaces(OdDgn7IOModuleImpl*, OdDgDgnV7ToV8Converter* converter)
{
  if (!converter)
    return;
  for (const OdDgElementId& id : converter->solidsAndSurfaces())
  {
    OdDgElementPtr element = openForWrite(nullptr, id);
    if (element.isNull())
      continue;
    if (OdDgSolid::cast(element).get() || OdDgSurface::cast(element).get())
      moveForeignChildrenToOwner(element.get());
  }
  converter->clearSolidsAndSurfaces();
}
