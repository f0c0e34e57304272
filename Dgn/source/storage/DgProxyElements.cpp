#include "storage/DgProxyElements.h"

#include <algorithm>

#include "registry/DgElementTypeTable.h"
#include "extensions/DgExtensionClasses.h"
#include "OdError.h"
#include "cells/DgCellHeaderElements.h"
#include "extensions/DgExtendedGraphicsElement.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgProxyElementGraphicsCachePE, OdRxObject)

OdDgByteArray odDgProxyElementData(const OdDgElement* element)
{
  if (!element)
    return OdDgByteArray();
  const OdDgByteArray& record = element->recordBytes();
  const OdDgElementHeader& header = element->header();
  const OdUInt64 start = header.headSize();
  const OdUInt64 end = std::min<OdUInt64>(header.attributeStart(), record.size());
  if (end <= start)
    return OdDgByteArray();
  return OdDgByteArray(record.begin() + static_cast<std::ptrdiff_t>(start),
                       record.begin() + static_cast<std::ptrdiff_t>(end));
}

bool odDgHasGraphicsCache(const OdDgElement* element)
{
  return element && element->hasGeometryCache();
}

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
  const OdDgCellHeaderElement* own = dynamic_cast<const OdDgCellHeaderElement*>(cell.get());
  if (!own)
    return OdSmartPtr<OdDgCellHeader3d>();
  OdDgElementPtr copy = own->clone();
  OdDgCellHeader3d* typed = dynamic_cast<OdDgCellHeader3d*>(copy.get());
  if (!typed)
    throw OdError_NotThatKindOfClass(copy.isNull() ? nullptr : copy->isA(), OdDgCellHeader3d::desc());
  return OdSmartPtr<OdDgCellHeader3d>(typed);
}

bool OdDgProxyElementGraphicsCachePE::cacheHasBRepData(const OdDgElement* element) const
{
  const OdDgElementPtr cell = cacheCellOf(element);
  return !cell.isNull() && carriesBRep(*cell, 0);
}

void odDgRegisterProxyGraphicsCacheExtension(std::vector<std::function<void()>>& undo)
{
  OdDgProxyElementGraphicsCachePE::rxInit();
  undo.push_back([] { OdDgProxyElementGraphicsCachePE::rxUninit(); });
  for (OdRxClass* (*cls)() : {&OdDgProxyGraphicsElement::desc, &OdDgComplexProxyGraphicsElement::desc,
                              &OdDgExtendedGraphicsElement::desc})
  {
    cls()->addX(OdDgProxyElementGraphicsCachePE::desc(), &instance());
    undo.push_back([cls] {
      if (cls() && OdDgProxyElementGraphicsCachePE::desc())
        cls()->delX(OdDgProxyElementGraphicsCachePE::desc());
    });
  }
}

OdDgElementPtr odDgCreateElementForKey(const OdDgRecordKey& key)
{
  OdDgElementPtr element;
  OdDgElementTypeTable* table = OdDgElementTypeTable::getInstance();
  if (!table)
    throw OdError(eNotInitializedYet);
  const OdUInt32 column = odDgElementColumn(key.header.type, key.subtype, key.threeD);
  if (OdRxClass* cls = table->lookup(key.header.type, column))
  {
    OdRxObjectPtr obj = cls->create();
    element = OdDgElement::cast(obj.get());
  }
  if (element.isNull())
  {
    // No class for the record: a proxy keeps it whole.
    OdRxClass* proxy = nullptr;
    if (key.header.isComplex())
      proxy = key.header.isGraphic() ? OdDgComplexProxyGraphicsElement::desc() : OdDgComplexProxyElement::desc();
    else
      proxy = key.header.isGraphic() ? OdDgProxyGraphicsElement::desc() : OdDgProxyElement::desc();
    if (!proxy)
      throw OdError(eNotInitializedYet);
    element = OdDgElement::cast(proxy->create().get());
    if (element.isNull())
      throw OdError(eNotThatKindOfClass);
  }
  return element;
}
