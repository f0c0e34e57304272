// The database's reactor list when memory runs out: a notification that
// cannot copy the list and a reactor that cannot be added fail with
// eOutOfMemory, and the list stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "database/DgDatabase.h"
#include "elements/DgElementReactor.h"
#include "geometry/DgLinearElements.h"
#include "OdError.h"

#include "../dgn_testkit/TestAllocator.h"

namespace
{
using dbtest::codeOf;

struct Counter : OdDgDatabaseReactor
{
  int told = 0;
  void addRef() override {}
  void release() override {}
  void settingChanged(const OdDgDatabase*, int) override { ++told; }
};

struct ElementCounter : OdDgElementReactor
{
  int told = 0;
  void addRef() override {}
  void release() override {}
  void modified(const OdDgElement*) override { ++told; }
};

// Refuses large allocations while it lives.
struct RefuseFrom
{
  explicit RefuseFrom(std::size_t n) { testalloc::refuseFrom = n; }
  ~RefuseFrom() { testalloc::refuseFrom = 0; }
};

class DgnReactorMemory : public dbtest::FreshDatabase
{
};
} // namespace

TEST_F(DgnReactorMemory, ANotificationWithoutMemoryForItsSnapshotIsOutOfMemory)
{
  // One reactor many times over (no duplicate check): the snapshot of the
  // list is the one allocation of this size.
  Counter counter;
  constexpr std::size_t kCount = 100000;
  for (std::size_t i = 0; i < kCount; ++i)
    db->addReactor(&counter);
  {
    RefuseFrom refuse(kCount * sizeof(OdDgDatabaseReactor*));
    EXPECT_EQ(codeOf([&] { db->setActiveColor(5); }), eOutOfMemory);
  }
  EXPECT_EQ(counter.told, 0);
  std::vector<OdDgDatabaseReactor*> list;
  db->getReactors(list);
  EXPECT_EQ(list.size(), kCount);
  // With memory again every entry is told.
  db->setActiveColor(6);
  EXPECT_EQ(counter.told, static_cast<int>(kCount));
  // The database goes while its reactors still live.
  db = OdDgDatabasePtr();
}

TEST_F(DgnReactorMemory, AReactorThatFindsNoRoomIsNotAddedAndTheListStays)
{
  Counter counter;
  std::vector<OdDgDatabaseReactor*> list;
  // Fill the list up to a size whose next growth needs more than 1 MiB.
  constexpr std::size_t kCount = (1u << 20) / sizeof(OdDgDatabaseReactor*);
  for (std::size_t i = 0; i < kCount; ++i)
    db->addReactor(&counter);
  db->getReactors(list);
  ASSERT_EQ(list.size(), kCount);
  Counter late;
  {
    RefuseFrom refuse((1u << 20) + 1);
    EXPECT_EQ(codeOf([&] { db->addReactor(&late); }), eOutOfMemory);
  }
  db->getReactors(list);
  EXPECT_EQ(list.size(), kCount);
  EXPECT_EQ(std::count(list.begin(), list.end(), &late), 0);
  // The database goes while its reactors still live.
  db = OdDgDatabasePtr();
}

// Nearly every change is a notice, and an element or a database seldom has
// more than a few reactors: telling them takes no memory, so the next
// allocation failing changes nothing of it.
TEST_F(DgnReactorMemory, ANoticeToAFewReactorsNeedsNoMemory)
{
  for (int count : {1, 2, 4})
  {
    SCOPED_TRACE(count);
    Counter counter;
    ElementCounter elementCounter;
    OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
    for (int i = 0; i < count; ++i)
    {
      db->addReactor(&counter);
      line->addReactor(&elementCounter);
    }
    EXPECT_EQ(testalloc::errorWhenTheNextAllocationFails([&] {
                db->notifyReactors([&](OdDgDatabaseReactor* r) { r->settingChanged(db.get(), 3); });
              }),
              eOk);
    EXPECT_EQ(counter.told, count);
    EXPECT_EQ(testalloc::errorWhenTheNextAllocationFails([&] { OdDgElementEventBroadcast(*line, kDgEventModified); }),
              eOk);
    EXPECT_EQ(elementCounter.told, count);
    for (int i = 0; i < count; ++i)
    {
      db->removeReactor(&counter);
      line->removeReactor(&elementCounter);
    }
  }
}
