/*
 * Checks that a lock pool spends a node on an element only while some lock holds it, and that
 * threads locking the same element take turns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "elements/DgElementLock.h"

TEST(DgElementLock, NodesExistOnlyWhileHeldAndAReleaseTwiceDoesNothing)
{
  OdDgElementLockPool pool(1);  // one bucket: every key shares it
  alignas(16) static char objects[4][16];
  {
    OdDgElementLock a(pool, objects[0]);
    OdDgElementLock b(pool, objects[1]);
    OdDgElementLock c(pool, objects[2]);
    // The same thread takes an element again (recursive lock, one node).
    OdDgElementLock again(pool, objects[0]);
    EXPECT_EQ(pool.nodesInUse(), 3u);
    b.release();
    b.release();
    EXPECT_FALSE(b.isHolding());
    EXPECT_EQ(pool.nodesInUse(), 2u);
    again.release();
    // The first lock still holds this element, so its node stays and the count does not drop to 1.
    EXPECT_EQ(pool.nodesInUse(), 2u);
  }
  EXPECT_EQ(pool.nodesInUse(), 0u);
  // The embedded node is reused after it was freed.
  OdDgElementLock d(pool, objects[3]);
  EXPECT_EQ(pool.nodesInUse(), 1u);
  OdDgElementLock none(pool, nullptr);
  EXPECT_FALSE(none.isHolding());
}

TEST(DgElementLock, ThreadsChangingOneElementDoNotInterleave)
{
  OdDgElementLockPool pool(7);
  struct alignas(16) Counted
  {
    long value = 0;
  } shared[3];
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20000; ++i)
      {
        Counted& c = shared[(t + i) % 3];
        OdDgElementLock lock(pool, &c);
        // Reading and writing are separate steps on a plain long, so only the lock keeps an
        // increment from being lost; 6 threads x 20000 rounds must add up to 120000.
        const long v = c.value;
        c.value = v + 1;
      }
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(shared[0].value + shared[1].value + shared[2].value, 120000);
  EXPECT_EQ(pool.nodesInUse(), 0u);
}
