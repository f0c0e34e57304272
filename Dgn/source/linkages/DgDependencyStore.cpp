/*
 * Finds, reads and saves dependency linkages in a raw linkage store, keyed by application id. The
 * lookup peeks at fixed byte offsets, so no entries are decoded until the right linkage is found.
 * Its result is a place within the run of dependency linkages: reading fetches the bytes there,
 * and saving replaces them or adds a new linkage when there is no match. The object's own
 * application id is the key, so it must be set before either.
 */
#include "linkages/DgDependencyStore.h"

#include "elements/DgElement.h"
#include "OdByteReader.h"

namespace
{
constexpr OdUInt16 kDependencyId = 0x56D0;
} // namespace

int OdDgDependencyLinkageData::peekRootType(const OdUInt8* bytes, std::size_t size)
{
  if (!bytes || size < 10)
    return -1;
  // The mask drops the two flag bits above the root type: 0x1400 >> 10 gives 5, and 0xC400 >> 10
  // gives 0x31, which the mask cuts to 1.
  return (OdByteReader(bytes, size).u16At(8) >> 10) & 0xF;
}

bool OdDgDependencyLinkageData::peekAppId(const OdUInt8* bytes, std::size_t size, OdUInt16& appId,
                                          OdUInt16* appValue)
{
  if (!bytes || size < 8)
    return false;
  const OdByteReader r(bytes, size);
  appId = r.u16At(4);
  if (appValue)
    *appValue = r.u16At(6);
  return true;
}

int OdDgDependencyLinkageData::findNodeByAppId(const OdDgLinkageMultimap& store, OdUInt16 appId)
{
  const std::vector<const OdDgLinkageBytes*> run = store.linkages(kDependencyId);
  for (std::size_t i = 0; i < run.size(); ++i)
  {
    OdUInt16 id = 0;
    // A linkage too short for an application id is passed over but still counted, so the result
    // remains a valid index into the whole run.
    if (peekAppId(run[i]->data(), run[i]->size(), id) && id == appId)
      return static_cast<int>(i);
  }
  return -1;
}

template <class Kind, class Entry, int RootType>
OdResult OdDgDependencyKindImpl<Kind, Entry, RootType>::readFromStore(const OdDgLinkageMultimap& store)
{
  const int n = OdDgDependencyLinkageData::findNodeByAppId(store, this->getAppId());
  if (n < 0)
    return eKeyNotFound;
  // The vector of pointers is a temporary; `raw` refers to the bytes pointed at, not to the
  // vector. A linkage under 10 bytes peeks as -1, which equals no RootType, so it is refused
  // below.
  const OdDgLinkageBytes& raw = *store.linkages(kDependencyId)[static_cast<std::size_t>(n)];
  // Another root type is refused before anything is read, so the entries
  // stay as they were.
  if (OdDgDependencyLinkageData::peekRootType(raw.data(), raw.size()) != RootType ||
      !this->setFromRawData(raw.data(), raw.size()))
    return eInvalidInput;
  return eOk;
}

template <class Kind, class Entry, int RootType>
OdSmartPtr<OdDgDependencyKindImpl<Kind, Entry, RootType>>
OdDgDependencyKindImpl<Kind, Entry, RootType>::findByAppId(const OdDgLinkageMultimap& store, OdUInt16 appId)
{
  OdSmartPtr<OdDgDependencyKindImpl> made = createObject();
  // readFromStore searches by the object's own id, so the id has to be set first.
  made->setAppId(appId);
  if (made->readFromStore(store) != eOk)
    return OdSmartPtr<OdDgDependencyKindImpl>();
  return made;
}

template <class Kind, class Entry, int RootType>
void OdDgDependencyKindImpl<Kind, Entry, RootType>::saveToStore(OdDgLinkageMultimap& store) const
{
  // The stored form is built before the store is touched, so an exception here leaves the store as
  // it was.
  const OdDgLinkageBytes whole = odDgLinkageStoredForm(*this);
  const int n = OdDgDependencyLinkageData::findNodeByAppId(store, this->getAppId());
  // The match is by application id alone: a dependency of another root type with that id is
  // replaced too.
  if (n >= 0)
    store.replace(kDependencyId, static_cast<std::size_t>(n), whole);
  else
    store.insert(kDependencyId, whole);
}

template <class Kind, class Entry, int RootType>
OdResult OdDgDependencyKindImpl<Kind, Entry, RootType>::saveToStore(OdDgElement& element) const
{
  const int n = OdDgDependencyLinkageData::findNodeByAppId(element.linkages(), this->getAppId());
  return n >= 0 ? odDgStoreLinkage(element, static_cast<std::size_t>(n), *this) : odDgAppendLinkage(element, *this);
}

// The store operations of every kind live here, beside the lookup they use.
#define DG_DEPENDENCY_STORE_OPS(Impl)                                                                                  \
  template OdResult Impl::readFromStore(const OdDgLinkageMultimap&);                                                   \
  template OdSmartPtr<Impl> Impl::findByAppId(const OdDgLinkageMultimap&, OdUInt16);                                   \
  template void Impl::saveToStore(OdDgLinkageMultimap&) const;                                                         \
  template OdResult Impl::saveToStore(OdDgElement&) const;
// The template bodies are in this source file, so each kind needs its explicit instantiation here
// for other sources to link against; a new kind needs its own line.
DG_DEPENDENCY_STORE_OPS(OdDgDepLinkageElementIdImpl)
DG_DEPENDENCY_STORE_OPS(OdDgDepLinkageElementIdVImpl)
DG_DEPENDENCY_STORE_OPS(OdDgDepLinkageAssocPointImpl)
DG_DEPENDENCY_STORE_OPS(OdDgDepLinkageAssocPointIImpl)
DG_DEPENDENCY_STORE_OPS(OdDgDepLinkageFarElementIdImpl)
DG_DEPENDENCY_STORE_OPS(OdDgDepLinkageFarElementIdVImpl)
DG_DEPENDENCY_STORE_OPS(OdDgDepLinkagePathImpl)
#undef DG_DEPENDENCY_STORE_OPS
