// The item reactors that keep derived geometry in step: region reactors on
// the boundary elements of associative regions (and on the area a region
// owns), grouped-hole reactors on the members of grouped-hole cells. They
// hold ids, never pointers, so that a reactor keeps nothing alive and an
// erased owner simply makes it do nothing.
#include "elements/DgElement.h"

#include <algorithm>

#include "database/DgDatabase.h"
#include "OdRxObjectImpl.h"
#include "cells/DgAssocRegionElements.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgCurveElement.h"

namespace
{
// The owner an id names, open for write (recorded for undo inside a
// transaction); null for a null or erased id or one that does not open.
OdDgElementPtr openOwnerForWrite(const OdDgElementId& id)
{
  if (id.isNull() || id.isErased())
    return OdDgElementPtr();
  OdDgDatabase* db = id.database();
  OdDgElementPtr e = db ? db->openForWrite(id) : id.openObject();
  if (!e.isNull() && e->openMode() == kDgForRead)
    return OdDgElementPtr();
  return e;
}

template <class Reactor, class Owner>
Reactor* findOn(const OdDgElement& e, const OdDgElementId& owner, Owner ownerOf)
{
  std::vector<OdDgElementReactorPtr> reactors;
  e.getReactors(reactors);
  for (const OdDgElementReactorPtr& r : reactors)
    if (Reactor* typed = dynamic_cast<Reactor*>(r.get()))
      if (ownerOf(*typed) == owner)
        return typed;
  return nullptr;
}

// The element an id names, restored first when it is still unloaded. An
// erased element is left alone: it keeps its reactors, so that the region
// hears when it comes back.
OdDgElementPtr elementOf(const OdDgElementId& id) { return id.openObject(); }

OdDgElementId regionOf(const OdDgAssocRegionItemReactor& r) { return r.getRegionId(); }
OdDgElementId cellOf(const OdDgGroupedHoleItemReactor& r) { return r.getCellId(); }

// The region a region reactor serves, open for write, when it is one.
OdDgElementPtr regionForWrite(const OdDgElementId& id)
{
  OdDgElementPtr region = openOwnerForWrite(id);
  if (region.isNull() || !(region->isKindOf(OdDgAssocRegion2d::desc()) || region->isKindOf(OdDgAssocRegion3d::desc())))
    return OdDgElementPtr();
  return region;
}

std::vector<OdDgElementId> boundariesOf(OdDgElement& region)
{
  if (OdDgAssocRegion2d* r2 = dynamic_cast<OdDgAssocRegion2d*>(&region))
    return r2->getBoundaryIds();
  return static_cast<OdDgAssocRegion3d&>(region).getBoundaryIds();
}
void setBoundariesOf(OdDgElement& region, const std::vector<OdDgElementId>& ids)
{
  if (OdDgAssocRegion2d* r2 = dynamic_cast<OdDgAssocRegion2d*>(&region))
    r2->setBoundaryIds(ids);
  else
    static_cast<OdDgAssocRegion3d&>(region).setBoundaryIds(ids);
}
bool recalculateOf(OdDgElement& region)
{
  if (OdDgAssocRegion2d* r2 = dynamic_cast<OdDgAssocRegion2d*>(&region))
    return r2->recalculate();
  return static_cast<OdDgAssocRegion3d&>(region).recalculate();
}
} // namespace

void OdDgAssocRegionItemReactor::erased(const OdDgElement* element, bool erasing)
{
  if (!element || !element->isKindOf(OdDgGraphicsElement::desc()))
    return;
  OdDgElementPtr region = regionForWrite(m_regionId);
  if (region.isNull())
    return;
  std::vector<OdDgElementId> ids = boundariesOf(*region);
  const OdDgElementId self = element->elementId();
  auto at = std::find(ids.begin(), ids.end(), self);
  if (erasing)
  {
    if (at == ids.end())
      return;
    ids.erase(at);
  }
  else
  {
    if (at != ids.end())
      return;
    ids.push_back(self);
  }
  setBoundariesOf(*region, ids);
  region->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
  recalculateOf(*region);
}

void OdDgAssocRegionItemReactor::modifiedGraphics(const OdDgElement* element)
{
  if (!m_boundaryChanged || !element || !element->isKindOf(OdDgGraphicsElement::desc()))
    return;
  OdDgElementPtr region = regionForWrite(m_regionId);
  if (region.isNull())
    return;
  region->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
  recalculateOf(*region);
}

void OdDgGroupedHoleItemReactor::modifiedGraphics(const OdDgElement* element)
{
  if (!element || !element->isKindOf(OdDgGraphicsElement::desc()))
    return;
  OdDgElementPtr cell = openOwnerForWrite(m_cellId);
  if (cell.isNull() || !cell->isKindOf(OdDgCellHeaderElement::desc()))
    return;
  cell->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
  odDgDropGroupedHoleShell(*cell);
}

void odDgAttachAssocRegionItemReactor(const OdDgElementId& elementId, const OdDgElementId& regionId)
{
  if (elementId.isNull() || regionId.isNull())
    return;
  OdDgElementPtr e = elementOf(elementId);
  if (e.isNull() || findOn<OdDgAssocRegionItemReactor>(*e, regionId, regionOf))
    return;
  OdSmartPtr<OdDgAssocRegionItemReactor> r = OdRxObjectImpl<OdDgAssocRegionItemReactor>::createObject();
  r->setRegionId(regionId);
  r->setArmed(false);
  e->addReactor(r.get());
}

void odDgDetachAssocRegionItemReactor(const OdDgElementId& elementId, const OdDgElementId& regionId)
{
  if (elementId.isNull() || regionId.isNull())
    return;
  OdDgElementPtr e = elementOf(elementId);
  if (e.isNull())
    return;
  if (OdDgAssocRegionItemReactor* r = findOn<OdDgAssocRegionItemReactor>(*e, regionId, regionOf))
    e->removeReactor(r);
}

void odDgAttachGroupedHoleItemReactor(const OdDgElementId& elementId, const OdDgElementId& cellId)
{
  if (elementId.isNull() || cellId.isNull())
    return;
  OdDgElementPtr e = elementOf(elementId);
  if (e.isNull() || findOn<OdDgGroupedHoleItemReactor>(*e, cellId, cellOf))
    return;
  OdSmartPtr<OdDgGroupedHoleItemReactor> r = OdRxObjectImpl<OdDgGroupedHoleItemReactor>::createObject();
  r->setCellId(cellId);
  e->addReactor(r.get());
}

void odDgDetachGroupedHoleItemReactor(const OdDgElementId& elementId, const OdDgElementId& cellId)
{
  if (elementId.isNull() || cellId.isNull())
    return;
  OdDgElementPtr e = elementOf(elementId);
  if (e.isNull())
    return;
  if (OdDgGroupedHoleItemReactor* r = findOn<OdDgGroupedHoleItemReactor>(*e, cellId, cellOf))
    e->removeReactor(r);
}

void odDgArmRegionChildReactors(const OdDgElement& region)
{
  for (const OdDgElementId& id : region.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (child.isNull())
      continue;
    std::vector<OdDgElementReactorPtr> reactors;
    child->getReactors(reactors);
    for (const OdDgElementReactorPtr& r : reactors)
      if (auto* typed = dynamic_cast<OdDgAssocRegionItemReactor*>(r.get()))
      {
        typed->setArmed(true);
        break;
      }
  }
}

void odDgAttachGroupedHoleReactors(const OdDgCellHeaderElement& cell)
{
  const OdDgElementId cellId = cell.elementId();
  if (cellId.isNull() || cellId.getHandle() == 0 || !cell.isGroupedHole())
    return;
  // A copy: attaching opens members, which must not disturb the walk.
  const std::vector<OdDgElementId> members = cell.childIds();
  for (const OdDgElementId& id : members)
    if (!id.isNull() && !id.isErased())
      odDgAttachGroupedHoleItemReactor(id, cellId);
}
