/*
 * Lays the fill and pattern of an area cell as hatches over the outlines of its members. Fill data
 * is gathered into one DgnCellFill from the cell, then an owning cell, then visible members that
 * are not holes. If that finds anything, the members are converted into the block and the
 * resulting curves become the loops. A solid or gradient hatch comes first and a pattern hatch
 * second, both over the same list of boundary ids, which the solid case edits in between. New
 * hatches stay registered in an ImportedEntities guard until keep(), so a throw on the way takes
 * them out again.
 */
#include "cells/DgnCellImport.h"

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbEntity.h"
#include "OdError.h"
#include "cells/DgAssocRegionElements.h"
#include "cells/DgCellHeaderElements.h"
#include "context/DgnImportContext.h"
#include "context/DgnImportScopes.h"
#include "curves/DgnImportedEntities.h"
#include "database/DgDatabase.h"
#include "elements/DgHatchPatterns.h"
#include "extensions/DgExtensionClasses.h"
#include "fills/DgnHatchFills.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMultilineElements.h"
#include "importer/DgnImporter.h"
#include "polylines/DgnComplexChainImport.h"
#include "registry/DgnCreatedObjects.h"
#include "storage/DgElementIterator.h"
#include "symbology/DgnElementSymbology.h"
#include "viewflags/OdDgnImportViewFlags.h"

namespace TD_DGN_IMPORT
{
namespace
{
constexpr OdInt32 kCellHeaderType = 2;
// Values of getFillType() that are acted on; an element with another value leaves the collected
// fill as it is.
constexpr OdUInt32 kSolidFill = 1;
constexpr OdUInt32 kGradientFill = 2;

const OdDgGraphicsElement* graphicsOf(const OdDgElement* element)
{
  return dynamic_cast<const OdDgGraphicsElement*>(element);
}

// The hole bit of any closed member (shapes, complex shapes, ellipses):
// a hole's fill would cover what it cuts out.
bool isHole(const OdDgGraphicsElement* element)
{
  // The display block is tested first: an element without one counts as no hole.
  return element->displayHeader().hasDisplayBlock() && element->displayHeader().getPropertyBit(15);
}

// Proxy patterns and null entries are dropped here, so the list stays empty and a later source can
// still supply a pattern. What does get in has passed the cast to OdDgHatchPattern, which the
// static_cast in importCellFill relies on.
void appendPattern(const OdDgHatchPatternEntry* entry, DgnCellFill& fill)
{
  if (!entry)
    return;
  const OdDgHatchPattern* pattern = dynamic_cast<const OdDgHatchPattern*>(entry->pattern.get());
  if (pattern && pattern->getType() != OdDgHatchPattern::kProxyPattern)
    fill.patterns.append(entry->pattern);
}


// The records of the cell's members (nested cells' members too) that name
// `oldId` name `newId` instead: after a hatch takes a boundary's id, what
// was recorded for the member must still find the member's outline.
void followIdExchange(const OdDgCellHeaderElement* cell, const OdDbObjectId& oldId, const OdDbObjectId& newId,
                      unsigned depth)
{
  DgnImporter* importer = currentImporter();
  // The depth bound ends the recursion even if cells were nested in a cycle.
  if (!importer || !cell || depth > kMaxCellNesting)
    return;
  OdDgElementIteratorPtr it = cell->createIterator();
  for (; !it->done(); it->step())
  {
    const OdDgElementId id = it->item();
    OdDgnImportPathData record;
    if (importer->getImportedPath(id, record))
    {
      bool changed = false;
      for (unsigned i = 0; i < record.objectIds.size(); ++i)
        if (record.objectIds[i] == oldId)
        {
          record.objectIds[i] = newId;
          changed = true;
        }
      // The record is a local variable, so the edited ids reach the importer only by being set
      // again.
      if (changed)
        importer->setImportedPath(id, record);
    }
    OdDgElementPtr member = id.openObject();
    if (const OdDgCellHeaderElement* nested = dynamic_cast<const OdDgCellHeaderElement*>(member.get()))
      followIdExchange(nested, oldId, newId, depth + 1);
  }
}

// A hatch over the boundaries, one loop each, made complete by `prepare`
// before the block takes it; null without boundaries. A hatch that fails
// after the block took it is taken out again.
template <class Prepare>
OdDbHatchPtr appendBoundaryHatch(const OdDbObjectIdArray& boundaries, bool in3d, OdDbBlockTableRecord* block,
                                 ImportedEntities& added, Prepare prepare)
{
  // The loops are read from the boundary entities, so these must already be in the block.
  OdDbHatchPtr hatch = createHatchFromLoopIds(boundaries, true, in3d);
  if (hatch.isNull())
    return hatch;
  prepare(hatch.get());
  setImportedEntityDefaults(hatch.get(), block);
  added.add(appendImportedEntity(hatch.get(), block));
  return hatch;
}

} // namespace

// Hides the outlines instead of erasing them, because their ids may still be needed as loops:
// after a gradient hatch has hidden them, a pattern hatch is built from the same list.
void setBoundariesInvisible(const OdDbObjectIdArray& ids)
{
  for (const OdDbObjectId& id : ids)
  {
    OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForWrite).get());
    if (entity.isNull())
      continue;
    entity->setVisibility(OdDb::kInvisible);
    // A boundary's vertices are entities of their own: they go with it.
    if (const OdDbPolylineBase* polyline = dynamic_cast<const OdDbPolylineBase*>(entity.get()))
      for (const OdDbObjectId& vertexId : polyline->vertexIds())
      {
        OdDbEntityPtr vertex = OdDbEntity::cast(vertexId.openObject(OdDb::kForWrite).get());
        if (!vertex.isNull())
          vertex->setVisibility(OdDb::kInvisible);
      }
  }
}

// Adds what the element offers to `fill`. The flags say what the caller still lacks, but solid and
// gradient are read together if either is asked for. With a solid colour found and no gradient, a
// later solid member therefore replaces the colour; once both kinds are found, neither is read
// again.
void collectElementFill(const OdDgElement* element, DgnCellFill& fill, bool askFill, bool askGradient,
                        bool askPatterns)
{
  if (!element)
    return;
  if (askFill)
    fill.hasSolid = false;
  const OdDgGraphicsElement* graphics = graphicsOf(element);
  if ((askFill || askGradient) && graphics)
  {
    // Either kind is taken whichever was asked: a later member may replace
    // a fill colour or a gradient found before.
    const OdUInt32 type = graphics->getFillType();
    if (type == kSolidFill)
    {
      fill.hasSolid = true;
      fill.fillColor = getLevelOverrideColor(graphics->getFillColor(), graphics->getLevelId());
    }
    else if (type == kGradientFill)
    {
      fill.hasGradient = true;
      fill.gradient = graphics->getGradientFill();
    }
  }
  if (askPatterns && graphics)
  {
    // A multiline contributes each of its patterns, other elements just their first one.
    if (dynamic_cast<const OdDgMultiline*>(element))
    {
      for (std::size_t i = 0; i < element->getHatchPatternCount(); ++i)
        appendPattern(element->getHatchPatternAt(i), fill);
    }
    else if (element->getHatchPatternCount() > 0)
      appendPattern(element->getHatchPatternAt(0), fill);
  }
}

// Converts the members into `block` and appends the ids of the resulting curves to `boundaryIds`.
// The rest of what the conversion made is erased again, so only outlines remain.
void collectBoundaryEntities(const OdDgElement* cell, OdDbBlockTableRecord* block, OdDbObjectIdArray& boundaryIds)
{
  const OdDgCellHeaderElement* header = dynamic_cast<const OdDgCellHeaderElement*>(cell);
  if (!header || !block)
    return;
  std::size_t present = 0;
  for (OdDbObjectIteratorPtr it = block->newIterator(true, true); !it->done(); it->step())
    ++present;
  {
    // The flag holds only for the member conversions and is restored at the closing brace, also
    // when a member throws.
    DgnImportFlagScope content(isImportingCellElements, setImportingCellElements, true);
    // No filter: hidden members bound the area as much as visible ones.
    OdDgElementIteratorPtr members = header->createIterator();
    for (; !members->done(); members->step())
    {
      OdDgElementPtr member = members->item().openObject();
      if (member.isNull())
        throw OdError(eNotThatKindOfClass);
      // queryX hands over a reference of its own, so the pointer attaches to it without adding
      // another.
      OdRxObjectPtr protocol(member->queryX(OdDgnImportPE::desc()), kOdRxAttach);
      if (OdDgnImportPE* importer = static_cast<OdDgnImportPE*>(protocol.get()))
        importer->convertElement(member.get(), block);
    }
  }
  // The new entities are listed first and sorted after: erasing while
  // walking the block would move the walk.
  OdDbObjectIdArray added;
  std::size_t index = 0;
  // Relies on the block listing new entities after the old ones: with 5 entities present before,
  // indexes 0 to 4 are skipped and 5 onward are new.
  for (OdDbObjectIteratorPtr it = block->newIterator(true, true); !it->done(); it->step())
    if (index++ >= present)
      added.append(it->objectId());
  for (const OdDbObjectId& id : added)
  {
    OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
    if (object.isNull())
      continue;
    // Only curves can serve as loops; texts or block references made from members, for example,
    // are erased.
    if (!object->isKindOf(OdDbHatch::desc()) && object->isKindOf(OdDbCurve::desc()))
      boundaryIds.append(id);
    else
      object->erase(true);
  }
}

template <class CellHeader>
void OdDgnCellHeaderImportPE<CellHeader>::importCellFill(OdDgElement* element, OdDbBlockTableRecord* block,
                                                        bool afterChildren)
{
  const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(element);
  if (!cell || !block)
    return;
  DgnCellFill fill;
  collectElementFill(cell, fill, true, true, true);
  const OdDgGraphicsElement* symbologySource = cell;
  OdDgElementPtr ownerElement;
  if (!cell->ownerId().isNull())
    ownerElement = cell->ownerId().openObject();
  if (!ownerElement.isNull() && ownerElement->getElementType() == kCellHeaderType)
  {
    const bool cellPatterns = !fill.patterns.isEmpty();
    // The owner is asked only for what the cell itself lacks. If the pattern comes from the owner,
    // the owner also becomes the symbology source, which later decides whether the hatches are 3D.
    collectElementFill(ownerElement.get(), fill, !fill.hasSolid, !fill.hasGradient, !cellPatterns);
    if (!cellPatterns && !fill.patterns.isEmpty() && graphicsOf(ownerElement.get()))
      symbologySource = graphicsOf(ownerElement.get());
  }
  // Keeps the first graphic member open, since hatchSymbology below is a bare pointer into it.
  // Holes and invisible members count here too, although they give no fill.
  OdDgElementPtr firstGraphic;
  for (OdDgElementIteratorPtr it = cell->createIterator(); !it->done(); it->step())
  {
    OdDgElementPtr member = it->item().openObject();
    const OdDgGraphicsElement* graphics = graphicsOf(member.get());
    if (!graphics)
      continue;
    if (firstGraphic.isNull())
      firstGraphic = member;
    if (!isHole(graphics) && !graphics->getInvisibleFlag())
      collectElementFill(graphics, fill, !fill.hasSolid, !fill.hasGradient, fill.patterns.isEmpty());
  }
  const OdDgGraphicsElement* hatchSymbology =
      firstGraphic.isNull() ? symbologySource : graphicsOf(firstGraphic.get());

  OdDbObjectIdArray boundaries;
  if (fill.hasSolid || fill.hasGradient || !fill.patterns.isEmpty())
    collectBoundaryEntities(cell, block, boundaries);
  const bool in3d = symbologySource->getPropertyBit11();

  ImportedEntities added;
  bool colorHatch = false;
  if ((fill.hasSolid || fill.hasGradient) && !boundaries.isEmpty())
  {
    OdDbHatchPtr hatch = appendBoundaryHatch(boundaries, in3d, block, added, [&](OdDbHatch* h) {
      if (fill.hasGradient)
        setHatchGradient(h, fill.gradient);
      else
        h->setPattern(OdDbHatch::kPreDefined, L"SOLID");
    });
    if (!hatch.isNull())
    {
      colorHatch = true;
      // Only a gradient or a lone pattern hides the outlines; beside a solid fill they stay
      // visible.
      if (fill.hasGradient)
        setBoundariesInvisible(boundaries);
      else
      {
        // The fill takes the place of the first outline, so that what
        // refers to the member's entity finds the filled area.
        const OdDbObjectId hatchId = hatch->objectId();
        const OdDbObjectId firstBoundary = boundaries[0];
        added.forget(hatchId);
        // Example: hatch 20 and outline 10 change places, so the hatch is now 10 and the outline
        // 20. The guard must then track 10, and boundaries[0] must become 20, or a pattern hatch
        // below would take the solid hatch as its loop. The two false arguments leave extended
        // data and extension dictionaries with their own objects.
        hatch->swapIdWith(firstBoundary, false, false);
        added.add(hatch->objectId());
        boundaries[0] = hatchId;
        followIdExchange(cell, firstBoundary, hatchId, 0);
      }
      applyElementSymbology(hatchSymbology, hatch.get());
      // Comes after the symbology, which would otherwise overwrite the fill colour with the
      // element's own.
      if (fill.hasSolid)
        setEntityColor(cell->database(), hatch.get(), fill.fillColor);
    }
  }

  // Reached when no solid or gradient hatch was made, be it for want of a fill or of usable
  // boundaries. Import mode 1 tries a region first; a null result falls back to the general
  // conversion.
  if (!colorHatch && !afterChildren)
  {
    const OdUInt8 mode = cell->getPropertyBit11() ? get3dShapeImportMode() : get2dShapeImportMode();
    bool done = false;
    if (mode == 1)
      done = !createRegionFromElement(cell, block).isNull();
    if (!done)
    {
      DgnImportFlagScope suppressPatterns(isExplodingCell, setExplodingCell, true);
      baseElementImporter()->convertElement(const_cast<OdDgCellHeaderElement*>(cell), block);
    }
  }

  if (!fill.patterns.isEmpty())
  {
    if (!fill.hasSolid && !fill.hasGradient)
      setBoundariesInvisible(boundaries);
    if (boundaries.isEmpty())
    {
      added.keep();
      return;
    }
    // Only the first collected pattern is laid, even when a multiline supplied several.
    const OdDgHatchPattern* pattern = static_cast<const OdDgHatchPattern*>(fill.patterns[0].get());
    OdDbHatchPtr hatch = appendBoundaryHatch(boundaries, in3d, block, added, [&](OdDbHatch* h) {
      switch (pattern->getType())
      {
      case OdDgHatchPattern::kLinearPattern:
        setHatchFromLinearPattern(h, cell, pattern);
        break;
      case OdDgHatchPattern::kCrossPattern:
        setHatchFromCrossPattern(h, cell, pattern);
        break;
      case OdDgHatchPattern::kDWGPattern:
        setHatchFromDWGPattern(h, cell, pattern);
        break;
      // Symbol patterns pass through here unprepared and are filled in once the hatch is in the
      // block.
      default:
        break;
      }
    });
    const OdDgHatchPattern::PatternType kind = pattern->getType();
    if (!hatch.isNull() && kind != OdDgHatchPattern::kLinearPattern && kind != OdDgHatchPattern::kCrossPattern &&
        kind != OdDgHatchPattern::kDWGPattern && kind != OdDgHatchPattern::kSymbolPattern)
    {
      // A pattern the drawing cannot lay leaves no empty hatch behind.
      added.forget(hatch->objectId());
      hatch->erase(true);
    }
    else if (!hatch.isNull())
    {
      applyElementSymbology(hatchSymbology, hatch.get());
      if (isAssocRegion(symbologySource))
        setEntityVisibility(symbologySource, hatch.get());
      // The symbol cell's colour and lines replace the symbology just
      // given, so the symbol pattern comes after it; it needs the hatch in
      // the block (its fallback places a block reference beside it).
      if (kind == OdDgHatchPattern::kSymbolPattern)
      {
        setHatchFromSymbolPattern(hatch.get(), symbologySource, pattern, block);
        // The symbol step may erase the hatch itself; the guard must then let go of its id.
        if (hatch->isErased())
          added.forget(hatch->objectId());
      }
    }
  }
  added.keep();
}

// The member template is defined in this source file, so both cell header classes are instantiated
// here for callers elsewhere to link against.
template void OdDgnCellHeaderImportPE<OdDgCellHeader2d>::importCellFill(OdDgElement*, OdDbBlockTableRecord*, bool);
template void OdDgnCellHeaderImportPE<OdDgCellHeader3d>::importCellFill(OdDgElement*, OdDbBlockTableRecord*, bool);
} // namespace TD_DGN_IMPORT
