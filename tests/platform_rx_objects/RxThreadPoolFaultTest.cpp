// The thread pool where it used to fail: a queue kept alive only by its own
// atoms, wait() called from inside an atom, and a worker that cannot be
// started.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "AllocationFailure.h"
#include "OdMutex.h"
#include "OdRxDynamicLinker.h"
#include "OdRxObjectImpl.h"
#include "OdRxThreadPoolService.h"

namespace
{
OdRxThreadPoolServicePtr threadPool()
{
  return OdRxThreadPoolServicePtr(odrxDynamicLinker()->loadModule(OdString(OD_THREAD_POOL_SERVICE_NAME)));
}

// Runs `work` on a thread of its own; false when it has not finished within
// the time (it is then left hanging, so that the test fails instead of the
// whole run stopping).
bool finishesWithin(std::function<void()> work, std::chrono::seconds limit = std::chrono::seconds(20))
{
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread([work, done] {
    work();
    done->set_value();
  }).detach();
  return finished.wait_for(limit) == std::future_status::ready;
}

// Waits (up to a bound) until only the main thread counts as running.
bool workersEnd()
{
  for (int i = 0; i < 5000 && odRunningThreadCount() != 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return odRunningThreadCount() == 1;
}

std::atomic<int> g_keeperRuns{0};
std::atomic<int> g_keepersGone{0};

// Holds a reference to the queue that runs it; lets it go inside execute()
// or only when the atom itself is destroyed.
class QueueKeeper : public OdApcAtom
{
public:
  OdApcQueuePtr queue;
  bool releaseWhileRunning = false;
  ~QueueKeeper() override { ++g_keepersGone; }
  void execute(OdApcParameter) override
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ++g_keeperRuns;
    if (releaseWhileRunning)
      queue.release();
  }
};

class Counter : public OdApcAtom
{
public:
  std::atomic<int> runs{0};
  void execute(OdApcParameter) override { ++runs; }
};

// Posts `children` counters to its own queue and waits for them.
class Parent : public OdApcAtom
{
public:
  OdApcQueue* queue = nullptr;
  OdSmartPtr<Counter> child;
  int children = 0;
  std::atomic<int> leastSeen{1 << 30};
  void execute(OdApcParameter) override
  {
    for (int i = 0; i < children; ++i)
      queue->post(child);
    queue->wait();
    int seen = leastSeen.load();
    const int now = child->runs.load();
    while (now < seen && !leastSeen.compare_exchange_weak(seen, now))
    {
    }
  }
};
} // namespace

TEST(RxThreadPoolFaults, AnAtomMayHoldTheLastReferenceToItsQueue)
{
  OdRxThreadPoolServicePtr pPool = threadPool();
  ASSERT_FALSE(pPool.isNull());
  for (const bool whileRunning : {true, false})
  {
    SCOPED_TRACE(whileRunning ? "released inside execute" : "released with the atom");
    g_keeperRuns = 0;
    g_keepersGone = 0;
    {
      OdApcQueuePtr pQueue = pPool->newQueue(0, 2, 0);
      for (int i = 0; i < 3; ++i)
      {
        OdSmartPtr<QueueKeeper> pAtom(new OdRxObjectImpl<QueueKeeper>, kOdRxAttach);
        pAtom->queue = pQueue;
        pAtom->releaseWhileRunning = whileRunning;
        pQueue->post(pAtom);
      }
      // From here only the atoms keep the queue alive.
    }
    for (int i = 0; i < 5000 && g_keepersGone.load() < 3; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(g_keeperRuns.load(), 3) << "every queued atom runs";
    EXPECT_EQ(g_keepersGone.load(), 3);
    EXPECT_TRUE(workersEnd()) << "the workers of the dropped queue end";
  }
}

TEST(RxThreadPoolFaults, WaitInsideAnAtomDoesNotWaitForItself)
{
  OdRxThreadPoolServicePtr pPool = threadPool();
  ASSERT_FALSE(pPool.isNull());
  const struct
  {
    int threads, parents, children;
  } cases[] = {{1, 1, 5}, {1, 3, 4}, {3, 1, 20}, {3, 6, 10}, {8, 8, 3}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.parents << " parents");
    OdApcQueuePtr pQueue = pPool->newQueue(0, c.threads, 0);
    OdSmartPtr<Parent> pParent(new OdRxObjectImpl<Parent>, kOdRxAttach);
    pParent->queue = pQueue.get();
    pParent->child = OdSmartPtr<Counter>(new OdRxObjectImpl<Counter>, kOdRxAttach);
    pParent->children = c.children;
    OdSmartPtr<Counter> pChild = pParent->child;
    const bool finished = finishesWithin([pQueue, pParent, c] {
      for (int i = 0; i < c.parents; ++i)
        pQueue->post(pParent);
      pQueue->wait();
    });
    ASSERT_TRUE(finished) << "wait() inside an atom never returned";
    EXPECT_EQ(pChild->runs.load(), c.parents * c.children);
    EXPECT_GE(pParent->leastSeen.load(), c.children) << "a parent's wait returned before its own children ran";
  }
  EXPECT_TRUE(workersEnd());
}

TEST(RxThreadPoolFaults, AWorkerThatCannotStartLosesNoTask)
{
  OdRxThreadPoolServicePtr pPool = threadPool();
  ASSERT_FALSE(pPool.isNull());
  // The first allocation of a post to a new queue is the worker list, the
  // second the new thread's own record.
  for (const int allowed : {0, 1})
  {
    SCOPED_TRACE(testing::Message() << allowed << " allocations succeed");
    OdApcQueuePtr pQueue = pPool->newQueue(0, 2, 0);
    OdSmartPtr<Counter> pAtom(new OdRxObjectImpl<Counter>, kOdRxAttach);
    failAllocationAfter(allowed);
    EXPECT_NO_THROW(pQueue->post(pAtom));
    failAllocationAfter(-1);
    EXPECT_EQ(pAtom->runs.load(), 1) << "with no worker the caller runs the atom";
    EXPECT_TRUE(finishesWithin([pQueue] { pQueue->wait(); })) << "wait() hangs on a task nobody runs";
    // Later work starts a worker as usual.
    pQueue->post(pAtom);
    EXPECT_TRUE(finishesWithin([pQueue] { pQueue->wait(); }));
    EXPECT_EQ(pAtom->runs.load(), 2);
  }
  EXPECT_TRUE(workersEnd());
}

namespace
{
std::atomic<long> g_mixedRuns{0};

class MixedLeaf : public OdApcAtom
{
public:
  void execute(OdApcParameter) override { ++g_mixedRuns; }
};

// Posts `fan` leaves and itself again with one less depth; waits inside on
// even depths; at depth 0 may drop its reference to the queue, possibly the
// last one.
class MixedNode : public OdApcAtom
{
public:
  std::mutex mutex;
  OdApcQueuePtr queue;
  OdSmartPtr<MixedLeaf> leaf;
  int fan = 0;
  bool dropQueue = false;

  void execute(OdApcParameter depth) override
  {
    ++g_mixedRuns;
    OdApcQueuePtr q;
    {
      std::lock_guard<std::mutex> lock(mutex);
      q = queue;
    }
    if (!q.isNull())
    {
      for (int i = 0; i < fan; ++i)
        q->post(leaf);
      if (depth > 0)
        q->post(this, depth - 1);
      if (depth % 2 == 0)
        q->wait();
    }
    if (dropQueue && depth == 0)
    {
      OdApcQueuePtr mine;
      {
        std::lock_guard<std::mutex> lock(mutex);
        mine = queue;
        queue.release();
      }
      q.release();
      mine.release(); // may end the queue here, on its own worker
    }
  }
};
} // namespace

TEST(RxThreadPoolFaults, MixedWorkRunsEveryAtomOnce)
{
  // Several posting threads, atoms posting atoms, waits inside atoms and
  // queues whose last reference goes with an atom, all at once: every atom
  // runs exactly once per post and every worker ends.
  OdRxThreadPoolServicePtr pPool = threadPool();
  ASSERT_FALSE(pPool.isNull());
  g_mixedRuns = 0;
  long expected = 0;
  const bool finished = finishesWithin([&pPool, &expected] {
    for (int round = 0; round < 60; ++round)
    {
      OdApcQueuePtr pQueue = pPool->newQueue(0, 1 + round % 5, 0);
      OdSmartPtr<MixedLeaf> pLeaf(new OdRxObjectImpl<MixedLeaf>, kOdRxAttach);
      std::vector<OdSmartPtr<MixedNode>> nodes;
      std::vector<int> depths;
      for (int i = 0; i < 1 + round % 4; ++i)
      {
        OdSmartPtr<MixedNode> pNode(new OdRxObjectImpl<MixedNode>, kOdRxAttach);
        pNode->queue = pQueue;
        pNode->leaf = pLeaf;
        pNode->fan = (round + i) % 4;
        pNode->dropQueue = round % 3 == 0;
        nodes.push_back(pNode);
        depths.push_back((round * 7 + i) % 4);
        expected += long(depths.back() + 1) * (1 + pNode->fan);
      }
      std::vector<std::thread> posters;
      for (size_t t = 0; t < 3; ++t)
        posters.emplace_back([&, t] {
          for (size_t i = t; i < nodes.size(); i += 3)
            pQueue->post(nodes[i], depths[i]);
        });
      for (auto& t : posters)
        t.join();
      if (round % 3 == 0)
      {
        // The nodes drop the last references when their chains end.
        pQueue.release();
        continue;
      }
      pQueue->wait();
      // Let go outside the node's lock: the last reference ends the queue,
      // which waits for its workers, and they may need that lock.
      for (auto& pNode : nodes)
      {
        OdApcQueuePtr last;
        {
          std::lock_guard<std::mutex> lock(pNode->mutex);
          last = pNode->queue;
          pNode->queue.release();
        }
      }
    }
  }, std::chrono::seconds(60));
  ASSERT_TRUE(finished) << "the work never finished";
  EXPECT_TRUE(workersEnd());
  EXPECT_EQ(g_mixedRuns.load(), expected);
}

namespace
{
// Runs only once its gate opens.
class Gated : public OdApcAtom
{
public:
  std::shared_future<void> gate;
  std::atomic<int> runs{0};
  void execute(OdApcParameter) override
  {
    gate.wait();
    ++runs;
  }
};
} // namespace

// A worker counts as running from the moment a post starts it, not from its
// first step: a count taken right after the post sees it, so that waiting for
// the count to fall to one cannot end while a new worker has work to run.
TEST(RxThreadPoolFaults, ANewWorkerCountsAsRunningFromItsStart)
{
  OdRxThreadPoolServicePtr pPool = threadPool();
  ASSERT_FALSE(pPool.isNull());
  ASSERT_TRUE(workersEnd());
  for (int round = 0; round < 20; ++round)
  {
    SCOPED_TRACE(testing::Message() << "round " << round);
    OdApcQueuePtr pQueue = pPool->newQueue(0, 1, 0);
    std::promise<void> open;
    OdSmartPtr<Gated> pAtom(new OdRxObjectImpl<Gated>, kOdRxAttach);
    pAtom->gate = open.get_future().share();
    pQueue->post(pAtom);
    EXPECT_EQ(odRunningThreadCount(), 2u);
    open.set_value();
    EXPECT_TRUE(finishesWithin([pQueue] { pQueue->wait(); }));
    pQueue.release();
    EXPECT_TRUE(workersEnd());
    EXPECT_EQ(pAtom->runs.load(), 1);
  }
}
