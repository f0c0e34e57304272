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
#include "OdError.h"

namespace
{
// Allocations of at least this many bytes are refused while it is not 0.
std::size_t g_refuseFrom = 0;
} // namespace

void* operator new(std::size_t n)
{
  if (g_refuseFrom != 0 && n >= g_refuseFrom)
    throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1))
    return p;
  throw std::bad_alloc();
}
// The forms that do not throw come from the same heap, so every delete
// (which frees) meets an allocation of its own kind.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
  if (g_refuseFrom != 0 && n >= g_refuseFrom)
    return nullptr;
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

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

// Refuses large allocations while it lives.
struct RefuseFrom
{
  explicit RefuseFrom(std::size_t n) { g_refuseFrom = n; }
  ~RefuseFrom() { g_refuseFrom = 0; }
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
