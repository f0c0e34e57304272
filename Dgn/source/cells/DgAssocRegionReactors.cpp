// The item reactors that keep derived geometry in step: region reactors on
// the boundary elements of associative regions (and on the area a region
// owns), grouped-hole reactors on the members of grouped-hole cells. They
// hold ids, never pointers, so that a reactor keeps nothing alive and an
// erased owner simply makes it do nothing.
#include "elements/DgElement.h"
#include "elements/DgGsModelNotify.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "database/DgDatabase.h"
#include "elements/DgPoolLock.h"
#include "OdRxObjectImpl.h"
#include "cells/DgAssocRegionElements.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgCurveElement.h"
#include "storage/DgReactorSite.h"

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
Reactor* findIn(const std::vector<OdDgElementReactorPtr>& reactors, const OdDgElementId& owner, Owner ownerOf)
{
  for (const OdDgElementReactorPtr& r : reactors)
    if (Reactor* typed = dynamic_cast<Reactor*>(r.get()))
      if (ownerOf(*typed) == owner)
        return typed;
  return nullptr;
}

// Gives the element a reactor of class Reactor for `owner` unless it has
// one; `setUp` stores the owner (and whatever else the class needs).
template <class Reactor, class Owner, class SetUp>
void attachOnce(const OdDgElementId& elementId, const OdDgElementId& owner, Owner ownerOf, SetUp setUp)
{
  if (elementId.isNull() || owner.isNull())
    return;
  OdDgReactorSite site(elementId, false);
  if (findIn<Reactor>(site.reactors(), owner, ownerOf))
    return;
  OdSmartPtr<Reactor> r = OdRxObjectImpl<Reactor>::createObject();
  setUp(*r);
  site.add(r.get());
}

template <class Reactor, class Owner>
void detachFirst(const OdDgElementId& elementId, const OdDgElementId& owner, Owner ownerOf)
{
  if (elementId.isNull() || owner.isNull())
    return;
  OdDgReactorSite site(elementId, false);
  // The copy holds the reactor while the list lets it go.
  const std::vector<OdDgElementReactorPtr> reactors = site.reactors();
  if (Reactor* r = findIn<Reactor>(reactors, owner, ownerOf))
    site.remove(r);
}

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

// While the database collects deferred updates the region is registered
// (once) instead of recalculated: several boundaries closed at the end of
// one transaction then rebuild it once, from all of their new shapes.
void recalculateOrDefer(OdDgElement& region)
{
  OdDgDatabase* db = region.database();
  const OdDgElementId id = region.elementId();
  if (db && db->isCollectingDeferredUpdates() && id.getHandle() != 0)
  {
    const auto slot = db->findDeferredUpdateSlot(id);
    if (!db->isDeferredUpdateSlotOf(slot, id))
      db->addDeferredUpdate(slot, id);
    return;
  }
  recalculateOf(region);
}

// The pass opens the region after the transaction has closed it: it is
// opened for write here for the recalculation and given back as found.
void deferredRecalculation(const OdDgElementId& id)
{
  if (id.isNull() || id.isErased())
    return;
  OdDgDatabase* db = id.database();
  OdDgElementPtr region = db ? db->openForWrite(id) : id.openObject();
  if (region.isNull() || !(region->isKindOf(OdDgAssocRegion2d::desc()) || region->isKindOf(OdDgAssocRegion3d::desc())))
    return;
  struct WriteScope
  {
    OdDgElement& element;
    OdDgOpenMode was;
    ~WriteScope()
    {
      if (was != kDgForWrite)
        element.setOpenMode(was);
    }
  } scope{*region, region->openMode()};
  if (scope.was != kDgForWrite)
    region->setOpenMode(kDgForWrite);
  recalculateOf(*region);
}
} // namespace

void OdDgAssocRegion2d::deferredUpdate()
{
  deferredRecalculation(elementId());
}

void OdDgAssocRegion3d::deferredUpdate()
{
  deferredRecalculation(elementId());
}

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
  odDgTellGsModelModified(region.get());
  recalculateOrDefer(*region);
}

void OdDgAssocRegionItemReactor::modifiedGraphics(const OdDgElement* element)
{
  if (!m_boundaryChanged || !element || !element->isKindOf(OdDgGraphicsElement::desc()))
    return;
  OdDgElementPtr region = regionForWrite(m_regionId);
  if (region.isNull())
    return;
  region->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
  odDgTellGsModelModified(region.get());
  recalculateOrDefer(*region);
}

void OdDgGroupedHoleItemReactor::modifiedGraphics(const OdDgElement* element)
{
  if (!element || !element->isKindOf(OdDgGraphicsElement::desc()))
    return;
  OdDgElementPtr cell = openOwnerForWrite(m_cellId);
  OdDgCellHeaderElement* header = dynamic_cast<OdDgCellHeaderElement*>(cell.get());
  if (!header)
    return;
  // Through the cell's own flag setter: a region the cell bounds is armed
  // by it, and so recalculates when the cell's change reaches it.
  header->markGraphicsChanged(true);
  odDgDropGroupedHoleShell(*cell);
}

void odDgAttachAssocRegionItemReactor(const OdDgElementId& elementId, const OdDgElementId& regionId)
{
  attachOnce<OdDgAssocRegionItemReactor>(elementId, regionId, regionOf, [&](OdDgAssocRegionItemReactor& r) {
    r.setRegionId(regionId);
    r.setArmed(false);
  });
}

void odDgDetachAssocRegionItemReactor(const OdDgElementId& elementId, const OdDgElementId& regionId)
{
  detachFirst<OdDgAssocRegionItemReactor>(elementId, regionId, regionOf);
}

void odDgAttachGroupedHoleItemReactor(const OdDgElementId& elementId, const OdDgElementId& cellId)
{
  attachOnce<OdDgGroupedHoleItemReactor>(elementId, cellId, cellOf,
                                         [&](OdDgGroupedHoleItemReactor& r) { r.setCellId(cellId); });
}

void odDgDetachGroupedHoleItemReactor(const OdDgElementId& elementId, const OdDgElementId& cellId)
{
  detachFirst<OdDgGroupedHoleItemReactor>(elementId, cellId, cellOf);
}

void odDgArmRegionChildReactors(const OdDgElement& region)
{
  for (const OdDgElementId& id : region.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    const OdDgReactorSite site(id, true);
    for (const OdDgElementReactorPtr& r : site.reactors())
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
