// Dependency linkages (id 0x56D0) found and stored in a record's raw
// linkage store by their application id. Records that keep one dependency
// of their own (a tag's target, for one) read and write it this way; a
// dependency of another application on the same record stays untouched.
#pragma once

#include "linkages/DgDependencyKinds.h"
#include "record/DgLinkageStore.h"

// The root type (flag bits 10-13) of a raw dependency linkage, header
// included; -1 for bytes too short to hold the flag word.
int odDgPeekDependencyRootType(const OdUInt8* bytes, std::size_t size);
// The application id (bytes 4-5) and, when asked, value (bytes 6-7); false
// for bytes too short to hold them.
bool odDgPeekDependencyAppId(const OdUInt8* bytes, std::size_t size, OdUInt16& appId, OdUInt16* appValue = nullptr);

// The place, within the run of 0x56D0 linkages, of the first one whose
// application id is `appId`; -1 for none.
int odDgFindDependencyNodeByAppId(const OdDgLinkageMultimap& store, OdUInt16 appId);

// The dependency of kind Impl with the application id, read from the store;
// null when there is none, when the first one of that id has another root
// type, or when its bytes do not read.
template <class Impl>
OdSmartPtr<Impl> odDgFindDependencyByAppId(const OdDgLinkageMultimap& store, OdUInt16 appId)
{
  const int n = odDgFindDependencyNodeByAppId(store, appId);
  if (n < 0)
    return OdSmartPtr<Impl>();
  const OdDgLinkageBytes& raw = *store.linkages(0x56D0)[static_cast<std::size_t>(n)];
  OdSmartPtr<Impl> made = Impl::createObject();
  if (odDgPeekDependencyRootType(raw.data(), raw.size()) != static_cast<int>(made->getRootType()) ||
      !made->setFromRawData(raw.data(), raw.size()))
    return OdSmartPtr<Impl>();
  return made;
}

// Stores the dependency in place of the first one of its application id,
// which keeps its place, or behind the others when there is none.
// OdError(eInvalidInput) for a linkage too large to store.
void odDgSaveDependencyToStore(OdDgLinkageMultimap& store, const OdDgDependencyLinkage& linkage);
