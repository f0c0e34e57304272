// The containers of the DGN line-style node: prepared line styles per id and
// the recorded symbols of each, with their sharing and release rules.
#include <gtest/gtest.h>

#include "LinetyperNodeFixture.h"
#include "linestyles/DgLinetypeCache.h"
#include "linestyles/DgSymbolRecording.h"

using namespace lsnode;

namespace
{
// Checks who owns what in the two nested maps of the cache: style id to entry, and within an entry
// symbol id to recording. Recordings are reference counted, so numRefs taken before and after a
// step shows whether it copied, moved or released them; component lists are shared_ptr, watched
// through use_count or a weak_ptr. The first tests call the container functions directly, and the
// last one drives a whole node through a Rig to see that reset and destruction release the same
// things.
OdGiDrawablePtr recording()
{
  OdGiDgSymDrawablePtr symbol = OdGiDgSymDrawable::createObject();
  return OdGiDrawablePtr(symbol.get());
}

// The list is const because several entries may share it, so no holder can change it for the
// others.
OdGiDgLinetypeComponentsPtr someComponents()
{
  return std::make_shared<const std::vector<OdGiDgLinetypeComponent>>(
    std::vector<OdGiDgLinetypeComponent>{dashList({1.0, -1.0})});
}
} // namespace

TEST(DgLinetypeCache, AnUncachedIdGetsADefaultEntry)
{
  OdGiDgLinetypeEntryCache cache;
  OdGiDgLinetypeCacheEntry& a = OdGiDgLinetypeCache::entryFor(cache, cache.end(), stubOf(2));
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(a.flags, OdGiDgLinetypeCacheEntry::kNoComponents);
  EXPECT_DOUBLE_EQ(a.scaleRatio, 1.0);
  EXPECT_TRUE(a.componentList().empty());
  EXPECT_TRUE(a.symbols.empty());
  EXPECT_TRUE(a.isDefault());
  a.maximumLength = 5.0;
  // Hinted or not, the same id finds the same entry; others are added.
  EXPECT_EQ(&OdGiDgLinetypeCache::entryFor(cache, cache.begin(), stubOf(2)), &a);
  OdGiDgLinetypeCache::entryFor(cache, cache.begin(), stubOf(1));
  OdGiDgLinetypeCache::entryFor(cache, cache.end(), stubOf(3));
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_EQ(cache.begin()->first, stubOf(1));
  EXPECT_DOUBLE_EQ(cache.at(stubOf(2)).maximumLength, 5.0);
  OdGiDgLinetypeCache::destroyCache(cache);
  EXPECT_TRUE(cache.empty());
}

TEST(DgLinetypeCache, InsertingACachedIdKeepsTheCachedEntryAndDropsTheOffer)
{
  OdGiDgLinetypeEntryCache cache;
  OdGiDgLinetypeCacheEntry first;
  first.maximumLength = 1.0;
  first.components = someComponents();
  // The result pairs the entry now in the cache with a flag telling whether the offer was put in.
  auto put = OdGiDgLinetypeCache::insertEntry(cache, stubOf(1), first);
  EXPECT_TRUE(put.second);
  EXPECT_DOUBLE_EQ(put.first->maximumLength, 1.0);

  OdGiDrawablePtr symbol = recording();
  const long before = symbol->numRefs();
  OdGiDgLinetypeCacheEntry offered;
  offered.maximumLength = 9.0;
  offered.symbols[stubOf(7)] = symbol;
  // The test's pointer and the offered map each hold one reference.
  EXPECT_EQ(symbol->numRefs(), before + 1);
  // The offered symbols are moved into a new node before the id is found to be taken, and that
  // node is then dropped. A caller therefore loses its symbols even when the insert is refused,
  // and must hold its own pointer to a recording it still needs.
  auto again = OdGiDgLinetypeCache::insertEntry(cache, stubOf(1), offered);
  EXPECT_FALSE(again.second);
  EXPECT_EQ(again.first, put.first);
  EXPECT_DOUBLE_EQ(again.first->maximumLength, 1.0);
  EXPECT_TRUE(again.first->symbols.empty());
  // The offered symbols went with the discarded node.
  EXPECT_TRUE(offered.symbols.empty());
  EXPECT_EQ(symbol->numRefs(), before);
}

TEST(DgLinetypeCache, AMovedEntryLeavesItsSymbolsAndSharesItsComponents)
{
  OdGiDgLinetypeCacheEntry source;
  source.flags = OdGiDgLinetypeCacheEntry::kManyComponents;
  source.components = someComponents();
  source.maximumLength = 2.0;
  source.scaleRatio = 3.0;
  source.savedFlags = 0x400000;
  source.symbols[stubOf(1)] = recording();
  OdGiDgLinetypeCacheEntry destination;
  OdGiDrawablePtr old = recording();
  destination.symbols[stubOf(2)] = old;
  const long held = old->numRefs();
  // Symbols change hands while components are shared: the source's map ends empty, but both
  // entries point at one component list, giving a use count of 2.
  OdGiDgLinetypeCache::moveAssignEntry(destination, source);
  EXPECT_TRUE(source.symbols.empty());
  EXPECT_EQ(source.components.get(), destination.components.get());
  EXPECT_EQ(destination.components.use_count(), 2);
  ASSERT_EQ(destination.symbols.size(), 1u);
  EXPECT_EQ(destination.symbols.begin()->first, stubOf(1));
  EXPECT_EQ(old->numRefs(), held - 1);       // the destination's own symbols released
  EXPECT_EQ(destination.flags, OdGiDgLinetypeCacheEntry::kManyComponents);
  EXPECT_DOUBLE_EQ(destination.maximumLength, 2.0);
  EXPECT_DOUBLE_EQ(destination.scaleRatio, 3.0);
  EXPECT_EQ(destination.savedFlags, 0x400000u);
  // The last holder frees the components.
  std::weak_ptr<const std::vector<OdGiDgLinetypeComponent>> watch = destination.components;
  OdGiDgLinetypeCache::destroyEntry(source);
  EXPECT_FALSE(watch.expired());
  OdGiDgLinetypeCache::destroyEntry(destination);
  EXPECT_TRUE(watch.expired());
}

TEST(DgLinetypeCache, ACopiedSymbolMapKeepsItsRecordingsAlive)
{
  OdGiDgLinetypeSymbolMap symbols;
  // Asking for an unknown symbol adds a null slot, which the caller fills through the returned
  // reference.
  OdGiDrawablePtr& slot = OdGiDgLinetypeCache::symbolSlot(symbols, symbols.end(), stubOf(4));
  EXPECT_EQ(slot.get(), nullptr);
  slot = recording();
  OdGiDgLinetypeCache::symbolSlot(symbols, symbols.begin(), stubOf(5));
  EXPECT_EQ(&OdGiDgLinetypeCache::symbolSlot(symbols, symbols.begin(), stubOf(4)), &slot);
  ASSERT_EQ(symbols.size(), 2u);
  // A raw pointer, so that it adds no reference of its own. It is also needed because slot refers
  // into the map and can't be used once destroySymbols has emptied it.
  OdGiDrawable* kept = slot.get();
  const long held = kept->numRefs();
  OdGiDgLinetypeSymbolMap copy = OdGiDgLinetypeCache::copySymbols(symbols);
  EXPECT_EQ(kept->numRefs(), held + 1);
  OdGiDgLinetypeCache::destroySymbols(symbols);
  EXPECT_TRUE(symbols.empty());
  ASSERT_EQ(copy.size(), 2u);
  EXPECT_EQ(copy.at(stubOf(4)).get(), kept);
  // The copy added one reference and the destroyed map gave one back.
  EXPECT_EQ(kept->numRefs(), held);
  EXPECT_EQ(copy.at(stubOf(5)).get(), nullptr);
  // A copied entry holds its recordings as well.
  OdGiDgLinetypeCacheEntry entry;
  entry.symbols = copy;
  OdGiDgLinetypeCacheEntry twin(entry);
  // The copy accounts for held; entry and twin add one each.
  EXPECT_EQ(kept->numRefs(), held + 2);
}

TEST(DgLinetypeCache, TheNodesTeardownReleasesItsStylesAndSymbols)
{
  // Declared outside the block so that the recording can still be counted after the rig is
  // destroyed.
  OdGiDrawablePtr watched;
  long before = 0;
  {
    Rig rig;
    rig.node->enableCaching();
    OdSmartPtr<FakeSymbol> symbol = addDrawable<FakeSymbol>(20);
    symbol->body = [](OdGiWorldDraw* wd) {
      const OdGePoint3d tick[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 0)};
      wd->geometry().polyline(2, tick);
    };
    OdSmartPtr<FakeStyle> style = addDrawable<FakeStyle>(1);
    style->components = {dashList({2.0, -1.0})};
    // Ties the first dash to symbol 20, so setting the style has a symbol to record.
    style->components[0].strokes[0].symbol = OdDgElementId(reinterpret_cast<OdDgElementStub*>(stubOf(20)));
    rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
    ASSERT_EQ(rig.node->entryCache().size(), 1u);
    watched = rig.node->currentEntry().symbols.begin()->second;
    ASSERT_NE(watched.get(), nullptr);
    before = watched->numRefs();
    // A style's components outlive nothing but their entries.
    std::weak_ptr<const std::vector<OdGiDgLinetypeComponent>> components = rig.node->getComponents();
    rig.node->reset();
    EXPECT_TRUE(components.expired());
    // The reset entry gave up its reference; the test's own keeps the first recording alive.
    EXPECT_EQ(watched->numRefs(), before - 1);
    rig.node->setDgLinetype(stubOf(1), 1.0, 0.0, 1.0);
    // Setting the style again after the reset fills a new entry. This assignment lets go of the
    // first recording and holds the current one, so the count must be taken afresh.
    watched = rig.node->currentEntry().symbols.begin()->second;
    before = watched->numRefs();
  }
  // The node went with the rig: the recording is held by the test alone.
  EXPECT_EQ(watched->numRefs(), before - 1);
  EXPECT_EQ(watched->numRefs(), 1);
}
