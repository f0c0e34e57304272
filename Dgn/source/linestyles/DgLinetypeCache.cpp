// The containers of prepared line styles and their recorded symbols.
#include "linestyles/DgLinetypeCache.h"

namespace
{
const std::vector<OdGiDgLinetypeComponent>& noComponents()
{
  // The list is a function-local static, built once on first use, so a reference to it stays valid
  // for callers that keep it after the entry is gone.
  static const std::vector<OdGiDgLinetypeComponent> none;
  return none;
}
} // namespace

// Symbols go through copySymbols, so each recording gains a holder, while the component buffer is
// only shared. Both copies can then be destroyed independently.
OdGiDgLinetypeCacheEntry::OdGiDgLinetypeCacheEntry(const OdGiDgLinetypeCacheEntry& other)
  : flags(other.flags), reserved(other.reserved), components(other.components),
    maximumLength(other.maximumLength), symbols(OdGiDgLinetypeCache::copySymbols(other.symbols)),
    scaleRatio(other.scaleRatio), savedFlags(other.savedFlags)
{
}

OdGiDgLinetypeCacheEntry& OdGiDgLinetypeCacheEntry::operator=(const OdGiDgLinetypeCacheEntry& other)
{
  if (this != &other)
  {
    // The copy is made before this entry is touched, so a failing allocation leaves it unchanged.
    // moveAssignEntry then takes the symbols out of the temporary, whose destructor finds an empty
    // map.
    OdGiDgLinetypeCacheEntry copy(other);
    OdGiDgLinetypeCache::moveAssignEntry(*this, copy);
  }
  return *this;
}

OdGiDgLinetypeCacheEntry::~OdGiDgLinetypeCacheEntry() { OdGiDgLinetypeCache::destroyEntry(*this); }

const std::vector<OdGiDgLinetypeComponent>& OdGiDgLinetypeCacheEntry::componentList() const
{
  // The reference points into the shared buffer, so it holds only while some entry or list still
  // keeps that buffer.
  return components ? *components : noComponents();
}

bool OdGiDgLinetypeCacheEntry::isDefault() const
{
  // savedFlags takes no part in the comparison: an entry that differs from a fresh one in that
  // field alone still counts as default.
  return flags == kNoComponents && reserved == 0 && componentList().empty() && maximumLength == 0.0 &&
         symbols.empty() && scaleRatio == 1.0;
}

void OdGiDgLinetypeCache::destroyEntry(OdGiDgLinetypeCacheEntry& entry)
{
  destroySymbols(entry.symbols);
  entry.components.reset();
}

void OdGiDgLinetypeCache::moveAssignEntry(OdGiDgLinetypeCacheEntry& destination, OdGiDgLinetypeCacheEntry& source)
{
  if (&destination == &source)
    return;
  destination.flags = source.flags;
  destination.reserved = source.reserved;
  destination.components = source.components;
  destination.maximumLength = source.maximumLength;
  // The old symbols must go before the swap; otherwise the source would receive them instead of
  // being left empty.
  destroySymbols(destination.symbols);
  destination.symbols.swap(source.symbols);
  destination.scaleRatio = source.scaleRatio;
  destination.savedFlags = source.savedFlags;
}

std::pair<OdGiDgLinetypeCacheEntry*, bool> OdGiDgLinetypeCache::insertEntry(OdGiDgLinetypeEntryCache& cache,
                                                                            OdDbStub* id,
                                                                            OdGiDgLinetypeCacheEntry& entry)
{
  // The node is built first (a failing allocation leaves the cache as it
  // was); one that is not wanted goes with what it carried.
  OdGiDgLinetypeEntryCache node;
  // The caller's symbols leave `entry` even when the id turns out to be cached, so `entry` must
  // not be used for drawing after this call.
  OdGiDgLinetypeCacheEntry& built = node[id];
  moveAssignEntry(built, entry);
  auto found = cache.find(id);
  if (found != cache.end())
    return {&found->second, false};
  // Extracting relinks the finished node without another allocation. Map nodes do not move, so the
  // returned pointer survives later insertions and ends only when that element is erased or the
  // cache cleared.
  auto inserted = cache.insert(node.extract(node.begin()));
  return {&inserted.position->second, true};
}

OdGiDgLinetypeCacheEntry& OdGiDgLinetypeCache::entryFor(OdGiDgLinetypeEntryCache& cache,
                                                        OdGiDgLinetypeEntryCache::const_iterator hint, OdDbStub* id)
{
  // A wrong hint costs search time but never changes the result, and an existing entry is returned
  // untouched.
  return cache.try_emplace(hint, id)->second;
}

void OdGiDgLinetypeCache::destroyCache(OdGiDgLinetypeEntryCache& cache)
{
  for (auto& node : cache)
    destroyEntry(node.second);
  cache.clear();
}

OdGiDrawablePtr& OdGiDgLinetypeCache::symbolSlot(OdGiDgLinetypeSymbolMap& symbols,
                                                 OdGiDgLinetypeSymbolMap::const_iterator hint, OdDbStub* id)
{
  return symbols.try_emplace(hint, id)->second;
}

OdGiDgLinetypeSymbolMap OdGiDgLinetypeCache::copySymbols(const OdGiDgLinetypeSymbolMap& symbols)
{
  // The map's own copy releases what it copied when it fails part way.
  return OdGiDgLinetypeSymbolMap(symbols);
}

void OdGiDgLinetypeCache::destroySymbols(OdGiDgLinetypeSymbolMap& symbols)
{
  for (auto& slot : symbols)
    slot.second = nullptr;
  symbols.clear();
}
