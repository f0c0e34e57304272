/*
 * Builds a new, empty element for a record key through the type table, falling back to a proxy,
 * and answers two questions about an existing element from its header and record bytes. The
 * functions keep no state of their own, but creation needs the type table to be up first.
 */
#include "storage/DgProxyElements.h"

#include <algorithm>

#include "registry/DgElementTypeTable.h"
#include "OdError.h"

OdDgByteArray odDgProxyElementData(const OdDgElement* element)
{
  if (!element)
    return OdDgByteArray();
  const OdDgByteArray& record = element->recordBytes();
  const OdDgElementHeader& header = element->header();
  const OdUInt64 start = header.headSize();
  // Capping at the record size keeps the copy in bounds: with a 100-byte head, linkages said to
  // start at 5000 and a 300-byte record, bytes 100 to 299 are copied.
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

OdDgElementPtr createElementForKey(const OdDgRecordKey& key)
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
  // Null here means the table named no class, or what its class created did not cast to an
  // element.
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
