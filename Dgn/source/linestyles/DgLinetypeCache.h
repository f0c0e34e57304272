// The prepared line styles of the DGN line-style node, kept per line-style
// id, and the recorded point symbols of each, kept per symbol id. Both maps
// are ordered by the id's address; an entry shares its components with
// every copy of it and owns the references to its recorded symbols.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "linestyles/DgLinetypeComponents.h"
#include "OdGiDrawable.h"

class OdDbStub;

// Symbol id -> the recorded symbol (null while the slot has no recording).
typedef std::map<OdDbStub*, OdGiDrawablePtr> OdGiDgLinetypeSymbolMap;

struct OdGiDgLinetypeCacheEntry
{
  enum Flags : OdUInt16
  {
    kNoComponents = 0x1,        // drawn continuous
    kManyComponents = 0x4,      // more than one component
    kSymbolsRecorded = 0x8      // the symbols of the strokes have been recorded
  };

  OdGiDgLinetypeCacheEntry() = default;
  // A copy shares the components and holds each recorded symbol once more.
  OdGiDgLinetypeCacheEntry(const OdGiDgLinetypeCacheEntry& other);
  OdGiDgLinetypeCacheEntry& operator=(const OdGiDgLinetypeCacheEntry& other);
  ~OdGiDgLinetypeCacheEntry();

  OdUInt16 flags = kNoComponents;
  OdUInt32 reserved = 0;
  OdGiDgLinetypeComponentsPtr components;   // null: none
  double maximumLength = 0.0;               // as the line-style record stored it
  OdGiDgLinetypeSymbolMap symbols;
  double scaleRatio = 1.0;                  // effective scale / requested scale
  OdUInt32 savedFlags = 0;                  // the node's flags when prepared

  // The components (empty without any).
  const std::vector<OdGiDgLinetypeComponent>& componentList() const;
  bool isDefault() const;
};

// Line-style id -> its prepared line style.
typedef std::map<OdDbStub*, OdGiDgLinetypeCacheEntry> OdGiDgLinetypeEntryCache;

// The operations of both maps.
struct OdGiDgLinetypeCache
{
  // Releases the entry's symbols and its hold on its components.
  static void destroyEntry(OdGiDgLinetypeCacheEntry& entry);
  // Destination takes the source's values and components (shared), its own
  // symbols released and the source's taken over whole: the source is left
  // without symbols.
  static void moveAssignEntry(OdGiDgLinetypeCacheEntry& destination, OdGiDgLinetypeCacheEntry& source);
  // Puts `entry` under `id` (its symbols moved into the cache, its
  // components shared): the new entry and true; when the id is cached
  // already, the offered entry is discarded (its symbols released) and the
  // cached one answered with false.
  static std::pair<OdGiDgLinetypeCacheEntry*, bool> insertEntry(OdGiDgLinetypeEntryCache& cache, OdDbStub* id,
                                                                OdGiDgLinetypeCacheEntry& entry);
  // The entry of `id`, a default one linked in (near `hint` when it sorts
  // next to it) when there is none.
  static OdGiDgLinetypeCacheEntry& entryFor(OdGiDgLinetypeEntryCache& cache,
                                            OdGiDgLinetypeEntryCache::const_iterator hint, OdDbStub* id);
  static void destroyCache(OdGiDgLinetypeEntryCache& cache);

  // The slot of a symbol id, an empty one linked in (near `hint`) when
  // there is none.
  static OdGiDrawablePtr& symbolSlot(OdGiDgLinetypeSymbolMap& symbols,
                                     OdGiDgLinetypeSymbolMap::const_iterator hint, OdDbStub* id);
  // The same ids and recordings, each recording held once more; a copy
  // that fails part way leaves nothing behind.
  static OdGiDgLinetypeSymbolMap copySymbols(const OdGiDgLinetypeSymbolMap& symbols);
  static void destroySymbols(OdGiDgLinetypeSymbolMap& symbols);
};
