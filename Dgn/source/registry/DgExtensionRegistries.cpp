#include "registry/DgExtensionRegistries.h"

#include <memory>

#include "OdByteReader.h"
#include "OdError.h"

namespace
{
std::unique_ptr<OdDgXAttributeHandlerRegistry> g_xattr;
std::unique_ptr<OdDgLinkageCreatorRegistry> g_creators;
OdDgExtensionMakers g_makers;
} // namespace

OdDgXAttributeHandlerRegistry* OdDgXAttributeHandlerRegistry::getInstance()
{
  return g_xattr.get();
}

OdRxClassPtr OdDgXAttributeHandlerRegistry::setClass(OdUInt32 handlerId, OdRxClass* cls)
{
  auto it = m_classes.find(handlerId);
  OdRxClassPtr previous = it == m_classes.end() ? OdRxClassPtr() : it->second;
  if (!cls)
  {
    if (it != m_classes.end())
      m_classes.erase(it);
    return previous;
  }
  if (g_makers.xAttributeBase && !cls->isDerivedFrom(g_makers.xAttributeBase()))
    throw OdError(eNotThatKindOfClass);
  m_classes[handlerId] = cls;
  return previous;
}

OdRxClass* OdDgXAttributeHandlerRegistry::lookup(OdUInt32 handlerId) const
{
  auto it = m_classes.find(handlerId);
  return it == m_classes.end() ? nullptr : it->second.get();
}

OdDgLinkageCreatorRegistry* OdDgLinkageCreatorRegistry::getInstance()
{
  return g_creators.get();
}

void OdDgLinkageCreatorRegistry::add(OdUInt16 primaryId, OdDgLinkageCreatorFn creator)
{
  if (!creator)
    m_creators.erase(primaryId);
  else
    m_creators[primaryId] = creator;
}

OdDgLinkageCreatorFn OdDgLinkageCreatorRegistry::lookup(OdUInt16 primaryId) const
{
  auto it = m_creators.find(primaryId);
  return it == m_creators.end() ? nullptr : it->second;
}

OdDgAttributeLinkagePtr odDgCreateLinkage(const OdUInt8* bytes, std::size_t size)
{
  if (!bytes || size < 4)
    return OdDgAttributeLinkagePtr();
  const OdByteReader r(bytes, size);
  const OdUInt16 word = r.u16At(0);
  // Without user data the second word is data, not an id.
  const OdUInt16 id = (word & OdDgLinkageHeader::kUserData) ? r.u16At(2) : 0;
  if (OdDgLinkageCreatorRegistry* reg = OdDgLinkageCreatorRegistry::getInstance())
    if (OdDgLinkageCreatorFn creator = reg->lookup(id))
      if (OdDgAttributeLinkagePtr made = creator(id, bytes, size))
        return made;
  // A proxy reads no fields, so it takes any linkage of 4 bytes or more;
  // before any module start there is no maker of one.
  if (!g_makers.proxyLinkage)
    return OdDgAttributeLinkagePtr();
  return g_makers.proxyLinkage(id, bytes, size);
}

void odDgStartExtensionRegistries(const OdDgExtensionMakers& makers)
{
  g_makers = makers;
  g_xattr.reset(new OdDgXAttributeHandlerRegistry());
  g_creators.reset(new OdDgLinkageCreatorRegistry());
}

void odDgStopExtensionRegistries()
{
  g_xattr.reset();
  g_creators.reset();
}
