#include "DgDependencyStore.h"

namespace
{
constexpr OdUInt16 kDependencyId = 0x56D0;

OdUInt16 wordAt(const OdUInt8* p)
{
  return static_cast<OdUInt16>(p[0] | (p[1] << 8));
}
} // namespace

int odDgPeekDependencyRootType(const OdUInt8* bytes, std::size_t size)
{
  if (!bytes || size < 10)
    return -1;
  return (wordAt(bytes + 8) >> 10) & 0xF;
}

bool odDgPeekDependencyAppId(const OdUInt8* bytes, std::size_t size, OdUInt16& appId, OdUInt16* appValue)
{
  if (!bytes || size < 8)
    return false;
  appId = wordAt(bytes + 4);
  if (appValue)
    *appValue = wordAt(bytes + 6);
  return true;
}

int odDgFindDependencyNodeByAppId(const OdDgLinkageMultimap& store, OdUInt16 appId)
{
  const std::vector<const OdDgLinkageBytes*> run = store.linkages(kDependencyId);
  for (std::size_t i = 0; i < run.size(); ++i)
  {
    OdUInt16 id = 0;
    if (odDgPeekDependencyAppId(run[i]->data(), run[i]->size(), id) && id == appId)
      return static_cast<int>(i);
  }
  return -1;
}

void odDgSaveDependencyToStore(OdDgLinkageMultimap& store, const OdDgDependencyLinkage& linkage)
{
  const OdDgLinkageBytes whole = odDgLinkageStoredForm(linkage);
  const int n = odDgFindDependencyNodeByAppId(store, linkage.getAppId());
  if (n >= 0)
    store.replace(kDependencyId, static_cast<std::size_t>(n), whole);
  else
    store.insert(kDependencyId, whole);
}
