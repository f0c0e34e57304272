// Item reactors attached to an element that a restore worker has yet to
// load: they wait on the resolver's pending list and the element takes
// them when it is restored.
#include "RegionFixtures.h"

#include <thread>

#include "../dgn_load/DgnFixtures.h"
#include "OdMutex.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgCurveElement.h"
#include "storage/Dgn8FileController.h"

using namespace regions;

namespace
{
class DgPendingReactors : public Fixture
{
protected:
  OdDgn8FileControllerPtr controller = OdDgn8FileController::create(db.get());
  OdDgBaseChunkPtr chunk;

  // A stub waiting for a restore worker, as the loader leaves one: its
  // resolver points at a line record (or past the chunk's end when
  // `unreadable`).
  OdDgElementId waiting(bool unreadable = false)
  {
    if (chunk.isNull())
      chunk = OdDgBaseChunk::createFromBytes(
        OdString("$1"), dgtest::stream(dgtest::chunkData({dgtest::record(3, 0x1000, 120, 0x7001)}, 1), 16), false);
    OdDgElementChunk* records = static_cast<OdDgElementChunk*>(chunk.get());
    OdDgElementMTResolverPtr r(new OdRxObjectImpl<OdDgElementMTResolver>(), kOdRxAttach);
    r->setChunk(records);
    r->setRecordOffset(unreadable ? records->size() : records->getRecordOffset(0));
    OdDgElementStub* stub = db->createStub(0, r.get(), true);
    stub->setFlag(OdDgStubFlags::kRestorePending);
    return OdDgElementId(stub);
  }
  static OdDgElementMTResolverPtr resolverOf(const OdDgElementId& id)
  {
    return OdDgElementMTResolverPtr(dynamic_cast<OdDgElementMTResolver*>(id.stub()->object.get()));
  }
  static std::vector<OdDgElementReactorPtr> pending(const OdDgElementMTResolver& r)
  {
    const auto lock = r.lockPendingReactors();
    return r.pendingReactors();
  }
  static std::vector<OdDgElementId> regionsOf(const std::vector<OdDgElementReactorPtr>& reactors)
  {
    std::vector<OdDgElementId> out;
    for (const OdDgElementReactorPtr& r : reactors)
      if (auto* typed = dynamic_cast<OdDgAssocRegionItemReactor*>(r.get()))
        out.push_back(typed->getRegionId());
    return out;
  }
  OdDgElementPtr restore(const OdDgElementId& id)
  {
    controller->restoreElement(id.stub(), false);
    EXPECT_FALSE(id.stub()->hasFlag(OdDgStubFlags::kRestorePending));
    return OdDgElementPtr(dynamic_cast<OdDgElement*>(id.stub()->object.get()));
  }
};
} // namespace

TEST_F(DgPendingReactors, AttachedWhileWaitingTheyReachTheRestoredElementOnce)
{
  const OdDgElementId id = waiting();
  const OdDgElementMTResolverPtr resolver = resolverOf(id);
  ASSERT_FALSE(resolver.isNull());
  OdSmartPtr<OdDgAssocRegion3d> a = add(make<OdDgAssocRegion3d>());
  OdSmartPtr<OdDgAssocRegion3d> b = add(make<OdDgAssocRegion3d>());

  odDgAttachAssocRegionItemReactor(id, a->elementId());
  odDgAttachAssocRegionItemReactor(id, a->elementId());
  odDgAttachAssocRegionItemReactor(id, b->elementId());
  // Attaching restores nothing.
  EXPECT_TRUE(id.stub()->hasFlag(OdDgStubFlags::kRestorePending));
  const std::vector<OdDgElementReactorPtr> before = pending(*resolver);
  EXPECT_EQ(regionsOf(before), (std::vector<OdDgElementId>{a->elementId(), b->elementId()}));
  ASSERT_EQ(before.size(), 2u);
  EXPECT_FALSE(static_cast<OdDgAssocRegionItemReactor*>(before[0].get())->isBoundaryChanged());
  // The list and this copy hold each.
  EXPECT_EQ(before[0]->numRefs(), 2);

  OdDgElementPtr line = restore(id);
  ASSERT_FALSE(line.isNull());
  EXPECT_TRUE(line->isKindOf(OdDgGraphicsElement::desc()));
  const std::vector<OdDgElementReactorPtr> after = line->getReactors();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].get(), before[0].get());
  EXPECT_EQ(after[1].get(), before[1].get());
  EXPECT_TRUE(pending(*resolver).empty());
  EXPECT_TRUE(resolver->pendingReactorsTaken());
  // Moved, not copied: the element's list and the copies hold them now.
  EXPECT_EQ(before[0]->numRefs(), 3);

  // Loaded now, the element is asked directly, and still takes no duplicate.
  odDgAttachAssocRegionItemReactor(id, a->elementId());
  EXPECT_EQ(regionsOf(line->getReactors()), (std::vector<OdDgElementId>{a->elementId(), b->elementId()}));
}

TEST_F(DgPendingReactors, DetachingWhileWaitingTakesTheReactorOffThePendingList)
{
  const OdDgElementId id = waiting();
  const OdDgElementMTResolverPtr resolver = resolverOf(id);
  OdSmartPtr<OdDgAssocRegion3d> a = add(make<OdDgAssocRegion3d>());
  OdSmartPtr<OdDgAssocRegion3d> b = add(make<OdDgAssocRegion3d>());
  OdSmartPtr<OdDgCellHeader3d> cell = add(make<OdDgCellHeader3d>());
  odDgAttachAssocRegionItemReactor(id, a->elementId());
  odDgAttachGroupedHoleItemReactor(id, cell->elementId());
  odDgAttachGroupedHoleItemReactor(id, cell->elementId());
  odDgAttachAssocRegionItemReactor(id, b->elementId());
  ASSERT_EQ(pending(*resolver).size(), 3u);
  const OdDgElementReactorPtr first = pending(*resolver)[0];

  odDgDetachAssocRegionItemReactor(id, a->elementId());
  // A region it has no reactor for changes nothing.
  odDgDetachAssocRegionItemReactor(id, cell->elementId());
  std::vector<OdDgElementReactorPtr> left = pending(*resolver);
  EXPECT_EQ(regionsOf(left), (std::vector<OdDgElementId>{b->elementId()}));
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(dynamic_cast<OdDgGroupedHoleItemReactor*>(left[0].get())->getCellId(), cell->elementId());
  // The detached reactor's reference went with it.
  EXPECT_EQ(first->numRefs(), 1);

  odDgDetachGroupedHoleItemReactor(id, cell->elementId());
  left = pending(*resolver);
  EXPECT_EQ(regionsOf(left), (std::vector<OdDgElementId>{b->elementId()}));
  EXPECT_EQ(left.size(), 1u);

  OdDgElementPtr line = restore(id);
  ASSERT_FALSE(line.isNull());
  EXPECT_EQ(regionsOf(line->getReactors()), (std::vector<OdDgElementId>{b->elementId()}));
  EXPECT_EQ(line->getReactors().size(), 1u);
}

TEST_F(DgPendingReactors, ARegionArmsTheReactorOfAChildThatIsStillWaiting)
{
  OdSmartPtr<OdDgAssocRegion3d> region = add(make<OdDgAssocRegion3d>());
  OdSmartPtr<OdDgAssocRegion3d> other = add(make<OdDgAssocRegion3d>());
  const OdDgElementId child = waiting();
  static_cast<OdDgLoadSink*>(db.get())->componentRecord(region->elementId(), child);
  ASSERT_EQ(region->childIds().size(), 1u);
  odDgAttachAssocRegionItemReactor(child, region->elementId());
  odDgAttachAssocRegionItemReactor(child, other->elementId());

  odDgArmRegionChildReactors(*region);
  EXPECT_TRUE(child.stub()->hasFlag(OdDgStubFlags::kRestorePending));
  const std::vector<OdDgElementReactorPtr> list = pending(*resolverOf(child));
  ASSERT_EQ(list.size(), 2u);
  // Only the first region reactor is armed.
  EXPECT_TRUE(static_cast<OdDgAssocRegionItemReactor*>(list[0].get())->isBoundaryChanged());
  EXPECT_FALSE(static_cast<OdDgAssocRegionItemReactor*>(list[1].get())->isBoundaryChanged());

  OdDgElementPtr line = restore(child);
  ASSERT_FALSE(line.isNull());
  EXPECT_EQ(line->ownerId(), region->elementId());
  ASSERT_EQ(line->getReactors().size(), 2u);
  auto* armed = dynamic_cast<OdDgAssocRegionItemReactor*>(line->getReactors()[0].get());
  ASSERT_NE(armed, nullptr);
  EXPECT_TRUE(armed->isBoundaryChanged());
  EXPECT_EQ(armed->getRegionId(), region->elementId());
}

TEST_F(DgPendingReactors, AnAttachThatLosesTheRaceWithTheRestoreGoesToTheElement)
{
  const OdDgElementId id = waiting();
  const OdDgElementMTResolverPtr resolver = resolverOf(id);
  OdSmartPtr<OdDgAssocRegion3d> a = add(make<OdDgAssocRegion3d>());
  OdSmartPtr<OdDgAssocRegion3d> b = add(make<OdDgAssocRegion3d>());
  odDgAttachAssocRegionItemReactor(id, a->elementId());
  // A worker has built the element and taken the list, but the stub still
  // shows the resolver: what is attached now must not stay behind on it.
  OdDgElementPtr line = make<OdDgLine3d>();
  resolver->handPendingReactorsTo(line.get());
  ASSERT_TRUE(id.stub()->hasFlag(OdDgStubFlags::kRestorePending));
  odDgAttachAssocRegionItemReactor(id, a->elementId());
  odDgAttachAssocRegionItemReactor(id, b->elementId());
  EXPECT_TRUE(pending(*resolver).empty());
  EXPECT_EQ(regionsOf(line->getReactors()), (std::vector<OdDgElementId>{a->elementId(), b->elementId()}));
  odDgDetachAssocRegionItemReactor(id, a->elementId());
  EXPECT_EQ(regionsOf(line->getReactors()), (std::vector<OdDgElementId>{b->elementId()}));
  // Appending to a taken list is refused.
  OdDgElementReactorPtr extra = line->getReactors()[0];
  {
    const auto lock = resolver->lockPendingReactors();
    EXPECT_FALSE(resolver->addPendingReactor(extra.get()));
  }
}

TEST_F(DgPendingReactors, ARecordThatCannotBeRestoredLetsItsPendingReactorsGo)
{
  const OdDgElementId id = waiting(true);
  const OdDgElementMTResolverPtr resolver = resolverOf(id);
  OdSmartPtr<OdDgAssocRegion3d> a = add(make<OdDgAssocRegion3d>());
  odDgAttachAssocRegionItemReactor(id, a->elementId());
  const OdDgElementReactorPtr r = pending(*resolver).at(0);
  EXPECT_TRUE(restore(id).isNull());
  EXPECT_TRUE(id.isErased());
  EXPECT_EQ(r->numRefs(), 1);
  // Nothing can take a reactor for it any more.
  odDgAttachAssocRegionItemReactor(id, a->elementId());
  EXPECT_TRUE(pending(*resolver).empty());
}

TEST_F(DgPendingReactors, AttachersOnSeveralThreadsLoseAndDoubleNothingBesideARestore)
{
  db->setMultithreadingMode(2);
  constexpr int kThreads = 4;
  constexpr int kPerThread = 50;
  for (int round = 0; round < 5; ++round)
  {
    const OdDgElementId id = waiting();
    const OdDgElementMTResolverPtr resolver = resolverOf(id);
    std::vector<OdDgElementId> regions;
    // Two threads attach for each region: one of them finds the other's.
    for (int i = 0; i < kThreads / 2 * kPerThread; ++i)
      regions.push_back(add(make<OdDgAssocRegion3d>())->elementId());
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        odThreadsCounterIncrease();
        for (int i = 0; i < kPerThread; ++i)
          odDgAttachAssocRegionItemReactor(id, regions[static_cast<std::size_t>(t / 2 * kPerThread + i)]);
        odThreadsCounterDecrease();
      });
    // As an element is opened while others look at its stub.
    threads.emplace_back([&] {
      odThreadsCounterIncrease();
      {
        const std::lock_guard lock(db->onDemandMutex());
        controller->restoreElement(id.stub(), false);
      }
      odThreadsCounterDecrease();
    });
    for (std::thread& t : threads)
      t.join();
    OdDgElementPtr line = id.openObject();
    ASSERT_FALSE(line.isNull());
    std::vector<OdDgElementId> got = regionsOf(line->getReactors());
    std::sort(got.begin(), got.end());
    std::vector<OdDgElementId> want = regions;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << "round " << round;
    EXPECT_TRUE(pending(*resolver).empty());
  }
  db->setMultithreadingMode(0);
}
