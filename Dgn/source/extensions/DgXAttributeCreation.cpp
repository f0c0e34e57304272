#include "extensions/DgXAttributeCreation.h"

#include "elements/DgElement.h"
#include "registry/DgExtensionRegistries.h"
#include "OdError.h"

OdDgXAttributePtr odDgCreateXAttribute(OdUInt32 handlerId, OdUInt32 xAttributeId, const OdUInt8* data,
                                       std::size_t size)
{
  OdDgXAttributePtr x;
  if (OdDgXAttributeHandlerRegistry* reg = OdDgXAttributeHandlerRegistry::getInstance())
    if (OdRxClass* cls = reg->lookup(handlerId))
    {
      OdRxObjectPtr made = cls->create();
      x = OdDgXAttribute::cast(made.get());
    }
  if (!x)
  {
    if (!OdDgProxyXAttribute::desc())
      throw OdError(eNotInitializedYet);
    OdSmartPtr<OdDgProxyXAttribute> proxy = OdDgProxyXAttribute::createObject();
    proxy->setHandlerId(handlerId);
    x = proxy.get();
  }
  x->setXAttrId(xAttributeId);
  x->setData(std::vector<OdUInt8>(data, data + (data ? size : 0)));
  return x;
}

// The element base declares it; its objects are of this kind's classes, and
// only the kinds and what stands on them ask for them.
std::vector<OdDgXAttributePtr> OdDgElement::getXAttributeObjects(OdUInt32 handlerId) const
{
  std::vector<OdDgXAttributePtr> out;
  for (const OdDgXAttributeEntry& e : handlerId ? getXAttributes(handlerId) : getAllXAttributes())
    out.push_back(odDgCreateXAttribute(e.handlerId, e.xAttributeId, e.data.data(), e.data.size()));
  return out;
}

void OdDgElement::setXAttributes(OdUInt32 handlerId, const std::vector<OdDgXAttributePtr>& list)
{
  assertWriteEnabled();
  removeXAttributes(handlerId);
  for (const OdDgXAttributePtr& x : list)
    if (!x.isNull())
      addXAttribute(handlerId, x->getXAttrId(), x->getData());
}
