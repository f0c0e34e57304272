#include "linkages/DgDependencyStore.h"

#include "OdByteReader.h"

namespace
{
constexpr OdUInt16 kDependencyId = 0x56D0;
} // namespace

int odDgPeekDependencyRootType(const OdUInt8* bytes, std::size_t size)
{
  if (!bytes || size < 10)
    return -1;
  return (OdByteReader(bytes, size).u16At(8) >> 10) & 0xF;
}

bool odDgPeekDependencyAppId(const OdUInt8* bytes, std::size_t size, OdUInt16& appId, OdUInt16* appValue)
{
  if (!bytes || size < 8)
    return false;
  const OdByteReader r(bytes, size);
  appId = r.u16At(4);
  if (appValue)
    *appValue = r.u16At(6);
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
