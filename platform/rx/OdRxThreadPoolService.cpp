// The thread pool service module and its queues on std::thread.

#include "OdRxThreadPoolService.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "OdError.h"
#include "OdMutex.h"
#include "OdRxClass.h"
#include "OdRxDictionary.h"
#include "OdRxObjectImpl.h"

RX_DEFINE_BUILTIN_MEMBERS(OdApcAtom, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdApcQueue, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdRxThreadPoolService, OdRxModule, nullptr)

namespace
{
struct Task
{
  OdApcAtomPtr atom;
  OdApcParameter parameter;
};

// Everything the workers touch. The queue object can die on one of its own
// workers (an atom may hold the last reference to it), so the workers and
// any thread running an atom share this state rather than the queue.
struct QueueState
{
  std::mutex mutex;
  std::condition_variable workReady;
  std::condition_variable progress; // pending or blocked changed, or work came for a waiting atom
  std::deque<Task> tasks;
  OdUInt32 idle = 0;
  OdUInt64 pending = 0; // added and not yet finished
  OdUInt64 blocked = 0; // running atoms that wait() inside the queue's own work
  bool stop = false;
  std::exception_ptr firstError;
};

// The atoms this thread is running, innermost first: wait() called from an
// atom must not wait for the atoms under it on its own stack.
struct RunningAtom
{
  const QueueState* queue;
  const RunningAtom* outer;
};
thread_local const RunningAtom* t_running = nullptr;

OdUInt64 atomsRunningHere(const QueueState& state)
{
  OdUInt64 n = 0;
  for (const RunningAtom* p = t_running; p; p = p->outer)
    if (p->queue == &state)
      ++n;
  return n;
}

// Runs one task and counts it finished; what it throws is kept for wait().
// The caller must hold a reference to the state: the atom may drop the
// queue's last reference.
void runTask(QueueState& state, Task& task)
{
  RunningAtom frame{&state, t_running};
  t_running = &frame;
  std::exception_ptr failed;
  try
  {
    task.atom->execute(task.parameter);
  }
  catch (...)
  {
    failed = std::current_exception();
  }
  t_running = frame.outer;
  task.atom.release();
  std::lock_guard<std::mutex> lock(state.mutex);
  // This thread lets go of the error under the lock: the waiting thread may
  // destroy it as soon as it has seen the count drop.
  if (failed && !state.firstError)
    state.firstError = std::move(failed);
  failed = nullptr;
  --state.pending;
  if (state.pending == state.blocked)
    state.progress.notify_all();
}

void workerLoop(const std::shared_ptr<QueueState>& pState)
{
  QueueState& state = *pState;
  // Counted by the thread that started this one (see post()).
  std::unique_lock<std::mutex> lock(state.mutex);
  for (;;)
  {
    ++state.idle;
    state.workReady.wait(lock, [&state] { return state.stop || !state.tasks.empty(); });
    --state.idle;
    if (state.tasks.empty())
      break; // stopping, nothing left
    Task task = std::move(state.tasks.front());
    state.tasks.pop_front();
    lock.unlock();
    runTask(state, task);
    lock.lock();
  }
  lock.unlock();
  odThreadsCounterDecrease();
}

class MTQueue : public OdApcQueue
{
  std::shared_ptr<QueueState> m_state = std::make_shared<QueueState>();
  std::vector<std::thread> m_threads; // changed under the state's mutex
  OdUInt32 m_maxThreads = 1;

  // wait() from inside one of this queue's atoms: those atoms (depth of them
  // on this thread's stack) cannot finish before it returns, so it returns
  // when every other atom is done or waits likewise, and meanwhile runs
  // queued work itself, which may have no other thread to run it.
  static void waitInside(const std::shared_ptr<QueueState>& pState, OdUInt64 depth)
  {
    QueueState& state = *pState;
    std::unique_lock<std::mutex> lock(state.mutex);
    state.blocked += depth;
    if (state.pending == state.blocked)
      state.progress.notify_all();
    for (;;)
    {
      if (!state.tasks.empty())
      {
        Task task = std::move(state.tasks.front());
        state.tasks.pop_front();
        // While it runs a task this thread is not blocked; a wait inside
        // that task counts this thread's atoms again.
        state.blocked -= depth;
        lock.unlock();
        runTask(state, task);
        lock.lock();
        state.blocked += depth;
        if (state.pending == state.blocked)
          state.progress.notify_all();
        continue;
      }
      if (state.pending == state.blocked)
        break;
      state.progress.wait(lock);
    }
    state.blocked -= depth;
  }

public:
  void setMaxThreads(OdUInt32 maxThreads) { m_maxThreads = maxThreads ? maxThreads : 1; }

  ~MTQueue() override
  {
    {
      std::lock_guard<std::mutex> lock(m_state->mutex);
      m_state->stop = true;
    }
    m_state->workReady.notify_all();
    // Destroyed on a thread that runs one of our atoms (the atom dropped the
    // last reference): that thread cannot join itself, and joining the
    // others could wait for a worker that waits for this very atom. The
    // workers then finish the queued work on their own; they keep the state.
    bool onOwnWork = atomsRunningHere(*m_state) > 0;
    for (const std::thread& t : m_threads)
      onOwnWork = onOwnWork || t.get_id() == std::this_thread::get_id();
    for (std::thread& t : m_threads)
    {
      if (onOwnWork)
        t.detach();
      else if (t.joinable())
        t.join();
    }
  }

  void post(OdApcAtom* pAtom, OdApcParameter parameter) override
  {
    if (!pAtom)
      throw OdError(eInvalidInput);
    // A local reference: a task run here may destroy this queue.
    const std::shared_ptr<QueueState> pState = m_state;
    QueueState& state = *pState;
    std::unique_lock<std::mutex> lock(state.mutex);
    state.tasks.push_back(Task{OdApcAtomPtr(pAtom), parameter});
    ++state.pending;
    // An idle thread that was woken for an earlier task still counts as idle
    // until it runs; only queued tasks beyond the idle threads need a new
    // one. Atoms posted in a burst (one per worker, each looping over shared
    // work) must run side by side, not one after the other.
    if (state.tasks.size() > state.idle && m_threads.size() < m_maxThreads)
    {
      // A thread counts as running from its start, not from its first
      // step: otherwise the count could read as if every worker had ended
      // while a new one still had queued work to run.
      odThreadsCounterIncrease();
      try
      {
        m_threads.emplace_back([pState] { workerLoop(pState); });
      }
      catch (...)
      {
        odThreadsCounterDecrease();
        // No thread to be had (no memory, no thread resources): the threads
        // there are will get to the task; with none, the caller does the
        // work itself rather than leave a counted task nobody runs.
        if (m_threads.empty())
        {
          Task task = std::move(state.tasks.back());
          state.tasks.pop_back();
          lock.unlock();
          runTask(state, task);
          return;
        }
      }
    }
    if (state.blocked > 0)
      state.progress.notify_all();
    lock.unlock();
    state.workReady.notify_one();
  }

  void wait() override
  {
    const std::shared_ptr<QueueState> pState = m_state;
    QueueState& state = *pState;
    const OdUInt64 depth = atomsRunningHere(state);
    if (depth > 0)
      waitInside(pState, depth);
    std::unique_lock<std::mutex> lock(state.mutex);
    if (depth == 0)
      state.progress.wait(lock, [&state] { return state.pending == 0; });
    std::exception_ptr error = state.firstError;
    state.firstError = nullptr;
    lock.unlock();
    if (error)
      std::rethrow_exception(error);
  }

  OdUInt32 numThreads() const override { return m_maxThreads; }
};

class ThreadPoolService : public OdRxThreadPoolService
{
public:
  int numCPUs() const override
  {
    const unsigned n = std::thread::hardware_concurrency();
    return n ? static_cast<int>(n) : 1;
  }

  OdApcQueuePtr newQueue(OdUInt32, int numThreads, OdUInt32) override
  {
    OdSmartPtr<OdApcQueue> pQueue = OdRxObjectImpl<MTQueue, OdApcQueue>::createObject();
    static_cast<MTQueue*>(pQueue.get())
      ->setMaxThreads(numThreads > 0 ? static_cast<OdUInt32>(numThreads) : static_cast<OdUInt32>(numCPUs()));
    return pQueue;
  }

  void initApp() override { odrxSysRegistry()->putAt(OdString(OD_THREAD_POOL_SERVICE_NAME), this); }
  void uninitApp() override { odrxSysRegistry()->remove(OdString(OD_THREAD_POOL_SERVICE_NAME)); }
};
} // namespace

OdRxModule* odrxCreateThreadPoolModule(const OdString& moduleName)
{
  return OdRxStaticModule<ThreadPoolService, OdRxThreadPoolService>::createModule(moduleName);
}
