// The thread pool service module and its queues on std::thread.

#include "OdRxThreadPoolService.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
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
class MTQueue : public OdApcQueue
{
  struct Task
  {
    OdApcAtomPtr atom;
    OdApcParameter parameter;
  };

  mutable std::mutex m_mutex;
  std::condition_variable m_workReady;
  std::condition_variable m_allDone;
  std::deque<Task> m_tasks;
  std::vector<std::thread> m_threads;
  OdUInt32 m_maxThreads = 1;
  OdUInt32 m_idle = 0;
  OdUInt64 m_pending = 0; // added and not yet finished
  bool m_stop = false;
  std::exception_ptr m_firstError;

  // Runs one task; what it throws is kept for wait().
  void runTask(Task& task)
  {
    try
    {
      task.atom->execute(task.parameter);
    }
    catch (...)
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (!m_firstError)
        m_firstError = std::current_exception();
    }
    task.atom.release();
  }

  void finishTask()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (--m_pending == 0)
      m_allDone.notify_all();
  }

  void workerLoop()
  {
    odThreadsCounterIncrease();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
      ++m_idle;
      m_workReady.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
      --m_idle;
      if (m_tasks.empty())
        break; // stopping, nothing left
      Task task = std::move(m_tasks.front());
      m_tasks.pop_front();
      lock.unlock();
      runTask(task);
      finishTask();
      lock.lock();
    }
    lock.unlock();
    odThreadsCounterDecrease();
  }

public:
  void setMaxThreads(OdUInt32 maxThreads) { m_maxThreads = maxThreads ? maxThreads : 1; }

  ~MTQueue() override
  {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_workReady.notify_all();
    for (std::thread& t : m_threads)
    {
      // The last reference may be dropped by an atom on one of our own
      // threads; that thread cannot join itself.
      if (t.get_id() == std::this_thread::get_id())
        t.detach();
      else if (t.joinable())
        t.join();
    }
  }

  void post(OdApcAtom* pAtom, OdApcParameter parameter) override
  {
    if (!pAtom)
      throw OdError(eInvalidInput);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_tasks.push_back(Task{OdApcAtomPtr(pAtom), parameter});
    ++m_pending;
    // An idle thread that was woken for an earlier task still counts as idle
    // until it runs; only queued tasks beyond the idle threads need a new
    // one. Atoms posted in a burst (one per worker, each looping over shared
    // work) must run side by side, not one after the other.
    if (m_tasks.size() > m_idle && m_threads.size() < m_maxThreads)
    {
      try
      {
        m_threads.emplace_back([this] { workerLoop(); });
      }
      catch (const std::system_error&)
      {
        // No thread to be had: with none running, the caller does the work
        // itself rather than wait forever.
        if (m_threads.empty())
        {
          Task task = std::move(m_tasks.back());
          m_tasks.pop_back();
          lock.unlock();
          runTask(task);
          finishTask();
          return;
        }
      }
    }
    lock.unlock();
    m_workReady.notify_one();
  }

  void wait() override
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_allDone.wait(lock, [this] { return m_pending == 0; });
    std::exception_ptr error = m_firstError;
    m_firstError = nullptr;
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
