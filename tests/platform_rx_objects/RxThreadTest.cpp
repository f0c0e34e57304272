// Mutexes, the keyed mutex pool and the thread pool service.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

#include "AllocationFailure.h"
#include "OdError.h"
#include "OdMutex.h"
#include "OdRxDictionary.h"
#include "OdRxDynamicLinker.h"
#include "OdRxObjectImpl.h"
#include "OdRxThreadPoolService.h"

TEST(RxMutexes, MutexIsRecursive)
{
  OdMutex mutex;
  OdMutexAutoLock outer(mutex);
  OdMutexAutoLock inner(mutex);
  inner.unlock();
  inner.unlock(); // a second unlock does nothing
  std::atomic<bool> otherGotIt{true};
  // The try has to come from another thread: the mutex is recursive, so this thread would get it
  // again even while the outer lock holds it.
  std::thread([&] {
    otherGotIt = mutex.tryLock();
    if (otherGotIt)
      mutex.unlock();
  }).join();
  EXPECT_FALSE(otherGotIt) << "the outer lock still holds it";
}

TEST(RxMutexPool, BucketsAndKeyLifetime)
{
  OdMutexPool pool;
  EXPECT_EQ(pool.numBuckets(), 97u);
  // Low 32 bits, shifted right by 4, modulo the bucket count.
  EXPECT_EQ(pool.bucketOf(reinterpret_cast<const void*>(0x10)), 1u);
  // 97 * 16 + 0xF is 1567; the shift drops the low four bits and gives 97, which wraps round to
  // bucket 0.
  EXPECT_EQ(pool.bucketOf(reinterpret_cast<const void*>(97 * 16 + 0xF)), 0u);
  // The bit above the low 32 is cut off before the shift, so only 0x20 counts, and 0x20 >> 4 is 2.
  EXPECT_EQ(pool.bucketOf(reinterpret_cast<const void*>(uintptr_t(0x100000000ull) + 0x20)), 2u);

  int a = 0, b = 0;
  {
    OdMutexPoolAutoLock lockA(&pool, &a);
    OdMutexPoolAutoLock lockA2(&pool, &a); // recursive
    OdMutexPoolAutoLock lockB(&pool, &b);
    // The use count goes up with each lock of the same key, while numKeys counts different keys,
    // so three locks give 2 and 2.
    EXPECT_EQ(pool.useCount(&a), 2u);
    EXPECT_EQ(pool.numKeys(), 2u);
    lockA2.unlock();
    // If the repeated unlock took another use away, the count of a would fall to 0 while lockA
    // still holds it.
    lockA2.unlock();
    EXPECT_EQ(pool.useCount(&a), 1u);
  }
  EXPECT_EQ(pool.numKeys(), 0u) << "keys leave the pool with their last user";
  EXPECT_THROW(OdMutexPool(0), OdError);
  // A null pool or key holds nothing.
  OdMutexPoolAutoLock none1(nullptr, &a);
  OdMutexPoolAutoLock none2(&pool, nullptr);
  EXPECT_EQ(pool.numKeys(), 0u);
}

TEST(RxMutexPool, ExcludesPerKeyAcrossThreads)
{
  OdMutexPool pool(3); // few buckets: keys share them
  int keys[6] = {};
  long counters[6] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
  {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i)
      {
        // Each thread starts at a different key and then goes round all six, so the threads keep
        // meeting on the same keys as well as in the same buckets.
        const int k = (t + i) % 6;
        OdMutexPoolAutoLock lock(&pool, &keys[k]);
        counters[k] = counters[k] + 1; // unsynchronised but for the pool lock
      }
    });
  }
  for (auto& t : threads)
    t.join();
  long total = 0;
  for (long c : counters)
    total += c;
  // An increment lost to a race would leave the total below 12000.
  EXPECT_EQ(total, 6 * 2000);
  EXPECT_EQ(pool.numKeys(), 0u);
}

TEST(RxMutexPool, AKeyThatCannotBeAddedLeavesThePoolAsItWas)
{
  OdMutexPool pool(1);
  int a = 0, b = 0;
  pool.lock(&a);
  // The new key's record is made, then the bucket cannot grow for it.
  failAllocationAfter(1);
  EXPECT_THROW(pool.lock(&b), std::bad_alloc);
  failAllocationAfter(-1);
  EXPECT_EQ(pool.useCount(&b), 0u);
  EXPECT_EQ(pool.numKeys(), 1u);
  pool.unlock(&a);
  EXPECT_EQ(pool.numKeys(), 0u);
  // The key that failed can be locked normally afterwards; a count of 1 shows that the failed try
  // left no use behind.
  OdMutexPoolAutoLock lockB(&pool, &b);
  EXPECT_EQ(pool.useCount(&b), 1u);
}

// ---------------------------------------------------------------------------
// Thread pool

namespace
{
OdRxThreadPoolServicePtr threadPool()
{
  return OdRxThreadPoolServicePtr(odrxDynamicLinker()->loadModule(OdString(OD_THREAD_POOL_SERVICE_NAME)));
}

class CountingAtom : public OdApcAtom
{
public:
  std::atomic<int> runs{0};
  std::atomic<long> parameterSum{0};
  std::atomic<unsigned> maxThreadsSeen{0};
  void execute(OdApcParameter parameter) override
  {
    unsigned now = odRunningThreadCount();
    unsigned seen = maxThreadsSeen.load();
    // Keeps the maximum without a lock. A failed exchange reloads seen, so the loop ends once this
    // value is stored or another thread has stored one at least as large.
    while (now > seen && !maxThreadsSeen.compare_exchange_weak(seen, now))
    {
    }
    // Keeps the atom busy for a moment so that other workers get a chance to run beside it;
    // otherwise one worker might empty the queue alone.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    parameterSum += parameter;
    ++runs;
  }
};

class FailingAtom : public OdApcAtom
{
public:
  std::atomic<int> runs{0};
  void execute(OdApcParameter parameter) override
  {
    // Counted before the throw, so the failing call is included in runs.
    ++runs;
    if (parameter == 3)
      throw OdError(eInvalidIndex);
  }
};
} // namespace

TEST(RxThreadPool, ServiceIsAModuleLoadedByNameAndInTheRegistry)
{
  OdRxThreadPoolServicePtr pPool = threadPool();
  ASSERT_FALSE(pPool.isNull());
  EXPECT_GE(pPool->numCPUs(), 1);
  EXPECT_EQ(odrxGetService(OdString("ThreadPool")).get(), static_cast<OdRxObject*>(pPool.get()));
  EXPECT_EQ(pPool->moduleName(), OdString("ThreadPool"));
  EXPECT_TRUE(pPool->isKindOf(OdRxModule::desc()));
}

TEST(RxThreadPool, QueueRunsEveryEntryOnWorkers)
{
  OdRxThreadPoolServicePtr pPool = threadPool();
  ASSERT_FALSE(pPool.isNull());
  // Attaching takes over the reference the new object starts with instead of adding one, which is
  // why the count is expected to be back at exactly 1 after the wait.
  OdSmartPtr<CountingAtom> pAtom(new OdRxObjectImpl<CountingAtom>, kOdRxAttach);
  OdApcQueuePtr pQueue = pPool->newQueue(1, 4, 1);
  EXPECT_EQ(pQueue->numThreads(), 4u);
  for (int i = 1; i <= 50; ++i)
    pQueue->post(pAtom, i);
  pQueue->wait();
  EXPECT_EQ(pAtom->runs.load(), 50);
  // The parameters 1 to 50 add up to 1275, so this also notices a parameter that was lost,
  // repeated or swapped for another, which the run count alone would miss.
  EXPECT_EQ(pAtom->parameterSum.load(), 50 * 51 / 2);
  EXPECT_GT(pAtom->maxThreadsSeen.load(), 1u) << "the running-thread count shows the workers";
  EXPECT_EQ(pAtom->numRefs(), 1) << "the queue gives its references back";

  // The queue can be used again after a wait.
  pQueue->post(pAtom);
  pQueue->wait();
  EXPECT_EQ(pAtom->runs.load(), 51);
  pQueue.release();
  // The count is read straight after the release, without polling, so dropping the last reference
  // has to end the workers before it returns.
  EXPECT_EQ(odRunningThreadCount(), 1u) << "the workers end with their queue";
  EXPECT_THROW(pPool->newQueue()->post(nullptr), OdError);
}

TEST(RxThreadPool, WorkerErrorIsThrownAgainByWait)
{
  OdRxThreadPoolServicePtr pPool = threadPool();
  ASSERT_FALSE(pPool.isNull());
  OdSmartPtr<FailingAtom> pAtom(new OdRxObjectImpl<FailingAtom>, kOdRxAttach);
  OdApcQueuePtr pQueue = pPool->newQueue(1, 3, 1);
  // The parameters run from 0 to 7, so exactly one call, the fourth entry, throws.
  for (int i = 0; i < 8; ++i)
    pQueue->post(pAtom, i);
  try
  {
    pQueue->wait();
    ADD_FAILURE() << "the worker's error was lost";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eInvalidIndex);
  }
  EXPECT_EQ(pAtom->runs.load(), 8) << "the other entries still ran";
  // Parameter 0 does not throw, so an error from the next wait could only be the old one reported
  // again.
  pQueue->post(pAtom, 0);
  EXPECT_NO_THROW(pQueue->wait()) << "an error is reported once";
}

namespace
{
// Waits (up to a bound) until `expected` atoms are inside execute at
// the same time; counts the calls that saw them all.
class MeetingAtom : public OdApcAtom
{
public:
  std::atomic<int> arrived{0};
  std::atomic<int> met{0};
  int expected = 0;

  // arrived never goes down, so a late atom releases those already waiting. With expected at 3,
  // atoms run one after another would see 1, 2 and 3 arrivals, and met would end at 1 instead of
  // 3. The bound on the loop turns that case into a failed check rather than a hang.
  void execute(OdApcParameter) override
  {
    ++arrived;
    for (int i = 0; i < 2000 && arrived.load() < expected; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (arrived.load() >= expected)
      ++met;
  }
};
} // namespace

TEST(RxThreadPool, AtomsPostedTogetherRunSideBySideOnAnIdleQueue)
{
  OdRxThreadPoolServicePtr pPool = threadPool();
  ASSERT_FALSE(pPool.isNull());
  OdApcQueuePtr pQueue = pPool->newQueue(0, 3, 0);
  // One thread exists and has gone idle.
  OdSmartPtr<CountingAtom> pWarmUp(new OdRxObjectImpl<CountingAtom>, kOdRxAttach);
  pQueue->post(pWarmUp);
  pQueue->wait();
  // wait() returning tells that the work is done, not that the worker has gone idle yet, so it
  // gets a little time to do so.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));

  // Workers that each loop over shared work are posted in a burst; the
  // queue must give each its own thread up to its thread count.
  OdSmartPtr<MeetingAtom> pAtom(new OdRxObjectImpl<MeetingAtom>, kOdRxAttach);
  pAtom->expected = 3;
  for (int i = 0; i < 3; ++i)
    pQueue->post(pAtom);
  pQueue->wait();
  EXPECT_EQ(pAtom->met.load(), 3) << "the atoms ran one after the other";
}
