/*
 * Answers queries about an element's geometry cache through one shared extension object, either
 * testing the cache cell or handing out a copy of it. The queries that need the cell fetch it
 * through cacheCellOf, which builds a pending cache first, so asking can change the element's
 * record. Registration initialises the class, installs copyCacheCell as the hook for copying cache
 * cells and attaches the object to three element classes. Each of these steps pushes its own undo
 * entry as soon as it is done.
 */
#include "cells/DgProxyGraphicsCache.h"

#include "OdError.h"
#include "cells/DgCellHeaderElements.h"
#include "elements/DgElementHooks.h"
#include "extensions/DgExtendedGraphicsElement.h"
#include "extensions/DgExtensionClasses.h"
#include "storage/DgProxyElements.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgProxyElementGraphicsCachePE, OdRxObject)

namespace
{
// The element's cache cell, built first when it is still pending.
OdDgElementPtr cacheCellOf(const OdDgElement* element)
{
  if (!element || !element->hasGeometryCache())
    return OdDgElementPtr();
  OdDgElement* record = const_cast<OdDgElement*>(element);
  record->buildGeometryCacheElements(record);
  return record->getGeometryCacheCell();
}

bool carriesBRep(const OdDgElement& element, int depth)
{
  // The linkage test comes before the depth limit: an element at depth 65 is still tested itself,
  // but its members are no longer visited.
  if (element.hasLinkage(OdDgBrepLinkage::kPrimaryId))
    return true;
  const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(&element);
  if (!cell || depth > 64)
    return false;
  for (const OdDgElementPtr& member : cell->members(false))
    if (!member.isNull() && carriesBRep(*member, depth + 1))
      return true;
  return false;
}

// A separate copy of a cache cell: what getGraphicsCache hands out and
// what a cloned proxy draws.
OdDgElementPtr copyCacheCell(const OdDgElement& cell)
{
  // A 2D cell passes this first test as well; the check on the clone then lets only a 3D cell
  // through.
  const OdDgCellHeaderElement* own = dynamic_cast<const OdDgCellHeaderElement*>(&cell);
  if (!own)
    throw OdError_NotThatKindOfClass(cell.isA(), OdDgCellHeader3d::desc());
  OdDgElementPtr copy = own->clone();
  if (!dynamic_cast<OdDgCellHeader3d*>(copy.get()))
    throw OdError_NotThatKindOfClass(copy.isNull() ? nullptr : copy->isA(), OdDgCellHeader3d::desc());
  return copy;
}

OdDgProxyElementGraphicsCachePE& instance()
{
  static OdDgProxyElementGraphicsCachePE pe;
  return pe;
}
} // namespace

bool OdDgProxyElementGraphicsCachePE::hasGraphicsCache(const OdDgElement* element) const
{
  return odDgHasGraphicsCache(element);
}

OdSmartPtr<OdDgCellHeader3d> OdDgProxyElementGraphicsCachePE::getGraphicsCache(const OdDgElement* element) const
{
  const OdDgElementPtr cell = cacheCellOf(element);
  // A cache that is no cell ends here with null, where copyCacheCell would throw.
  if (!dynamic_cast<const OdDgCellHeaderElement*>(cell.get()))
    return OdSmartPtr<OdDgCellHeader3d>();
  const OdDgElementPtr copy = copyCacheCell(*cell);
  return OdSmartPtr<OdDgCellHeader3d>(static_cast<OdDgCellHeader3d*>(copy.get()));
}

bool OdDgProxyElementGraphicsCachePE::cacheHasBRepData(const OdDgElement* element) const
{
  const OdDgElementPtr cell = cacheCellOf(element);
  return !cell.isNull() && carriesBRep(*cell, 0);
}

bool OdDgProxyElementGraphicsCachePE::isSmartSolidCache(const OdDgElement* element) const
{
  return cacheHasBRepData(element);
}

OdSmartPtr<OdDgCellHeader3d> OdDgProxyElementGraphicsCachePE::getCacheCell(const OdDgElement* element) const
{
  return getGraphicsCache(element);
}

void odDgRegisterProxyGraphicsCacheExtension(std::vector<std::function<void()>>& undo)
{
  OdDgProxyElementGraphicsCachePE::rxInit();
  undo.push_back([] { OdDgProxyElementGraphicsCachePE::rxUninit(); });
  odDgElementHooks().copyGeometryCacheCell = &copyCacheCell;
  undo.push_back([] { odDgElementHooks().copyGeometryCacheCell = nullptr; });
  for (OdRxClass* (*cls)() : {&OdDgProxyGraphicsElement::desc, &OdDgComplexProxyGraphicsElement::desc,
                              &OdDgExtendedGraphicsElement::desc})
  {
    cls()->addX(OdDgProxyElementGraphicsCachePE::desc(), &instance());
    undo.push_back([cls] {
      // Both descriptors are asked for again when the entry runs, since either may be gone by
      // then, depending on the order of the undo calls.
      if (cls() && OdDgProxyElementGraphicsCachePE::desc())
        cls()->delX(OdDgProxyElementGraphicsCachePE::desc());
    });
  }
}

