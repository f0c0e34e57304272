#include "registry/DgClassRefinement.h"

#include <algorithm>

#include "elements/DgElement.h"
#include "registry/DgElementTypeTable.h"
#include "OdError.h"

namespace
{
OdUInt32 rawChildCount(const OdDgElement& element)
{
  const OdDgByteArray& r = element.recordBytes();
  if (r.size() < OdDgRecord::kHeaderSize)
    return 0;
  try
  {
    OdDgElementHeader header;
    OdByteReader reader(r.data(), r.size());
    header.read(reader);
    return rawComplexChildCount(r.data(), r.size(), header);
  }
  catch (const OdError&)
  {
    return 0;
  }
}
} // namespace

OdDgElementPtr odDgRefineElement(OdDgElement* element, OdUInt32 childCount)
{
  if (!element)
    return OdDgElementPtr();
  const OdDgElementTypeTable* table = OdDgElementTypeTable::getInstance();
  const OdDgKindHooks* hooks = table ? table->kindHooks(element->recordType()) : nullptr;
  return hooks && hooks->refine ? hooks->refine(*element, childCount) : OdDgElementPtr();
}

OdDgElementPtr odDgRefineElement(OdDgElement* element)
{
  return element ? odDgRefineElement(element, rawChildCount(*element)) : OdDgElementPtr();
}

OdDgElementPtr convertElementClass(OdRxClass* cls, OdDgElement* from)
{
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdDgElementPtr to = OdDgElement::cast(cls->create().get());
  if (to.isNull())
    throw OdError(eNotThatKindOfClass);
  to->copyRecordFrom(*from);
  return to;
}

bool odDgHandlersHold(const std::vector<OdUInt32>& handlers, OdUInt32 handler)
{
  return std::find(handlers.begin(), handlers.end(), handler) != handlers.end();
}

void odDgRegisterRefinement(OdDgElementTypeTable& table, OdUInt16 type,
                            OdDgElementPtr (*refine)(OdDgElement& element, OdUInt32 childCount))
{
  OdDgKindHooks hooks;
  hooks.refine = refine;
  table.registerKindHooks(type, hooks);
}
