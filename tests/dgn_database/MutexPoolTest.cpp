#include <gtest/gtest.h>

#include <cstdint>

#include <thread>
#include <vector>

#include "elements/DgPoolLock.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"

TEST(DgnMutexPool, ModeTwoHasExactly97BucketsAndKeysLeaveWithTheirLastUser)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgMutexPool& pool = db->mutexPool();
  EXPECT_EQ(pool.numBuckets(), 0u);
  db->setMultithreadingMode(1);
  EXPECT_EQ(pool.numBuckets(), 0u);
  db->setMultithreadingMode(2);
  EXPECT_EQ(pool.numBuckets(), 97u);
  EXPECT_EQ(OdDgMutexPool::bucketOf(reinterpret_cast<const void*>(16 * 97 + 32), 97), 2u);
  // Only the low 32 bits of an address choose its bucket.
  if (sizeof(void*) == 8)
  {
    const std::uint64_t high = (std::uint64_t(1) << 32) + 32;
    EXPECT_EQ(OdDgMutexPool::bucketOf(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(high)), 97), 2u);
  }

  int key = 0;
  pool.lock(&key);
  pool.lock(&key);                                   // recursive
  EXPECT_EQ(pool.keysInBucketOf(&key), 1u);
  pool.unlock(&key);
  EXPECT_EQ(pool.keysInBucketOf(&key), 1u);
  pool.unlock(&key);
  EXPECT_EQ(pool.keysInBucketOf(&key), 0u);
  // Unlocking what was never locked changes nothing.
  pool.unlock(&key);
  EXPECT_EQ(pool.keysInBucketOf(&key), 0u);

  // Threads that share a key take turns; other keys do not wait for them.
  long shared = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i)
      {
        OdDgScopedPoolLock hold(pool, &shared);
        const long seen = shared;
        std::this_thread::yield();
        shared = seen + 1;
      }
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(shared, 16000);
  EXPECT_EQ(pool.keysInBucketOf(&shared), 0u);

  // Attachment locks by name, recursive, gone with their last unlock.
  pool.lockAttachment(OdString("ref.dgn:Default"));
  pool.lockAttachment(OdString("ref.dgn:Default"));
  EXPECT_EQ(pool.numAttachmentLocks(), 1u);
  pool.unlockAttachment(OdString("ref.dgn:Default"));
  EXPECT_EQ(pool.numAttachmentLocks(), 1u);
  pool.unlockAttachment(OdString("ref.dgn:Default"));
  EXPECT_EQ(pool.numAttachmentLocks(), 0u);
  pool.unlockAttachment(OdString("never"));

  // Leaving mode 2 drops the buckets; locks are then no-ops.
  db->setMultithreadingMode(0);
  EXPECT_EQ(pool.numBuckets(), 0u);
  pool.lock(&key);
  pool.unlock(&key);
  pool.lockAttachment(OdString("x"));
  EXPECT_EQ(pool.numAttachmentLocks(), 0u);
}

TEST(DgnMutexPool, ElementCacheLocksOnlyWhenThreadsShareTheDatabase)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgElementStub stub;
  stub.database = db.get();
  const OdDgElementId id(&stub);
  OdDgMutexPool& pool = db->mutexPool();

  // Mode 2 alone is not enough while one thread runs (pools of earlier
  // tests in this program may still count their workers).
  db->setMultithreadingMode(2);
  {
    const bool alone = odRunningThreadCount() <= 1;
    OdDgElementPoolLock lock(id, db.get());
    EXPECT_EQ(lock.isLocked(), !alone);
  }
  odThreadsCounterIncrease();
  {
    OdDgElementPoolLock outer(id, db.get());
    OdDgElementPoolLock inner(id, db.get());          // the same thread again
    EXPECT_TRUE(outer.isLocked());
    EXPECT_TRUE(inner.isLocked());
    EXPECT_EQ(pool.keysInBucketOf(&stub), 1u);
    OdDgElementPoolLock none(OdDgElementId(), db.get());
    EXPECT_FALSE(none.isLocked());
  }
  EXPECT_EQ(pool.keysInBucketOf(&stub), 0u);
  stub.setFlag(OdDgStubFlags::kHeldCompanion);
  {
    OdDgElementPoolLock lock(id, db.get());
    EXPECT_FALSE(lock.isLocked());
  }
  stub.flags.store(0);
  db->setMultithreadingMode(1);
  {
    OdDgElementPoolLock lock(id, db.get());
    EXPECT_FALSE(lock.isLocked());
  }
  odThreadsCounterDecrease();
}
