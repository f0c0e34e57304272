#include "extensions/DgXAttributeCreation.h"

#include <algorithm>

#include "elements/DgElement.h"
#include "registry/DgExtensionRegistries.h"
#include "OdError.h"

void OdDgXAttribute::readRawData(const OdBinaryData& data, OdDgDatabase* /*db*/)
{
  setData(std::vector<OdUInt8>(data.begin(), data.end()));
}

void OdDgXAttribute::writeRawData(OdBinaryData& data) const
{
  copyOut(m_data, data);
}

void OdDgXAttribute::copyOut(const std::vector<OdUInt8>& bytes, OdBinaryData& data)
{
  data.resize(static_cast<unsigned>(bytes.size()));
  if (!bytes.empty())
    std::copy(bytes.begin(), bytes.end(), data.asArrayPtr());
}

OdDgXAttributePtr OdDgXAttribute::createForHandler(OdUInt32 handlerId)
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
  return x;
}

OdDgXAttributePtr OdDgXAttribute::createFromRawData(OdUInt32 handlerId, OdUInt32 xAttrId, const OdBinaryData& data,
                                                    OdDgDatabase* db)
{
  OdDgXAttributePtr x = createForHandler(handlerId);
  x->setXAttributeId(xAttrId);
  x->readRawData(data, db);
  return x;
}

namespace
{
OdBinaryData binaryData(const OdUInt8* data, std::size_t size)
{
  OdBinaryData bytes;
  if (data && size)
  {
    bytes.resize(static_cast<unsigned>(size));
    std::copy(data, data + size, bytes.asArrayPtr());
  }
  return bytes;
}
} // namespace

OdDgXAttributePtr odDgCreateXAttribute(OdUInt32 handlerId, OdUInt32 xAttributeId, const OdUInt8* data,
                                       std::size_t size, OdDgDatabase* db)
{
  return OdDgXAttribute::createFromRawData(handlerId, xAttributeId, binaryData(data, size), db);
}

// The element base declares it; its objects are of this kind's classes, and
// only the kinds and what stands on them ask for them. The objects are read
// for the element's database, which kinds that make database objects of
// their data take.
std::vector<OdDgXAttributePtr> OdDgElement::getXAttributeObjects(OdUInt32 handlerId) const
{
  std::vector<OdDgXAttributePtr> out;
  for (const OdDgXAttributeEntry& e : handlerId ? getXAttributes(handlerId) : getAllXAttributes())
    out.push_back(odDgCreateXAttribute(e.handlerId, e.xAttributeId, e.data.data(), e.data.size(), database()));
  return out;
}

void OdDgElement::setXAttributes(OdUInt32 handlerId, const std::vector<OdDgXAttributePtr>& list)
{
  assertWriteEnabled();
  removeXAttributes(handlerId);
  // Through writeRawData, so that kinds whose members changed since their
  // bytes were set store what they hold now.
  for (const OdDgXAttributePtr& x : list)
    if (!x.isNull())
    {
      OdBinaryData bytes;
      x->writeRawData(bytes);
      addXAttribute(handlerId, x->getXAttributeId(), OdDgByteArray(bytes.begin(), bytes.end()));
    }
}

OdUInt32 OdDgElement::addXAttribute(const OdDgXAttribute& xAttribute)
{
  OdBinaryData bytes;
  xAttribute.writeRawData(bytes);
  return addXAttribute(xAttribute.getHandlerId(), xAttribute.getXAttributeId(),
                       OdDgByteArray(bytes.begin(), bytes.end()));
}
