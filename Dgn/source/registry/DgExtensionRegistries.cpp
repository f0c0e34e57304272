/*
 * Holds the two id registries as file-level objects that exist between
 * odDgStartExtensionRegistries and odDgStopExtensionRegistries, and turns raw linkage bytes into
 * objects. The static register calls go through instance(), which throws outside that span, while
 * odDgCreateLinkage goes through getInstance(), so a missing registry only means that no creator
 * is asked. Registered creators come first and the maker in g_makers is the fallback. Nothing here
 * locks, so entries must not change while other threads look them up.
 */
#include "registry/DgExtensionRegistries.h"

#include <memory>

#include "OdByteReader.h"
#include "OdError.h"

namespace
{
std::unique_ptr<OdDgXAttributeHandlerRegistry> g_xattr;
std::unique_ptr<OdDgLinkageCreatorRegistry> g_creators;
// Outlives the registries: stopping leaves it set, so proxies can still be made between a stop and
// the next start.
OdDgExtensionMakers g_makers;
} // namespace

OdDgXAttributeHandlerRegistry* OdDgXAttributeHandlerRegistry::getInstance()
{
  return g_xattr.get();
}

OdDgXAttributeHandlerRegistry& OdDgXAttributeHandlerRegistry::instance()
{
  if (!g_xattr)
    throw OdError(eNotInitializedYet);
  return *g_xattr;
}

OdRxClassPtr OdDgXAttributeHandlerRegistry::registerClass(OdUInt32 handlerId, OdRxClass* cls)
{
  return instance().setClass(handlerId, cls);
}

OdRxClassPtr OdDgXAttributeHandlerRegistry::setClass(OdUInt32 handlerId, OdRxClass* cls)
{
  auto it = m_classes.find(handlerId);
  // Held by smart pointer before the map changes, so the answer does not depend on the entry that
  // is about to go.
  OdRxClassPtr previous = it == m_classes.end() ? OdRxClassPtr() : it->second;
  if (!cls)
  {
    if (it != m_classes.end())
      m_classes.erase(it);
    return previous;
  }
  // Checked before the map is touched, so a refusal leaves the old entry; with no base maker
  // given, the check is skipped.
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

OdDgLinkageCreatorRegistry& OdDgLinkageCreatorRegistry::instance()
{
  if (!g_creators)
    throw OdError(eNotInitializedYet);
  return *g_creators;
}

OdDgLinkageCreatorFn OdDgLinkageCreatorRegistry::registerCreator(OdUInt16 primaryId, OdDgLinkageCreatorFn creator)
{
  return instance().setCreator(primaryId, creator);
}

OdDgLinkageCreatorFn OdDgLinkageCreatorRegistry::setCreator(OdUInt16 primaryId, OdDgLinkageCreatorFn creator)
{
  auto it = m_creators.find(primaryId);
  const OdDgLinkageCreatorFn previous = it == m_creators.end() ? nullptr : it->second;
  if (!creator)
  {
    if (it != m_creators.end())
      m_creators.erase(it);
  }
  else if (it != m_creators.end())
    it->second = creator;
  else
    m_creators.emplace(primaryId, creator);
  return previous;
}

OdDgLinkageCreatorFn OdDgLinkageCreatorRegistry::lookup(OdUInt16 primaryId) const
{
  auto it = m_creators.find(primaryId);
  return it == m_creators.end() ? nullptr : it->second;
}

OdDgAttributeLinkagePtr odDgCreateLinkage(const OdUInt8* bytes, std::size_t size)
{
  // The two words read below need 4 bytes; unlike the overload with an id, shorter input gives
  // null, not an empty proxy.
  if (!bytes || size < 4)
    return OdDgAttributeLinkagePtr();
  const OdByteReader r(bytes, size);
  const OdUInt16 word = r.u16At(0);
  // Without user data the second word is data, not an id.
  const OdUInt16 id = (word & OdDgLinkageHeader::kUserData) ? r.u16At(2) : 0;
  return odDgCreateLinkage(id, bytes, size);
}

OdDgAttributeLinkagePtr odDgCreateLinkage(OdUInt16 primaryId, const OdUInt8* bytes, std::size_t size)
{
  if (!bytes)
    size = 0;
  // A creator reads any whole header; what it refuses becomes a proxy.
  if (size >= 4)
    if (OdDgLinkageCreatorRegistry* reg = OdDgLinkageCreatorRegistry::getInstance())
      if (OdDgLinkageCreatorFn creator = reg->lookup(primaryId))
        if (OdDgAttributeLinkagePtr made = creator(primaryId, bytes, size))
          return made;
  // A proxy reads no fields, so it takes any linkage; before any module
  // start there is no maker of one.
  if (!g_makers.proxyLinkage)
    return OdDgAttributeLinkagePtr();
  // Size 4 passes the bare header on; size 3 becomes null and 0, so the maker is not handed a
  // partial header.
  return g_makers.proxyLinkage(primaryId, size >= 4 ? bytes : nullptr, size >= 4 ? size : 0);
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
