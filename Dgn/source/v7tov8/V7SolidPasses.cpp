// The steps after the walk that reshape complex elements: shared cells in
// B-rep cells replaced by what they show, and the children a V8 solid or
// surface cannot hold moved out to the solid's owner.
#include "v7tov8/V7ToV8Converter.h"

#include "OdError.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "solids/DgSurfaceSolid.h"
#include "v7io/IsffComplexity.h"

namespace
{
OdDgElementPtr openForWrite(OdDgDatabase* database, const OdDgElementId& id)
{
  if (id.isNull())
    return OdDgElementPtr();
  OdDgDatabase* db = id.database() ? id.database() : database;
  return db ? db->openForWrite(id) : id.openObject();
}
} // namespace

// Children of a solid or surface that V8 keeps elsewhere go to the solid's
// owner, after it; a solid without an owner keeps them.
void OdDgDgnV7ToV8Converter::moveForeignChildrenToOwner(OdDgElement* solid)
{
  if (solid->storedOwnerId().isNull())
    return;
  OdDgElementPtr owner = openForWrite(solid->database(), solid->storedOwnerId());
  const Complexity_extension* complexity = owner.isNull() ? nullptr : odIsffComplexityOf(owner.get());
  if (!complexity)
    return;
  std::vector<OdDgElementId> foreign;
  for (const OdDgElementId& id : solid->childIds())
  {
    OdDgElementPtr child = id.openObject();
    if (!child.isNull() && !canStayInSolid(child.get()))
      foreign.push_back(id);
  }
  for (const OdDgElementId& id : foreign)
  {
    OdDgElementPtr child = openForWrite(solid->database(), id);
    if (child.isNull())
      continue;
    solid->removeChildId(id);
    child->storeOwnerId(OdDgElementId());
    complexity->addComponent(owner.get(), child);
  }
}

void OdDgDgnV7ToV8Converter::expandSharedCellsInCells(OdDgn7IOModuleImpl*, OdDgDgnV7ToV8Converter* converter)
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
    std::vector<OdDgElementPtr> parts;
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
        OdDgElementPtr part = OdDgElement::cast(object);
        if (part.isNull())
          continue;
        if (OdDgCellHeader3d* inner = OdDgCellHeader3d::cast(part).get())
          for (const OdDgElementPtr& member : inner->members())
            parts.push_back(member);
        else
          parts.push_back(part);
      }
    }
    for (const OdDgElementPtr& part : parts)
    {
      // An element of an exploded cell still names that cell as its owner.
      if (!part->storedOwnerId().isNull() && !part->elementId().database())
        part->storeOwnerId(OdDgElementId());
      try
      {
        cell->add(part.get());
      }
      catch (const OdError&)
      {
        // An element the cell refuses is left out, as a failed explode is.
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

void OdDgDgnV7ToV8Converter::moveForeignChildrenOutOfSolids(OdDgn7IOModuleImpl*, OdDgDgnV7ToV8Converter* converter)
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
