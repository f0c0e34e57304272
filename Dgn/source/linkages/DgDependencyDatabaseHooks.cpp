// What the database reads of dependency linkages: the handles of the
// elements they name (dictionary records name their child tables so).
#include "database/DgDatabaseHooks.h"
#include "elements/DgElement.h"
#include "linkages/DgDependencyKinds.h"
#include "linkages/DgLinkageKinds.h"
#include "OdError.h"

namespace
{
void dependencyHandles(const OdDgElement& element, std::vector<OdUInt64>& handles)
{
  for (const auto& linkage : element.getLinkageObjects())
  {
    OdSmartPtr<OdDgDepLinkageElementIdImpl> dep = OdDgDepLinkageElementIdImpl::cast(linkage.get());
    if (dep.isNull())
      continue;
    for (OdUInt32 i = 0; i < dep->getCount(); ++i)
      handles.push_back(dep->getItemAt(i));
  }
}
constexpr OdUInt16 kDependencyLinkage = 0x56D0;

bool dropDependencyOn(OdDgElement& element, OdUInt64 handle)
{
  const std::size_t count = element.linkages().count(kDependencyLinkage);
  for (std::size_t n = 0; n < count; ++n)
  {
    OdSmartPtr<OdDgDepLinkageElementIdImpl> dep =
        OdDgDepLinkageElementIdImpl::cast(odDgLinkageAt(element, kDependencyLinkage, n).get());
    if (dep.isNull())
      continue;
    bool names = false;
    for (OdUInt32 i = 0; i < dep->getCount() && !names; ++i)
      names = dep->getItemAt(i) == handle;
    if (!names)
      continue;
    // The others of the id go back in their order.
    std::vector<OdDgLinkageBytes> kept;
    const std::vector<const OdDgLinkageBytes*> all = element.linkages().linkages(kDependencyLinkage);
    for (std::size_t k = 0; k < all.size(); ++k)
      if (k != n)
        kept.push_back(*all[k]);
    element.removeLinkages(kDependencyLinkage);
    for (const OdDgLinkageBytes& whole : kept)
      if (whole.size() > 4)
        element.addRawLinkage(kDependencyLinkage, whole.data() + 4, whole.size() - 4);
    return true;
  }
  return false;
}

void addDependencyOn(OdDgElement& element, OdUInt16 appId, OdUInt16 appValue, OdUInt64 handle)
{
  OdSmartPtr<OdDgDepLinkageElementIdImpl> dep = OdDgDepLinkageElementIdImpl::createObject();
  if (dep.isNull())
    throw OdError(eNotInitializedYet);
  dep->setAppId(appId);
  dep->setAppValue(appValue);
  // An element-id root, as the links of stored dictionary records are.
  dep->setBits8To9(1);
  dep->append(handle);
  odDgAppendLinkage(element, *dep);
}
} // namespace

void odDgRegisterDependencyDatabaseHooks()
{
  odDgDatabaseHooks().dependencyHandles = &dependencyHandles;
  odDgDatabaseHooks().dropDependencyOn = &dropDependencyOn;
  odDgDatabaseHooks().addDependencyOn = &addDependencyOn;
}
